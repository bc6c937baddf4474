#include "devicesetup/HardwareSetupModel.h"

#include "devicesetup/SetupSite.h"
#include "protocol/SiteCapability.h"
#include "session/SiteModelCameras.h"
#include "win/CodePage.h"
#include "win/Path.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Minutes the lists offer: 0 to 55 in steps of this.
constexpr int kMinuteStep = 5;
constexpr int kLastMinuteIndex = 11;
// Cameras whose names an older site's information file takes.
constexpr int kOlderSiteInfoCameras = 16;
} // namespace

CHardwareSetupModel::CHardwareSetupModel(CSetupSite* pSite, BOOL bNewer)
    : m_pSite(pSite), m_bNewer(bNewer), m_items(pSite),
      m_extMonitor(m_items.AddRecord(ST_cfgExtMonitor)),
      m_hardware(m_items.AddRecord(ST_cfgHardware)), m_models(m_items.AddRecord(ST_cfgCamPtzModel)),
      m_outputs(m_items.AddRecord(ST_cfgControlOutput)),
      m_presets(m_items.AddRecord(ST_cfgSensorPreset))
{
    m_presets.SetAlwaysSent(TRUE); // the design stores them at every Send
}

CHardwareSetupModel::tagSITECOUNTS CHardwareSetupModel::ReadSiteCounts(BOOL bSupports32) const
{
    tagSITECOUNTS counts;
    tagSETUPSITEMODEL site;
    if (!m_pSite || !m_pSite->GetSiteModel(&site))
        return counts;
    counts.nSiteModel = site.nSiteModel;
    counts.bOverlay = site.bOverlay;
    counts.nCameras = SetupPageCameraCount(site.nSiteModel, bSupports32);
    counts.nSensors = site.nSensors;
    counts.nOutputs = site.nOutputs;
    return counts;
}

void CHardwareSetupModel::Load()
{
    if (!m_pSite)
        return;
    if (m_bNewer && !m_models.Load(*m_pSite))
        for (int cam = 0; cam < CAMERAS; ++cam)
            Models().entry[cam] = {cam + 1, 0}; // shown, never stored
    m_hardware.Load(*m_pSite);
    const std::string folder = m_pSite->GetRemoteFolder();
    std::error_code error;
    m_bLinkedPresets = m_bNewer && !folder.empty() &&
                       std::filesystem::exists(win::NativePath(folder + LINKED_PRESET_FILE), error);
    if (m_bLinkedPresets)
        m_presets.Load(*m_pSite);
    m_outputs.Load(*m_pSite);
    if (m_bNewer)
        RequestCapabilities();
    m_extMonitor.Load(*m_pSite);
    CopyIntoSiteContext(m_hardware.IsLoaded(), m_outputs.IsLoaded());
}

void CHardwareSetupModel::RequestCapabilities()
{
    BYTE block[CSetupSite::CAPABILITY_BLOCK_SIZE] = {};
    if (!m_pSite->LoadCapability(block))
        return;
    std::memcpy(&m_dwBoardType, block + offsetof(tagSITECAPABILITY, dwBoardType), 4);
    std::memcpy(&m_dwVideoOut, block + offsetof(tagSITECAPABILITY, dwVideoOut), 4);
}

BOOL CHardwareSetupModel::ShowsExternalMonitor(BOOL bOverlay) const
{
    if (m_dwVideoOut == VIDEO_OUT_VOUT2)
        return TRUE;
    return !bOverlay && m_dwBoardType != BOARD_NO_EXTERNAL_MONITOR;
}

void CHardwareSetupModel::CopyIntoSiteContext(BOOL bHardware, BOOL bOutputs) const
{
    if (bHardware)
        m_pSite->KeepInSiteContext(ST_cfgHardware, m_hardware.GetReference());
    if (bOutputs)
        m_pSite->KeepInSiteContext(ST_cfgControlOutput, m_outputs.GetReference());
}

void CHardwareSetupModel::WriteCameraNames() const
{
    const tagHWSETUP& sent = m_hardware.ReferenceAs<tagHWSETUP>();
    const int cameras = m_bNewer ? CAMERAS : kOlderSiteInfoCameras;
    std::vector<std::string> names;
    for (int cam = 0; cam < cameras; ++cam)
        names.emplace_back(sent.szCameraName[cam],
                           strnlen(sent.szCameraName[cam], sizeof sent.szCameraName[cam]));
    m_pSite->KeepCameraNames(names);
}

CSetupItem::Outcome CHardwareSetupModel::SendRestoring(CSetupRecord& record, int nType)
{
    const CSetupItem::Outcome outcome = record.Send(*m_pSite);
    if (outcome == CSetupItem::OUTCOME_FAILED)
        m_pSite->SaveSetup(nType, record.GetReference()); // the site keeps the record it had
    return outcome;
}

CSetupPageModel::tagSENDRESULT CHardwareSetupModel::Send()
{
    CSetupPageModel::tagSENDRESULT result;
    if (!m_pSite)
        return result;
    if (m_extMonitor.IsLoaded())
        ExtMonitor().nDwell = std::max<int32_t>(ExtMonitor().nDwell, 1);
    result.Add(m_extMonitor.Send(*m_pSite));
    const CSetupItem::Outcome hardware = SendRestoring(m_hardware, ST_cfgHardware);
    result.Add(hardware);
    if (hardware == CSetupItem::OUTCOME_STORED)
    {
        CopyIntoSiteContext(TRUE, FALSE);
        WriteCameraNames();
    }
    if (m_bNewer)
        result.Add(m_models.Send(*m_pSite));
    if (m_hardware.IsLoaded()) // the site's pan/tilt specifications follow its hardware
        m_pSite->DownloadPtzSpecs();
    const CSetupItem::Outcome outputs = SendRestoring(m_outputs, ST_cfgControlOutput);
    result.Add(outputs);
    if (outputs == CSetupItem::OUTCOME_STORED)
        CopyIntoSiteContext(FALSE, TRUE);
    if (m_bNewer && m_bLinkedPresets)
        result.Add(m_presets.Send(*m_pSite));
    if (result.Stored())
        m_pSite->WriteAudit(AUDIT_TEXT);
    return result;
}

BYTE CHardwareSetupModel::CameraFlags(BOOL bOn, BOOL bPtz)
{
    return BYTE((bOn ? CAMERA_ON : 0) | (bPtz ? CAMERA_PTZ : 0));
}

int CHardwareSetupModel::MinuteIndex(int nMinute)
{
    return std::clamp((nMinute + kMinuteStep) / kMinuteStep - 1, 0, kLastMinuteIndex);
}

int CHardwareSetupModel::MinuteOfIndex(int nIndex)
{
    return std::clamp(nIndex, 0, kLastMinuteIndex) * kMinuteStep;
}

BOOL CHardwareSetupModel::ParseNumber(const CString& strText, long long nLeast, long long nMost,
                                      long long* pnValue)
{
    // At most 18 digits: any value of 64 bits but the edges, far beyond every field's range.
    constexpr size_t kMostDigits = 18;
    const std::string text(strText.GetString(), size_t(strText.GetLength()));
    const size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t digits = text.size() - first;
    if (digits == 0 || digits > kMostDigits ||
        text.find_first_not_of("0123456789", first) != std::string::npos)
        return FALSE;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < nLeast || value > nMost)
        return FALSE;
    *pnValue = value;
    return TRUE;
}

BOOL CHardwareSetupModel::DwellToStore(const CString& strTyped, int32_t nShown, int32_t* pnDwell)
{
    CString shown;
    shown.Format("%d", int(nShown));
    if (strTyped == shown)
    {
        *pnDwell = nShown;
        return TRUE;
    }
    long long typed = 0;
    if (!ParseNumber(strTyped, DWELL_LEAST, DWELL_MOST, &typed))
        return FALSE;
    *pnDwell = int32_t(typed);
    return TRUE;
}

BOOL CHardwareSetupModel::TextFits(const CString& strText, const char* pField, size_t nFieldSize,
                                   int nMaxChars)
{
    return strText.GetLength() <= nMaxChars || strText == FieldText(pField, nFieldSize);
}

void CHardwareSetupModel::StoreText(char* pField, size_t nFieldSize, const CString& strText,
                                    int nMaxChars)
{
    // A text left as it was keeps the field's bytes, the ones after its zero too.
    if (nFieldSize == 0 || strText == FieldText(pField, nFieldSize))
        return;
    // Cut on a character boundary of the code page the site keeps its texts in.
    const size_t length =
        win::FitAnsi(strText.str(), std::min(size_t(std::max(nMaxChars, 0)), nFieldSize - 1));
    std::memcpy(pField, strText.GetString(), length);
    pField[length] = '\0';
}

CString CHardwareSetupModel::FieldText(const char* pField, size_t nFieldSize)
{
    return CString(std::string(pField, strnlen(pField, nFieldSize)).c_str());
}
