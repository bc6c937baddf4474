/*
 * Plays small generated clips in a CAnimateCtrl and judges the result by pixels grabbed from the
 * parent window and by the notifications the parent received. The fixture writes a four-frame clip
 * and creates the parent before each test; each test then creates its own control, opens a clip
 * and plays or seeks. Each frame has a colour of its own, so one pixel tells which frame is
 * showing. The tests also cover refused files, clips found by resource id, transparency and mouse
 * clicks passed to the parent.
 */
#include "TestClip.h"

#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "RunEventsUntil.h"
#include "TempFolder.h"
#include "ffload/FFmpegLoader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace
{

constexpr int kId = 106;
// The colours must differ from each other, from the clip's key colour and from the parent's
// background, or a pixel would no longer identify a frame.
const std::vector<ClipColour> kFrames{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};

// Keeps events running while it waits, since playback and painting need them; the time limit keeps
// a condition that is not met from hanging the test.
bool pumpUntil(const std::function<bool()>& done, int ms = 3000)
{
    return RunEventsUntil(done, std::chrono::milliseconds(ms));
}

QRgb rgb(const ClipColour& c)
{
    return qRgb(c.r, c.g, c.b);
}

// The parent: records the control's notifications and the mouse messages it gets, and gives
// the control a background colour as a dialog would.
class Parent : public CWnd
{
public:
    std::vector<WORD> codes;
    std::vector<UINT> mouse;
    COLORREF back = RGB(0, 128, 128);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
            case WM_COMMAND:
                // The low word of wParam is the control's id and the high word its notification
                // code, such as ACN_START.
                if (LOWORD(wParam) == kId)
                    codes.push_back(HIWORD(wParam));
                return 0;
            case WM_LBUTTONDOWN:
            // This message reaches the window because its class is registered with CS_DBLCLKS;
            // without that style a second quick press would count as another WM_LBUTTONDOWN.
            case WM_LBUTTONDBLCLK:
                mouse.push_back(message);
                return 0;
            case WM_CTLCOLORSTATIC:
                ::SetBkColor(reinterpret_cast<HDC>(wParam), back);
                // The control paints with the brush after this call returns, so it is made once,
                // kept, and freed in the destructor. Changing `back` after the first request would
                // alter the text background but not this brush.
                if (!m_brush)
                    m_brush = ::CreateSolidBrush(back);
                return reinterpret_cast<LRESULT>(m_brush);
            default:
                return CWnd::WindowProc(message, wParam, lParam);
        }
    }
    ~Parent() override
    {
        if (m_brush)
            ::DeleteObject(m_brush);
    }

private:
    HBRUSH m_brush = nullptr;
};

class AnimateCtrl : public ::testing::Test
{
protected:
    // Uses ASSERT, so a clip that cannot be written or a parent that cannot be created ends the
    // test before its body runs.
    void SetUp() override
    {
        clip = (dir / "four.avi").string();
        ASSERT_TRUE(WriteTestClip(clip, 32, 24, 50, kFrames));
        ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr,
                                    WS_POPUP | WS_VISIBLE, 0, 0, 120, 80, nullptr, nullptr));
    }
    void TearDown() override { parent.DestroyWindow(); }

    // The colour of the clip's picture at (x, y) of the control, as the parent shows it.
    QRgb shown(const CAnimateCtrl& a, int x, int y)
    {
        // The control's screen rectangle is turned into the parent's client coordinates, and the
        // parent is what gets grabbed. The pixel therefore includes whatever shows through a
        // transparent control. For a control at (10, 10), the point (20, 12) is read at (30, 22).
        CRect rc;
        a.GetWindowRect(&rc);
        parent.ScreenToClient(&rc);
        return AfxGrabWindow(parent.m_hWnd).pixel(rc.left + x, rc.top + y);
    }

    // Must stay declared before `dir`, which is initialised from it; members are initialised in
    // order of declaration.
    TempFolder folder{"anim"};
    const std::filesystem::path dir = folder.Path();
    std::string clip;
    Parent parent;
};

TEST_F(AnimateCtrl, PlaysSeeksAndNotifies)
{
    CAnimateCtrl a;
    ASSERT_TRUE(a.Create(WS_VISIBLE, CRect(10, 10, 100, 70), &parent, kId));
    EXPECT_FALSE(a.Play(0, 0xFFFF, 1)); // nothing open
    ASSERT_TRUE(a.Open(clip.c_str()));
    CRect rc;
    a.GetClientRect(&rc);
    EXPECT_EQ(rc.Size(), CSize(32, 24)); // not centred: the control takes the clip's size
    EXPECT_FALSE(a.IsPlaying());
    EXPECT_EQ(shown(a, 20, 12), rgb(kFrames[0]));
    // Near the corner the clip holds its key colour, while (20, 12) lies in the part painted in
    // the frame's colour.
    EXPECT_EQ(shown(a, 2, 2), rgb(kClipKey));

    // Ranges outside the clip are refused.
    EXPECT_FALSE(a.Play(0, 4, 1));
    // The clip has frames 0 to 3, so an end of 4 is out of range and a start behind the end is
    // refused too. 0xFFFF stands for the last frame.
    EXPECT_FALSE(a.Play(3, 2, 1));
    EXPECT_FALSE(a.Seek(9));
    EXPECT_TRUE(parent.codes.empty());

    a.Seek(2);
    EXPECT_EQ(shown(a, 20, 12), rgb(kFrames[2]));
    EXPECT_FALSE(a.IsPlaying());

    // Frames 1 to the last, twice; the last frame stays.
    ASSERT_TRUE(a.Play(1, 0xFFFF, 2));
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_EQ(shown(a, 20, 12), rgb(kFrames[1]));
    std::vector<QRgb> seen;
    // Samples the pixel while events run and stores a colour only when it differs from the last
    // one, so `seen` lists the frames in the order they appeared rather than once per sample.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            const QRgb now = shown(a, 20, 12);
            if (seen.empty() || seen.back() != now)
                seen.push_back(now);
            return !a.IsPlaying();
        }));
    EXPECT_EQ(parent.codes, (std::vector<WORD>{ACN_START, ACN_STOP}));
    EXPECT_EQ(seen.back(), rgb(kFrames[3]));
    // Two rounds of frames 1 to 3 show frame 1 at the start and again after frame 3. Frame 0 lies
    // outside the range and must not appear in between.
    EXPECT_GE(std::count(seen.begin(), seen.end(), rgb(kFrames[1])), 2); // came round again
    EXPECT_EQ(std::count(seen.begin(), seen.end(), rgb(kFrames[0])), 0);

    // For ever until stopped; a stop when nothing plays says nothing.
    parent.codes.clear();
    // UINT(-1) repeats without end; seeing the last frame and then the first one proves that
    // playback wrapped.
    ASSERT_TRUE(a.Play(0, 0xFFFF, UINT(-1)));
    EXPECT_TRUE(pumpUntil([&] { return shown(a, 20, 12) == rgb(kFrames[3]); }));
    EXPECT_TRUE(pumpUntil([&] { return shown(a, 20, 12) == rgb(kFrames[0]); }));
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_TRUE(a.Stop());
    // The second stop still succeeds, but it must not add another ACN_STOP to the list checked
    // next.
    EXPECT_TRUE(a.Stop());
    EXPECT_EQ(parent.codes, (std::vector<WORD>{ACN_START, ACN_STOP}));

    // Closing leaves the background alone.
    EXPECT_TRUE(a.Close());
    EXPECT_EQ(shown(a, 20, 12), qRgb(0, 128, 128));
    EXPECT_FALSE(a.Seek(0));
}

TEST_F(AnimateCtrl, RefusesWhatIsNoPlayableClip)
{
    const auto text = dir / "notes.avi";
    // The temporary stream is destroyed at the end of the statement, so the text is on disk before
    // the control tries to open it.
    std::ofstream(text) << "RIFF but not really a clip";
    const auto wide = dir / "wide.avi";
    ASSERT_TRUE(WriteTestClip(wide, kAnimateMaxSide + 4, 4, 10, {{1, 2, 3}}));
    const auto longer = dir / "long.avi";
    // One frame more than the limit is refused, while the clip below with exactly
    // kAnimateMaxFrames frames has to open, which pins the limit from both sides.
    ASSERT_TRUE(
        WriteTestClip(longer, 4, 4, 50, std::vector<ClipColour>(kAnimateMaxFrames + 1, {9, 9, 9})));
    const auto longest = dir / "longest.avi";
    ASSERT_TRUE(
        WriteTestClip(longest, 4, 4, 50, std::vector<ClipColour>(kAnimateMaxFrames, {9, 9, 9})));

    CAnimateCtrl a;
    ASSERT_TRUE(a.Create(WS_VISIBLE | ACS_CENTER, CRect(0, 0, 40, 40), &parent, kId));
    for (const auto& bad : {dir / "missing.avi", text, wide, longer, dir})
    {
        SCOPED_TRACE(bad.string());
        EXPECT_FALSE(a.Open(bad.string().c_str()));
        // Seeking needs an open clip, so a refusal here shows that the failed open left nothing
        // behind.
        EXPECT_FALSE(a.Seek(0));
    }
    EXPECT_TRUE(a.Open(longest.string().c_str()));
    EXPECT_TRUE(a.Seek(kAnimateMaxFrames - 1));

    // A failed open closes what was open before.
    ASSERT_TRUE(a.Open(clip.c_str()));
    EXPECT_FALSE(a.Open(text.string().c_str()));
    EXPECT_FALSE(a.Seek(0));
}

// Without FFmpeg uncompressed clips still play; a compressed one does not open, and the program
// says why, once.
TEST_F(AnimateCtrl, WithoutFFmpegOnlyUncompressedClipsOpen)
{
    const std::string png = (dir / "png.avi").string();
    // Needs the ffmpeg program on the path. It rewrites the fixture's clip with PNG-compressed
    // frames in the same kind of container.
    ASSERT_EQ(std::system(("ffmpeg -v error -y -i '" + clip + "' -c:v png '" + png + "'").c_str()),
              0);
    // In this style the child starts the test program afresh and runs this test from its
    // beginning, SetUp included, instead of continuing from a fork of a process that may have
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports its three results through the exit code, 0 when all hold, and the message
    // is looked for in its error output.
    EXPECT_EXIT(
        {
            SetFFmpegFolderForTest("/nonexistent-ffmpeg");
            CAnimateCtrl a;
            const bool made = a.Create(WS_VISIBLE, CRect(0, 0, 40, 40), &parent, kId);
            const bool plain = a.Open(clip.c_str()) && a.Seek(3);
            const bool refused = !a.Open(png.c_str()) && !a.Open(png.c_str()) && !a.Seek(0);
            // The child made its own folder and exit skips the fixture's end: remove it here.
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
            std::exit(made && plain && refused ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "animation clips are not shown: FFmpeg cannot be loaded");
}

TEST_F(AnimateCtrl, OpensClipsAmongTheResourcesById)
{
    std::filesystem::create_directories(dir / "clips");
    // A clip resource is found as clips/<id>.avi below the resource folder, so 4711 opens and
    // 4712, which has no file, does not.
    ASSERT_TRUE(WriteTestClip(dir / "clips" / "4711.avi", 16, 16, 10, {{0, 0, 255}}));
    const char* before = std::getenv("NORVALE_RES_DIR");
    // The value is copied into a string because the pointer from getenv may stop being valid once
    // setenv changes the variable. The null check is kept apart so that an unset variable is unset
    // again, not left empty.
    const std::string saved = before ? before : "";
    setenv("NORVALE_RES_DIR", dir.c_str(), 1);
    CAnimateCtrl a;
    ASSERT_TRUE(a.Create(WS_VISIBLE, CRect(0, 0, 40, 40), &parent, kId));
    EXPECT_TRUE(a.Open(4711u));
    EXPECT_FALSE(a.Open(4712u));
    if (before)
        setenv("NORVALE_RES_DIR", saved.c_str(), 1);
    else
        unsetenv("NORVALE_RES_DIR");
}

TEST_F(AnimateCtrl, CentresAutoPlaysAndShowsTheParentThroughTheClip)
{
    CAnimateCtrl a;
    ASSERT_TRUE(a.Create(WS_VISIBLE | ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY,
                         CRect(10, 10, 110, 70), &parent, kId));
    ASSERT_TRUE(a.Open(clip.c_str()));
    // ACS_AUTOPLAY makes Open start playback, which also sends ACN_START without any call to Play.
    EXPECT_TRUE(a.IsPlaying());
    EXPECT_EQ(parent.codes, (std::vector<WORD>{ACN_START}));
    CRect rc;
    a.GetClientRect(&rc);
    // The 32 by 24 clip is centred in this area: (100 - 32) / 2 = 34 from the left and (60 - 24) /
    // 2 = 18 from the top.
    EXPECT_EQ(rc.Size(), CSize(100, 60)); // centred: the control keeps its size
    // Playback is halted and a frame chosen, since otherwise the pixels below would depend on when
    // the grab happens.
    a.Stop();
    a.Seek(1);
    // The clip sits at (34, 18) of the control; its key colour shows the parent's colour.
    EXPECT_EQ(shown(a, 34 + 20, 18 + 12), rgb(kFrames[1]));
    EXPECT_EQ(shown(a, 34 + 2, 18 + 2), qRgb(0, 128, 128));
    EXPECT_EQ(shown(a, 2, 2), qRgb(0, 128, 128));
    std::filesystem::create_directories("screenshots");
    EXPECT_TRUE(AfxSaveWindowPng(parent.m_hWnd, "screenshots/animate-centred-transparent.png"));

    // Without ACS_TRANSPARENT the clip's own background shows.
    a.ModifyStyle(ACS_TRANSPARENT, 0);
    // Asks for a repaint so that the grab below shows the control drawn with its new style.
    a.Invalidate();
    EXPECT_EQ(shown(a, 34 + 2, 18 + 2), rgb(kClipKey));
}

TEST_F(AnimateCtrl, ClicksGoToTheWindowBeneath)
{
    CAnimateCtrl a;
    ASSERT_TRUE(a.Create(WS_VISIBLE, CRect(10, 10, 100, 70), &parent, kId));
    ASSERT_TRUE(a.Open(clip.c_str()));
    // HTTRANSPARENT passes the hit on to the window beneath; the clicks below check that real
    // mouse input follows the same path.
    EXPECT_EQ(a.SendMessage(WM_NCHITTEST), LRESULT(HTTRANSPARENT));
    // The clicks go to the top-level QWindow, so Qt itself decides which widget gets them. Sending
    // them to the parent's widget would bypass the control. The point (20, 20) lies inside it, as
    // it starts at (10, 10).
    QWindow* window = AfxWidgetOf(parent.m_hWnd)->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(parent.mouse, (std::vector<UINT>{WM_LBUTTONDOWN}));
    parent.mouse.clear();
    QTest::mouseDClick(window, Qt::LeftButton, {}, QPoint(20, 20));
    // The first press of the pair arrives as an ordinary button press and the second as the double
    // click; releases are not recorded.
    EXPECT_EQ(parent.mouse, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
}

} // namespace
