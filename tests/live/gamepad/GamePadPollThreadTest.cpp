// The game pad's poll thread against a test pad, while the window thread clicks the camera
// buttons and moves the panel's camera under it: the D-pad steps only to checked cameras, the
// sticks' bytes go to the panel's camera, and the thread ends with the pad and starts again with
// it. Under the thread sanitizer (scripts/tsan) a read of the window thread's state that is not
// safe fails the run.
#include "live/GamePadPollThread.h"
#include "live/GamePadPtz.h"
#include "live/SkinButton.h"

#include "afx/AfxWin.h"
#include "win/Message.h"
#include "xinput/XInput.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
constexpr int kButtons = 8;
constexpr UINT kFirstId = 4301;

// What the console gives the pad: the panel's camera as the window thread last set it and its
// camera buttons' checked states; the choices and bytes the poll thread makes are kept.
class ButtonConsole : public CGamePadConsole
{
public:
    int GetPtzCamera() override { return ptzCamera; }
    int GetEnlargedTile() override { return 1; }
    BOOL IsCameraButtonChecked(int nCamera) override
    {
        return nCamera >= 1 && nCamera <= kButtons && buttons[nCamera - 1].GetCheck();
    }
    BOOL IsPanTiltTile(int) override { return TRUE; }
    void SelectPtzCamera(int nCamera, int) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        selected.push_back(nCamera);
    }
    void SendGamePadByte(int nCamera0, int nIndex, BYTE byValue) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        sent.push_back({nCamera0, nIndex, byValue});
    }
    std::vector<int> Selected()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return selected;
    }
    std::vector<std::array<int, 3>> Sent()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return sent;
    }

    std::atomic<int> ptzCamera{1};
    CSkinButton buttons[kButtons];
    std::mutex mutex;
    std::vector<int> selected;
    std::vector<std::array<int, 3>> sent;
};

class GamePadPollThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto backend = std::make_unique<xinput::CTestPadBackend>();
        m_pads = backend.get();
        m_previous = xinput::SetPadBackend(std::move(backend));
        ASSERT_TRUE(m_parent.CreateEx(0, "STATIC", "pad", WS_POPUP | WS_VISIBLE, 0, 0, 300, 40,
                                      nullptr, nullptr));
        for (int n = 0; n < kButtons; ++n)
        {
            CSkinButton& b = m_console.buttons[n];
            ASSERT_TRUE(b.Create("", WS_VISIBLE, CRect(20 * n, 0, 20 * n + 16, 16), &m_parent,
                                 kFirstId + UINT(n)));
            b.SetButtonType(CSkinButton::TYPE_CLICK_TOGGLE, 100);
            // Each camera in the tile of its number, as the Current screen command fills them.
            m_pad.SetTileOfCamera(n + 1, n + 1);
        }
    }
    void TearDown() override
    {
        m_thread.Stop();
        for (CSkinButton& b : m_console.buttons)
            b.DestroyWindow();
        m_parent.DestroyWindow();
        xinput::SetPadBackend(std::move(m_previous));
    }
    // The operator's click on camera button c (1-based): it flips and tells its parent.
    void Click(int nCamera)
    {
        CSkinButton& b = m_console.buttons[nCamera - 1];
        b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        b.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
    static void PumpEvents() { QCoreApplication::processEvents(); }

    xinput::CTestPadBackend* m_pads = nullptr;
    std::unique_ptr<xinput::CPadBackend> m_previous;
    CWnd m_parent;
    ButtonConsole m_console;
    CGamePadPtz m_pad;
    CGamePadPollThread m_thread;
};

TEST_F(GamePadPollThreadTest, TheDPadStepsToCheckedCamerasWhileTheWindowThreadClicksThem)
{
    // D-pad right held: every poll steps from the panel's camera to the next checked one.
    m_pads->SetState(0, {XINPUT_GAMEPAD_DPAD_RIGHT, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(m_thread.Start(m_pad, m_console));
    EXPECT_FALSE(m_thread.Start(m_pad, m_console)) << "one poll thread at a time";
    // The window thread clicks buttons and moves the panel's camera while the thread polls.
    for (int round = 0; round < 40; ++round)
    {
        Click(round % kButtons + 1);
        m_console.ptzCamera = round % kButtons + 1;
        PumpEvents();
    }
    // Settled: cameras 3 and 6 checked, the panel on camera 3: the next is camera 6.
    for (int c = 1; c <= kButtons; ++c)
        m_console.buttons[c - 1].SetCheck(c == 3 || c == 6);
    m_console.ptzCamera = 3;
    const size_t before = m_console.Selected().size();
    ASSERT_TRUE(WaitUntil([&] { return m_console.Selected().size() > before + 1; }));
    const std::vector<int> selected = m_console.Selected();
    EXPECT_EQ(selected.back(), 6);
    // Whatever was checked at the moment, the thread only ever chose a camera with a button.
    for (int c : selected)
        EXPECT_TRUE(c >= 1 && c <= kButtons) << c;
}

TEST_F(GamePadPollThreadTest, TheSticksBytesGoToThePanelsCameraAsTheWindowThreadSetsIt)
{
    m_console.ptzCamera = 4;
    // Left stick fully right: pan right (command 2 = 0x02) at speed 48.
    m_pads->SetState(0, {0, 0, 0, 32767, 0, 0, 0});
    ASSERT_TRUE(m_thread.Start(m_pad, m_console));
    const auto sentTo = [&](int nCamera0)
    {
        for (const auto& s : m_console.Sent())
            if (s[0] == nCamera0 && s[1] == 2 && s[2] == CGamePadPtz::CMD2_PAN_RIGHT)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitUntil([&] { return sentTo(3); }));
    // The panel moves to camera 7 and the stick turns left: the new bytes go to camera 7.
    m_console.ptzCamera = 7;
    m_pads->SetState(0, {0, 0, 0, -32767, 0, 0, 0});
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            for (const auto& s : m_console.Sent())
                if (s[0] == 6 && s[1] == 2 && s[2] == CGamePadPtz::CMD2_PAN_LEFT)
                    return true;
            return false;
        }));
}

TEST_F(GamePadPollThreadTest, TheThreadEndsWithThePadAndStartsAgainWhenItReturns)
{
    EXPECT_FALSE(m_thread.Start(m_pad, m_console)) << "no pad, no thread";
    m_pads->SetState(0, {});
    ASSERT_TRUE(m_thread.Start(m_pad, m_console));
    EXPECT_TRUE(m_thread.IsRunning());
    m_pads->Disconnect(0);
    ASSERT_TRUE(WaitUntil([&] { return !m_thread.IsRunning(); }));
    m_pads->SetState(0, {});
    EXPECT_TRUE(m_thread.Start(m_pad, m_console));
    m_thread.Stop();
    EXPECT_FALSE(m_thread.IsRunning());
}
} // namespace
