#include "shell/ConsoleGamePad.h"

#include "live/GamePadPtz.h"
#include "live/VideoViewDlg.h"
#include "session/SessionPool.h"
#include "shell/MainSkinDlg.h"
#include "live/SkinButton.h"
#include "win/Sync.h"

#include <cstdio>
#include <cstdlib>

namespace
{
const char kPanTiltMark[] = "PAN/TILT";
} // namespace

CConsoleGamePad::CConsoleGamePad(CMainSkinDlg& console) : m_console(console) {}

CConsoleGamePad::~CConsoleGamePad()
{
    Stop();
}

void CConsoleGamePad::OnClockTick()
{
    m_pollThread.Start(g_GamePadPtz, *this);
}

void CConsoleGamePad::Stop()
{
    m_pollThread.Stop();
    g_GamePadPtz.SetConsole(nullptr);
}

int CConsoleGamePad::GetPtzCamera()
{
    // Not the text itself: the window thread writes that.
    return m_console.GetPtzCameraForPad();
}

int CConsoleGamePad::GetEnlargedTile()
{
    CDisplayManager* manager = m_console.GetOwnDisplayManager();
    CVideoViewDlg* view = manager ? manager->GetView() : nullptr;
    return view ? view->m_nEnlargedTile.load() : 0;
}

BOOL CConsoleGamePad::IsCameraButtonChecked(int nCamera)
{
    CSkinButton* button = m_console.GetButton(IDC_LIVE_CAMERA_FIRST + UINT(nCamera - 1));
    return button && button->GetCheck();
}

BOOL CConsoleGamePad::IsPanTiltTile(int nTile)
{
    CDisplayManager* manager = m_console.GetOwnDisplayManager();
    CVideoViewDlg* view = manager ? manager->GetView() : nullptr;
    return view && view->GetPanTiltMark(nTile - 1) == kPanTiltMark;
}

void CConsoleGamePad::SelectPtzCamera(int nCamera, int nTile)
{
    // The console's windows change on their own thread.
    if (m_console.m_hWnd)
        ::PostMessage(m_console.m_hWnd, WM_GAMEPAD_SELECT_CAMERA, WPARAM(nCamera), LPARAM(nTile));
}

void CConsoleGamePad::SelectOnConsole(int nCamera, int)
{
    if (nCamera < 1 || nCamera > CGamePadPtz::CAMERAS)
        return;
    // The tile as the live view stands now, not as the poll thread last read it.
    const int tile = m_console.GetLiveTileOfCamera(nCamera);
    if (tile == 0)
        return;
    m_console.LeaveSingleCameraView();
    // The console's own tile selection: the panel's camera so far is released, the camera is
    // enlarged and, when it is a PTZ camera the operator may steer, the panel opens for it.
    const WORD code = WORD(g_nCurrentSite << 8 | (nCamera - 1));
    m_console.OnTileSelect(0, MAKELPARAM(code, WORD(CVideoViewDlg::TILE_ENLARGED)));
    if (m_console.GetPtzCameraNumber() != nCamera)
        m_console.SetPtzCamera(nCamera, FALSE);
    CDisplayManager* manager = m_console.GetOwnDisplayManager();
    if (CVideoViewDlg* view = manager ? manager->GetView() : nullptr)
    {
        view->m_nSelectedTile = tile;
        view->EnterSingleCamera(tile);
    }
}

void CConsoleGamePad::SendGamePadByte(int nCamera0, int nIndex, BYTE byValue)
{
    m_console.m_liveStreamController.SendGamePadPtzCommand(nCamera0, nIndex, byValue);
}

LRESULT CMainSkinDlg::OnGamePadSelectCamera(WPARAM wParam, LPARAM lParam)
{
    m_pGamePad->SelectOnConsole(int(wParam), int(lParam));
    return 0;
}
