// The game pad's PTZ control through the test pad backend: dead zone, speeds, directions, focus,
// iris, triggers, START and the D-pad's camera search, as a table of poll sequences with the bytes
// each poll sends.
#include "live/GamePadPtz.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{
using Bytes = std::array<BYTE, 4>; // command 1, command 2, pan speed, tilt speed

// Answers the pad's questions from plain fields that a test sets beforehand, and records what the
// pad does in return: whole command sets in sent, camera changes in selected.
class FakeConsole : public CGamePadConsole
{
public:
    int GetPtzCamera() override { return ptzCamera; }
    int GetEnlargedTile() override { return enlargedTile; }
    BOOL IsCameraButtonChecked(int c) override { return checked[c]; }
    BOOL IsPanTiltTile(int tile) override { return panTilt[tile]; }
    // The choice takes effect at once, so the next poll searches from the newly selected camera.
    // The D-pad test relies on this when it turns back from camera 3.
    void SelectPtzCamera(int c, int tile) override
    {
        ptzCamera = c;
        selected.push_back({c, tile});
    }
    // Bytes arrive one at a time with an index from 1 to 4, and a set counts as sent only when
    // byte 4 arrives. A set that broke off earlier would not show up in sent.
    void SendGamePadByte(int camera0, int index, BYTE value) override
    {
        // The pad passes the camera counted from 0, while ptzCamera counts from 1: camera 5
        // arrives here as 4.
        EXPECT_EQ(camera0, ptzCamera - 1);
        current[index - 1] = value;
        if (index == 4)
            sent.push_back(current);
    }

    int ptzCamera = 5;
    int enlargedTile = 1;
    // Indexed directly by camera number 1 to 32, so entry 0 is spare; panTilt is likewise indexed
    // by tile number up to 36.
    bool checked[33] = {};
    bool panTilt[37] = {};
    Bytes current{};
    std::vector<Bytes> sent;
    std::vector<std::pair<int, int>> selected;
};

class GamePadPtzTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<xinput::CTestPadBackend>();
        // The raw pointer has to be taken before the move below hands the backend over; afterwards
        // it is the only way for the tests to set pad states.
        m_pads = backend.get();
        m_previous = xinput::SetPadBackend(std::move(backend));
        m_pad.SetConsole(&m_console);
    }
    // Puts the earlier backend back for whatever runs next. m_pads must not be used after this.
    void TearDown() override { xinput::SetPadBackend(std::move(m_previous)); }
    // One poll with pad 0 in this state; the bytes it sent.
    std::vector<Bytes> Poll(const XINPUT_GAMEPAD& state)
    {
        m_pads->SetState(0, state);
        // Only the output of this poll is returned, but m_pad itself keeps its state between
        // calls, so the order of polls in a test matters.
        m_console.sent.clear();
        m_pad.Poll();
        return m_console.sent;
    }

    // Not owned: the installed backend belongs to the xinput side until TearDown.
    xinput::CTestPadBackend* m_pads = nullptr;
    std::unique_ptr<xinput::CPadBackend> m_previous;
    FakeConsole m_console;
    CGamePadPtz m_pad;
};

// The values are positional: buttons, left and right trigger, left stick x and y, right stick x
// and y.
XINPUT_GAMEPAD Stick(SHORT lx, SHORT ly, WORD buttons = 0)
{
    return {buttons, 0, 0, lx, ly, 0, 0};
}
XINPUT_GAMEPAD Triggers(BYTE left, BYTE right)
{
    return {0, left, right, 0, 0, 0, 0};
}
XINPUT_GAMEPAD RightStick(SHORT rx)
{
    return {0, 0, 0, 0, 0, rx, 0};
}
} // namespace

// Direction bits add up in command 2: right 0x02 and up 0x08 give 0x0A for a diagonal. The speed
// bytes follow the deflection, 16 at 12000, 32 at 20000 and 48 at 32767.
TEST_F(GamePadPtzTest, PollsSendTheBytesOfTheTable)
{
    struct Step
    {
        XINPUT_GAMEPAD pad;
        // The sets expected from this one poll, in order; an empty list means that the poll must
        // send nothing.
        std::vector<Bytes> sent;
    };
    const struct
    {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"full right, then released inside the dead zone",
         {{Stick(32767, 0), {{0, 0x02, 48, 48}}},
          {Stick(5000, 3000), {{0, 0x00, 48, 48}}},
          {Stick(0, 0), {}}}},
        {"speed steps; on a step's edge the speed stays",
         {{Stick(12000, 0), {{0, 0x02, 16, 16}}},
          {Stick(20000, 0), {{0, 0x02, 32, 32}}},
          {Stick(18000, 0), {}}}},
        {"outside the dead zone, inside the direction threshold", {{Stick(9000, 9000), {}}}},
        {"diagonals",
         {{Stick(20000, 20000), {{0, 0x0A, 32, 32}}},
          {Stick(-20000, 20000), {{0, 0x0C, 32, 32}}},
          {Stick(20000, -20000), {{0, 0x12, 32, 32}}},
          {Stick(-20000, -20000), {{0, 0x14, 32, 32}}},
          {Stick(0, -20000), {{0, 0x10, 32, 32}}}}},
        {"A full speed, X pan turbo wins over A",
         {{Stick(0, 0, XINPUT_GAMEPAD_A), {{0, 0, 63, 63}}},
          {Stick(0, 0, XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_X), {{0, 0, 64, 63}}}}},
        {"right trigger held, then straight to the left one",
         {{Triggers(0, 200), {{0, 0x20, 0, 0}}},
          {Triggers(0, 200), {}},
          {Triggers(200, 0), {{0, 0x00, 0, 0}}},
          {Triggers(200, 0), {{0, 0x40, 0, 0}}},
          {Triggers(10, 0), {{0, 0x00, 0, 0}}}}},
        {"START held three polls: preset 95 each time",
         {{Stick(0, 0, XINPUT_GAMEPAD_START), {{0, 3, 0, 95}, {0, 0, 0, 95}}},
          {Stick(0, 0, XINPUT_GAMEPAD_START), {{0, 3, 0, 95}}},
          {Stick(0, 0, XINPUT_GAMEPAD_START), {{0, 3, 0, 95}}}}},
        {"focus near, the other way only after the middle",
         {{RightStick(20000), {{0x01, 0, 0, 0}}},
          {RightStick(-20000), {}},
          {RightStick(0), {{0, 0, 0, 0}}},
          {RightStick(-20000), {{0, 0x80, 0, 0}}}}},
        {"iris open on the right shoulder until both are let go",
         {{Stick(0, 0, XINPUT_GAMEPAD_RIGHT_SHOULDER), {{0x02, 0, 0, 0}}},
          {Stick(0, 0, XINPUT_GAMEPAD_LEFT_SHOULDER), {}},
          {Stick(0, 0), {{0, 0, 0, 0}}},
          {Stick(0, 0, XINPUT_GAMEPAD_LEFT_SHOULDER), {{0x04, 0, 0, 0}}}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new pad for each case, so that no held button or last speed leaks in from the case
        // before; the steps within a case share it on purpose.
        CGamePadPtz fresh;
        fresh.SetConsole(&m_console);
        int n = 0;
        for (const Step& step : c.steps)
        {
            m_pads->SetState(0, step.pad);
            m_console.sent.clear();
            fresh.Poll();
            EXPECT_EQ(m_console.sent, step.sent) << "poll " << n++;
        }
    }
}

TEST_F(GamePadPtzTest, NothingIsSentWithoutAnEnlargedTileOrWithoutThePad)
{
    m_console.enlargedTile = 0;
    EXPECT_TRUE(Poll(Stick(32767, 32767, XINPUT_GAMEPAD_START)).empty());
    m_console.enlargedTile = 1;
    // The poll is then called directly, because the fixture's Poll sets a state first, and that
    // connects the pad again, as the last two checks show.
    m_pads->Disconnect(0);
    m_console.sent.clear();
    m_pad.Poll();
    EXPECT_TRUE(m_console.sent.empty());
    EXPECT_FALSE(m_pad.IsPadConnected(0));
    EXPECT_EQ(Poll(Stick(32767, 0)).size(), 1u);
    EXPECT_TRUE(m_pad.IsPadConnected(0));
}

TEST_F(GamePadPtzTest, NoPtzCameraChosenOrOneOutsideTheThirtyTwoSendsNothing)
{
    // START sends at once, the stick at the end of the poll: neither goes out.
    for (int camera : {0, -1, 33})
    {
        SCOPED_TRACE(camera);
        m_console.ptzCamera = camera;
        EXPECT_TRUE(Poll(Stick(32767, 0)).empty());
        EXPECT_TRUE(Poll(Stick(32767, 0, XINPUT_GAMEPAD_START)).empty());
    }
    // Once a camera is chosen, the bytes as they stand reach it.
    m_console.ptzCamera = 32;
    // Camera 32 is the upper end of the valid range, next to the refused 33.
    EXPECT_EQ(Poll(Stick(32767, 0)), (std::vector<Bytes>{{0, 0x02, 48, 48}}));
}

TEST_F(GamePadPtzTest, TheDPadSearchesTheNextCheckedPanTiltCameraRoundTheThirtyTwo)
{
    // Camera c shows in tile c + 1; camera 2's tile has no PAN/TILT mark; camera 4 is unchecked.
    for (int c = 1; c <= 32; ++c)
        m_pad.SetTileOfCamera(c, c + 1);
    for (int c : {2, 3, 32})
        m_console.checked[c] = true;
    // Tiles 4, 33 and 5 belong to cameras 3, 32 and 4, so only 3 and 32 are both checked and
    // marked.
    for (int tile : {4, 33, 5})
        m_console.panTilt[tile] = true;
    m_console.checked[2] = true; // its tile 3 has no mark
    m_console.ptzCamera = 32;
    Poll(Stick(0, 0, XINPUT_GAMEPAD_DPAD_RIGHT));
    ASSERT_EQ(m_console.selected.size(), 1u);
    EXPECT_EQ(m_console.selected[0], std::make_pair(3, 4)); // past 32 to 1, 2 skipped
    Poll(Stick(0, 0, XINPUT_GAMEPAD_DPAD_LEFT));
    EXPECT_EQ(m_console.selected.back(), std::make_pair(32, 33)); // backwards past 1
    // The one candidate is the camera itself: nothing changes.
    m_console.checked[3] = false;
    m_console.selected.clear();
    // With camera 3 unchecked the search goes all the way round and meets only 32, where it
    // started.
    Poll(Stick(0, 0, XINPUT_GAMEPAD_DPAD_RIGHT));
    EXPECT_TRUE(m_console.selected.empty());
    EXPECT_EQ(m_console.ptzCamera, 32);
}

TEST_F(GamePadPtzTest, TheTileTableHoldsExactlyCamerasOneToThirtyTwo)
{
    m_pad.SetTileOfCamera(32, 7);
    m_pad.SetTileOfCamera(1, 9);
    // Cameras 0 and 33 lie just outside the table: the writes are dropped and reading them gives
    // 0, the same value as a cleared entry.
    m_pad.SetTileOfCamera(0, 5);
    m_pad.SetTileOfCamera(33, 5);
    EXPECT_EQ(m_pad.GetTileOfCamera(32), 7);
    EXPECT_EQ(m_pad.GetTileOfCamera(1), 9);
    EXPECT_EQ(m_pad.GetTileOfCamera(0), 0);
    EXPECT_EQ(m_pad.GetTileOfCamera(33), 0);
    m_pad.ClearTilesOfCameras();
    EXPECT_EQ(m_pad.GetTileOfCamera(32), 0);
}

TEST_F(GamePadPtzTest, ButtonLettersIgnoreCase)
{
    // The buttons are looked up after the poll, from the state it took in; 'U' stands for the
    // D-pad's up direction.
    Poll(Stick(0, 0, XINPUT_GAMEPAD_Y | XINPUT_GAMEPAD_B | XINPUT_GAMEPAD_DPAD_UP));
    EXPECT_TRUE(m_pad.IsButtonPressed('Y'));
    EXPECT_TRUE(m_pad.IsButtonPressed('b'));
    EXPECT_TRUE(m_pad.IsButtonPressed('U'));
    EXPECT_FALSE(m_pad.IsButtonPressed('d'));
    EXPECT_FALSE(m_pad.IsButtonPressed('q'));
}
