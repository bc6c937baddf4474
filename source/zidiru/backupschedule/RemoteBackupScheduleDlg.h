// The backup schedules of the current site: fetched from the site when the dialog opens, shown
// day by day on a calendar, added and removed, and sent back to the site by Setup.
// User-interface thread.
#pragma once

#include "afx/Dialog.h"

#include <memory>
#include <string>

class CSetupSite;
class CQIFManager;
class CBackupListCtrl;
class CCalender;
class CBackupMedia;
class CBackupSchedule;
struct BACKUP_SCHEDULE3;

class CRemoteBackupScheduleDlg : public CDialog
{
public:
    enum
    {
        IDD = 138,
        IDC_TAB_SCHEDULE = 1087,
        IDC_TAB_MEDIA = 1088,
        IDC_TAB_HISTORY = 1089,
        IDC_SCHEDULE_GROUP = 1645,
        IDC_ADD = 1093,
        IDC_MODIFY = 1094,
        IDC_REMOVE = 1095,
        IDC_MEDIA_ADD = 1106,
        IDC_MEDIA_REMOVE = 1107,
        IDC_MEDIA_PROPERTIES = 1108,
        IDC_SETUP = 1003,
        IDC_CALENDAR_AREA = 1104,
        IDC_MEDIA_AREA = 1105,
        IDC_SCHEDULE_AREA = 1112,
        IDC_SCHEDULE_LIST = 1200,
        IDC_MEDIA_LIST = 1201,
        IDC_HISTORY_LIST = 1202,
        IDC_CALENDAR = 1203,
    };
    static constexpr char SCHEDULE_FILE[] = "BackupSchedule.dat";
    static constexpr char DISK_LIST_FILE[] = "backupdisklist.dat";

    explicit CRemoteBackupScheduleDlg(CWnd* pParent);
    ~CRemoteBackupScheduleDlg() override;
    // The site of the remote setup run; set before the modal run, it outlives the dialog.
    void SetSite(CSetupSite* pSite) { m_pSite = pSite; }

    // What the dialog shows (tests look).
    CBackupListCtrl* ScheduleList() { return m_pScheduleList.get(); }
    CBackupListCtrl* MediaList() { return m_pMediaList.get(); }
    CCalender* Calendar() { return m_pCalendar.get(); }
    CBackupSchedule* Schedule() { return m_pSchedule.get(); }
    // FALSE when the site's schedule file could not be fetched or read. Setup then refuses,
    // as it would replace the site's schedules with what the dialog could not see, unless the
    // site has no such file (it refused it): that site gets its first schedule.
    BOOL IsScheduleRead() const { return m_bScheduleRead; }

protected:
    BOOL OnInitDialog() override;
    void OnTabButton();
    void OnAddSchedule();
    void OnModifySchedule();
    void OnRemoveSchedule();
    void OnAddMedia();
    void OnMediaProperties();
    void OnSetup();
    LRESULT OnCalendarNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void SetTexts();
    void FetchSiteFiles();
    void CreateLists();
    void CreateCalendar();
    void ShowTab(int nTab);
    void FillScheduleList();
    void AddScheduleRow(const BACKUP_SCHEDULE3& schedule);
    void FillMediaList();
    void AddMediaRow(int nIndex);
    // The zone of the site information the dialog took as it opened.
    const TIME_ZONE_INFORMATION* SiteZone() const;
    std::string FolderPath(const char* name) const;

    std::unique_ptr<CBackupListCtrl> m_pScheduleList;
    std::unique_ptr<CBackupListCtrl> m_pMediaList;
    std::unique_ptr<CBackupListCtrl> m_pHistoryList;
    std::unique_ptr<CCalender> m_pCalendar;
    std::unique_ptr<CBackupMedia> m_pMedia;
    std::unique_ptr<CBackupSchedule> m_pSchedule;
    int m_nTab = 0;
    CSetupSite* m_pSite = nullptr;
    // The site information as the dialog opened (a reconnect replaces the session's).
    std::shared_ptr<const CQIFManager> m_pSiteInformation;
    BOOL m_bScheduleFetched = FALSE;
    BOOL m_bScheduleRead = FALSE;
    // The site refused the schedule file: it has none yet.
    BOOL m_bScheduleMissing = FALSE;
    // What Setup sends stands for the site's schedules: the site's file read, or none there.
    BOOL m_bScheduleUsable = FALSE;
};
