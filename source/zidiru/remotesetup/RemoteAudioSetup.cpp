#include "remotesetup/RemoteAudioSetup.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeSetupPageTemplate(CRemoteAudioSetup::IDD, "Audio");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteAudioSetup::CRemoteAudioSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
