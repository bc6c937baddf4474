#include "devicesetup/RemoteHardwareSetup.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeSetupPageTemplate(CRemoteHardwareSetup::IDD, "Hardware");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteHardwareSetup::CRemoteHardwareSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
