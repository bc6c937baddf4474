#include "remotesetup/RemoteScheduleSetup.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeSetupPageTemplate(CRemoteScheduleSetup::IDD, "Schedule");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteScheduleSetup::CRemoteScheduleSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
