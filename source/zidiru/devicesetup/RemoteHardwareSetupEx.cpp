/*
 * Sets up the newer hardware page by registering its dialog template and naming the controls to
 * restore; the page's working is otherwise inherited from CHardwareSetupPage.
 */
#include "devicesetup/RemoteHardwareSetupEx.h"

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeHardwareSetupTemplate(CRemoteHardwareSetupEx::IDD, TRUE);
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);
} // namespace

DWORD CRemoteHardwareSetupEx::s_dwLastSend = 0;

// Each pair is a first and a last id, both included. A pair such as IDC_CAMERA_NAME to
// IDC_OUTPUT_NAME + ROWS - 1 spans several groups of rows, so the ids in between must stay in
// sequence.
CRemoteHardwareSetupEx::CRemoteHardwareSetupEx(UINT nIDTemplate)
    : CHardwareSetupPage(nIDTemplate, TRUE)
{
    // 58 lists and 56 edits.
    SetRestoreControls({{IDC_DWELL, IDC_DWELL},
                        {IDC_OUTPUT_ON_HOUR, IDC_OUTPUT_OFF_MINUTE + ROWS - 1},
                        {IDC_CAMERA_PRESET, IDC_CAMERA_PRESET + ROWS - 1},
                        {IDC_CAMERA_MODEL, IDC_CAMERA_MODEL + ROWS - 1},
                        {IDC_VOUT2_LIST, IDC_VOUT2_LIST},
                        {IDC_SENSOR_PRESET, IDC_SENSOR_PRESET + ROWS - 1}},
                       {{IDC_CAMERA_SENSOR, IDC_CAMERA_SENSOR + ROWS - 1},
                        {IDC_CAMERA_NAME, IDC_OUTPUT_NAME + ROWS - 1},
                        {IDC_OUTPUT_SECONDS, IDC_OUTPUT_SECONDS + ROWS - 1},
                        {IDC_OUTPUT_SENSOR, IDC_OUTPUT_SENSOR + ROWS - 1},
                        {IDC_CAMERA_MOTION, IDC_SENSOR_CAMERA_TEXT + ROWS - 1}});
}
