#include "remotesetup/RemoteCopyright.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate =
    MakeSetupPageTemplate(CRemoteCopyright::IDD, "Product Information");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteCopyright::CRemoteCopyright(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
