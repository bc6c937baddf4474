// The PTZ panel's commands: motion, zoom, focus and iris buttons held and released, the auxiliary
// outputs C1 to C5, the presets and a special camera's settings. Every code goes to the panel's
// camera through SendPtzCode. User-interface thread.
#include "shell/MainDlg.h"

#include "live/GamePadPtz.h"
#include "live/PtzSpec.h"
#include "live/PtzSpecHolder.h"
#include "live/SkinButton.h"
#include "mt/MTManager.h"
#include "session/SecureChannelInfo.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/UserManagementClient.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kCameras = 32;
// Upper bound for the walk over the tile set in GetLiveTileOfCamera, which also stops at the set's
// own size.
constexpr int kTiles = 36;
// A camera byte of the hardware setup: present (low nibble) and on a pan/tilt receiver (high).
constexpr BYTE kPresentBits = 0x0F;
// A camera can be steered only when both nibbles are non-zero: 0x11 passes, while 0x01 is present
// but has no receiver.
constexpr BYTE kReceiverBits = 0xF0;
// Repainted when the panel opens or closes: the strip below the video and the right panel.
constexpr int kConsoleRight = 1023;
constexpr int kConsoleBottom = 768;
const CRect kRightPanel(895, 102, 1079, 692);
// Codes of the panel.
constexpr int kAuxOutputsCode = 9;
constexpr int kSetPresetCode = 10;
constexpr int kGoPresetCode = 11;
// Takes the bit of a single output, unlike codes 9 and 17, which carry the mask of all five
// buttons.
constexpr int kHoldOutputCode = 16;
constexpr int kAuxOutputsSetCode = 17;
constexpr int kPresetWithC2Code = 18;

// The motion buttons: their start code (the stop code follows it) and their held flag.
struct Motion
{
    UINT id;
    // The stop code is derived as startCode + 1, so start codes must leave the next number free:
    // 20 starts up and 21 stops it.
    int startCode;
    // Index into m_abPtzHeld. Each row needs its own index, or two buttons would share one flag.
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

// The panel's camera is kept as text, and the pad's number is parsed back from that text so the
// two agree. With bTwoDigits, 5 is stored as "05" and still reads as 5.
void CMainDlg::SetPtzCamera(int nNumber, BOOL bTwoDigits)
{
    std::snprintf(m_szPtzCamera, sizeof m_szPtzCamera, bTwoDigits ? "%.2d" : "%d", nNumber);
    m_nPtzCameraForPad = std::atoi(m_szPtzCamera);
}

// Returns the panel's camera counted from 1, or 0 for none. Text that is empty, not a number or
// outside 1 to 32 gives 0, which callers test as "no camera".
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

// Returns TRUE when the id belongs to the panel, even if the handler then ignored the press; FALSE
// leaves the id to the caller.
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

// Runs on both press and release of a motion button; the button's check state tells which of the
// two it was.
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
        // The flag marks the motion as running, so the next call takes the stop path below instead
        // of starting another.
        m_abPtzHeld[motion->held] = 1;
        SendPtzCode(GetPtzCameraNumber(), motion->startCode, 0);
        return;
    }
    if (pressed)
        return;
    SendPtzCode(GetPtzCameraNumber(), motion->startCode + 1, 0);
    m_abPtzHeld[motion->held] = 0;
}

// Builds the mask from the buttons' check states. With C1 and C3 down the result is 0x02 | 0x04 =
// 0x06. A button that does not exist counts as off.
int CMainDlg::GetAuxOutputMask()
{
    int mask = 0;
    for (int n = 0; n < PTZ_AUX_BUTTONS; ++n)
        if (CSkinButton* button = ConsoleButton(IDC_PTZ_AUX_FIRST + UINT(n)))
            if (button->GetCheck())
                mask |= kAuxSendBit[n];
    return mask;
}

// Sends the state of all five outputs at once, so a change to one button repeats the others as the
// panel shows them. The preset toggle selects code 17 instead of 9.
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
    // C1 to C4 can be press-and-release buttons, which send their own bit on the press and nothing
    // on the release. C5 is excluded by the index test and goes out with the full mask.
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
    // Presets are sent counted from 1, so the first button sends 1.
    const int preset = int(nID - IDC_PTZ_PRESET_FIRST) + 1;
    CSkinButton* c2 = ConsoleButton(IDC_PTZ_AUX_FIRST + 1);
    // A checked C2 takes precedence over the set or go choice held in m_nPresetCommand.
    const int code = c2 && c2->GetCheck() ? kPresetWithC2Code : m_nPresetCommand;
    SendPtzCode(GetPtzCameraNumber(), code, preset);
    // The default specification stores one preset per press of "Presset".
    CSkinButton* toggle = ConsoleButton(IDC_PTZ_PRESET_TOGGLE);
    if (m_pPtzSpec->GetMode() != 0 && toggle && toggle->GetCheck())
    {
        toggle->SetCheck(0);
        // Brings m_nPresetCommand back to the go code now that the toggle is unchecked, so the
        // next preset button recalls instead of storing.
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
    // GetCurSel gives a negative value when nothing is selected; otherwise the row index itself is
    // the command's argument.
    if (selected >= 0)
        m_pPtzSpec->SendCameraCommand(&m_liveStreamController, camera, selected, 0);
}

// Applies the site's answer to the request made in UpdatePtzPanelForCamera. An answer for a camera
// the panel has since left is dropped.
void CMainDlg::ShowPtzAuxStatus(int nCamera, BYTE byStatus)
{
    if (nCamera != GetPtzCameraNumber() || nCamera == 0)
        return;
    // Here bit n belongs to button n, without the swap used for sending: 0x05 checks C1 and C3 and
    // clears C2 and C4. C5 is not in the status and keeps its state.
    for (int n = 0; n < PTZ_AUX_BUTTONS - 1; ++n)
        if (CSkinButton* button = ConsoleButton(IDC_PTZ_AUX_FIRST + UINT(n)))
            button->SetCheck((byStatus >> n) & 1);
    // From here on OnAuxButton accepts presses.
    m_bPtzAuxStatusKnown = TRUE;
}

void CMainDlg::ReleasePtzPanelCamera()
{
    const int camera = GetPtzCameraNumber();
    if (!IsPtzPanelShown() || !camera)
        return;
    CServiceManager* session = nullptr;
    {
        CSessionPoolLock pool;
        session = g_pServiceManager;
    }
    if (session)
        session->SetPtzControlState(camera, FALSE);
}

// Shows the panel for a steerable camera or hides it for another. nCamera counts from 0, unlike
// the panel and the session calls. Returns TRUE when the panel was laid out or hidden, FALSE when
// the camera is out of range or there was no panel to hide.
BOOL CMainDlg::UpdatePtzPanelForCamera(int nCamera, BOOL bEnlarged)
{
    if (nCamera < 0 || nCamera >= kCameras)
        return FALSE;
    const int slot = g_nCurrentSite;
    CServiceManager* session = nullptr;
    BOOL steerable = FALSE;
    {
        CSessionPoolLock pool;
        session = g_pServiceManager;
        if (g_pSiteContext)
        {
            const BYTE camera = g_pSiteContext->m_HardwareSetup.byCamera[nCamera];
            steerable = (camera & kPresentBits) && (camera & kReceiverBits);
            // A camera relayed from another site is steered there.
            if (steerable && bEnlarged && g_pSiteContext->m_pMTManager)
                if (const tagMT_CONFIG* relay =
                        g_pSiteContext->m_pMTManager->GetConfig()->GetConfig(nCamera))
                    steerable = !(relay->nSourceSite && relay->nSourceCamera);
        }
    }
    const BOOL slotValid = slot >= 0 && slot < MAX_SITE_SLOTS;
    CSecureChannelInfo* channels = slotValid ? GetSecureChannels(slot) : nullptr;
    steerable = steerable && channels && channels->IsChannelUnrestricted(nCamera);
    // Indexing by slot is in range here, because steerable can still be true only if channels was
    // found, which needs a valid slot. The user's PTZ right is checked for an enlarged camera
    // only.
    if (steerable && bEnlarged && g_abUserMgmtSite[slot] && g_apUserMgmtClient[slot])
        steerable = g_apUserMgmtClient[slot]->IsFunctionAllowed(CUserManagementClient::FUNC_PTZ);

    const int number = nCamera + 1;
    const auto repaint = [this]
    {
        if (!m_hWnd)
            return;
        const CRect below(1, GetLiveVideoArea().bottom, kConsoleRight, kConsoleBottom);
        InvalidateRect(&below, FALSE);
        InvalidateRect(&kRightPanel, FALSE);
    };
    if (steerable)
    {
        // The camera is set and the status marked unknown before the request goes out, so that the
        // answer matches the panel's camera and is not wiped afterwards.
        SetPtzCamera(number);
        LayoutPtzPanel(TRUE);
        m_bPtzAuxStatusKnown = FALSE;
        if (session)
        {
            // The site answers the status request with the camera's outputs.
            session->RequestPantiltControlStatus(number);
            if (bEnlarged)
            {
                session->SetPtzControlState(number, TRUE);
                session->SendPtzCameraNumber(number);
            }
            else
            {
                session->SendPtzCameraNumber(number);
                session->SetPtzControlState(number, TRUE);
            }
        }
        repaint();
        RefreshGamePadTiles();
        return TRUE;
    }
    if (!IsPtzPanelShown())
        return FALSE;
    LayoutPtzPanel(FALSE);
    repaint();
    if (!bEnlarged && session)
        session->SetPtzControlState(number, FALSE);
    return TRUE;
}

// Takes a camera counted from 1 and returns its tile counted from 1, or 0 when it is out of range,
// not shown or without a tile.
int CMainDlg::GetLiveTileOfCamera(int nCamera)
{
    if (nCamera < 1 || nCamera > kCameras)
        return 0;
    CSessionPoolLock pool;
    if (!g_pSiteContext)
        return 0;
    const uint64_t shown = g_pSiteContext->m_dwShownCameras;
    if (!((shown >> (nCamera - 1)) & 1))
        return 0;
    // A site's shown cameras fill its tiles in camera order.
    const int rank = std::popcount(shown & ((uint64_t(1) << nCamera) - 1));
    const CBitSet& tiles = g_pSiteContext->m_tileSet;
    // Finds the rank-th tile in use. With cameras 2, 3 and 5 shown, camera 5 has rank 3; if tiles
    // 0, 1 and 3 are set, the third is index 3 and the result is 4.
    for (int t = 0, seen = 0; t < kTiles && t < tiles.GetSize(); ++t)
        if (tiles.IsSet(t) && ++seen == rank)
            return t + 1;
    return 0;
}

// Must run again whenever the shown cameras or tiles change for the pad to follow; cameras without
// a tile are stored as 0.
void CMainDlg::RefreshGamePadTiles()
{
    for (int camera = 1; camera <= CGamePadPtz::CAMERAS; ++camera)
        g_GamePadPtz.SetTileOfCamera(camera, GetLiveTileOfCamera(camera));
}
