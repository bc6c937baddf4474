#include "remotesetup/RemoteControlTerminal.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate =
    MakeSetupPageTemplate(CRemoteControlTerminal::IDD, "Remote Control");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteControlTerminal::CRemoteControlTerminal(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
