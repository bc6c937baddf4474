#include "remotesetup/RemoteSystem.h"

#include "lang/LangManager.h"
#include "playback/RemoteBackupScheduleDlg.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"

#include <cstring>

namespace
{
// Sites before this version text keep no backup schedules (compared as plain text, as the
// site's own setup does).
constexpr char kBackupScheduleVersion[] = "4.025";

AFX_DLGTEMPLATE MakeTemplate()
{
    AFX_DLGTEMPLATE t = MakeSetupPageTemplate(CRemoteSystem::IDD, "System");
    t.items.push_back({"BUTTON", "Site backup schedule", 1201, 12, 12, 220, 60, BS_GROUPBOX});
    t.items.push_back({"BUTTON", "Backup Schedule", CRemoteSystem::IDC_BACKUP_SCHEDULE, 24, 34, 160,
                       26, BS_PUSHBUTTON | WS_TABSTOP});
    return t;
}
const AFX_DLGTEMPLATE kTemplate = MakeTemplate();
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

BEGIN_MESSAGE_MAP(CRemoteSystem, CRestorePropertyPage)
ON_BN_CLICKED(CRemoteSystem::IDC_BACKUP_SCHEDULE, OnSiteBackupSchedule)
END_MESSAGE_MAP()

CRemoteSystem::CRemoteSystem(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}

BOOL CRemoteSystem::OnInitDialog()
{
    CRemoteSetupPage::OnInitDialog();
    SetDlgItemText(IDC_BACKUP_SCHEDULE,
                   CLangManager::LoadString("_IDS_SYSTEMSETTINGS_BTN_BACKUPSCHEDULE"));
    const std::string version = g_pServiceManager ? g_pServiceManager->GetSiteVersion() : "";
    GetDlgItem(IDC_BACKUP_SCHEDULE)
        ->EnableWindow(std::strcmp(version.c_str(), kBackupScheduleVersion) >= 0);
    return TRUE;
}

void CRemoteSystem::OnSiteBackupSchedule()
{
    if (!g_pServiceManager)
        return;
    CRemoteBackupScheduleDlg dlg(nullptr);
    dlg.SetSession(g_pServiceManager);
    RunPageDialog(dlg); // ends with the sheet when the site goes
}
