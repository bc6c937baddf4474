#include "devicesetup/RemoteMotionSetup.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeSetupPageTemplate(CRemoteMotionSetup::IDD, "Motion");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteMotionSetup::CRemoteMotionSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
