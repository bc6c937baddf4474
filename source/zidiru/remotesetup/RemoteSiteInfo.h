// CRemoteSiteInfo: the remote setup page of the site's description and clock (template 1011): the
// description texts and display flags, the automatic clock setting, the local live view option,
// the site's clock read and set by hand, and the site's event log in its own window.
// User-interface thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/SetupPageSkin.h"
#include "remotesetup/SiteInfoModel.h"

#include <memory>

class CLogViewDlg;

class CRemoteSiteInfo : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 1011,
        IDC_SEND = 1013,
        IDC_HELP_BUTTON = 1005,
        IDC_VERSION = 102,
        IDC_SITE_CODE = 2059,
        IDC_SITE_NAME = 1242,
        IDC_LOCATION = 1025,
        IDC_MODEL = 2068,
        IDC_DISTRIBUTOR = 2063,
        IDC_SALE_DATE = 2065,
        IDC_NOTATION = 2067,
        IDC_SERVICE_NOTE = 2060,
        IDC_CAMERA_BAR = 1001,
        IDC_SENSOR_BAR = 1002,
        IDC_CONTROL_BAR = 1003,
        IDC_MOTION_BOX = 1006,
        IDC_JPEG_COPY = 1085,
        IDC_SEARCH_TIP = 1666,
        IDC_DURATION = 3159,
        IDC_NO_LIVE_VIEW = 3106,
        IDC_MANUAL_CLOCK = 1807,
        IDC_SITE_DATE = 1274,
        IDC_SITE_TIME = 1275,
        IDC_GET_TIME = 1276,
        IDC_GET_INTERNET_TIME = 1811,
        IDC_SET_TIME = 1277,
        IDC_AUTO_CLOCK = 1813,
        IDC_AT_REBOOT = 1014,
        IDC_SCHEDULED = 1007,
        IDC_DAILY = 3142,
        IDC_WEEKLY = 3143,
        IDC_MONTHLY = 3144,
        IDC_SCHEDULE_LINE = 3160,
        IDC_EVERY_LABEL = 3146,
        IDC_EVERY = 3150,
        IDC_UNIT = 3158,
        IDC_TIME_LABEL = 3145,
        IDC_SCHEDULE_TIME = 3147,
        IDC_DAY_LABEL = 3148,
        IDC_DAY = 3149,
        IDC_WEEKDAY_FIRST = 3151, // Sunday; to 3157, Saturday
        IDC_LOG_VIEW = 3112,
        IDC_SEPARATOR = 1602,
        // The station's own computer, created hidden and never shown: its drives, its user and
        // name, its system, its processor and memory.
        IDC_DRIVE_LIST = 1008,
        IDC_DRIVE_GROUP = 1042,
        IDC_STATION_USER = 1073,
        IDC_STATION_SYSTEM = 1009,
        IDC_STATION_COMPUTER = 1010,
    };
    explicit CRemoteSiteInfo(UINT nIDTemplate = IDD);
    ~CRemoteSiteInfo() override;

    // What the page holds of the site (tests read it).
    CSiteInfoModel* GetModel() { return m_pModel.get(); }
    // The log window the page opened, null when none is open.
    CLogViewDlg* GetLogView() const;
    // Send as the button does; TRUE when every store went.
    BOOL Send();

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    void OnSend() { Send(); }
    void OnGetTime() { RequestSiteClock(); }
    void OnSetTime();
    void OnGetInternetTime();
    void OnLogView();
    void OnDaily() { ShowPeriod(CSiteInfoModel::PERIOD_DAILY); }
    void OnWeekly() { ShowPeriod(CSiteInfoModel::PERIOD_WEEKLY); }
    void OnMonthly() { ShowPeriod(CSiteInfoModel::PERIOD_MONTHLY); }
    void OnScheduleTimeSetting();
    void OnHelp();
    DECLARE_MESSAGE_MAP()

private:
    void SetControlTexts();
    void HideStationPanel();
    void FillStationPanel();
    void FillDriveList();
    void ShowUserAndComputer();
    void ShowSystemInfo();
    void ShowComputerInfo();
    void ShowDescription();
    void ReadDescription();
    void ShowClockSchedule();
    void ReadClockSchedule();
    void ShowPeriod(int nPeriod);
    void RequestSiteClock();
    void ShowSiteClock(const SYSTEMTIME& st);
    void EnableSheet(BOOL bEnable);

    std::unique_ptr<CSiteInfoModel> m_pModel;
    SYSTEMTIME m_stScheduleShown{}; // what the schedule's time picker showed, as it gives it back
    CSiteClockPoll m_clockPoll;
    std::unique_ptr<CLogViewDlg> m_pLogView;
    // Send (or Setup), Close and Help in the skin's looks.
    CSkinButton m_aPageButtons[CSkinLayout::PAGE_BUTTONS];
};
