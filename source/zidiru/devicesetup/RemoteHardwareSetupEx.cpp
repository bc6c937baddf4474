#include "devicesetup/RemoteHardwareSetupEx.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeHardwareSetupTemplate(CRemoteHardwareSetupEx::IDD, TRUE);
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

DWORD CRemoteHardwareSetupEx::s_dwLastSend = 0;

CRemoteHardwareSetupEx::CRemoteHardwareSetupEx(UINT nIDTemplate)
    : CHardwareSetupPage(nIDTemplate, TRUE)
{
}
