/*
 * Checks a small volume window, with one fader and one mute box, against a fake mixer. SetUp gives
 * the fake a speaker destination with three sources and puts it in place before Init binds the
 * window to the two wave-out lines. A move of the fader or a press of mute goes out to both lines,
 * while the third source, "Line", serves to show that others are left alone. Changes made outside
 * come back through the event loop, update the window and the other line, and are passed on to a
 * callback window.
 */
#include "ControlFixture.h"

#include "ctrl/WndMixer.h"

#include <QCoreApplication>

namespace
{

// Records the mixer changes forwarded to it.
class CallbackWnd : public CGenericWnd
{
public:
    std::vector<Notice> notices;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == MM_MIXM_CONTROL_CHANGE)
        {
            notices.push_back({message, wParam, lParam});
            return 0;
        }
        return CGenericWnd::WindowProc(message, wParam, lParam);
    }
};

class WndMixerTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        // The destination comes first, because the sources below are attached to it by its index
        // 0.
        fake->AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, "Speakers");
        line = fake->AddSource(0, MIXERLINE_COMPONENTTYPE_SRC_LINE, 2, "Line");
        pcmA = fake->AddSource(0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, "PCM");
        pcmB = fake->AddSource(0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, "PCM 2");
        wmm::SetMixerBackendForTest(fake);
    }
    void TearDown() override
    {
        // The window lets go of its lines while the fake backend is still in place; only then is
        // the backend removed.
        mixer.Release();
        wmm::SetMixerBackendForTest(nullptr);
        ControlTest::TearDown();
    }
    DWORD Value(DWORD id)
    {
        DWORD v = 0;
        fake->GetValue(id, &v);
        return v;
    }
    void Init()
    {
        ASSERT_TRUE(mixer.Initiate(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                                   MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2));
    }
    void MoveFader(int pos)
    {
        // Setting the position in code does not notify the parent, so the scroll message is sent
        // by hand afterwards.
        mixer.GetFader().SetPos(pos);
        // The position in the high word is 0; the volume that reaches the lines is the one set on
        // the fader itself.
        mixer.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                          reinterpret_cast<LPARAM>(mixer.GetFader().m_hWnd));
    }

    // Declared before mixer, so the fake is still there when the window is destroyed.
    std::shared_ptr<wmm::FakeMixer> fake = std::make_shared<wmm::FakeMixer>();
    std::pair<DWORD, DWORD> pcmA, pcmB, line; // volume and mute ids
    CWndMixer mixer;
};

TEST_F(WndMixerTest, BuildsAHiddenToolWindowOverTheChosenLines)
{
    // Set before Init, which takes the starting volume and mute state from the first matching
    // line.
    fake->SetValue(pcmA.first, 40000);
    fake->SetValue(pcmA.second, 1);
    Init();
    EXPECT_TRUE(mixer.IsInitiated());
    EXPECT_FALSE(mixer.IsWindowVisible());
    CString title;
    mixer.GetWindowText(title);
    EXPECT_STREQ(title, "VOLUME");
    CRect rc;
    mixer.GetWindowRect(&rc);
    EXPECT_EQ(rc, CRect(730, 500, 820, 670));

    ASSERT_EQ(mixer.GetCountMixerVolume(), 2);
    ASSERT_EQ(mixer.GetCountMixerMute(), 2);
    // The lines keep the order in which they were added, and "Line" is not among them.
    EXPECT_EQ(mixer.GetMixerVolume(0)->GetIDControl(), pcmA.first);
    EXPECT_EQ(mixer.GetMixerMute(1)->GetIDControl(), pcmB.second);
    // An index outside 0 to 1 gives a null pointer on either side.
    EXPECT_EQ(mixer.GetMixerVolume(2), nullptr);
    EXPECT_EQ(mixer.GetMixerMute(-1), nullptr);

    // Range 0..65535 negated, page 65535 / 50, position from the first line.
    EXPECT_EQ(mixer.GetFader().GetRangeMin(), -65535);
    EXPECT_EQ(mixer.GetFader().GetRangeMax(), 0);
    // SetPageSize returns the previous size, so setting 1310 again reads it back; 65535 / 50 is
    // 1310 with the rest cut off.
    EXPECT_EQ(mixer.GetFader().SetPageSize(1310), 1310);
    // A vertical slider has its minimum at the top, so positions are negated volumes: -40000 is
    // volume 40000 and -65535 the loudest.
    EXPECT_EQ(mixer.GetFader().GetPos(), -40000);
    EXPECT_EQ(mixer.GetMuteBox().GetCheck(), BST_CHECKED);
    // Setting up moves every line to the first line's volume.
    EXPECT_EQ(Value(pcmB.first), 40000u);
    EXPECT_EQ(Value(line.first), 0u);

    // A second set-up is refused while the first stands, and the lines are not added twice.
    EXPECT_FALSE(mixer.Initiate(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                                MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2));
    EXPECT_EQ(mixer.GetCountMixerVolume(), 2);

    mixer.ShowWindow(SW_SHOW);
    Shot(mixer.m_hWnd, "wndmixer_muted");
    // Closing only hides it.
    mixer.SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(mixer.m_hWnd));
    EXPECT_FALSE(mixer.IsWindowVisible());
}

TEST_F(WndMixerTest, FaderAndMuteActOnEveryLine)
{
    Init();
    MoveFader(-65535); // the top
    EXPECT_EQ(Value(pcmA.first), 65535u);
    EXPECT_EQ(Value(pcmB.first), 65535u);
    MoveFader(-1234);
    EXPECT_EQ(Value(pcmA.first), 1234u);
    EXPECT_EQ(Value(pcmB.first), 1234u);
    EXPECT_EQ(Value(line.first), 0u);

    // No click reaches the box itself, so it is the window's command handler that has to change
    // the check mark.
    mixer.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MIXER_MUTE, BN_CLICKED),
                      reinterpret_cast<LPARAM>(mixer.GetMuteBox().m_hWnd));
    EXPECT_EQ(mixer.GetMuteBox().GetCheck(), BST_CHECKED);
    EXPECT_EQ(Value(pcmA.second), 1u);
    EXPECT_EQ(Value(pcmB.second), 1u);
    // Alt+M is the second press.
    MSG alt{mixer.m_hWnd, WM_SYSKEYDOWN, 'M', 0, 0, {}};
    // TRUE means the key was used up and must not be dispatched further.
    EXPECT_TRUE(mixer.PreTranslateMessage(&alt));
    EXPECT_EQ(mixer.GetMuteBox().GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(Value(pcmA.second), 0u);
    EXPECT_EQ(Value(pcmB.second), 0u);
    EXPECT_EQ(Value(line.second), 0u);

    mixer.ShowWindow(SW_SHOW);
    Shot(mixer.m_hWnd, "wndmixer_unmuted");
}

TEST_F(WndMixerTest, FollowsOutsideChangesAndForwardsThem)
{
    CallbackWnd callback;
    CRect rc(0, 0, 10, 10);
    ASSERT_TRUE(callback.Create("cb", "MixerCallback", WS_POPUP, 0, 0, &rc, nullptr));
    Init();
    mixer.SetHwndCallback(callback.m_hWnd);

    fake->ChangeFromOutside(pcmB.first, 5000);
    fake->ChangeFromOutside(pcmA.second, 1);
    fake->ChangeFromOutside(line.first, 777); // not ours: forwarded only
    // The notices arrive through the event loop. The limit of ten rounds makes a missing one fail
    // the test instead of hanging it.
    for (int i = 0; i < 10 && callback.notices.size() < 3; ++i)
        QCoreApplication::processEvents();

    // The change came in on the second line, yet the fader follows and the first line is brought
    // to 5000 as well.
    EXPECT_EQ(mixer.GetFader().GetPos(), -5000);
    EXPECT_EQ(Value(pcmA.first), 5000u);
    EXPECT_EQ(mixer.GetMuteBox().GetCheck(), BST_CHECKED);
    EXPECT_EQ(Value(pcmB.second), 1u);
    // One notice for each outside change, in their order; bringing the other line into step has
    // added none by now.
    ASSERT_EQ(callback.notices.size(), 3u);
    EXPECT_EQ(callback.notices[0].lParam, LPARAM(pcmB.first));
    EXPECT_EQ(callback.notices[1].lParam, LPARAM(pcmA.second));
    EXPECT_EQ(callback.notices[2].lParam, LPARAM(line.first));
    EXPECT_NE(callback.notices[0].wParam, 0u);
    callback.Destroy();
}

TEST_F(WndMixerTest, FailsWithoutMatchingLinesAndLeavesNoWindow)
{
    EXPECT_FALSE(mixer.Initiate(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                                MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE, 2));
    // The fake has no microphone source, so nothing matches and no window or line list may remain.
    EXPECT_FALSE(mixer.IsInitiated());
    EXPECT_EQ(mixer.m_hWnd, nullptr);
    EXPECT_EQ(mixer.GetMixerLines(), nullptr);
    EXPECT_EQ(mixer.GetCountMixerVolume(), 0);
    // And it can be set up again afterwards.
    Init();
    EXPECT_EQ(mixer.GetCountMixerVolume(), 2);
}

} // namespace
