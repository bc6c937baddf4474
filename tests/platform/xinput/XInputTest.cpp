// The game-pad state: a pad that is not there reads "not connected" and leaves the caller's state
// alone; a backend's state arrives as given.
#include "xinput/XInput.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
// Puts the previous backend back whatever the test does.
struct BackendGuard
{
    explicit BackendGuard(std::unique_ptr<xinput::CPadBackend> p)
        : previous(xinput::SetPadBackend(std::move(p)))
    {
    }
    ~BackendGuard() { xinput::SetPadBackend(std::move(previous)); }
    std::unique_ptr<xinput::CPadBackend> previous;
};
} // namespace

TEST(XInputTest, ReadingThePadsLeavesTheProgramsSignalHandlers)
{
    // SDL would take SIGINT and SIGTERM for its quit event where they have no handler yet; the
    // first read of the program starts SDL (this test runs first).
    struct sigaction before = {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &before), 0);
    signal(SIGTERM, SIG_DFL);
    XINPUT_STATE state{};
    XInputGetState(2, &state);
    struct sigaction after = {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_DFL);
    sigaction(SIGTERM, &before, nullptr);
}

TEST(XInputTest, AMissingPadReadsNotConnectedAndBadCallsAreRefused)
{
    XINPUT_STATE state{};
    state.Gamepad.sThumbLX = 123;
    // SDL's controllers: no machine that runs the tests has a fourth pad plugged in.
    EXPECT_EQ(XInputGetState(3, &state), ERROR_DEVICE_NOT_CONNECTED);
    EXPECT_EQ(state.Gamepad.sThumbLX, 123);
    EXPECT_EQ(XInputGetState(4, &state), ERROR_BAD_ARGUMENTS);
    EXPECT_EQ(XInputGetState(0, nullptr), ERROR_BAD_ARGUMENTS);
}

TEST(XInputTest, TheTestBackendHandsOutItsStatesPadByPad)
{
    auto backend = std::make_unique<xinput::CTestPadBackend>();
    xinput::CTestPadBackend* pads = backend.get();
    BackendGuard guard(std::move(backend));
    XINPUT_STATE state{};
    EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED);
    pads->SetState(0, {XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT, 7, 200, -32768, 32767, 5, -5});
    ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
    EXPECT_EQ(state.Gamepad.wButtons, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT);
    EXPECT_EQ(state.Gamepad.bLeftTrigger, 7);
    EXPECT_EQ(state.Gamepad.bRightTrigger, 200);
    EXPECT_EQ(state.Gamepad.sThumbLX, -32768);
    EXPECT_EQ(state.Gamepad.sThumbLY, 32767);
    EXPECT_EQ(state.Gamepad.sThumbRY, -5);
    const DWORD first = state.dwPacketNumber;
    ASSERT_EQ(XInputGetState(0, &state), ERROR_SUCCESS);
    EXPECT_NE(state.dwPacketNumber, first);
    EXPECT_EQ(XInputGetState(1, &state), ERROR_DEVICE_NOT_CONNECTED);
    pads->Disconnect(0);
    EXPECT_EQ(XInputGetState(0, &state), ERROR_DEVICE_NOT_CONNECTED);
}
