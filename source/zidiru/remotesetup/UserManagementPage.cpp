#include "remotesetup/UserManagementPage.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate =
    MakeSetupPageTemplate(CUserManagementPage::IDD, "User Management");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CUserManagementPage::CUserManagementPage(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
