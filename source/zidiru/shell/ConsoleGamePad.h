// The console's side of the game-pad control: what the pad asks of the console and its video
// view, and the poll thread that runs while pad 0 is connected (started from the console's
// one-second clock). OnClockTick and Stop: user-interface thread; the CGamePadConsole
// operations: the poll thread.
#pragma once

#include "live/GamePadConsole.h"
#include "win/Message.h"
#include "win/WinTypes.h"

#include <atomic>
#include <thread>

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

    // Starts the poll thread when pad 0 is connected and none runs.
    void OnClockTick();
    // Ends the poll thread; the console's window is going.
    void Stop();
    BOOL IsPolling() const { return m_bRunning; }
    // User-interface thread: the console's answer to WM_GAMEPAD_SELECT_CAMERA; the camera's tile is
    // read again from the live view as it stands.
    void SelectOnConsole(int nCamera, int nTile);

    int GetPtzCamera() override;
    int GetEnlargedTile() override;
    BOOL IsCameraButtonChecked(int nCamera) override;
    BOOL IsPanTiltTile(int nTile) override;
    void SelectPtzCamera(int nCamera, int nTile) override;
    void SendGamePadByte(int nCamera0, int nIndex, BYTE byValue) override;

private:
    void GamePadThreadProc();

    CMainSkinDlg& m_console;
    std::thread m_thread;
    std::atomic<BOOL> m_bRunning{FALSE};
    HANDLE m_hStop;
};
