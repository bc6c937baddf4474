// The console's side of the game-pad control: what the pad asks of the console and its video
// view, and the poll thread that runs while pad 0 is connected (started from the console's
// one-second clock). The poll thread reads only values made for any thread: the panel's camera
// number as the console last set it, the camera buttons' checked states, the view's enlarged
// tile and PAN/TILT marks under their own locks; what changes windows is posted to the
// console.
#pragma once

#include "live/GamePadConsole.h"
#include "live/GamePadPollThread.h"
#include "win/Message.h"
#include "win/WinTypes.h"

class CMainSkinDlg;

class CConsoleGamePad : public CGamePadConsole
{
public:
    // Posted to the console: make camera wParam (1 to 32), shown in tile lParam, the PTZ camera.
    static constexpr UINT WM_GAMEPAD_SELECT_CAMERA = WM_APP + 0x2124;

    explicit CConsoleGamePad(CMainSkinDlg& console);
    ~CConsoleGamePad() override;
    CConsoleGamePad(const CConsoleGamePad&) = delete;
    CConsoleGamePad& operator=(const CConsoleGamePad&) = delete;

    // User-interface thread: starts the poll thread when pad 0 is connected and none runs.
    void OnClockTick();
    // User-interface thread: ends the poll thread; the console's window is going.
    void Stop();
    // Any thread.
    BOOL IsPolling() const { return m_pollThread.IsRunning(); }
    // User-interface thread: the console's answer to WM_GAMEPAD_SELECT_CAMERA; the camera's tile is
    // read again from the live view as it stands.
    void SelectOnConsole(int nCamera, int nTile);

    // The poll thread (and tests polling by hand on the user-interface thread).
    int GetPtzCamera() override;
    int GetEnlargedTile() override;
    BOOL IsCameraButtonChecked(int nCamera) override;
    BOOL IsPanTiltTile(int nTile) override;
    // Posts the choice to the console's window.
    void SelectPtzCamera(int nCamera, int nTile) override;
    void SendGamePadByte(int nCamera0, int nIndex, BYTE byValue) override;

private:
    CMainSkinDlg& m_console;
    CGamePadPollThread m_pollThread;
};
