#include "devicesetup/RemoteHardwareSetup.h"

#include <algorithm>

namespace
{
const AFX_DLGTEMPLATE kTemplate = MakeHardwareSetupTemplate(CRemoteHardwareSetup::IDD, FALSE);
const AFX_DLGTEMPLATE_REGISTRAR kRegistrar(kTemplate);

constexpr int kLastHour = 23;
constexpr int kLastMinute = 55;
constexpr int kMinuteStep = 5;
} // namespace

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
    CSetupSite* const site = GetSetupSite();
    if (!site)
        return TRUE;
    // By the version order, not by the texts' bytes.
    m_bSensorTimes = !site->IsSiteVersionAtLeast(FIRST_ALARM_VERSION);
    const UINT timeLists[] = {IDC_SENSOR_ON_HOUR, IDC_SENSOR_ON_MINUTE, IDC_SENSOR_PRESET,
                              IDC_SENSOR_OFF_HOUR, IDC_SENSOR_OFF_MINUTE};
    for (int r = 0; r < ROWS; ++r)
    {
        FillNumberList(IDC_SENSOR_ON_HOUR + UINT(r), 0, kLastHour, 1);
        FillNumberList(IDC_SENSOR_ON_MINUTE + UINT(r), 0, kLastMinute, kMinuteStep);
        FillNumberList(IDC_SENSOR_OFF_HOUR + UINT(r), 0, kLastHour, 1);
        FillNumberList(IDC_SENSOR_OFF_MINUTE + UINT(r), 0, kLastMinute, kMinuteStep);
        if (!m_bSensorTimes)
            for (UINT first : timeLists)
                Show(first + UINT(r), FALSE);
    }
    Show(IDC_SENSOR_TIME_HEADING, m_bSensorTimes);
    Show(IDC_USE_ALARM, !m_bSensorTimes);
    Show(IDC_NOT_USE_ALARM, !m_bSensorTimes);
    if (m_bSensorTimes && GetModel())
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
    if (!m_bSensorTimes || !GetModel())
        return;
    const tagHWSETUP& hw = GetModel()->Hardware();
    // Without the hardware record the times are not read back: nothing is offered to change.
    const BOOL loaded = GetModel()->IsHardwareLoaded();
    for (int s = 0; s < std::min(ROWS, m_nSensorCount); ++s)
    {
        for (UINT first :
             {IDC_SENSOR_ON_HOUR, IDC_SENSOR_ON_MINUTE, IDC_SENSOR_OFF_HOUR, IDC_SENSOR_OFF_MINUTE})
            Enable(first + UINT(s), loaded);
        Combo(IDC_SENSOR_ON_HOUR + UINT(s))
            ->SetCurSel(hw.bySensorOnHour[s] <= kLastHour ? hw.bySensorOnHour[s] : -1);
        Combo(IDC_SENSOR_ON_MINUTE + UINT(s))
            ->SetCurSel(CHardwareSetupModel::MinuteIndex(hw.bySensorOnMinute[s]));
        Combo(IDC_SENSOR_OFF_HOUR + UINT(s))
            ->SetCurSel(hw.bySensorOffHour[s] <= kLastHour ? hw.bySensorOffHour[s] : -1);
        Combo(IDC_SENSOR_OFF_MINUTE + UINT(s))
            ->SetCurSel(CHardwareSetupModel::MinuteIndex(hw.bySensorOffMinute[s]));
    }
}

// Only the sensors the site has: the times of sensors beyond its count stay as loaded.
void CRemoteHardwareSetup::ReadSensorTimes()
{
    if (!m_bSensorTimes || !GetModel())
        return;
    tagHWSETUP& hw = GetModel()->Hardware();
    for (int s = 0; s < std::min(ROWS, m_nSensorCount); ++s)
    {
        hw.bySensorOnHour[s] =
            BYTE(SelectedNumber(IDC_SENSOR_ON_HOUR + UINT(s), hw.bySensorOnHour[s]));
        hw.bySensorOnMinute[s] =
            BYTE(SelectedNumber(IDC_SENSOR_ON_MINUTE + UINT(s), hw.bySensorOnMinute[s]));
        hw.bySensorOffHour[s] =
            BYTE(SelectedNumber(IDC_SENSOR_OFF_HOUR + UINT(s), hw.bySensorOffHour[s]));
        hw.bySensorOffMinute[s] =
            BYTE(SelectedNumber(IDC_SENSOR_OFF_MINUTE + UINT(s), hw.bySensorOffMinute[s]));
    }
}
