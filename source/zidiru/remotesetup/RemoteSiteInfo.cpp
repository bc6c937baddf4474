#include "remotesetup/RemoteSiteInfo.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeSetupPageTemplate(CRemoteSiteInfo::IDD, "Site Information");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteSiteInfo::CRemoteSiteInfo(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
