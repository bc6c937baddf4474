#include "remotesetup/ScheduleSetupModel.h"

#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupSite.h"

#include <cstdio>

CScheduleSetupModel::CScheduleSetupModel(CSetupSite* pSite)
    : m_pSite(pSite), m_pSchedule(std::make_unique<CSRecordSchedule>())
{
}

std::string CScheduleSetupModel::LocalPath(const char* pszName) const
{
    return m_pSite ? m_pSite->GetRemoteFolder() + pszName : std::string();
}

int CScheduleSetupModel::GetSiteCameras() const
{
    return m_pSite && m_pSite->IsSiteVersionAtLeast(WHOLE_SCHEDULE_VERSION) ? SCHEDULE_CAMERAS
                                                                            : SCHEDULE_CAMERAS_16;
}

int CScheduleSetupModel::ToggleCountOfModel(int nSiteModel, BOOL bConsole32Cameras)
{
    constexpr int kModel4 = 1004, kModel8 = 1008, kModel32 = 1032;
    if (nSiteModel <= kModel4)
        return 4;
    if (nSiteModel <= kModel8)
        return 8;
    if (nSiteModel == kModel32 && bConsole32Cameras)
        return SCHEDULE_CAMERAS;
    return SCHEDULE_CAMERAS_16;
}

void CScheduleSetupModel::Refuse(const std::string& strPath, const char* pszName,
                                 const std::string& strReason)
{
    std::fprintf(stderr, "setup: the site's \"%s\" is not used: %s\n", pszName, strReason.c_str());
    DiscardSiteFile(strPath);
}

BOOL CScheduleSetupModel::LoadSchedule()
{
    const std::string path = LocalPath(SCHEDULE_FILE);
    std::string reason;
    if (!ReadSiteFile(path, 0, CSRecordSchedule::MAX_SCHEDULE_FILE, m_scheduleReference))
        return FALSE;
    if (m_pSchedule->Parse(m_scheduleReference.data(), m_scheduleReference.size(), &reason))
        return TRUE;
    Refuse(path, SCHEDULE_FILE, reason);
    m_scheduleReference.clear();
    return FALSE;
}

BOOL CScheduleSetupModel::LoadHolidays()
{
    const std::string path = LocalPath(HOLIDAY_FILE);
    CHolidayManager& holidays = *m_pSchedule->GetHolidayManager();
    std::string reason;
    holidays.RemoveAll();
    if (!ReadSiteFile(path, 0, CSRecordSchedule::MAX_HOLIDAY_FILE, m_holidayReference))
        return FALSE;
    if (holidays.Parse(m_holidayReference.data(), m_holidayReference.size(), &reason))
        return TRUE;
    Refuse(path, HOLIDAY_FILE, reason);
    m_holidayReference.clear();
    return FALSE;
}

BOOL CScheduleSetupModel::Load()
{
    m_bLoaded = FALSE;
    if (!m_pSite || !m_pSite->DownloadFile(SCHEDULE_FILE, SIZE_CLASS) ||
        !m_pSite->DownloadFile(HOLIDAY_FILE, SIZE_CLASS))
        return FALSE;
    // A file the station cannot read is not shown as defaults: an edit would send them over
    // what the site has.
    const BOOL schedule = LoadSchedule();
    m_bLoaded = LoadHolidays() && schedule;
    return m_bLoaded;
}

BOOL CScheduleSetupModel::IsScheduleChanged() const
{
    return m_bLoaded && m_pSchedule->Build(GetSiteCameras()) != m_scheduleReference;
}

BOOL CScheduleSetupModel::IsHolidayChanged() const
{
    return m_bLoaded && m_pSchedule->GetHolidayManager()->Build() != m_holidayReference;
}

BOOL CScheduleSetupModel::SendSchedule(const std::vector<BYTE>& bytes)
{
    // The local copy is rewritten only with what is sent; the reference moves only on success.
    if (!WriteBlockFile(LocalPath(SCHEDULE_FILE), bytes.data(), DWORD(bytes.size())))
        return FALSE;
    if (GetSiteCameras() == SCHEDULE_CAMERAS)
        return m_pSite->UploadFile(SCHEDULE_FILE, SIZE_CLASS);
    return m_pSite->UploadBytes(bytes.data(), int(bytes.size()), SCHEDULE_FILE, SIZE_CLASS);
}

BOOL CScheduleSetupModel::SendHoliday(const std::vector<BYTE>& bytes)
{
    return WriteBlockFile(LocalPath(HOLIDAY_FILE), bytes.data(), DWORD(bytes.size())) &&
           m_pSite->UploadFile(HOLIDAY_FILE, SIZE_CLASS);
}

CScheduleSetupModel::tagSENDRESULT CScheduleSetupModel::Send()
{
    tagSENDRESULT result;
    if (!m_bLoaded || !m_pSite)
        return result;
    const std::vector<BYTE> schedule = m_pSchedule->Build(GetSiteCameras());
    const std::vector<BYTE> holiday = m_pSchedule->GetHolidayManager()->Build();
    if (schedule != m_scheduleReference)
    {
        result.bScheduleSent = SendSchedule(schedule);
        result.bFailed = !result.bScheduleSent;
        if (result.bScheduleSent)
            m_scheduleReference = schedule;
    }
    if (!result.bFailed && holiday != m_holidayReference)
    {
        result.bHolidaySent = SendHoliday(holiday);
        result.bFailed = !result.bHolidaySent;
        if (result.bHolidaySent)
            m_holidayReference = holiday;
    }
    // Files the site took but was never told to take over are taken over by the next Send.
    m_bApplyPending = m_bApplyPending || result.bScheduleSent || result.bHolidaySent;
    if (!result.bFailed && m_bApplyPending)
    {
        result.bApplied = m_pSite->ApplySetupFiles();
        result.bFailed = !result.bApplied;
        m_bApplyPending = !result.bApplied;
    }
    if (result.bScheduleSent || result.bHolidaySent)
        m_pSite->WriteAudit(AUDIT_MESSAGE);
    return result;
}
