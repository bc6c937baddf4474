// CRemoteSystem: the remote setup page of shutdown and restart schedules, video loss, watermark and
// display type (template 155). User-interface thread.
#pragma once

#include "ctrl/RestorePropertyPage.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/SetupPageSkin.h"
#include "remotesetup/SystemSetupModel.h"

#include <memory>

class CRemoteSystem : public CRemoteSetupPage<CRestorePropertyPage>
{
public:
    enum
    {
        IDD = 155,
        IDC_SEND = 1013,
        IDC_HELP_BUTTON = 1005,
        IDC_SHUTDOWN_FIRST = 1148,              // checks, Sunday to Saturday
        IDC_SHUTDOWN_HOUR_FIRST = 1156,         // lists
        IDC_SHUTDOWN_MINUTE_FIRST = 1163,       // lists
        IDC_SHUTDOWN_MINUTE_LABEL_FIRST = 1123, // "min" after each minute list
        IDC_RESTART = 1145,
        IDC_RESTART_HOUR = 1146, // older sites
        IDC_RESTART_MINUTE = 1147,
        IDC_RESTART_DAILY = 1344, // newer sites
        IDC_RESTART_WEEKLY = 1345,
        IDC_RESTART_MONTHLY = 1346,
        IDC_RESTART_EVERY = 2126,
        IDC_RESTART_UNIT = 1835,
        IDC_RESTART_TIME = 1824,
        IDC_RESTART_DAY_LABEL = 1834,
        IDC_RESTART_DAY = 2125,
        IDC_RESTART_WEEKDAY_FIRST = 1825,
        IDC_WATERMARK = 1037,
        IDC_WATERMARK_PROOF = 1038,
        IDC_BACKUP_SCHEDULE = 1200,
        IDC_LOSS_ALARM = 1591,
        IDC_LOSS_BEEP = 1593,
        IDC_LOSS_RELAY = 1223,
        IDC_LOSS_HOURS = 1171,
        IDC_LOSS_MINUTES = 1172,
        IDC_LOSS_SECONDS = 1170,
        IDC_DISPLAY_CARD = 1205,
        IDC_CONTROL_PORT = 1209,
        IDC_PTZ_PORT = 1222,
        IDC_QWD_PORT = 1224,
        IDC_VIDEO_FORMAT = 1221,
        IDC_ALTERNATE_DISPLAY = 3261,
    };
    // The "h" after each weekday's hour list, Sunday to Saturday.
    static const UINT SHUTDOWN_HOUR_LABELS[7];

    explicit CRemoteSystem(UINT nIDTemplate = IDD);

    CSystemSetupModel* GetModel() { return m_pModel.get(); }
    // Send as the button does; TRUE when every store went.
    BOOL Send();

protected:
    BOOL OnInitDialog() override;
    void OnSend() { Send(); }
    // The site's backup schedules, in their own dialog.
    void OnSiteBackupSchedule();
    void OnRestartUsed();
    void OnDaily() { ShowPeriod(CSystemSetupModel::PERIOD_DAILY); }
    void OnWeekly() { ShowPeriod(CSystemSetupModel::PERIOD_WEEKLY); }
    void OnMonthly() { ShowPeriod(CSystemSetupModel::PERIOD_MONTHLY); }
    void OnHelp();
    // The restart time keeps whole minutes.
    void OnRestartTimeChange(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    // The station's display type into its check, then the site's files and records; TRUE when
    // all came.
    BOOL LoadSystemSetup();
    void EnableGroup(CSystemSetupModel::Group group, BOOL bEnable);
    // The restart controls of the site's form shown (the other form's hidden), enabled or not.
    void ShowRestartControls(BOOL bEnable);
    void SetControlTexts();
    // One box naming what did not load and the groups it disables.
    void ReportNotLoaded();
    void FillLists();
    void ShowSystem();
    void ReadSystem();
    void ShowVideoLoss();
    void ReadVideoLoss();
    void ShowHardware();
    void ShowPeriod(int nPeriod);
    void ApplyDisplayType();
    void EnableSheet(BOOL bEnable);

    std::unique_ptr<CSystemSetupModel> m_pModel;
    int m_nPeriod = CSystemSetupModel::PERIOD_DAILY;
    // Send (or Setup), Close and Help in the skin's looks.
    CSkinButton m_aPageButtons[CSkinLayout::PAGE_BUTTONS];
};
