#include "remotesetup/SystemSetupModel.h"

#include "protocol/SiteVersion.h"

#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupSite.h"

#include <cstdint>
#include <cstring>

namespace
{
BOOL AtLeast(CSetupSite* pSite, const char* pszVersion)
{
    return pSite && pSite->IsSiteVersionAtLeast(pszVersion);
}
// The smallest transfer class, which every one-value file fits.
constexpr int kValueFileSizeClass = 4096;

// The system file as the station builds it: its header, a body of zeros. A shorter file of the
// site is read over it.
tagSYSTEMFILE StationSystemFile()
{
    tagSYSTEMFILE file{};
    std::memcpy(file.header.szHeader, kSystemSetupHeaderText, sizeof kSystemSetupHeaderText);
    file.header.nSize = kSystemSetupHeaderSize;
    return file;
}
} // namespace

CSystemSetupModel::CSystemSetupModel(CSetupSite* pSite)
    : m_pSite(pSite), m_bNewForm(AtLeast(pSite, NEW_FORM_VERSION)),
      m_bVipDisplay(AtLeast(pSite, VIP_DISPLAY_VERSION)),
      m_bBackupSchedule(pSite &&
                        !IsVersionTextBelow(pSite->GetSiteVersion(), BACKUP_SCHEDULE_VERSION)),
      m_model(pSite),
      m_system(m_model.AddFile(SYSTEM_FILE, sizeof(tagSYSTEMFILE),
                               m_bNewForm ? NEW_FORM_SIZE_CLASS : OLD_FORM_SIZE_CLASS)),
      m_watermark(m_model.AddRecord(ST_cfgWatermark)), m_lossModel(pSite),
      m_videoLoss(m_lossModel.AddFile(VIDEO_LOSS_FILE, sizeof(tagVLOSSSETUP)))
{
    // Sites of other releases keep these files shorter or longer: what the page knows of them is
    // edited, the rest is zero or goes back as it came.
    const tagSYSTEMFILE station = StationSystemFile();
    m_system.AllowOtherLengths(&station, sizeof station);
    m_videoLoss.AllowOtherLengths();
}

BOOL CSystemSetupModel::Load()
{
    m_model.LoadAll();
    m_outputs.Reset();
    if (m_pSite)
        m_outputs.Load(*m_pSite);
    m_lossModel.LoadAll();
    LoadHardware();
    return IsSystemLoaded() && IsWatermarkLoaded() && IsVideoLossLoaded();
}

std::vector<int> CSystemSetupModel::GetRelaysInUse() const
{
    std::vector<int> relays;
    for (int output = 0; output < CControlOutputSetup::OUTPUTS; ++output)
        if (m_outputs.m_bLoaded && m_outputs.m_record.byUse[output])
            relays.push_back(output + 1);
    return relays;
}

int CSystemSetupModel::ReadValueFile(const char* pszName, DWORD dwBytes)
{
    if (!m_pSite || !m_pSite->DownloadFile(pszName, kValueFileSizeClass))
        return -1;
    int32_t value = 0;
    if (!ReadBlockFile(m_pSite->GetRemoteFolder() + pszName, &value, dwBytes))
        return -1;
    return value;
}

void CSystemSetupModel::LoadHardware()
{
    m_hardware = tagHARDWARE();
    if (m_bVipDisplay)
    {
        tagSETUPETC etc{};
        if (m_pSite && m_pSite->LoadSetup(ST_cfgSetupEtc, &etc))
            m_hardware.nVipDisplay = etc.byVipDisplay ? 1 : 0;
    }
    else
        m_hardware.nDisplayCard = ReadValueFile("sVga.Dat", 4);
    m_hardware.nControlPort = ReadValueFile("sConPort.Dat", 4);
    m_hardware.nPtzPort = ReadValueFile("PtzPort.Dat", 4);
    m_hardware.nQwdPort = ReadValueFile("qwd102.Dat", 4);
    m_hardware.nVideoFormat = ReadValueFile("sVideoFormat.Dat", 1);
}

int CSystemSetupModel::ShownPeriod(int32_t nStoredPeriod)
{
    return nStoredPeriod == PERIOD_DAILY || nStoredPeriod == PERIOD_WEEKLY ? int(nStoredPeriod)
                                                                           : PERIOD_MONTHLY;
}

void CSystemSetupModel::StoreShutdown(int nDay, BOOL bUse, int nHourItem, int nMinuteItem)
{
    if (nDay < 0 || nDay >= DAYS || !IsSystemLoaded())
        return;
    tagSYSTEMSETUP& body = System();
    TakeShownFlag(body.byShutdownUse[nDay], bUse);
    if (nHourItem >= 0)
        body.byShutdownHour[nDay] = BYTE(nHourItem);
    if (nMinuteItem >= 0)
        body.byShutdownMinute[nDay] = BYTE(nMinuteItem * MINUTE_STEP);
}

void CSystemSetupModel::StoreOldRestart(BOOL bUse, int nHourItem, int nMinuteItem)
{
    if (!IsSystemLoaded())
        return;
    tagSYSTEMSETUP& body = System();
    TakeShownFlag(body.byRestartUse, bUse);
    if (nHourItem >= 0)
        body.byRestartHour = BYTE(nHourItem);
    if (nMinuteItem >= 0)
        body.byRestartMinute = BYTE(nMinuteItem * MINUTE_STEP);
}

void CSystemSetupModel::StoreNewRestart(const tagRESTARTINPUT& input)
{
    if (!IsSystemLoaded())
        return;
    tagSYSTEMSETUP& body = System();
    TakeShownFlag(body.byRestartUse, input.bUse);
    body.nRestartEvery = input.nEvery;
    body.nRestartPeriod = input.nPeriod;
    body.byRestartHour = BYTE(input.nHour);
    body.byRestartMinute = BYTE(input.nMinute);
    if (input.nPeriod == PERIOD_WEEKLY)
    {
        for (int day = 0; day < DAYS; ++day)
            TakeShownFlag(body.byRestartWeekday[day], input.abWeekday[day]);
        body.nRestartDay = 1;
    }
    else if (input.nPeriod == PERIOD_MONTHLY)
        body.nRestartDay = input.nDay;
}

CSetupPageModel::tagSENDRESULT CSystemSetupModel::Send()
{
    if (IsSystemLoaded())
    {
        tagSYSTEMSETUP& body = System();
        body.byZero = 0;
        // A figure below the site's least (negative ones too) would stop its disk changes.
        if (body.nChangeDiskValue < MIN_CHANGE_DISK_VALUE)
            body.nChangeDiskValue = MIN_CHANGE_DISK_VALUE;
    }
    CSetupPageModel::tagSENDRESULT result = m_model.Send(nullptr);
    if (IsVideoLossLoaded())
    {
        result += m_lossModel.Send(nullptr);
    }
    else
        ++result.nNotLoaded;
    if (result.Stored() && m_pSite)
        m_pSite->WriteAudit(AUDIT_MESSAGE);
    return result;
}
