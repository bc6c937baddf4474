// The skinned button driven by mouse input as an operator gives it: press, release, leave,
// double click, hold; its commands, latching, repeat timing, blinking and its painting into the
// owner's memory picture.
#include "ctrl/PPToolTip.h"
#include "image/DibEx.h"
#include "live/SkinButton.h"
#include "shell/SkinCells.h"

#include "afx/AfxQt.h"
#include "win/Message.h"

#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Records the commands its buttons send.
class CommandParent : public CWnd
{
public:
    std::vector<std::pair<WPARAM, LPARAM>> commands;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
        {
            commands.emplace_back(wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

constexpr UINT kId = 4301;
const skincells::Cell kCell = skincells::CameraCell(0);

class SkinButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(skinPicture.ReadDib(NORVALE_SKIN_DIR "/image/QD5Btns.Bmp"));
        ASSERT_TRUE(parent.CreateEx(0, "STATIC", "parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200,
                                    nullptr, nullptr));
    }
    void TearDown() override { parent.DestroyWindow(); }

    void Make(CSkinButton& b, int type, int interval = 100, int x = 20, int y = 20)
    {
        ASSERT_TRUE(
            b.Create("", WS_VISIBLE, CRect(x, y, x + kCell.cx, y + kCell.cy), &parent, kId));
        b.SetSkin(&skinPicture, kCell.x, kCell.y, kCell.cx, kCell.cy);
        b.SetButtonType(type, interval);
    }
    static QWidget* W(CSkinButton& b) { return AfxWidgetOf(b.m_hWnd); }
    // The pointer enters the button (hovering), then presses and releases on it.
    // A fresh button of a type with the mouse over it, and no commands recorded yet.
    void MakeUnderMouse(CSkinButton& b, int type)
    {
        parent.commands.clear();
        Make(b, type);
        Enter(b);
    }
    static void Enter(CSkinButton& b, bool held = false)
    {
        ::SendMessage(b.m_hWnd, WM_MOUSEMOVE, held ? MK_LBUTTON : 0, MAKELPARAM(5, 5));
    }
    static void Press(CSkinButton& b) { QTest::mousePress(W(b), Qt::LeftButton, {}, QPoint(5, 5)); }
    static void Release(CSkinButton& b)
    {
        QTest::mouseRelease(W(b), Qt::LeftButton, {}, QPoint(5, 5));
    }
    static void Leave(CSkinButton& b, bool held = true)
    {
        ::SendMessage(b.m_hWnd, WM_MOUSEMOVE, held ? MK_LBUTTON : 0, MAKELPARAM(200, 5));
    }
    void Click(CSkinButton& b)
    {
        Enter(b);
        Press(b);
        Release(b);
    }
    size_t Commands() const { return parent.commands.size(); }

    CDibEx skinPicture;
    CommandParent parent;
};

// A tip's window waits for the pointer: the pointer's moves over the button bring up one tip
// with the text given; a new text replaces the tip's at once.
TEST_F(SkinButtonTest, TipCarriesItsTextOnceThePointerComesOver)
{
    CSkinButton plain;
    Make(plain, CSkinButton::TYPE_PUSH);
    EXPECT_EQ(plain.GetToolTip(), nullptr);

    CSkinButton b;
    Make(b, CSkinButton::TYPE_PUSH, 100, 100);
    b.SetToolTipText("Search");
    MSG move{};
    move.hwnd = b.m_hWnd;
    move.message = WM_MOUSEMOVE;
    move.lParam = MAKELPARAM(5, 5);
    b.PreTranslateMessage(&move);
    CPPToolTip* tip = b.GetToolTip();
    ASSERT_NE(tip, nullptr);
    b.PreTranslateMessage(&move);
    EXPECT_EQ(b.GetToolTip(), tip);
    EXPECT_EQ(tip->GetToolCount(), 1);
    EXPECT_STREQ(tip->GetTipTextAt(&b, CPoint(3, 3)),
                 "<font face = \"Tahoma\" size = \"13\">Search</font>");
    EXPECT_EQ(tip->GetColorBk(1), COLORREF(0xB6E7FF));
    b.SetToolTipText("Live");
    ASSERT_NE(b.GetToolTip(), nullptr);
    EXPECT_EQ(b.GetToolTip()->GetToolCount(), 1);
    EXPECT_STREQ(b.GetToolTip()->GetTipTextAt(&b, CPoint(3, 3)),
                 "<font face = \"Tahoma\" size = \"13\">Live</font>");
}

TEST_F(SkinButtonTest, EachTypeSendsItsCommandsAndLatchesAsItsTableSays)
{
    struct Case
    {
        int type;
        size_t afterPress, afterRelease; // commands sent so far
        BOOL checkWhileHeld, checkAfter, checkAfterSecondClick;
    };
    const Case cases[] = {
        {CSkinButton::TYPE_PUSH, 0, 1, TRUE, FALSE, FALSE},
        {CSkinButton::TYPE_REPEAT, 0, 1, TRUE, FALSE, FALSE},
        {CSkinButton::TYPE_CLICK_TOGGLE, 0, 1, FALSE, TRUE, FALSE},
        {CSkinButton::TYPE_BLINK_TOGGLE, 0, 1, FALSE, TRUE, FALSE},
        {CSkinButton::TYPE_HOLD_TOGGLE, 0, 1, FALSE, TRUE, FALSE},
        {CSkinButton::TYPE_PRESS_RELEASE, 1, 2, TRUE, FALSE, FALSE},
        {CSkinButton::TYPE_PRESS_NOTIFY, 1, 2, TRUE, FALSE, FALSE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        CSkinButton b;
        MakeUnderMouse(b, c.type);
        Press(b);
        EXPECT_EQ(Commands(), c.afterPress);
        EXPECT_EQ(b.GetCheck(), c.checkWhileHeld);
        Release(b);
        EXPECT_EQ(Commands(), c.afterRelease);
        EXPECT_EQ(b.GetCheck(), c.checkAfter);
        Press(b);
        Release(b);
        EXPECT_EQ(b.GetCheck(), c.checkAfterSecondClick);
        for (const auto& [w, l] : parent.commands)
        {
            EXPECT_EQ(LOWORD(w), kId);
            EXPECT_EQ(HIWORD(w), BN_CLICKED);
            EXPECT_EQ(l, reinterpret_cast<LPARAM>(b.m_hWnd));
        }
        const bool toggle =
            c.type >= CSkinButton::TYPE_CLICK_TOGGLE && c.type <= CSkinButton::TYPE_HOLD_TOGGLE;
        EXPECT_EQ((b.GetStyle() & BS_CHECKBOX) != 0, toggle);
    }
}

TEST_F(SkinButtonTest, LeavingWhilePressedEndsThePressAsTheTypeSays)
{
    struct Case
    {
        int type;
        size_t commandsAfterLeave;
        BOOL checkAfterLeave;
    };
    const Case cases[] = {
        {CSkinButton::TYPE_PUSH, 0, FALSE},
        {CSkinButton::TYPE_REPEAT, 0, FALSE},
        {CSkinButton::TYPE_PRESS_RELEASE, 2, FALSE}, // the press, then a release
        {CSkinButton::TYPE_PRESS_NOTIFY, 1, FALSE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        CSkinButton b;
        MakeUnderMouse(b, c.type);
        EXPECT_EQ(::GetCapture(), b.m_hWnd);
        Press(b);
        Leave(b);
        EXPECT_EQ(::GetCapture(), nullptr);
        EXPECT_EQ(Commands(), c.commandsAfterLeave);
        EXPECT_EQ(b.GetCheck(), c.checkAfterLeave);
        EXPECT_FALSE(b.IsHover());
    }
    // A checked toggle keeps its state when the pointer leaves.
    CSkinButton toggle;
    Make(toggle, CSkinButton::TYPE_CLICK_TOGGLE);
    Click(toggle);
    Leave(toggle, false);
    EXPECT_TRUE(toggle.GetCheck());
}

TEST_F(SkinButtonTest, HeldRepeatButtonWaitsItsIntervalThenRepeatsEvery100ms)
{
    CSkinButton b;
    Make(b, CSkinButton::TYPE_REPEAT, 1000);
    Enter(b);
    Press(b);
    // The first repeat falls due after the interval.
    DWORD next = win::DispatchPending().nextTimerMs;
    EXPECT_GT(next, 500u);
    EXPECT_LE(next, 1000u);
    EXPECT_EQ(Commands(), 0u);
    for (int k = 1; k <= 3; ++k)
    {
        ::SendMessage(b.m_hWnd, WM_TIMER, CSkinButton::TIMER_REPEAT, 0);
        EXPECT_EQ(Commands(), size_t(k));
        next = win::DispatchPending().nextTimerMs;
        EXPECT_LE(next, CSkinButton::REPEAT_PERIOD_MS);
    }
    Release(b);
    EXPECT_EQ(Commands(), 4u); // one more on release
    EXPECT_EQ(win::DispatchPending().nextTimerMs, 0xFFFFFFFFu);
}

TEST_F(SkinButtonTest, ToggleHeldPastItsClickWindowSendsButDoesNotFlip)
{
    CSkinButton b;
    Make(b, CSkinButton::TYPE_CLICK_TOGGLE);
    Enter(b);
    Press(b);
    EXPECT_TRUE(b.IsClickArmed());
    ::SendMessage(b.m_hWnd, WM_TIMER, CSkinButton::TIMER_CLICK, 0); // 1500 ms later
    EXPECT_FALSE(b.IsClickArmed());
    Release(b);
    EXPECT_EQ(Commands(), 1u);
    EXPECT_FALSE(b.GetCheck());
}

TEST_F(SkinButtonTest, DoubleClickFlipsAToggleOnceAndSendsTwoCommands)
{
    struct Case
    {
        int type;
        BOOL checkAfter;
    };
    for (const Case& c :
         {Case{CSkinButton::TYPE_CLICK_TOGGLE, TRUE}, Case{CSkinButton::TYPE_PUSH, FALSE}})
    {
        CSkinButton b;
        MakeUnderMouse(b, c.type);
        // The system's order: down, up, double click, up.
        Press(b);
        Release(b);
        ::SendMessage(b.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        Release(b);
        EXPECT_EQ(Commands(), 2u) << c.type;
        EXPECT_EQ(b.GetCheck(), c.checkAfter) << c.type;
    }
}

TEST_F(SkinButtonTest, SetCheckChangesOnlyLatchingTypes)
{
    for (int type :
         {CSkinButton::TYPE_PUSH, CSkinButton::TYPE_REPEAT, CSkinButton::TYPE_PRESS_NOTIFY})
    {
        CSkinButton b;
        Make(b, type);
        b.SetCheck(TRUE);
        EXPECT_FALSE(b.GetCheck()) << type;
    }
    CSkinButton hold;
    Make(hold, CSkinButton::TYPE_HOLD_TOGGLE);
    hold.SetCheck(TRUE);
    EXPECT_TRUE(hold.GetCheck());
    EXPECT_TRUE(hold.IsLit());
    EXPECT_EQ(hold.GetStateCell(), 3);
    EXPECT_EQ(Commands(), 0u);
}

TEST_F(SkinButtonTest, EnteringWithTheButtonHeldShowsPressedWithoutACommand)
{
    CSkinButton b;
    Make(b, CSkinButton::TYPE_PUSH);
    Enter(b, true);
    EXPECT_EQ(b.GetStateCell(), 2);
    EXPECT_EQ(Commands(), 0u);
    Release(b);
    EXPECT_EQ(Commands(), 1u);
    EXPECT_EQ(b.GetStateCell(), 1); // hover again
}

TEST_F(SkinButtonTest, BlinkingShowsTheLitCellOnlyWhileChecked)
{
    CSkinButton b;
    Make(b, CSkinButton::TYPE_BLINK_TOGGLE);
    b.SetBlink(TRUE, 500);
    EXPECT_EQ(win::DispatchPending().nextTimerMs, 0xFFFFFFFFu); // not checked: no blinking
    b.SetCheck(TRUE);
    b.SetBlink(TRUE, 500);
    EXPECT_LE(win::DispatchPending().nextTimerMs, 500u);
    ::SendMessage(b.m_hWnd, WM_TIMER, CSkinButton::TIMER_BLINK, 0);
    EXPECT_EQ(b.GetStateCell(), 3);
    ::SendMessage(b.m_hWnd, WM_TIMER, CSkinButton::TIMER_BLINK, 0);
    EXPECT_EQ(b.GetStateCell(), 2);
    b.SetBlink(FALSE, 0);
    EXPECT_FALSE(b.IsLit());

    // Draw flags 3: a click leaves it unchecked, blinking starts anyway and never shows.
    CSkinButton keepNothing;
    Make(keepNothing, CSkinButton::TYPE_BLINK_TOGGLE);
    keepNothing.SetDrawFlags(3);
    Click(keepNothing);
    EXPECT_FALSE(keepNothing.GetCheck());
    keepNothing.SetBlink(TRUE, 500);
    EXPECT_LE(win::DispatchPending().nextTimerMs, 500u);
    ::SendMessage(keepNothing.m_hWnd, WM_TIMER, CSkinButton::TIMER_BLINK, 0);
    EXPECT_TRUE(keepNothing.IsLit());
    EXPECT_EQ(keepNothing.GetStateCell(), 0);
}

TEST_F(SkinButtonTest, NumberCaptionsTakeTheColoursOfTheirStateFlags)
{
    CSkinButton b;
    Make(b, CSkinButton::TYPE_PUSH);
    b.SetCaption("A", 12, 6, 0, "Arial", nullptr);
    b.SetCaption("B", 30, 0, 0, "Tahoma", nullptr);
    EXPECT_EQ(b.GetCaption(), CString("B"));
    struct Case
    {
        BYTE a, b, c, d;
        COLORREF normal, hover, pressed;
    };
    const Case cases[] = {
        {1, 1, 1, 1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}, {0, 0, 1, 0, 0x00CDCD, 0x00FFFF, 0x008B8B},
        {1, 0, 0, 0, 0x009600, 0x32CD32, 0x228B22}, {1, 1, 0, 0, 0x0037CD, 0x0045FF, 0x00258B},
        {0, 1, 0, 0, 0x5D478B, 0x5D478B, 0x5D478B}, {0, 0, 0, 0, 0x666666, 0x666666, 0x666666},
    };
    for (const Case& c : cases)
    {
        b.SetNumberCaption(7, 11, 8, c.a, c.b, c.c, c.d, 2);
        EXPECT_EQ(b.GetCaption(), CString("7"));
        EXPECT_EQ(b.GetNormalTextColor(), c.normal);
        EXPECT_EQ(b.GetHoverTextColor(), c.hover);
        EXPECT_EQ(b.GetPressedTextColor(), c.pressed);
    }
}

// A disabled button is told apart from an enabled one at a glance, and looks as before once
// enabled again.
TEST_F(SkinButtonTest, ADisabledButtonLooksDisabledUntilEnabledAgain)
{
    CSkinButton button;
    Make(button, CSkinButton::TYPE_CLICK_TOGGLE);
    const auto shot = [&]
    { return AfxGrabWindow(button.m_hWnd).convertToFormat(QImage::Format_RGB32); };
    const QImage enabled = shot();
    button.EnableWindow(FALSE);
    const QImage disabled = shot();
    int changed = 0;
    for (int y = 0; y < enabled.height(); ++y)
        for (int x = 0; x < enabled.width(); ++x)
            changed += enabled.pixel(x, y) != disabled.pixel(x, y);
    // Half the pixels are shaded; a few may already have the shade's colour.
    EXPECT_GT(changed, enabled.width() * enabled.height() / 4);
    button.EnableWindow(TRUE);
    EXPECT_EQ(shot(), enabled);
    // An indicator (disabled so that clicks do nothing) is drawn as its state is.
    button.SetDrawFlags(CSkinButton::DRAW_SAME_DISABLED);
    button.EnableWindow(FALSE);
    EXPECT_EQ(shot(), enabled);
}

// Of a row of push buttons only the one under the pointer is lit: after a click the pointer
// moves on to the next button, which takes the capture, and the first one's hover ends.
TEST_F(SkinButtonTest, OnlyTheButtonUnderThePointerStaysLitAfterAClick)
{
    CSkinButton first, second;
    Make(first, CSkinButton::TYPE_PUSH, 100, 20, 20);
    Make(second, CSkinButton::TYPE_PUSH, 100, 20, 60);
    Click(first);
    EXPECT_EQ(first.GetStateCell(), 1);
    Enter(second);
    EXPECT_EQ(second.GetStateCell(), 1);
    EXPECT_EQ(first.GetStateCell(), 0);
    // A window that takes the pointer (a dialog) ends the hover too.
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                               nullptr));
    ::SetCapture(other.m_hWnd);
    EXPECT_EQ(second.GetStateCell(), 0);
    ::ReleaseCapture();
    other.DestroyWindow();
    // Clicked where the pointer came without a move (back from another window's capture): the
    // pointer's leaving ends its hover all the same.
    CSkinButton third;
    Make(third, CSkinButton::TYPE_PUSH, 100, 20, 100);
    Press(third);
    Release(third);
    EXPECT_EQ(third.GetStateCell(), 1);
    const QPoint cursor = QCursor::pos();
    QCursor::setPos(250, 190);
    ::SendMessage(third.m_hWnd, WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(third.GetStateCell(), 0);
    QCursor::setPos(cursor);
}

TEST_F(SkinButtonTest, PaintIntoDrawsTheStateCellAtTheButtonsPlaceInTheOwnersPicture)
{
    CSkinButton normal, checked, hidden;
    Make(normal, CSkinButton::TYPE_CLICK_TOGGLE, 100, 20, 30);
    Make(checked, CSkinButton::TYPE_CLICK_TOGGLE, 100, 60, 30);
    Make(hidden, CSkinButton::TYPE_CLICK_TOGGLE, 100, 100, 30);
    checked.SetCheck(TRUE);
    hidden.ShowWindow(SW_HIDE);

    CClientDC screen(&parent);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 300, 200));
    CBitmap* old = memory.SelectObject(&bitmap);
    memory.FillSolidRect(0, 0, 300, 200, RGB(1, 2, 3));
    for (CSkinButton* b : {&normal, &checked, &hidden})
        b->PaintInto(&memory, parent.m_hWnd);
    memory.SelectObject(old);
    const QImage picture = AfxBitmapImage(HBITMAP(bitmap))->convertToFormat(QImage::Format_RGB32);
    const QImage atlas =
        QImage(NORVALE_SKIN_DIR "/image/QD5Btns.Bmp").convertToFormat(QImage::Format_RGB32);
    auto cellOf = [&](int state)
    { return atlas.copy(kCell.x + state * kCell.cx, kCell.y, kCell.cx, kCell.cy); };
    EXPECT_EQ(picture.copy(20, 30, kCell.cx, kCell.cy), cellOf(0));
    EXPECT_EQ(picture.copy(60, 30, kCell.cx, kCell.cy), cellOf(2));
    EXPECT_EQ(picture.pixel(105, 35), qRgb(1, 2, 3)); // a hidden button draws nothing
    EXPECT_EQ(memory.GetWindowOrg(), CPoint(0, 0));

    std::filesystem::create_directories(NORVALE_SCREENSHOT_DIR);
    picture.copy(0, 0, 140, 60).scaled(560, 240).save(NORVALE_SCREENSHOT_DIR "/skin-buttons.png");
}
} // namespace
