#include "remotesetup/RemoteDivideSetup.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeSetupPageTemplate(CRemoteDivideSetup::IDD, "Screen Division");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteDivideSetup::CRemoteDivideSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
