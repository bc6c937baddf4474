#include "remotesetup/RemotePasswordSetup.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate =
    MakeSetupPageTemplate(CRemotePasswordSetup::IDD, "Password Setup");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemotePasswordSetup::CRemotePasswordSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
