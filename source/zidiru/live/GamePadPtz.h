// Steers the PTZ camera shown enlarged with game pad 0: sticks, triggers and buttons become four
// command bytes laid out like Pelco-D's command 1, command 2, pan speed and tilt speed, sent
// whenever they change; the D-pad steps to the next or previous PTZ camera. Poll runs on the
// console's poll thread; SetTileOfCamera on the user-interface thread.
#pragma once

#include "live/GamePadConsole.h"
#include "win/WinTypes.h"
#include "xinput/XInput.h"

#include <atomic>

class CGamePadPtz
{
public:
    // Command 1 bits.
    static constexpr BYTE CMD1_FOCUS_NEAR = 0x01;
    static constexpr BYTE CMD1_IRIS_OPEN = 0x02;
    static constexpr BYTE CMD1_IRIS_CLOSE = 0x04;
    // Command 2 bits.
    static constexpr BYTE CMD2_PAN_RIGHT = 0x02;
    static constexpr BYTE CMD2_PAN_LEFT = 0x04;
    static constexpr BYTE CMD2_TILT_UP = 0x08;
    static constexpr BYTE CMD2_TILT_DOWN = 0x10;
    static constexpr BYTE CMD2_ZOOM_TELE = 0x20;
    static constexpr BYTE CMD2_ZOOM_WIDE = 0x40;
    static constexpr BYTE CMD2_FOCUS_FAR = 0x80;
    static constexpr BYTE CMD2_DIRECTIONS = 0x1E;
    static constexpr int CAMERAS = 32;
    // How often the poll thread polls.
    static constexpr DWORD POLL_MS = 100;

    CGamePadPtz();

    void SetConsole(CGamePadConsole* pConsole) { m_pConsole = pConsole; }
    // Reads pads 0 to 3.
    void RefreshStates();
    BOOL IsPadConnected(int nPad);
    // Pad 0's button by letter (case ignored): "<" ">" shoulders, a b x y, s START, d l r u D-pad.
    BOOL IsButtonPressed(char chButton) const;
    void Poll();
    // The four bytes to the PTZ camera read by the last poll; FALSE (nothing sent) when that
    // is not a camera 1 to 32.
    BOOL SendCommandBytes();
    // Steps (+1 or -1) cyclically through cameras 1 to 32 to the next checked camera whose tile
    // carries the PAN/TILT mark; none: nothing changes.
    void SelectNextPtzCamera(int nStep);
    // The current-screen tile (1-based, 0: none) of camera 1 to 32; other cameras are ignored.
    void SetTileOfCamera(int nCamera, int nTile);
    int GetTileOfCamera(int nCamera) const;
    void ClearTilesOfCameras();

    // The four bytes as they stand and as last sent (command 1, command 2, pan, tilt).
    BYTE m_byCommand1 = 0;
    BYTE m_byCommand2 = 0;
    BYTE m_byPanSpeed = 0;
    BYTE m_byTiltSpeed = 0;
    BYTE m_abyLastSent[4] = {};

private:
    void ApplyDeadZone();
    void SetSpeedFromStick();

    struct PadState
    {
        XINPUT_STATE state;
        int connected;
    };
    PadState m_pads[XUSER_MAX_COUNT] = {};
    CGamePadConsole* m_pConsole = nullptr;
    int m_nPtzCamera = 0;
    // Camera c's tile at index c - 1: the table has one entry per camera, no more.
    std::atomic<int> m_anTileOfCamera[CAMERAS] = {};
    BOOL m_bMoving = FALSE;
    BOOL m_bFocusing = FALSE;
    BOOL m_bIrisActive = FALSE;
    BOOL m_bZoomTele = FALSE;
    BOOL m_bZoomWide = FALSE;
};

// The program's one game-pad control.
extern CGamePadPtz g_GamePadPtz;
