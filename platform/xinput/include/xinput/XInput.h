// Game-pad state in the shape the program reads it: XInputGetState for pads 0 to 3, the button
// masks, stick and trigger ranges. The state comes from a backend: SDL2's GameController by
// default (a pad that is not plugged in reads "not connected"), or one a test installs.
#pragma once

#include "win/WinError.h"
#include "win/WinTypes.h"

#include <memory>

constexpr DWORD XUSER_MAX_COUNT = 4;

constexpr WORD XINPUT_GAMEPAD_DPAD_UP = 0x0001;
constexpr WORD XINPUT_GAMEPAD_DPAD_DOWN = 0x0002;
constexpr WORD XINPUT_GAMEPAD_DPAD_LEFT = 0x0004;
constexpr WORD XINPUT_GAMEPAD_DPAD_RIGHT = 0x0008;
constexpr WORD XINPUT_GAMEPAD_START = 0x0010;
constexpr WORD XINPUT_GAMEPAD_BACK = 0x0020;
constexpr WORD XINPUT_GAMEPAD_LEFT_THUMB = 0x0040;
constexpr WORD XINPUT_GAMEPAD_RIGHT_THUMB = 0x0080;
constexpr WORD XINPUT_GAMEPAD_LEFT_SHOULDER = 0x0100;
constexpr WORD XINPUT_GAMEPAD_RIGHT_SHOULDER = 0x0200;
constexpr WORD XINPUT_GAMEPAD_A = 0x1000;
constexpr WORD XINPUT_GAMEPAD_B = 0x2000;
constexpr WORD XINPUT_GAMEPAD_X = 0x4000;
constexpr WORD XINPUT_GAMEPAD_Y = 0x8000;

// What XInputGetState answers for a pad that is not there, and for a call it cannot take.
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;
constexpr DWORD ERROR_BAD_ARGUMENTS = 160;

struct XINPUT_GAMEPAD
{
    WORD wButtons;
    BYTE bLeftTrigger;  // 0 to 255
    BYTE bRightTrigger; // 0 to 255
    SHORT sThumbLX;     // -32768 to 32767, right and up positive
    SHORT sThumbLY;
    SHORT sThumbRX;
    SHORT sThumbRY;
};

struct XINPUT_STATE
{
    DWORD dwPacketNumber;
    XINPUT_GAMEPAD Gamepad;
};

// ERROR_SUCCESS with the pad's state, ERROR_DEVICE_NOT_CONNECTED when there is no such pad
// (pState is then left as it was), ERROR_BAD_ARGUMENTS for a null pointer or a pad above 3.
// Any thread.
DWORD XInputGetState(DWORD dwUserIndex, XINPUT_STATE* pState);

namespace xinput
{
// Where the pads' states come from.
class CPadBackend
{
public:
    virtual ~CPadBackend() = default;
    // FALSE when pad nPad (0 to 3) is not connected.
    virtual BOOL ReadPad(DWORD nPad, XINPUT_STATE* pState) = 0;
};

// Replaces the backend (null: SDL2's again); returns the one it replaced. Tests install theirs.
std::unique_ptr<CPadBackend> SetPadBackend(std::unique_ptr<CPadBackend> pBackend);

// A backend a test fills: each pad is connected once a state was given to it.
class CTestPadBackend : public CPadBackend
{
public:
    BOOL ReadPad(DWORD nPad, XINPUT_STATE* pState) override;
    void SetState(DWORD nPad, const XINPUT_GAMEPAD& pad);
    void Disconnect(DWORD nPad);

private:
    XINPUT_STATE m_states[XUSER_MAX_COUNT] = {};
    BOOL m_connected[XUSER_MAX_COUNT] = {};
};
} // namespace xinput
