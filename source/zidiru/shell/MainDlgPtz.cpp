// The PTZ panel's commands: motion, zoom, focus and iris buttons held and released, the auxiliary
// outputs C1 to C5, the presets and a special camera's settings. Every code goes to the panel's
// camera through SendPtzCode. User-interface thread.
#include "shell/MainDlg.h"

#include "live/PtzSpec.h"
#include "live/PtzSpecHolder.h"
#include "live/SkinButton.h"

#include <cstdlib>

namespace
{
constexpr int kCameras = 32;
// Codes of the panel.
constexpr int kAuxOutputsCode = 9;
constexpr int kSetPresetCode = 10;
constexpr int kGoPresetCode = 11;
constexpr int kHoldOutputCode = 16;
constexpr int kAuxOutputsSetCode = 17;
constexpr int kPresetWithC2Code = 18;

// The motion buttons: their start code (the stop code follows it) and their held flag.
struct Motion
{
    UINT id;
    int startCode;
    int held;
};
constexpr Motion kMotions[] = {
    {CMainDlg::IDC_PTZ_UP, 20, 2},        {CMainDlg::IDC_PTZ_DOWN, 22, 3},
    {CMainDlg::IDC_PTZ_LEFT, 24, 1},      {CMainDlg::IDC_PTZ_RIGHT, 26, 0},
    {CMainDlg::IDC_PTZ_ZOOM_OUT, 28, 4},  {CMainDlg::IDC_PTZ_ZOOM_IN, 30, 5},
    {CMainDlg::IDC_PTZ_FOCUS_IN, 32, 7},  {CMainDlg::IDC_PTZ_FOCUS_OUT, 34, 6},
    {CMainDlg::IDC_PTZ_IRIS_OPEN, 36, 8}, {CMainDlg::IDC_PTZ_IRIS_CLOSE, 38, 9},
};

// C1 to C5: the bit of each in the output mask the station sends (C1 and C2 swapped against
// the status the site reports).
constexpr int kAuxSendBit[CMainDlg::PTZ_AUX_BUTTONS] = {0x02, 0x01, 0x04, 0x08, 0x10};
} // namespace

int CMainDlg::GetPtzCameraNumber() const
{
    const int camera = std::atoi(m_szPtzCamera);
    return camera >= 1 && camera <= kCameras ? camera : 0;
}

BOOL CMainDlg::IsPtzMotionHeld() const
{
    for (BYTE held : m_abPtzHeld)
        if (held)
            return TRUE;
    return FALSE;
}

BOOL CMainDlg::OnPtzCommand(UINT nID)
{
    for (const Motion& m : kMotions)
        if (m.id == nID)
        {
            OnPtzButton(nID);
            return TRUE;
        }
    if (nID >= IDC_PTZ_AUX_FIRST && nID < IDC_PTZ_AUX_FIRST + PTZ_AUX_BUTTONS)
        OnAuxButton(nID);
    else if (nID >= IDC_PTZ_PRESET_FIRST && nID < IDC_PTZ_PRESET_FIRST + PTZ_PRESETS)
        OnPresetButton(nID);
    else if (nID == IDC_PTZ_PRESET_TOGGLE)
        OnPresetToggle();
    else if (nID == IDC_PTZ_UTIL)
        OnPtzUtil();
    else
        return FALSE;
    return TRUE;
}

void CMainDlg::OnPtzButton(UINT nID)
{
    const Motion* motion = nullptr;
    for (const Motion& m : kMotions)
        if (m.id == nID)
            motion = &m;
    CSkinButton* button = ConsoleButton(nID);
    if (!motion || !button)
        return;
    const BOOL pressed = button->GetCheck();
    // One motion at a time: a press during a motion is ignored, any release stops.
    if (!IsPtzMotionHeld())
    {
        if (!pressed)
            return;
        m_abPtzHeld[motion->held] = 1;
        SendPtzCode(GetPtzCameraNumber(), motion->startCode, 0);
        return;
    }
    if (pressed)
        return;
    SendPtzCode(GetPtzCameraNumber(), motion->startCode + 1, 0);
    m_abPtzHeld[motion->held] = 0;
}

int CMainDlg::GetAuxOutputMask()
{
    int mask = 0;
    for (int n = 0; n < PTZ_AUX_BUTTONS; ++n)
        if (CSkinButton* button = ConsoleButton(IDC_PTZ_AUX_FIRST + UINT(n)))
            if (button->GetCheck())
                mask |= kAuxSendBit[n];
    return mask;
}

void CMainDlg::SendAuxOutputs()
{
    CSkinButton* toggle = ConsoleButton(IDC_PTZ_PRESET_TOGGLE);
    const int code = toggle && toggle->GetCheck() ? kAuxOutputsSetCode : kAuxOutputsCode;
    SendPtzCode(GetPtzCameraNumber(), code, GetAuxOutputMask());
}

void CMainDlg::OnAuxButton(UINT nID)
{
    // Until the site has told its outputs, a press would send a guess.
    if (!m_bPtzAuxStatusKnown)
        return;
    const int n = int(nID - IDC_PTZ_AUX_FIRST);
    CSkinButton* button = ConsoleButton(nID);
    if (!button || n < 0 || n >= PTZ_AUX_BUTTONS)
        return;
    if (n < PTZ_AUX_BUTTONS - 1 && button->GetButtonType() == CSkinButton::TYPE_PRESS_RELEASE)
    {
        if (button->GetCheck())
            SendPtzCode(GetPtzCameraNumber(), kHoldOutputCode, kAuxSendBit[n]);
        return;
    }
    SendAuxOutputs();
}

void CMainDlg::OnPresetButton(UINT nID)
{
    if (!m_pPtzSpec)
        return;
    const int preset = int(nID - IDC_PTZ_PRESET_FIRST) + 1;
    CSkinButton* c2 = ConsoleButton(IDC_PTZ_AUX_FIRST + 1);
    const int code = c2 && c2->GetCheck() ? kPresetWithC2Code : m_nPresetCommand;
    SendPtzCode(GetPtzCameraNumber(), code, preset);
    // The default specification stores one preset per press of "Presset".
    CSkinButton* toggle = ConsoleButton(IDC_PTZ_PRESET_TOGGLE);
    if (m_pPtzSpec->GetMode() != 0 && toggle && toggle->GetCheck())
    {
        toggle->SetCheck(0);
        OnPresetToggle();
    }
}

void CMainDlg::OnPresetToggle()
{
    CSkinButton* toggle = ConsoleButton(IDC_PTZ_PRESET_TOGGLE);
    m_nPresetCommand = toggle && toggle->GetCheck() ? kSetPresetCode : kGoPresetCode;
}

void CMainDlg::OnPtzUtil()
{
    const int camera = GetPtzCameraNumber();
    if (m_pPtzSpec && m_pPtzSpec->IsSpecialDevice() && camera)
        m_pPtzSpec->ShowCameraSettingsDialog(this, &m_liveStreamController, camera);
}

void CMainDlg::OnZupSelect()
{
    const int camera = GetPtzCameraNumber();
    auto* box = static_cast<CComboBox*>(GetDlgItem(IDC_PTZ_ZUP));
    if (!m_pPtzSpec || !m_pPtzSpec->IsSpecialDevice() || !camera || !box)
        return;
    const int selected = box->GetCurSel();
    if (selected >= 0)
        m_pPtzSpec->SendCameraCommand(&m_liveStreamController, camera, selected, 0);
}

void CMainDlg::ShowPtzAuxStatus(int nCamera, BYTE byStatus)
{
    if (nCamera != GetPtzCameraNumber() || nCamera == 0)
        return;
    for (int n = 0; n < PTZ_AUX_BUTTONS - 1; ++n)
        if (CSkinButton* button = ConsoleButton(IDC_PTZ_AUX_FIRST + UINT(n)))
            button->SetCheck((byStatus >> n) & 1);
    m_bPtzAuxStatusKnown = TRUE;
}
