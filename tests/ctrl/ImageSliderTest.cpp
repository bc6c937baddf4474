/*
 * Feeds mouse messages, timer ticks and direct calls to a skinned slider, then checks its
 * position, the notices its parent receives and the pixels it draws. A position maps to the centre
 * of the thumb along the track, and a click maps back to the nearest position. Only steps made by
 * the user notify the parent; changes made by code do not. The tick count is moved by hand, so the
 * drag delay needs no real waiting.
 */
#include "ControlFixture.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/ImageSlider.h"

#include "win/Time.h"

namespace
{

class ImageSliderTest : public ControlTest
{
protected:
    // A 110-pixel track with a 10-pixel thumb: positions run from x 5 to x 105.
    void MakeSlider(long flags)
    {
        // The shared skin cells are constants, so a copy is taken to set the width a test needs.
        tagBTNSKININFO track = skin::kTrack;
        track.nWidth = 110;
        tagBTNSKININFO thumb = skin::kThumb;
        tagBTNSKININFO minCell = skin::kMinButton, maxCell = skin::kMaxButton;
        ASSERT_TRUE(slider.Create(flags, &skinImage, &track, nullptr, nullptr, &thumb, &minCell,
                                  &maxCell, &parent));
    }
    long Pos()
    {
        // Stays -1 if the slider gives no position, a value that no test expects.
        long p = -1;
        slider.GetCurPos(&p);
        return p;
    }
    // Checks that each notice came from this slider with the expected parameters, then returns how
    // many there are. The list keeps growing until a test clears it.
    size_t Moves() const
    {
        for (const auto& n : parent.notices)
        {
            EXPECT_EQ(n.message, WM_CTRL_IMAGESLIDER);
            EXPECT_EQ(n.wParam, WPARAM(1));
            EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(slider.m_hWnd));
        }
        return parent.notices.size();
    }
    void Click(int x)
    {
        ::SendMessage(slider.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(x, 6));
        ::SendMessage(slider.m_hWnd, WM_LBUTTONUP, 0, Point(x, 6));
    }

    CImageSlider slider;
};

TEST_F(ImageSliderTest, ClickJumpsToThePointOfTheTrack)
{
    MakeSlider(ISS_HORIZONTAL);
    struct
    {
        int x;
        // With the range 0 to 10 one step is 10 pixels wide, so the position is (x - 5) / 10
        // rounded to the nearest step and held within the range. For x 9 that is 0.4, giving 0;
        // for x 10 it is 0.5, giving 1; for x 109 it is 10.4, giving 10.
        long position;
    } const cases[] = {{0, 0}, {9, 0}, {10, 1}, {20, 2}, {104, 10}, {109, 10}, {55, 5}, {2, 0}};
    for (const auto& c : cases)
    {
        Click(c.x);
        EXPECT_EQ(Pos(), c.position) << c.x;
    }
    EXPECT_EQ(Moves(), 5u); // 1, 2, 10, 5, 0: a click that changes nothing sends nothing
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(ImageSliderTest, DragFollowsThePointerAtMostOncePerDelay)
{
    MakeSlider(ISS_HORIZONTAL);
    ::SendMessage(slider.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(25, 6));
    EXPECT_EQ(Pos(), 2);
    EXPECT_EQ(::GetCapture(), slider.m_hWnd);
    ::SendMessage(slider.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Point(45, 6));
    EXPECT_EQ(Pos(), 2); // too soon after the last step
    win::test::AdvanceTickCount(CImageSlider::kDragDelay);
    ::SendMessage(slider.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Point(45, 6));
    EXPECT_EQ(Pos(), 4);
    win::test::AdvanceTickCount(CImageSlider::kDragDelay);
    ::SendMessage(slider.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Point(300, 6)); // far past the end
    EXPECT_EQ(Pos(), 10);
    ::SendMessage(slider.m_hWnd, WM_LBUTTONUP, 0, Point(300, 6));
    // Let the delay pass here too, so that the release alone is what stops the next move.
    win::test::AdvanceTickCount(CImageSlider::kDragDelay);
    ::SendMessage(slider.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, Point(5, 6)); // released: no drag
    EXPECT_EQ(Pos(), 10);
    // The steps to 2, 4 and 10; the move that came too soon and the one after the release sent
    // nothing.
    EXPECT_EQ(Moves(), 3u);
}

TEST_F(ImageSliderTest, PageClicksAndArrowButtonsStepByThePage)
{
    MakeSlider(ISS_HORIZONTAL | ISS_PAGECLICK | ISS_BUTTONS);
    ASSERT_TRUE(slider.SetRange(0, 30));
    ASSERT_TRUE(slider.SetPage(7));
    // A page may not be larger than the range, which spans 30 here.
    EXPECT_FALSE(slider.SetPage(31));
    ASSERT_TRUE(slider.SetCurPos(10, TRUE));
    CRect bar;
    // The rectangle is taken at position 10 and not refreshed. The same point, bar.left + 1,
    // therefore lies before the thumb while it stands at 17, and on the thumb once it is back at
    // 10.
    slider.GetBarPos(&bar);
    Click(bar.right + 2);
    EXPECT_EQ(Pos(), 17);
    Click(bar.left + 1); // on the thumb (which has moved right): one page back
    EXPECT_EQ(Pos(), 10);
    Click(bar.left + 1); // on the thumb now: unchanged
    EXPECT_EQ(Pos(), 10);

    // Holding "Max" steps at the button's repeat until the maximum.
    CExtButton* max = slider.GetMaxButton();
    ASSERT_NE(max, nullptr);
    ::SendMessage(max->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(2, 2));
    EXPECT_EQ(Pos(), 17);
    // The press has already made one step, to 17. The ticks go to 24 and then to 30, where 31 is
    // cut to the maximum; the last two ticks change nothing and so send no notice.
    for (int tick = 0; tick < 4; ++tick)
        ::SendMessage(max->m_hWnd, WM_TIMER, CExtButton::kRepeatTimer, 0);
    ::SendMessage(max->m_hWnd, WM_LBUTTONUP, 0, Point(2, 2));
    EXPECT_EQ(Pos(), 30);
    EXPECT_EQ(Moves(), 5u); // 17 and 10 from the page clicks, 17, 24 and 30 from the arrow
    parent.notices.clear();
    ::SendMessage(slider.GetMinButton()->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(2, 2));
    ::SendMessage(slider.GetMinButton()->m_hWnd, WM_LBUTTONUP, 0, Point(2, 2));
    EXPECT_EQ(Pos(), 23);
    EXPECT_EQ(Moves(), 1u);
    EXPECT_TRUE(slider.SetKeepDownDelay(1000));
    EXPECT_EQ(max->GetKeepDownDelay(), 1000u);
}

TEST_F(ImageSliderTest, RangeChangesAndAnEmptyRange)
{
    MakeSlider(ISS_HORIZONTAL);
    EXPECT_FALSE(slider.SetKeepDownDelay(1000)); // no arrow buttons
    slider.SetCurPos(8, TRUE);
    slider.SetRange(0, 5);
    EXPECT_EQ(Pos(), 5);
    slider.SetRange(6, 9);
    EXPECT_EQ(Pos(), 6);
    // The new ranges moved the position from 8 to 5 and then to 6, but by code and not by the
    // user, so the parent heard nothing.
    EXPECT_EQ(Moves(), 0u);
    slider.SetCurPos(100, FALSE);
    EXPECT_EQ(Pos(), 9);

    // Maximum equal to minimum: the thumb stays at the track start, clicks give that value.
    slider.SetRange(5, 5);
    EXPECT_EQ(slider.ThumbCentre(5), 5);
    Click(50);
    EXPECT_EQ(Pos(), 5);
    EXPECT_EQ(Shot(slider.m_hWnd, "imageslider-empty-range").pixel(5, 6), Rgb(skin::kThumbColour));

    CImageSlider none;
    EXPECT_FALSE(none.SetCurPos(1, TRUE));
    tagBTNSKININFO track = skin::kTrack, thumb = skin::kThumb;
    // The flags name neither ISS_HORIZONTAL nor ISS_VERTICAL, and Create refuses to make a slider
    // without a direction.
    EXPECT_FALSE(
        none.Create(0, &skinImage, &track, nullptr, nullptr, &thumb, nullptr, nullptr, &parent));
}

TEST_F(ImageSliderTest, ScreenshotsOfEachLook)
{
    MakeSlider(ISS_HORIZONTAL);
    slider.SetCurPos(5, TRUE);
    QImage shot = Shot(slider.m_hWnd, "imageslider-horizontal");
    EXPECT_EQ(shot.pixel(55, 6), Rgb(skin::kThumbColour)); // thumb centred at x 55
    EXPECT_EQ(shot.pixel(20, 3), Rgb(skin::kTrackColour));
    slider.EnableWindow(FALSE);
    shot = Shot(slider.m_hWnd, "imageslider-disabled");
    EXPECT_EQ(shot.pixel(55, 6), Rgb(skin::kThumbDisabled));

    CImageSlider capped;
    tagBTNSKININFO track = skin::kTrack, thumb = skin::kThumb, start = skin::kStartCap,
                   end = skin::kEndCap, minCell = skin::kMinButton, maxCell = skin::kMaxButton;
    // The cell is far shorter than the 200-pixel window made below, so track colour at x 100 shows
    // that the cell is spread over the whole length.
    track.nWidth = 20;
    ASSERT_TRUE(capped.Create(ISS_HORIZONTAL | ISS_CAPS | ISS_BUTTONS, &skinImage, &track, &start,
                              &end, &thumb, &minCell, &maxCell, &parent));
    capped.MoveWindow(0, 100, 200, 12);
    capped.SetRange(0, 50);
    // At the maximum the thumb stands at the far end and leaves the middle of the track free for
    // the check at x 100.
    capped.SetCurPos(50, TRUE);
    shot = Shot(capped.m_hWnd, "imageslider-caps-buttons");
    EXPECT_EQ(shot.pixel(100, 2), Rgb(skin::kTrackColour));
    EXPECT_EQ(shot.pixel(2, 8), Rgb(skin::kArrowFace[0])) << "Min button at the left";
    EXPECT_EQ(shot.pixel(189, 3), Rgb(skin::kArrowFace[0])) << "Max button at the right";

    CImageSlider vertical;
    tagBTNSKININFO vtrack = skin::kVTrack, vthumb = skin::kVThumb;
    ASSERT_TRUE(vertical.Create(ISS_VERTICAL, &skinImage, &vtrack, nullptr, nullptr, &vthumb,
                                nullptr, nullptr, &parent));
    vertical.SetCurPos(10, TRUE);
    shot = Shot(vertical.m_hWnd, "imageslider-vertical");
    EXPECT_EQ(shot.pixel(6, 114), Rgb(skin::kThumbColour)); // bottom end: y 115 - 5 .. 115 + 5
}

} // namespace
