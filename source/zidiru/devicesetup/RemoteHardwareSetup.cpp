/*
 * Adds the sensors' on and off times to the common hardware page, for sites that keep them. The
 * overrides fill the time lists once, copy the model's times into them and read the selections
 * back into the model. A list is found by arithmetic: its id in kTimeLists, which is that of the
 * first row, plus the row number.
 */
#include "devicesetup/RemoteHardwareSetup.h"

#include <algorithm>

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeHardwareSetupTemplate(CRemoteHardwareSetup::IDD, FALSE);
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

using M = CHardwareSetupModel;
// A sensor row's time lists, in the order of the model's times.
constexpr UINT kTimeLists[] = {
    CHardwareSetupPage::IDC_SENSOR_ON_HOUR, CHardwareSetupPage::IDC_SENSOR_ON_MINUTE,
    CHardwareSetupPage::IDC_SENSOR_OFF_HOUR, CHardwareSetupPage::IDC_SENSOR_OFF_MINUTE};
} // namespace

// Static, so the tick outlives a page object and is shared by the pages of this class until
// ForgetLastSend sets it to 0.
DWORD CRemoteHardwareSetup::s_dwLastSend = 0;

CRemoteHardwareSetup::CRemoteHardwareSetup(UINT nIDTemplate)
    : CHardwareSetupPage(nIDTemplate, FALSE)
{
    // 65 lists, no edits.
    SetRestoreControls({{IDC_SENSOR_ON_HOUR, IDC_SENSOR_OFF_MINUTE + ROWS - 1},
                        {IDC_DWELL, IDC_DWELL},
                        {IDC_OUTPUT_ON_HOUR, IDC_OUTPUT_OFF_MINUTE + ROWS - 1}},
                       {});
}

BOOL CRemoteHardwareSetup::OnInitDialog()
{
    CHardwareSetupPage::OnInitDialog();
    if (!GetModel())
        return TRUE;
    const BOOL times = GetModel()->HasSensorTimes();
    // The lists are filled before ShowSensorTimes below, because SetCurSel can only select an
    // entry that is already there.
    for (int r = 0; r < ROWS; ++r)
    {
        FillTimeLists(kTimeLists, r);
        if (!times)
            HideSensorRowExtras(r);
    }
    Show(IDC_SENSOR_TIME_HEADING, times);
    Show(IDC_USE_ALARM, !times);
    Show(IDC_NOT_USE_ALARM, !times);
    ShowSensorTimes();
    return TRUE;
}

void CRemoteHardwareSetup::HideSensorRowExtras(int nRow)
{
    for (UINT first : {IDC_SENSOR_ON_HOUR, IDC_SENSOR_ON_MINUTE, IDC_SENSOR_PRESET,
                       IDC_SENSOR_OFF_HOUR, IDC_SENSOR_OFF_MINUTE})
        Show(first + UINT(nRow), FALSE);
}

// The time lists always show sensors 1 to 8, whatever the sensor rows page to.
void CRemoteHardwareSetup::ShowSensorTimes()
{
    if (!GetModel())
        return;
    // Without the hardware record the times are not read back: nothing is offered to change.
    const BOOL loaded = GetModel()->IsHardwareLoaded();
    for (int s = 0; s < GetModel()->ShownSensorTimes(); ++s)
    {
        const M::tagSENSORTIMES times = GetModel()->GetSensorTimes(s);
        for (int t = 0; t < M::TIMES; ++t)
        {
            Enable(kTimeLists[t] + UINT(s), loaded);
            Combo(kTimeLists[t] + UINT(s))->SetCurSel(times.anIndex[t]);
        }
    }
}

void CRemoteHardwareSetup::ReadSensorTimes()
{
    if (!GetModel())
        return;
    for (int s = 0; s < GetModel()->ShownSensorTimes(); ++s)
    {
        M::tagSENSORTIMES shown;
        for (int t = 0; t < M::TIMES; ++t)
            shown.anIndex[t] = Combo(kTimeLists[t] + UINT(s))->GetCurSel();
        // A list with no selection gives -1 (CB_ERR), which goes to the model as it is.
        GetModel()->StoreSensorTimes(s, shown);
    }
}
