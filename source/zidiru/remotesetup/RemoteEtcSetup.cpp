#include "remotesetup/RemoteEtcSetup.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeSetupPageTemplate(CRemoteEtcSetup::IDD, "Others");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteEtcSetup::CRemoteEtcSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
