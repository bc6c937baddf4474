// CScheduleSetupModel: what the record schedule page loads and sends, apart from its controls: the
// site's "schedule.dat" and "holiday.dat", fetched into the site's remote folder and edited through
// a CSRecordSchedule. Each file goes back only when its bytes, in the form the site keeps, differ
// from what the site has (as fetched, or as last stored with success), followed by the command
// that makes the site take the files over. User-interface thread.
#pragma once

#include "setup/RecordSchedule.h"
#include "win/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

class CSetupSite;

class CScheduleSetupModel
{
public:
    static constexpr char SCHEDULE_FILE[] = "schedule.dat";
    static constexpr char HOLIDAY_FILE[] = "holiday.dat";
    // Sites from this version keep and receive the schedule of 32 cameras; older ones the
    // 16-channel form.
    static constexpr char WHOLE_SCHEDULE_VERSION[] = "4.130 Alpha13";
    static constexpr int SIZE_CLASS = 4096;
    static constexpr char AUDIT_MESSAGE[] = "Schedule setup change";

    // What a Send did.
    struct tagSENDRESULT
    {
        BOOL bScheduleSent = FALSE;
        BOOL bHolidaySent = FALSE;
        BOOL bApplied = FALSE; // the site was told to take the files over
        BOOL bFailed = FALSE;  // a file or the command did not reach the site
    };

    explicit CScheduleSetupModel(CSetupSite* pSite);
    CScheduleSetupModel(const CScheduleSetupModel&) = delete;
    CScheduleSetupModel& operator=(const CScheduleSetupModel&) = delete;

    // Fetches both files and reads them; FALSE when either did not come or cannot be read, and
    // then nothing is loaded and nothing is ever sent. A file that cannot be read is deleted.
    BOOL Load();
    BOOL IsLoaded() const { return m_bLoaded; }
    // The number of cameras of the form the site keeps.
    int GetSiteCameras() const;

    // The camera toggles the page shows for a site model, by whether the console shows 32
    // cameras.
    static int ToggleCountOfModel(int nSiteModel, BOOL bConsole32Cameras);

    CSRecordSchedule& Schedule() { return *m_pSchedule; }
    // What Send would send now.
    BOOL IsScheduleChanged() const;
    BOOL IsHolidayChanged() const;

    // Sends what changed, schedule first; a failure ends the Send there and the failed file is
    // sent again by the next. The audit record follows when something was stored. Nothing
    // happens before a Load succeeded.
    tagSENDRESULT Send();

private:
    std::string LocalPath(const char* pszName) const;
    BOOL SendSchedule(const std::vector<BYTE>& bytes);
    BOOL SendHoliday(const std::vector<BYTE>& bytes);
    // Read the downloaded files into the model and their references; FALSE when refused.
    BOOL LoadSchedule();
    BOOL LoadHolidays();
    static void Refuse(const std::string& strPath, const char* pszName,
                       const std::string& strReason);

    CSetupSite* const m_pSite;
    std::unique_ptr<CSRecordSchedule> m_pSchedule;
    BOOL m_bLoaded = FALSE;
    // What the site holds, in its form.
    std::vector<BYTE> m_scheduleReference;
    std::vector<BYTE> m_holidayReference;
    BOOL m_bApplyPending = FALSE;
};
