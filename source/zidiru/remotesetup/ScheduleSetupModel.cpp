#include "remotesetup/ScheduleSetupModel.h"

#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupSite.h"
#include "session/ServiceManager.h"
#include "setup/PrivateFile.h"

#include <algorithm>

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

BOOL CScheduleSetupModel::ReadLocal(const std::string& strPath, std::vector<BYTE>& bytes)
{
    const size_t most =
        std::max(CSRecordSchedule::MAX_SCHEDULE_FILE, CSRecordSchedule::MAX_HOLIDAY_FILE);
    return setup::ReadSmallFile(strPath, most, bytes);
}

BOOL CScheduleSetupModel::Load()
{
    m_bLoaded = FALSE;
    if (!m_pSite || !m_pSite->DownloadFile(SCHEDULE_FILE, SIZE_CLASS) ||
        !m_pSite->DownloadFile(HOLIDAY_FILE, SIZE_CLASS))
        return FALSE;
    const std::string schedulePath = LocalPath(SCHEDULE_FILE);
    const std::string holidayPath = LocalPath(HOLIDAY_FILE);
    ReadLocal(schedulePath, m_scheduleReference);
    ReadLocal(holidayPath, m_holidayReference);
    // A file the model cannot read is shown as the defaults, but goes back only once the
    // operator changed something: the defaults alone never replace what the site has.
    if (!m_pSchedule->Create(schedulePath.c_str()))
    {
        m_pSchedule->Create();
        m_scheduleReference = m_pSchedule->Build(GetSiteCameras());
    }
    if (!m_pSchedule->LoadHoliday(holidayPath.c_str()))
        m_holidayReference = m_pSchedule->GetHolidayManager()->Build();
    m_bLoaded = TRUE;
    return TRUE;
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
    return m_pSite->Request(
        [&bytes](CServiceManager& session) {
            return session.UploadBuffer(bytes.data(), int(bytes.size()), SCHEDULE_FILE, SIZE_CLASS);
        });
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
        result.bApplied =
            m_pSite->Request([](CServiceManager& session) { return session.ApplySetupFiles(); });
        result.bFailed = !result.bApplied;
        m_bApplyPending = !result.bApplied;
    }
    if (result.bScheduleSent || result.bHolidaySent)
        m_pSite->WriteAudit(AUDIT_MESSAGE);
    return result;
}
