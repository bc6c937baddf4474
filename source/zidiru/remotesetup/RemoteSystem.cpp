#include "remotesetup/RemoteSystem.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeSetupPageTemplate(CRemoteSystem::IDD, "System");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteSystem::CRemoteSystem(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
