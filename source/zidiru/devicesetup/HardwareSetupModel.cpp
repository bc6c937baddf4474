/*
 * Stands between a hardware setup page and the site's records of cameras, sensors, control
 * outputs, pan/tilt models, sensor presets and the external monitor. Start takes the site's counts
 * and settles what its version offers, Load fetches the records, and Send stores them and brings
 * the program's own copies up to date. In between the page shows rows from the Get methods, has
 * typed text judged by the Check methods and then writes it with the Store methods, which cut or
 * drop what does not fit without a word. Rows are numbered from the top of the page; the offsets
 * moved by the paging methods turn them into camera, sensor and output indexes.
 */
#include "devicesetup/HardwareSetupModel.h"

#include "devicesetup/PtzModelTable.h"
#include "devicesetup/SetupSite.h"
#include "session/ModemEnumerator.h"
#include "protocol/SiteCapability.h"
#include "protocol/SiteVersion.h"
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
constexpr int kMinuteStep = CHardwareSetupModel::MINUTE_STEP;
constexpr int kLastMinuteIndex = CHardwareSetupModel::LAST_MINUTE / kMinuteStep;
// Cameras whose names an older site's information file takes.
constexpr int kOlderSiteInfoCameras = 16;
constexpr int kExtBoxes = CHardwareSetupModel::EXT_BOXES;
// Sensors or outputs that need the second page of rows.
constexpr int kPagedCount = 16;
constexpr int kOnHour = CHardwareSetupModel::TIME_ON_HOUR;
constexpr int kOnMinute = CHardwareSetupModel::TIME_ON_MINUTE;
constexpr int kOffHour = CHardwareSetupModel::TIME_OFF_HOUR;
constexpr int kOffMinute = CHardwareSetupModel::TIME_OFF_MINUTE;

// The hour list's index of a stored hour; -1 for one the list does not offer.
int HourIndex(int nHour)
{
    return nHour <= CHardwareSetupModel::LAST_HOUR ? nHour : -1;
}
// The value a list index stands for; the stored one for none (-1).
BYTE StoredHour(int nIndex, BYTE byKept)
{
    return nIndex < 0 ? byKept : BYTE(nIndex);
}
BYTE StoredMinute(int nIndex, BYTE byKept)
{
    return nIndex < 0 ? byKept : BYTE(CHardwareSetupModel::MinuteOfIndex(nIndex));
}
} // namespace

// The records come out of m_items, so the class must declare m_items ahead of them: members are
// built in the order of their declaration, whatever the order written here.
CHardwareSetupModel::CHardwareSetupModel(CSetupSite* pSite, BOOL bNewer)
    : m_pSite(pSite), m_bNewer(bNewer), m_items(pSite),
      m_extMonitor(m_items.AddRecord(ST_cfgExtMonitor)),
      m_hardware(m_items.AddRecord(ST_cfgHardware)), m_models(m_items.AddRecord(ST_cfgCamPtzModel)),
      m_outputs(m_items.AddRecord(ST_cfgControlOutput)),
      m_presets(m_items.AddRecord(ST_cfgSensorPreset))
{
    m_presets.SetAlwaysSent(TRUE); // the design stores them at every Send
}

// Without a site, or when its model cannot be read, the counts are returned as a fresh
// tagSITECOUNTS has them. The camera count is worked out from the site model and bSupports32,
// while sensors and outputs are taken as the site model gives them.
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

void CHardwareSetupModel::Start(const tagSITECOUNTS& counts)
{
    m_counts = counts;
    // The offsets index into the records together with a row number, so a page left over from
    // another site could point past this one's cameras or sensors.
    m_nCameraOffset = m_nSensorOffset = m_nOutputOffset = m_nExtOffset = 0;
    if (!m_pSite)
        return;
    // The two version flags exclude each other: emergency presets need a newer site of at least
    // PRESET_VERSION, sensor times an older one whose version is not below
    // LAST_SENSOR_TIMES_VERSION.
    m_bPresetVersion = m_bNewer && m_pSite->IsSiteVersionAtLeast(PRESET_VERSION);
    m_bSensorTimes =
        !m_bNewer && !IsVersionTextBelow(LAST_SENSOR_TIMES_VERSION, m_pSite->GetSiteVersion());
}

// A record that fails to load does not stop the others; each keeps its own loaded state, which
// later decides what can be edited. The capabilities have to be requested before the last step,
// because ShowsExternalMonitor judges by the board type and video output they bring.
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
    // An empty folder is ruled out first, as the path would then be the bare file name. The
    // error_code form of exists does not throw: a folder that cannot be read counts as having no
    // linked presets.
    m_bLinkedPresets = m_bNewer && !folder.empty() &&
                       std::filesystem::exists(win::NativePath(folder + LINKED_PRESET_FILE), error);
    if (m_bLinkedPresets)
        m_presets.Load(*m_pSite);
    m_outputs.Load(*m_pSite);
    if (m_bNewer)
        RequestCapabilities();
    m_extMonitor.Load(*m_pSite);
    // The loaded flags are passed on so that a record which did not arrive leaves the site
    // context's copy alone.
    CopyIntoSiteContext(m_hardware.IsLoaded(), m_outputs.IsLoaded());
    // The older sites' page keeps it with any capability; the overlay alone hides it there.
    const BOOL overlay = ReadSiteCounts(FALSE).bOverlay;
    m_bExtShown = m_bNewer ? ShowsExternalMonitor(overlay) : !overlay;
}

// When the request fails, the board type and the video output stay as they were. The fields are
// copied out of the byte block by their offsets, which needs no alignment of the block.
void CHardwareSetupModel::RequestCapabilities()
{
    BYTE block[CSetupSite::CAPABILITY_BLOCK_SIZE] = {};
    if (!m_pSite->LoadCapability(block))
        return;
    std::memcpy(&m_dwBoardType, block + offsetof(tagSITECAPABILITY, dwBoardType), 4);
    std::memcpy(&m_dwVideoOut, block + offsetof(tagSITECAPABILITY, dwVideoOut), 4);
}

// A second video output outweighs the rest: it shows the external monitor even on an overlay site
// or on a board that has none. Otherwise both the overlay and that board type hide it.
BOOL CHardwareSetupModel::ShowsExternalMonitor(BOOL bOverlay) const
{
    if (m_dwVideoOut == VIDEO_OUT_VOUT2)
        return TRUE;
    return !bOverlay && m_dwBoardType != BOARD_NO_EXTERNAL_MONITOR;
}

// Hands over the reference copy of each record, not the one the rows are editing, so edits that
// have not been sent do not reach the context.
void CHardwareSetupModel::CopyIntoSiteContext(BOOL bHardware, BOOL bOutputs) const
{
    if (bHardware)
        m_pSite->KeepInSiteContext(ST_cfgHardware, m_hardware.GetReference());
    if (bOutputs)
        m_pSite->KeepInSiteContext(ST_cfgControlOutput, m_outputs.GetReference());
}

// The names are taken from the reference copy, so this must follow a successful send of the
// hardware record. Their order in the list is the camera order, and empty names are kept so that
// later cameras do not move up. A name that fills its field has no closing zero, hence the bounded
// length.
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

// A failed send may have left the site with something else, so the reference copy is written back.
// The result of that second save is not looked at; the caller still gets the failure.
CSetupItem::Outcome CHardwareSetupModel::SendRestoring(CSetupRecord& record, int nType)
{
    const CSetupItem::Outcome outcome = record.Send(*m_pSite);
    if (outcome == CSetupItem::OUTCOME_FAILED)
        m_pSite->SaveSetup(nType, record.GetReference()); // the site keeps the record it had
    return outcome;
}

// Sends the records one after another and gathers their outcomes; a failure does not keep the
// later ones from being sent. The hardware goes ahead of the specifications download, which
// depends on it, and the audit entry is written once at the end if the gathered result counts as
// stored.
CSetupPageModel::tagSENDRESULT CHardwareSetupModel::Send()
{
    CSetupPageModel::tagSENDRESULT result;
    if (!m_pSite)
        return result;
    // Lifts a dwell of 0 or less to 1 before it leaves. A record that was not loaded is left
    // untouched, so that this correction does not make an edit of it.
    if (m_extMonitor.IsLoaded())
        ExtMonitor().nDwell = std::max<int32_t>(ExtMonitor().nDwell, 1);
    result.Add(m_extMonitor.Send(*m_pSite));
    const CSetupItem::Outcome hardware = SendRestoring(m_hardware, ST_cfgHardware);
    result.Add(hardware);
    // The context and the camera names follow a stored record alone; with another outcome they go
    // on describing what the site had before.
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

namespace
{
// Both ends are included, and nStep must be above 0 or the loop would not end. A last number below
// the first gives an empty list. The format has to take exactly one int.
std::vector<CString> NumberTexts(int nFirst, int nLast, int nStep, const char* pszFormat)
{
    std::vector<CString> texts;
    for (int n = nFirst; n <= nLast; n += nStep)
    {
        CString text;
        text.Format(pszFormat, n);
        texts.push_back(text);
    }
    return texts;
}
} // namespace

std::vector<CString> CHardwareSetupModel::HourTexts()
{
    return NumberTexts(0, LAST_HOUR, 1, "%02d");
}

std::vector<CString> CHardwareSetupModel::MinuteTexts()
{
    return NumberTexts(0, LAST_MINUTE, MINUTE_STEP, "%02d");
}

std::vector<CString> CHardwareSetupModel::DwellTexts()
{
    return NumberTexts(DWELL_LEAST, DWELL_MOST, 1, "%d");
}

// With "NoUse" put in front, the list index is the preset number itself: index 0 means none and
// index 3 is "Preset3". ChooseEmergencyPreset and StoreLinkRow store the index as it comes and
// depend on this order.
std::vector<CString> CHardwareSetupModel::PresetTexts(int nPresets)
{
    std::vector<CString> texts = NumberTexts(1, nPresets, 1, "Preset%d");
    texts.insert(texts.begin(), "NoUse");
    return texts;
}

std::vector<CString> CHardwareSetupModel::Vout2Texts()
{
    return {"Division", "Full Screen"};
}

// Codes without a name are left out, so a place in this list is not a model code. ChooseModel
// therefore goes back from the text to the code.
std::vector<CString> CHardwareSetupModel::ModelTexts()
{
    std::vector<CString> texts;
    int count = 0;
    GetPtzModelCount(&count);
    for (int code = 0; code < count; ++code)
    {
        CString text;
        if (GetPtzModelName(unsigned(code), text) == ptzmodel::RESULT_OK && !text.IsEmpty())
            texts.push_back(text);
    }
    return texts;
}

BYTE CHardwareSetupModel::CameraFlags(BOOL bOn, BOOL bPtz)
{
    return BYTE((bOn ? CAMERA_ON : 0) | (bPtz ? CAMERA_PTZ : 0));
}

// For minutes from 0 up this is the division by the step, rounded down, then held within the list.
// With a step of 10, minute 37 gives (37 + 10) / 10 - 1 = 3, the entry for 30.
int CHardwareSetupModel::MinuteIndex(int nMinute)
{
    return std::clamp((nMinute + kMinuteStep) / kMinuteStep - 1, 0, kLastMinuteIndex);
}

int CHardwareSetupModel::MinuteOfIndex(int nIndex)
{
    return std::clamp(nIndex, 0, kLastMinuteIndex) * kMinuteStep;
}

// Takes an optional minus and decimal digits, nothing else: an empty text, a lone "-", a "+" or a
// space is refused, while "007" reads as 7. The bounds are inclusive, and *pnValue is written only
// when the result is TRUE.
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

// A text equal to the shown value is accepted before the range is looked at. A site may hold a
// dwell outside DWELL_LEAST to DWELL_MOST, and an operator who did not touch it must still be able
// to store the page.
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

// An overlong text passes if it is what the field already holds; otherwise a long name from the
// site would block edits elsewhere on the page.
BOOL CHardwareSetupModel::TextFits(const CString& strText, const char* pField, size_t nFieldSize,
                                   int nMaxChars)
{
    return strText.GetLength() <= nMaxChars || strText == FieldText(pField, nFieldSize);
}

// The length is bounded by both nMaxChars and the field less one byte for the closing zero: a
// 16-byte field with a limit of 20 takes at most 15 bytes. A negative limit counts as 0 and
// empties the field.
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

// The field may be full to its last byte with no zero, so the length is bounded by its size, and
// the std::string supplies the zero that CString needs.
CString CHardwareSetupModel::FieldText(const char* pField, size_t nFieldSize)
{
    return CString(std::string(pField, strnlen(pField, nFieldSize)).c_str());
}

// What the page shows.

int CHardwareSetupModel::ShownCameraRows() const
{
    return std::min(ROWS, m_counts.nCameras);
}

int CHardwareSetupModel::ShownSensorRows() const
{
    return std::min(ROWS, m_counts.nSensors);
}

int CHardwareSetupModel::ShownOutputRows() const
{
    return std::min(ROWS, m_counts.nOutputs);
}

// A site of no more cameras than one page of rows pages none of its groups.
BOOL CHardwareSetupModel::ShowsCameraBar() const
{
    return m_counts.nCameras > ROWS && IsHardwareLoaded();
}

BOOL CHardwareSetupModel::ShowsSensorBar() const
{
    return m_counts.nCameras > ROWS && m_counts.nSensors >= kPagedCount && IsHardwareLoaded();
}

BOOL CHardwareSetupModel::ShowsOutputBar() const
{
    return m_counts.nCameras > ROWS && m_counts.nOutputs >= kPagedCount && IsHardwareLoaded() &&
           IsOutputsLoaded();
}

// The older sites' page keeps its bar whatever the camera count (it pages no further than the
// site's cameras).
BOOL CHardwareSetupModel::ShowsExtMonitorBar() const
{
    return m_bExtShown && IsHardwareLoaded() && (!m_bNewer || m_counts.nCameras > kExtBoxes);
}

// On a newer site both main records must have loaded before Send is offered; an older site's page
// offers it regardless.
BOOL CHardwareSetupModel::IsSendEnabledAtStart() const
{
    return !m_bNewer || (IsHardwareLoaded() && IsOutputsLoaded());
}

// Leaves out the hardware and output records, which IsSendEnabledAtStart asks about. A record
// counts as missing only where the page has a use for it, so an external monitor that is not shown
// is not reported.
BOOL CHardwareSetupModel::OtherRecordsNotLoaded() const
{
    const BOOL models = m_bNewer && !IsModelsLoaded();
    const BOOL presets = HasLinkedPresets() && !IsPresetsLoaded();
    const BOOL extMonitor = m_bExtShown && !IsExtMonitorLoaded();
    return models || presets || extMonitor;
}

int32_t CHardwareSetupModel::GetShownAlarmUse() const
{
    return IsHardwareLoaded() ? Hardware().nAlarmUse : -1;
}

// The stored sense is reversed: 0 means in use and 1 not in use. bUse wins if both are set, and
// with neither set -1 is stored, the same value GetShownAlarmUse gives for a record that did not
// load.
void CHardwareSetupModel::StoreAlarmUse(BOOL bUse, BOOL bNotUse)
{
    if (IsHardwareLoaded())
        Hardware().nAlarmUse = bUse ? 0 : bNotUse ? 1 : -1;
}

// Camera rows.

CHardwareSetupModel::tagCAMERAROW CHardwareSetupModel::GetCameraRow(int nRow) const
{
    tagCAMERAROW row;
    const tagHWSETUP& hw = Hardware();
    // With the offset at 8, row 2 is camera index 10. The sum is not checked against the arrays,
    // so nRow has to stay below ShownCameraRows.
    const int c = row.nCamera = m_nCameraOffset + nRow;
    row.bOn = IsCameraOn(hw.byCamera[c]);
    row.bPtz = row.bOn && (hw.byCamera[c] & CAMERA_PTZ_BITS) != 0;
    row.bEditable = row.bOn && IsHardwareLoaded();
    row.strName = FieldText(hw.szCameraName[c], sizeof hw.szCameraName[c]);
    row.strSensor = FieldText(hw.szCameraSensor[c], sizeof hw.szCameraSensor[c]);
    row.strMotion = FieldText(hw.szCameraMotion[c], sizeof hw.szCameraMotion[c]);
    return row;
}

// Without the site's table no model is known: none is shown as the camera's.
BOOL CHardwareSetupModel::GetShownModel(int nRow, CString* pModel) const
{
    const int code = Models().entry[m_nCameraOffset + nRow].nProtocol;
    return IsModelsLoaded() && GetPtzModelName(unsigned(code), *pModel) == ptzmodel::RESULT_OK;
}

BOOL CHardwareSetupModel::AreModelsEditable() const
{
    // The lists store into the model table and the hardware record: both must have loaded.
    return m_bNewer && IsHardwareLoaded() && IsModelsLoaded();
}

// Called when a model is picked for a row: it writes the code into the edited table at once and
// returns what the preset list should offer. The return value carries the enabled states on the
// early exits too, so the page can apply it without asking which case it was.
CHardwareSetupModel::tagPRESETLIST CHardwareSetupModel::ChooseModel(int nRow, BOOL bPtz,
                                                                    const CString& strModel)
{
    tagPRESETLIST list;
    const int c = m_nCameraOffset + nRow;
    list.bModelEnabled = list.bPresetEnabled = bPtz && AreModelsEditable();
    int code = -1;
    if (strModel.IsEmpty() || GetPtzModelCode(strModel, &code) != ptzmodel::RESULT_OK || code < 0)
    {
        // No model chosen: the stored code and preset stay; there is nothing to choose from.
        list.bPresetEnabled = FALSE;
        return list;
    }
    // The code is stored ahead of the preset question, so a model without presets, or a site too
    // old for them, still gets its model.
    Models().entry[c].nProtocol = code;
    if (!HasPtzPresets(code) || !m_bPresetVersion)
    {
        list.bPresetEnabled = FALSE;
        return list;
    }
    list.nPresets = GetPtzPresetCountEntry(code);
    // The stored preset belongs to the stored receiver; another one starts with none.
    int selected = code == LoadedModels().entry[c].nProtocol ? Hardware().nEmergencyPreset[c] : 0;
    // A stored preset that the list does not reach, such as 12 for a model with 8, shows as
    // "NoUse". The record itself is not changed here.
    if (selected < 0 || selected > list.nPresets)
        selected = 0;
    list.nSelected = selected;
    return list;
}

// The index is the preset number, as PresetTexts lays the list out. Having no selection (-1)
// counts as preset 0.
void CHardwareSetupModel::ChooseEmergencyPreset(int nRow, int nIndex)
{
    if (nIndex < 0 || nIndex > MOST_PRESET_INDEX)
        nIndex = 0;
    Hardware().nEmergencyPreset[m_nCameraOffset + nRow] = nIndex;
}

// Writes the camera byte at once, dropping its pan/tilt bits, and reports the external monitor box
// that must be redrawn. The return value is that box's index, or -1 when the camera is not among
// the boxes on view; *pBox is then left alone.
int CHardwareSetupModel::SwitchCamera(int nRow, BOOL bOn, tagEXTBOX* pBox)
{
    const int c = m_nCameraOffset + nRow;
    Hardware().byCamera[c] = bOn ? CAMERA_ON : 0;
    if (c < m_nExtOffset || c >= m_nExtOffset + kExtBoxes)
        return -1;
    pBox->nCamera = c;
    pBox->bEnabled = bOn && IsExtMonitorEditable();
    pBox->bChecked = bOn && (ExtMonitor().dwCameraMask >> c & 1);
    return c - m_nExtOffset;
}

// Returns null when the row can be stored, else the key of the message to show. Nothing is
// changed, so the page can check its rows before it stores the first of them.
LPCSTR CHardwareSetupModel::CheckCameraRow(int nRow, const CString& strName,
                                           const CString& strSensor, const CString& strMotion) const
{
    if (!IsHardwareLoaded())
        return nullptr; // nothing is read back
    const tagHWSETUP& hw = Hardware();
    const int c = m_nCameraOffset + nRow;
    const BOOL fit =
        TextFits(strName, hw.szCameraName[c], sizeof hw.szCameraName[c], NAME_CHARS) &&
        TextFits(strSensor, hw.szCameraSensor[c], sizeof hw.szCameraSensor[c], CAMERA_TEXT_CHARS) &&
        TextFits(strMotion, hw.szCameraMotion[c], sizeof hw.szCameraMotion[c], CAMERA_TEXT_CHARS);
    return fit ? nullptr : TEXT_TOO_LONG_KEY;
}

void CHardwareSetupModel::StoreCameraRow(int nRow, BOOL bOn, BOOL bPtz, const CString& strName,
                                         const CString& strSensor, const CString& strMotion)
{
    tagHWSETUP& hw = Hardware();
    const int c = m_nCameraOffset + nRow;
    // A row showing what the byte says keeps the byte (bits the row does not show included).
    const BOOL shownPtz = IsCameraOn(hw.byCamera[c]) && (hw.byCamera[c] & CAMERA_PTZ_BITS) != 0;
    // As soon as either shown state differs, the byte is rebuilt from the two flags and its other
    // bits are gone. After SwitchCamera the byte already says on or off, so what counts here is
    // mostly the pan/tilt box.
    if (bOn != IsCameraOn(hw.byCamera[c]) || bPtz != shownPtz)
        hw.byCamera[c] = CameraFlags(bOn, bPtz);
    StoreText(hw.szCameraSensor[c], sizeof hw.szCameraSensor[c], strSensor, CAMERA_TEXT_CHARS);
    StoreText(hw.szCameraMotion[c], sizeof hw.szCameraMotion[c], strMotion, CAMERA_TEXT_CHARS);
    StoreText(hw.szCameraName[c], sizeof hw.szCameraName[c], strName, NAME_CHARS);
}

// Sensor rows.

CHardwareSetupModel::tagSENSORROW CHardwareSetupModel::GetSensorRow(int nRow) const
{
    tagSENSORROW row;
    const int s = row.nSensor = m_nSensorOffset + nRow;
    row.bUse = Hardware().bySensorUse[s] != 0;
    row.bOpen = Hardware().bySensorType[s] != 0;
    row.bEnabled = IsHardwareLoaded();
    return row;
}

void CHardwareSetupModel::StoreSensorRow(int nRow, BOOL bUse, BOOL bOpen)
{
    const int s = m_nSensorOffset + nRow;
    TakeShownFlag(Hardware().bySensorUse[s], bUse);
    TakeShownFlag(Hardware().bySensorType[s], bOpen);
}

// Only a record that loaded takes the rows' edits.
BOOL CHardwareSetupModel::IsLinkRowEditable(BOOL bSensorInUse) const
{
    return bSensorInUse && HasLinkedPresets() && IsPresetsLoaded();
}

// A byte above SENSOR_PRESETS has no place in the list and comes back as -1, no selection.
// StoreLinkRow leaves the byte alone for -1, so such a value survives being shown and stored.
int CHardwareSetupModel::GetLinkPreset(int nEntry) const
{
    const BYTE preset = Presets().byPreset[nEntry];
    return preset <= SENSOR_PRESETS ? preset : -1;
}

CString CHardwareSetupModel::GetLinkText(int nEntry) const
{
    return FieldText(Presets().szCameraText[nEntry], sizeof Presets().szCameraText[nEntry]);
}

LPCSTR CHardwareSetupModel::CheckLinkRow(int nEntry, const CString& strText) const
{
    if (!m_bNewer)
        return nullptr;
    const tagSENSORPRESET& presets = Presets();
    return TextFits(strText, presets.szCameraText[nEntry], sizeof presets.szCameraText[nEntry],
                    PRESET_TEXT_CHARS)
               ? nullptr
               : TEXT_TOO_LONG_KEY;
}

void CHardwareSetupModel::StoreLinkRow(int nEntry, int nSelected, const CString& strText)
{
    tagSENSORPRESET& presets = Presets();
    if (nSelected >= 0) // no selection keeps the stored byte
        presets.byPreset[nEntry] = BYTE(nSelected);
    StoreText(presets.szCameraText[nEntry], sizeof presets.szCameraText[nEntry], strText,
              PRESET_TEXT_CHARS);
}

// nSensor is the sensor's index itself; the paging offset is not added here or in
// StoreSensorTimes. An hour the list does not offer comes out as -1, and a minute between two
// entries as the lower one.
CHardwareSetupModel::tagSENSORTIMES CHardwareSetupModel::GetSensorTimes(int nSensor) const
{
    const tagHWSETUP& hw = Hardware();
    tagSENSORTIMES times;
    times.anIndex[kOnHour] = HourIndex(hw.bySensorOnHour[nSensor]);
    times.anIndex[kOnMinute] = MinuteIndex(hw.bySensorOnMinute[nSensor]);
    times.anIndex[kOffHour] = HourIndex(hw.bySensorOffHour[nSensor]);
    times.anIndex[kOffMinute] = MinuteIndex(hw.bySensorOffMinute[nSensor]);
    return times;
}

void CHardwareSetupModel::StoreSensorTimes(int nSensor, const tagSENSORTIMES& shown)
{
    tagHWSETUP& hw = Hardware();
    hw.bySensorOnHour[nSensor] = StoredHour(shown.anIndex[kOnHour], hw.bySensorOnHour[nSensor]);
    hw.bySensorOnMinute[nSensor] =
        StoredMinute(shown.anIndex[kOnMinute], hw.bySensorOnMinute[nSensor]);
    hw.bySensorOffHour[nSensor] = StoredHour(shown.anIndex[kOffHour], hw.bySensorOffHour[nSensor]);
    hw.bySensorOffMinute[nSensor] =
        StoredMinute(shown.anIndex[kOffMinute], hw.bySensorOffMinute[nSensor]);
}

// Only the sensors the site has: the times of sensors beyond its count stay as loaded.
int CHardwareSetupModel::ShownSensorTimes() const
{
    return m_bSensorTimes ? std::min(ROWS, m_counts.nSensors) : 0;
}

// Control-output rows.

CHardwareSetupModel::tagOUTPUTROW CHardwareSetupModel::GetOutputRow(int nRow) const
{
    tagOUTPUTROW row;
    const tagCONTROLOUTPUT& out = Outputs();
    const int o = row.nOutput = m_nOutputOffset + nRow;
    row.bUse = out.byUse[o] != 0;
    row.strName = FieldText(out.szName[o], sizeof out.szName[o]);
    row.anTime[kOnHour] = HourIndex(out.byOnHour[o]);
    row.anTime[kOnMinute] = MinuteIndex(out.byOnMinute[o]);
    row.anTime[kOffHour] = HourIndex(out.byOffHour[o]);
    row.anTime[kOffMinute] = MinuteIndex(out.byOffMinute[o]);
    row.nSensor = out.bySensor[o];
    row.nSeconds = out.dwWorkSeconds[o];
    row.bEnabled = IsOutputsLoaded();
    return row;
}

// Reports the first thing wrong in the order name, sensor, seconds. The parsed values are thrown
// away: StoreOutputRow parses the texts again. The hours and minutes come from lists and need no
// check.
LPCSTR CHardwareSetupModel::CheckOutputRow(int nRow, const tagOUTPUTINPUT& input) const
{
    if (!IsOutputsLoaded())
        return nullptr;
    const tagCONTROLOUTPUT& out = Outputs();
    const int o = m_nOutputOffset + nRow;
    long long value = 0;
    if (!TextFits(input.strName, out.szName[o], sizeof out.szName[o], OUTPUT_NAME_CHARS))
        return TEXT_TOO_LONG_KEY;
    if (!ParseNumber(input.strSensor, 0, OUTPUT_SENSOR_MOST, &value))
        return INVALID_OUTPUT_SENSOR_KEY;
    if (!ParseNumber(input.strSeconds, 0, WORK_SECONDS_MOST, &value))
        return INVALID_WORK_TIME_KEY;
    return nullptr;
}

void CHardwareSetupModel::StoreOutputRow(int nRow, const tagOUTPUTINPUT& input)
{
    tagCONTROLOUTPUT& out = Outputs();
    const int o = m_nOutputOffset + nRow;
    TakeShownFlag(out.byUse[o], input.bUse);
    StoreText(out.szName[o], sizeof out.szName[o], input.strName, OUTPUT_NAME_CHARS);
    out.byOnHour[o] = StoredHour(input.anTime[kOnHour], out.byOnHour[o]);
    out.byOnMinute[o] = StoredMinute(input.anTime[kOnMinute], out.byOnMinute[o]);
    out.byOffHour[o] = StoredHour(input.anTime[kOffHour], out.byOffHour[o]);
    out.byOffMinute[o] = StoredMinute(input.anTime[kOffMinute], out.byOffMinute[o]);
    long long value = 0;
    // A text that does not parse leaves the stored number as it is. OUTPUT_SENSOR_MOST must stay
    // within 255, since the value is narrowed to one byte.
    if (ParseNumber(input.strSensor, 0, OUTPUT_SENSOR_MOST, &value))
        out.bySensor[o] = BYTE(value);
    if (ParseNumber(input.strSeconds, 0, WORK_SECONDS_MOST, &value))
        out.dwWorkSeconds[o] = uint32_t(value);
}

// External monitor.

int CHardwareSetupModel::ShownExtBoxes() const
{
    return std::min(kExtBoxes, m_counts.nCameras);
}

BOOL CHardwareSetupModel::IsExtCameraUsable(int nCamera) const
{
    const BYTE flags = Hardware().byCamera[nCamera];
    // The older sites' page takes any flags at all; the newer one the camera switched on.
    return m_bNewer ? IsCameraOn(flags) : flags != 0;
}

BOOL CHardwareSetupModel::AreExtControlsEnabled() const
{
    return IsExtMonitorLoaded() && IsHardwareLoaded();
}

BOOL CHardwareSetupModel::IsExtMonitorEditable() const
{
    return m_bExtShown && AreExtControlsEnabled();
}

// Bit n of the mask belongs to camera index n, counted across pages: a mask of 0x05 checks the
// boxes of cameras 1 and 3. The check mark also needs a usable camera, so a box may be clear while
// its bit is set.
CHardwareSetupModel::tagEXTBOX CHardwareSetupModel::GetExtBox(int nBox) const
{
    tagEXTBOX box;
    const int n = box.nCamera = m_nExtOffset + nBox;
    const BOOL usable = IsExtCameraUsable(n);
    box.bChecked = usable && (ExtMonitor().dwCameraMask >> n & 1);
    box.bEnabled = usable && AreExtControlsEnabled();
    return box;
}

// Captions count from 1 and pad to two places: "CAM" with index 4 gives "CAM 5", with index 11
// "CAM12".
CString CHardwareSetupModel::ExtBoxCaption(const CString& strCamera, int nCamera)
{
    CString caption;
    caption.Format("%s%2d", (LPCSTR)strCamera, nCamera + 1);
    return caption;
}

CString CHardwareSetupModel::GetDwellText() const
{
    CString dwell;
    dwell.Format("%d", ExtMonitor().nDwell);
    return dwell;
}

// Uses the same DwellToStore as StoreExternalMonitor, so a text accepted here is also stored
// there.
LPCSTR CHardwareSetupModel::CheckDwell(const CString& strDwell) const
{
    if (!IsExtMonitorEditable())
        return nullptr;
    int32_t stored = 0;
    return DwellToStore(strDwell, ExtMonitor().nDwell, &stored) ? nullptr : INVALID_DWELL_KEY;
}

void CHardwareSetupModel::StoreExternalMonitor(const BOOL* abChecked, const CString& strDwell,
                                               int nVout2)
{
    // Its boxes are off without the hardware record too: nothing of them is read then.
    if (!IsExtMonitorEditable())
        return;
    tagEXTMONITOR& ext = ExtMonitor();
    for (int k = 0; k < ShownExtBoxes(); ++k)
    {
        const int n = m_nExtOffset + k;
        // Camera indexes must stay below 32, the width of the mask, or the shift has no defined
        // result.
        const DWORD bit = DWORD(1) << n;
        // The box of a camera it cannot take shows unchecked: its bit goes back as the site
        // has it until the operator switches the camera itself.
        if (!IsExtCameraUsable(n) && Hardware().byCamera[n] == LoadedHardware().byCamera[n])
            continue;
        // A camera the operator has just switched off comes through here and loses its bit,
        // whatever its box says. With mask 0x05, checking the usable camera of index 1 gives 0x07,
        // and clearing index 2 after that gives 0x03.
        if (abChecked[k] && IsExtCameraUsable(n))
            ext.dwCameraMask |= bit;
        else
            ext.dwCameraMask &= ~bit;
    }
    DwellToStore(strDwell, ext.nDwell, &ext.nDwell); // refused before by CheckDwell
    // Index 1 is "Full Screen" in Vout2Texts; anything else, no selection included, is stored as
    // 0, "Division".
    if (HasVout2())
        ext.nVout2Mode = nVout2 == 1 ? 1 : 0;
}

// Paging.

BOOL CHardwareSetupModel::CanPageCameras(BOOL bForward, int nBarPos) const
{
    // A thumb already at the end it is asked to move towards stops the paging. The next page must
    // also be a full one: with 8 rows and 20 cameras, offset 8 goes no further, as 16 + 8 passes
    // 20.
    if (bForward ? nBarPos == m_counts.nCameras : nBarPos == 0)
        return FALSE;
    const int offset = m_nCameraOffset + (bForward ? ROWS : -ROWS);
    return offset >= 0 && offset + ROWS <= m_counts.nCameras;
}

BOOL CHardwareSetupModel::CanPageSensors(BOOL bForward, int nBarPos) const
{
    // There are two pages, so forward is allowed only from position 0 and back only from
    // elsewhere. CanPageOutputs works the same way.
    return bForward == (nBarPos == 0) && m_counts.nSensors > ROWS;
}

BOOL CHardwareSetupModel::CanPageOutputs(BOOL bForward, int nBarPos) const
{
    return bForward == (nBarPos == 0) && m_counts.nOutputs > ROWS;
}

BOOL CHardwareSetupModel::CanPageExtMonitor(BOOL bForward) const
{
    // Judges by the offset and not by the thumb, so it remains right wherever the bar stands.
    return bForward == (m_nExtOffset == 0) && m_counts.nCameras > kExtBoxes;
}

// Steps without a check of its own: CanPageCameras must have agreed first, or the offset leaves
// the camera arrays.
void CHardwareSetupModel::PageCameras(BOOL bForward)
{
    m_nCameraOffset += bForward ? ROWS : -ROWS;
}

// Sets the page instead of stepping, so a repeated call in the same direction changes nothing.
// PageOutputs and PageExtMonitor do likewise.
void CHardwareSetupModel::PageSensors(BOOL bForward)
{
    m_nSensorOffset = bForward ? ROWS : 0;
}

void CHardwareSetupModel::PageOutputs(BOOL bForward)
{
    m_nOutputOffset = bForward ? ROWS : 0;
}

void CHardwareSetupModel::PageExtMonitor(BOOL bForward)
{
    m_nExtOffset = bForward ? kExtBoxes : 0;
}

// The thumb's places of the camera bar, which runs 0 to the camera count.
int CHardwareSetupModel::CameraBarPosition(int nOffset, int nCameras)
{
    // Spreads the pages so that the last one lands on the end of the bar: 32 cameras give 0, 11,
    // 22 and 32, and 16 cameras give 0 and 16. CanPageCameras counts on this when it takes a
    // position equal to the camera count for the end.
    switch (nOffset)
    {
        case 8:
            return nCameras == 32 ? 11 : 16;
        case 16:
            return 22;
        case 24:
            return 32;
        default:
            return 0;
    }
}

BOOL CHardwareSetupModel::IsSendTooSoon(DWORD dwLast, DWORD dwNow)
{
    // A last time of 0 means nothing was sent yet. The unsigned subtraction stays right when the
    // tick counter wraps: from 0xFFFFFF00 to 0x00000100 it gives 0x200, 512 ms.
    return dwLast != 0 && dwNow - dwLast < SEND_GUARD_MS;
}
