/*
 * Turns pad 0's state into four command bytes and sends them to the chosen PTZ camera when they
 * differ from the last set sent. A poll takes a fresh reading, zeroes resting sticks, derives the
 * speeds and then lets buttons, sticks and triggers set or clear their own bits. The bytes persist
 * from poll to poll, together with flags that tell which motion is under way. The table of camera
 * tiles is atomic because the user-interface thread fills it while the D-pad search reads it.
 */
#include "live/GamePadPtz.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

CGamePadPtz g_GamePadPtz;

namespace
{
// 0.24 of the stick's range: a stick at rest reads small values.
constexpr double kDeadZone = 0.24 * 32767;
// The left stick's speed steps.
constexpr int kSlowFrom = 10000;
constexpr int kMediumFrom = 18000;
constexpr int kFastFrom = 26000;
constexpr BYTE kSlow = 16;
constexpr BYTE kMedium = 32;
constexpr BYTE kFast = 48;
constexpr BYTE kFullSpeed = 63;
// Pelco-D gives pan a turbo step above 63 but tilt none, so turbo pan is paired with kFullSpeed
// for tilt.
constexpr BYTE kPanTurbo = 64;
// START sends Pelco-D's "set preset" with preset 95.
constexpr BYTE kSetPresetCommand = 3;
constexpr BYTE kPreset95 = 95;
// Lower than the dead zone, yet it matters: x = 3000 with y = 20000 is not zeroed, and 3000 then
// counts as focus.
constexpr int kFocusThreshold = 1000;
constexpr int kDirectionThreshold = 10000;
constexpr int kTriggerThreshold = 10;

// Both axes must lie inside, so a stick pushed far along one axis keeps its small value on the
// other. The limit is 7864.08: 7864 counts as rest, 7865 does not.
bool InDeadZone(SHORT x, SHORT y)
{
    return x > -kDeadZone && x < kDeadZone && y > -kDeadZone && y < kDeadZone;
}
} // namespace

CGamePadPtz::CGamePadPtz() = default;

void CGamePadPtz::RefreshStates()
{
    for (DWORD pad = 0; pad < XUSER_MAX_COUNT; ++pad)
    {
        // Cleared first, so a pad that cannot be read is not left with its last buttons and
        // sticks.
        m_pads[pad] = {};
        m_pads[pad].connected = XInputGetState(pad, &m_pads[pad].state) == ERROR_SUCCESS;
    }
}

// Reads all pads again whatever nPad is, which also replaces the values ApplyDeadZone zeroed. Poll
// relies on this call for its fresh reading.
BOOL CGamePadPtz::IsPadConnected(int nPad)
{
    RefreshStates();
    return nPad >= 0 && nPad < int(XUSER_MAX_COUNT) && m_pads[nPad].connected;
}

BOOL CGamePadPtz::IsButtonPressed(char chButton) const
{
    WORD mask = 0;
    // The cast is needed because std::tolower is undefined for a negative char.
    switch (std::tolower(static_cast<unsigned char>(chButton)))
    {
        case '<':
            mask = XINPUT_GAMEPAD_LEFT_SHOULDER;
            break;
        case '>':
            mask = XINPUT_GAMEPAD_RIGHT_SHOULDER;
            break;
        case 'a':
            mask = XINPUT_GAMEPAD_A;
            break;
        case 'b':
            mask = XINPUT_GAMEPAD_B;
            break;
        case 'd':
            mask = XINPUT_GAMEPAD_DPAD_DOWN;
            break;
        case 'l':
            mask = XINPUT_GAMEPAD_DPAD_LEFT;
            break;
        case 'r':
            mask = XINPUT_GAMEPAD_DPAD_RIGHT;
            break;
        case 's':
            mask = XINPUT_GAMEPAD_START;
            break;
        case 'u':
            mask = XINPUT_GAMEPAD_DPAD_UP;
            break;
        case 'x':
            mask = XINPUT_GAMEPAD_X;
            break;
        case 'y':
            mask = XINPUT_GAMEPAD_Y;
            break;
        default:
            return FALSE;
    }
    return (m_pads[0].state.Gamepad.wButtons & mask) != 0;
}

void CGamePadPtz::ApplyDeadZone()
{
    XINPUT_GAMEPAD& pad = m_pads[0].state.Gamepad;
    if (InDeadZone(pad.sThumbLX, pad.sThumbLY))
        pad.sThumbLX = pad.sThumbLY = 0;
    if (InDeadZone(pad.sThumbRX, pad.sThumbRY))
        pad.sThumbRX = pad.sThumbRY = 0;
}

void CGamePadPtz::SetSpeedFromStick()
{
    const XINPUT_GAMEPAD& pad = m_pads[0].state.Gamepad;
    // The larger deflection sets both speeds: (12000, -20000) gives 20000 and so kMedium. Widening
    // to int first lets -32768 be negated.
    const int m = std::max(std::abs(int(pad.sThumbLX)), std::abs(int(pad.sThumbLY)));
    BYTE speed = 0;
    if (m > kSlowFrom && m < kMediumFrom)
        speed = kSlow;
    else if (m > kMediumFrom && m < kFastFrom)
        speed = kMedium;
    else if (m > kFastFrom)
        speed = kFast;
    else
        return; // on a step's edge or at rest: the speeds stay
    m_byPanSpeed = m_byTiltSpeed = speed;
}

void CGamePadPtz::Poll()
{
    if (!m_pConsole || !IsPadConnected(0) || m_pConsole->GetEnlargedTile() == 0)
        return;
    m_nPtzCamera = m_pConsole->GetPtzCamera();
    ApplyDeadZone();
    SetSpeedFromStick();
    const XINPUT_GAMEPAD& pad = m_pads[0].state.Gamepad;

    // The buttons come after the stick so that they override its speed, and X, tested later, wins
    // over A. After release their speeds stay until something sets new ones.
    if (IsButtonPressed('a'))
        m_byPanSpeed = m_byTiltSpeed = kFullSpeed;
    if (IsButtonPressed('x'))
    {
        m_byPanSpeed = kPanTurbo;
        m_byTiltSpeed = kFullSpeed;
    }
    if (IsButtonPressed('s'))
    {
        // Here the tilt byte carries the preset number. The bytes go out at once, past the
        // comparison at the end, so a held START sends them at each poll.
        m_byCommand1 = 0;
        m_byCommand2 = kSetPresetCommand;
        m_byPanSpeed = 0;
        m_byTiltSpeed = kPreset95;
        SendCommandBytes();
        // The command's value 3 contains bit 0x02, which is also CMD2_PAN_RIGHT; left in place it
        // would go out again as part of a motion.
        m_byCommand2 = 0;
    }

    // Focus on the right stick's x; a change of direction waits for the stick's middle.
    if (pad.sThumbRX > kFocusThreshold && !m_bFocusing)
    {
        m_bFocusing = TRUE;
        m_byCommand1 |= CMD1_FOCUS_NEAR;
    }
    else if (pad.sThumbRX < -kFocusThreshold && !m_bFocusing)
    {
        m_bFocusing = TRUE;
        m_byCommand2 |= CMD2_FOCUS_FAR;
    }
    else if (pad.sThumbRX >= -kFocusThreshold && pad.sThumbRX <= kFocusThreshold && m_bFocusing)
    {
        m_bFocusing = FALSE;
        m_byCommand1 &= BYTE(~CMD1_FOCUS_NEAR);
        m_byCommand2 &= BYTE(~CMD2_FOCUS_FAR);
    }

    // m_nPtzCamera was read above, so the bytes of this poll still go to the former camera. A held
    // D-pad button steps again at each poll.
    if (IsButtonPressed('r'))
        SelectNextPtzCamera(+1);
    if (IsButtonPressed('l'))
        SelectNextPtzCamera(-1);

    const bool right = pad.sThumbLX > kDirectionThreshold;
    const bool left = pad.sThumbLX < -kDirectionThreshold;
    const bool up = pad.sThumbLY > kDirectionThreshold;
    const bool down = pad.sThumbLY < -kDirectionThreshold;
    BYTE direction = 0;
    if (right)
        direction |= CMD2_PAN_RIGHT;
    else if (left)
        direction |= CMD2_PAN_LEFT;
    if (up)
        direction |= CMD2_TILT_UP;
    else if (down)
        direction |= CMD2_TILT_DOWN;
    if (direction)
    {
        m_bMoving = TRUE;
        // The two axes combine: right and up give 0x02 | 0x08 = 0x0A. The mask drops the old
        // directions and keeps the zoom and focus bits.
        m_byCommand2 = BYTE((m_byCommand2 & ~CMD2_DIRECTIONS) | direction);
    }
    else if (m_bMoving)
    {
        m_bMoving = FALSE;
        m_byCommand2 &= BYTE(~CMD2_DIRECTIONS);
    }

    // The first shoulder button pressed wins; the other has no effect until both have been
    // released.
    if (IsButtonPressed('>') && !m_bIrisActive)
    {
        m_bIrisActive = TRUE;
        m_byCommand1 |= CMD1_IRIS_OPEN;
    }
    else if (IsButtonPressed('<') && !m_bIrisActive)
    {
        m_bIrisActive = TRUE;
        m_byCommand1 |= CMD1_IRIS_CLOSE;
    }
    else if (!IsButtonPressed('>') && !IsButtonPressed('<') && m_bIrisActive)
    {
        m_bIrisActive = FALSE;
        m_byCommand1 &= BYTE(~(CMD1_IRIS_OPEN | CMD1_IRIS_CLOSE));
    }

    // Going straight from one trigger to the other stops the zoom for one poll first.
    constexpr BYTE kZoomBits = CMD2_ZOOM_TELE | CMD2_ZOOM_WIDE;
    if (pad.bRightTrigger > kTriggerThreshold)
    {
        // The right trigger is tested first and so wins when both are held. With wide (0x40) set,
        // this poll only clears it; the next finds m_bZoomWide FALSE and sets tele (0x20).
        if (m_bZoomWide)
        {
            m_bZoomWide = FALSE;
            m_byCommand2 &= BYTE(~kZoomBits);
        }
        else
        {
            m_bZoomTele = TRUE;
            m_byCommand2 |= CMD2_ZOOM_TELE;
        }
    }
    else if (pad.bLeftTrigger > kTriggerThreshold)
    {
        if (m_bZoomTele)
        {
            m_bZoomTele = FALSE;
            m_byCommand2 &= BYTE(~kZoomBits);
        }
        else
        {
            m_bZoomWide = TRUE;
            m_byCommand2 |= CMD2_ZOOM_WIDE;
        }
    }
    else
    {
        m_bZoomTele = m_bZoomWide = FALSE;
        m_byCommand2 &= BYTE(~kZoomBits);
    }

    // m_abyLastSent starts as zeros, so an untouched pad sends nothing. A change of speed alone
    // sends all four bytes.
    const BYTE now[4] = {m_byCommand1, m_byCommand2, m_byPanSpeed, m_byTiltSpeed};
    if (std::equal(std::begin(now), std::end(now), std::begin(m_abyLastSent)))
        return;
    // Bytes refused for want of a camera stay unsent, so they go once one is chosen.
    if (SendCommandBytes())
        std::copy(std::begin(now), std::end(now), std::begin(m_abyLastSent));
}

BOOL CGamePadPtz::SendCommandBytes()
{
    // No PTZ camera chosen (an empty text reads 0) steers nothing, as the panel's own commands.
    if (!m_pConsole || m_nPtzCamera < 1 || m_nPtzCamera > CAMERAS)
        return FALSE;
    const BYTE bytes[4] = {m_byCommand1, m_byCommand2, m_byPanSpeed, m_byTiltSpeed};
    // Cameras go out counted from 0 and bytes from 1: camera 5's pan speed is sent as camera 4,
    // index 3.
    for (int index = 1; index <= 4; ++index)
        m_pConsole->SendGamePadByte(m_nPtzCamera - 1, index, bytes[index - 1]);
    return TRUE;
}

void CGamePadPtz::SelectNextPtzCamera(int nStep)
{
    if (!m_pConsole)
        return;
    int camera = m_pConsole->GetPtzCamera();
    // From a start in 1 to 32 these 31 tries visit each other camera once and leave out the start.
    // The ends wrap: 32 steps up to 1, and 1 steps down to 32.
    for (int tries = 0; tries < CAMERAS - 1; ++tries)
    {
        camera += nStep;
        if (camera > CAMERAS)
            camera = 1;
        else if (camera < 1)
            camera = CAMERAS;
        const int tile = GetTileOfCamera(camera);
        // Tile 0 means the camera is not on the current screen, and it is ruled out before the
        // tile is used.
        if (tile > 0 && m_pConsole->IsCameraButtonChecked(camera) &&
            m_pConsole->IsPanTiltTile(tile))
        {
            m_pConsole->SelectPtzCamera(camera, tile);
            return;
        }
    }
}

void CGamePadPtz::SetTileOfCamera(int nCamera, int nTile)
{
    if (nCamera >= 1 && nCamera <= CAMERAS)
        m_anTileOfCamera[nCamera - 1] = nTile;
}

int CGamePadPtz::GetTileOfCamera(int nCamera) const
{
    return nCamera >= 1 && nCamera <= CAMERAS ? m_anTileOfCamera[nCamera - 1].load() : 0;
}

void CGamePadPtz::ClearTilesOfCameras()
{
    // With 0 in its entry a camera is passed over by the D-pad search until it is given a tile
    // again.
    for (std::atomic<int>& tile : m_anTileOfCamera)
        tile = 0;
}
