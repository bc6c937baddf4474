/*
 * Drives a spin control with window messages and checks its value, the notices its parent records
 * and the pixels it paints. MakeSpin creates the window, gives it its style data and then adds the
 * up and down buttons. Press clicks a button, and Last takes the newest notice and empties the
 * record, so a later check sees only what came after. The tests go from the ends of the range to
 * repeating buttons, SetValue and the drawn number.
 */
#include "ControlFixture.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/QSpinCtrl.h"

namespace
{

constexpr UINT kSpinId = 77;

class QSpinCtrlTest : public ControlTest
{
protected:
    void MakeSpin(int mode, int minimum, int maximum, int value, long buttonFlags = EBS_PUSH)
    {
        // A test may call MakeSpin twice on the same member, so the earlier window has to go
        // before Create.
        if (spin.m_hWnd)
            spin.DestroyWindow();
        ASSERT_TRUE(
            spin.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 70, 40), &parent, kSpinId));
        // Background: an unused (magenta) part of the skin; the number left of the buttons.
        tagSPINSTYLE style{minimum, maximum, value, 1, 130, 64, 190, 94, 0, 0, 44, 30, 18, mode};
        // In the style, 130, 64, 190, 94 is a 60 by 30 piece of the skin, the size of the window
        // created above.
        spin.SetInitialData(&skinImage, style);
        CString noTip;
        // The skin cells hold a width and a height, but CRect wants right and bottom edges, hence
        // the sums.
        CRect upCell(skin::kSpinUp.nX, skin::kSpinUp.nY, skin::kSpinUp.nX + skin::kSpinUp.nWidth,
                     skin::kSpinUp.nY + skin::kSpinUp.nHeight);
        CRect downCell(skin::kSpinDown.nX, skin::kSpinDown.nY,
                       skin::kSpinDown.nX + skin::kSpinDown.nWidth,
                       skin::kSpinDown.nY + skin::kSpinDown.nHeight);
        CRect upPlace(46, 2, 0, 0), downPlace(46, 16, 0, 0);
        spin.SetExtImgBtn(&skinImage, upCell, upPlace, buttonFlags, 500, TRUE, noTip);
        spin.SetExtImgBtn(&skinImage, downCell, downPlace, buttonFlags, 500, FALSE, noTip);
    }
    void Press(CExtButton& button)
    {
        ::SendMessage(button.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, Point(2, 2));
        ::SendMessage(button.m_hWnd, WM_LBUTTONUP, 0, Point(2, 2));
    }
    Notice Last()
    {
        EXPECT_FALSE(parent.notices.empty());
        // back() on an empty vector is undefined, so a missing notice fails the check above and
        // yields a blank one here.
        Notice n = parent.notices.empty() ? Notice{} : parent.notices.back();
        parent.notices.clear();
        return n;
    }

    CQSpinCtrl spin;
};

TEST_F(QSpinCtrlTest, WrapsAtTheEndsAndPacksValueAndDirection)
{
    MakeSpin(SPIN_MODE_WRAP, 0, 23, 23);
    EXPECT_TRUE(spin.IsInitialized());
    Press(spin.GetUpButton());
    EXPECT_EQ(spin.GetValue(), 0);
    EXPECT_EQ(Last(), (Notice{WM_CTRL_SPIN, 0x00000001, kSpinId}));
    Press(spin.GetDownButton());
    EXPECT_EQ(spin.GetValue(), 23);
    // The high word is the new value and the low word the direction, 1 for up and 2 for down: 23
    // going down gives 0x00170002.
    EXPECT_EQ(Last(), (Notice{WM_CTRL_SPIN, (23u << 16) | 2, kSpinId}));
    Press(spin.GetDownButton());
    EXPECT_EQ(Last(), (Notice{WM_CTRL_SPIN, (22u << 16) | 2, kSpinId}));
}

TEST_F(QSpinCtrlTest, StopsAtTheEndsWithOrWithoutDisabling)
{
    MakeSpin(0, 0, 10, 10);
    Press(spin.GetUpButton());
    EXPECT_EQ(spin.GetValue(), 10);
    EXPECT_EQ(Last(), (Notice{WM_CTRL_SPIN, (10u << 16) | 1, kSpinId})); // sent all the same

    MakeSpin(SPIN_MODE_DISABLE, 0, 10, 10);
    EXPECT_FALSE(spin.GetUpButton().IsWindowEnabled());
    EXPECT_TRUE(spin.GetDownButton().IsWindowEnabled());
    Press(spin.GetDownButton());
    EXPECT_EQ(spin.GetValue(), 9);
    // Stepping from 10 to 9 leaves the upper end, which brings the up button back.
    EXPECT_TRUE(spin.GetUpButton().IsWindowEnabled());
    spin.EnableWindow(FALSE);
    EXPECT_FALSE(spin.GetDownButton().IsWindowEnabled());
    spin.EnableWindow(TRUE);
    EXPECT_TRUE(spin.GetDownButton().IsWindowEnabled());
}

TEST_F(QSpinCtrlTest, RepeatingButtonsStepOnPress)
{
    MakeSpin(0, 0, 50, 10, EBS_PUSH | EBS_REPEAT);
    HWND up = spin.GetUpButton().m_hWnd;
    ::SendMessage(up, WM_LBUTTONDOWN, MK_LBUTTON, Point(2, 2));
    EXPECT_EQ(spin.GetValue(), 11);
    ::SendMessage(up, WM_TIMER, CExtButton::kRepeatTimer, 0);
    ::SendMessage(up, WM_TIMER, CExtButton::kRepeatTimer, 0);
    ::SendMessage(up, WM_LBUTTONUP, 0, Point(2, 2)); // the click itself does not step
    // The press gives 11 and the two timer messages 12 and 13; the release adds nothing, so three
    // steps make three notices.
    EXPECT_EQ(spin.GetValue(), 13);
    EXPECT_EQ(parent.notices.size(), 3u);
}

TEST_F(QSpinCtrlTest, SetValueAndDrawing)
{
    MakeSpin(0, 0, 200, 5);
    spin.SetValue(300); // a new value is taken as it is
    EXPECT_EQ(spin.GetValue(), 300);
    spin.SetValue(300); // the same value outside the range is corrected
    EXPECT_EQ(spin.GetValue(), 200);
    spin.SetValue(5);
    // Neither the SetValue calls nor the correction to 200 sends a notice.
    EXPECT_TRUE(parent.notices.empty());

    auto whitePixels = [](const QImage& shot)
    {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 44; ++x)
                n += shot.pixel(x, y) == qRgb(255, 255, 255);
        return n;
    };
    const int five = whitePixels(Shot(spin.m_hWnd, "qspin-05"));
    EXPECT_GT(five, 20);
    spin.SetValue(123);
    EXPECT_GT(whitePixels(Shot(spin.m_hWnd, "qspin-123")), five); // three digits
    // Here 0 stands where MakeSpin has 18, just before the mode, and the number is then not
    // painted.
    tagSPINSTYLE noText{0, 9, 1, 1, 130, 64, 190, 94, 0, 0, 44, 30, 0, 0};
    spin.SetInitialData(&skinImage, noText);
    spin.Invalidate(); // new style data is shown at the next paint
    const QImage bare = Shot(spin.m_hWnd, "qspin-no-text");
    EXPECT_EQ(whitePixels(bare), 0);
    // The magenta background is still painted when the number is left out.
    EXPECT_EQ(bare.pixel(20, 3), qRgb(255, 0, 255));
}

} // namespace
