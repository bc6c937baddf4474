/*
 * Answers pad-state requests through an exchangeable backend, by default one that reads SDL2 game
 * controllers. XInputGetState takes g_padLock, creates the SDL backend if none is installed and
 * lets ReadPad fill a copy of the state. The SDL backend starts SDL on its first read, then
 * rescans its four places and translates the controls. ReadPad itself takes no lock, while the
 * test backend's setters do.
 */
#include "xinput/XInput.h"

#include "sdlload/SdlLoader.h"

#include <algorithm>
#include <mutex>

namespace
{
// SDL2's game controllers in the order they were found; pad n is the n-th one still attached.
class CSdlPadBackend : public xinput::CPadBackend
{
public:
    // The pads are closed before the subsystem they belong to. A pad is held only after Initialise
    // succeeded, so m_sdl is set whenever the loop uses it.
    ~CSdlPadBackend() override
    {
        for (SDL_GameController*& controller : m_controllers)
            if (controller)
                m_sdl->SDL_GameControllerClose(controller);
        if (m_bInitialised)
            m_sdl->SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    BOOL ReadPad(DWORD nPad, XINPUT_STATE* pState) override
    {
        if (!Initialise())
            return FALSE;
        // Picks up pads plugged in or pulled out since the last read.
        m_sdl->SDL_GameControllerUpdate();
        Refresh();
        SDL_GameController* controller = m_controllers[nPad];
        if (!controller)
            return FALSE;
        XINPUT_GAMEPAD& pad = pState->Gamepad;
        pad = {};
        static const struct
        {
            SDL_GameControllerButton button;
            WORD mask;
        } kButtons[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, XINPUT_GAMEPAD_DPAD_UP},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, XINPUT_GAMEPAD_DPAD_DOWN},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, XINPUT_GAMEPAD_DPAD_LEFT},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, XINPUT_GAMEPAD_DPAD_RIGHT},
            {SDL_CONTROLLER_BUTTON_START, XINPUT_GAMEPAD_START},
            {SDL_CONTROLLER_BUTTON_BACK, XINPUT_GAMEPAD_BACK},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, XINPUT_GAMEPAD_LEFT_THUMB},
            {SDL_CONTROLLER_BUTTON_RIGHTSTICK, XINPUT_GAMEPAD_RIGHT_THUMB},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, XINPUT_GAMEPAD_LEFT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, XINPUT_GAMEPAD_RIGHT_SHOULDER},
            {SDL_CONTROLLER_BUTTON_A, XINPUT_GAMEPAD_A},
            {SDL_CONTROLLER_BUTTON_B, XINPUT_GAMEPAD_B},
            {SDL_CONTROLLER_BUTTON_X, XINPUT_GAMEPAD_X},
            {SDL_CONTROLLER_BUTTON_Y, XINPUT_GAMEPAD_Y},
        };
        for (const auto& b : kButtons)
            if (m_sdl->SDL_GameControllerGetButton(controller, b.button))
                pad.wButtons |= b.mask;
        const auto axis = [&](SDL_GameControllerAxis a)
        { return m_sdl->SDL_GameControllerGetAxis(controller, a); };
        // SDL's triggers run 0 to 32767, XInput's 0 to 255.
        constexpr int kSdlAxisMax = 32767;
        constexpr int kTriggerMax = 255;
        // Multiplying first keeps the fraction: 16384 gives 16384 * 255 / 32767 = 127, where
        // dividing first would give 0.
        const auto trigger = [&](SDL_GameControllerAxis a)
        { return BYTE(std::clamp(int(axis(a)), 0, kSdlAxisMax) * kTriggerMax / kSdlAxisMax); };
        // SDL's vertical axes grow downwards, XInput's upwards.
        const auto up = [&](SDL_GameControllerAxis a)
        { return SHORT(std::clamp(-int(axis(a)), -kSdlAxisMax - 1, kSdlAxisMax)); };
        pad.bLeftTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        pad.bRightTrigger = trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        pad.sThumbLX = axis(SDL_CONTROLLER_AXIS_LEFTX);
        // The lowest axis value, -32768, negates to 32768, one too many for a SHORT; the clamp in
        // up makes it 32767.
        pad.sThumbLY = up(SDL_CONTROLLER_AXIS_LEFTY);
        pad.sThumbRX = axis(SDL_CONTROLLER_AXIS_RIGHTX);
        pad.sThumbRY = up(SDL_CONTROLLER_AXIS_RIGHTY);
        // Counts successful reads, not changes: the number rises even when nothing on the pad
        // moved.
        ++m_dwPacket[nPad];
        pState->dwPacketNumber = m_dwPacket[nPad];
        return TRUE;
    }

private:
    // Both outcomes are remembered, so later reads neither load SDL again nor retry after a
    // failure; that takes a new backend object.
    BOOL Initialise()
    {
        if (m_bInitialised)
            return TRUE;
        if (m_bFailed)
            return FALSE;
        m_sdl = LoadSdl();
        if (!m_sdl)
        {
            m_bFailed = TRUE;
            return FALSE;
        }
        // The program has no SDL window: the pads are read whatever has the focus.
        m_sdl->SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // SIGINT and SIGTERM stay the program's own (SIGTERM closes the console).
        m_sdl->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (m_sdl->SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
        {
            m_bFailed = TRUE;
            return FALSE;
        }
        m_bInitialised = TRUE;
        return TRUE;
    }

    // Lost pads are dropped first so that a new one can take their place in the same pass. If pad
    // 0 is pulled out, pad 1 stays pad 1 and the next new pad becomes pad 0.
    void Refresh()
    {
        // Pads that went away free their place; the others keep theirs.
        for (SDL_GameController*& controller : m_controllers)
            if (controller && !m_sdl->SDL_GameControllerGetAttached(controller))
            {
                m_sdl->SDL_GameControllerClose(controller);
                controller = nullptr;
            }
        const int count = m_sdl->SDL_NumJoysticks();
        for (int i = 0; i < count; ++i)
        {
            if (!m_sdl->SDL_IsGameController(i))
                continue;
            // The index i can shift as devices come and go; the instance id stays with a device
            // while it is attached, so it shows whether the pad is already open.
            const SDL_JoystickID id = m_sdl->SDL_JoystickGetDeviceInstanceID(i);
            const bool open =
                std::any_of(std::begin(m_controllers), std::end(m_controllers),
                            [&](SDL_GameController* c) {
                                return c && m_sdl->SDL_JoystickInstanceID(
                                                m_sdl->SDL_GameControllerGetJoystick(c)) == id;
                            });
            if (open)
                continue;
            // With all four places taken, further pads wait until one is freed. A failed open
            // stores null, so the place stays free and the next read tries again.
            auto free = std::find(std::begin(m_controllers), std::end(m_controllers), nullptr);
            if (free == std::end(m_controllers))
                return;
            *free = m_sdl->SDL_GameControllerOpen(i);
        }
    }

    const SdlApi* m_sdl = nullptr; // once loaded
    SDL_GameController* m_controllers[XUSER_MAX_COUNT] = {};
    DWORD m_dwPacket[XUSER_MAX_COUNT] = {};
    BOOL m_bInitialised = FALSE;
    BOOL m_bFailed = FALSE;
};

// Guards the backend and its use: SDL's controller calls are not made from two threads at once.
std::mutex g_padLock;
std::unique_ptr<xinput::CPadBackend> g_pPadBackend;
} // namespace

DWORD XInputGetState(DWORD dwUserIndex, XINPUT_STATE* pState)
{
    if (!pState || dwUserIndex >= XUSER_MAX_COUNT)
        return ERROR_BAD_ARGUMENTS;
    std::lock_guard<std::mutex> lock(g_padLock);
    if (!g_pPadBackend)
        g_pPadBackend = std::make_unique<CSdlPadBackend>();
    // The backend fills a copy, so a failed read leaves the caller's structure untouched.
    XINPUT_STATE state = *pState;
    if (!g_pPadBackend->ReadPad(dwUserIndex, &state))
        return ERROR_DEVICE_NOT_CONNECTED;
    *pState = state;
    return ERROR_SUCCESS;
}

namespace xinput
{
// After the swap pBackend holds the former backend, which passes to the caller. A null stored here
// makes the next XInputGetState build a new SDL backend.
std::unique_ptr<CPadBackend> SetPadBackend(std::unique_ptr<CPadBackend> pBackend)
{
    std::lock_guard<std::mutex> lock(g_padLock);
    std::swap(pBackend, g_pPadBackend);
    return pBackend;
}

// XInputGetState already holds g_padLock here; locking it again would deadlock. The count is
// raised before the copy, so the first successful read returns 1.
BOOL CTestPadBackend::ReadPad(DWORD nPad, XINPUT_STATE* pState)
{
    if (!m_connected[nPad])
        return FALSE;
    ++m_states[nPad].dwPacketNumber;
    *pState = m_states[nPad];
    return TRUE;
}

void CTestPadBackend::SetState(DWORD nPad, const XINPUT_GAMEPAD& pad)
{
    // A poll thread may be reading the pads.
    std::lock_guard<std::mutex> lock(g_padLock);
    m_states[nPad].Gamepad = pad;
    m_connected[nPad] = TRUE;
}

void CTestPadBackend::Disconnect(DWORD nPad)
{
    std::lock_guard<std::mutex> lock(g_padLock);
    // The stored state keeps its packet number, so a pad set again later counts on from there.
    m_connected[nPad] = FALSE;
}
} // namespace xinput
