#include "devicesetup/RemoteModemSetup.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeSetupPageTemplate(CRemoteModemSetup::IDD, "Modem");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteModemSetup::CRemoteModemSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
