#include "devicesetup/RemoteHardwareSetupEx.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeSetupPageTemplate(CRemoteHardwareSetupEx::IDD, "Hardware");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteHardwareSetupEx::CRemoteHardwareSetupEx(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
