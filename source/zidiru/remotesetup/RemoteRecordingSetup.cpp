#include "remotesetup/RemoteRecordingSetup.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeSetupPageTemplate(CRemoteRecordingSetup::IDD, "Recording");
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

CRemoteRecordingSetup::CRemoteRecordingSetup(UINT nIDTemplate) : CRemoteSetupPage(nIDTemplate) {}
