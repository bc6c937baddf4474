#include "remotesetup/RemoteCurrentScreen.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate =
    MakeSetupPageTemplate(CRemoteCurrentScreen::IDD, "Current Screen");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteCurrentScreen::CRemoteCurrentScreen(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
