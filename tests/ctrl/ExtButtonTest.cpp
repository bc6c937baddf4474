/*
 * Drives CExtButton with mouse, keyboard and timer messages and checks what its parent hears and
 * what it paints. MakeImageButton creates the button under the fixture's parent window, Send
 * delivers messages to it directly, and Codes reads the notices the parent collected. Code 2
 * reports the button going down and code 1 a click. The later tests save pictures of the button
 * and compare single pixels, because the state of the face shows only there.
 */
#include "ControlFixture.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/ExtButton.h"

#include <cstring>

namespace
{

class ExtButtonTest : public ControlTest
{
protected:
    // May be called again within a test to recreate the button with other flags. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void MakeImageButton(long flags)
    {
        tagBTNSKININFO cell = skin::kButton;
        ASSERT_TRUE(button.CreateImageButton(WS_VISIBLE, flags, &skinImage, &cell, "OK", nullptr, 0,
                                             0, nullptr, &parent, nullptr));
        ASSERT_TRUE(button.Resize());
        button.MoveWindow(10, 10, cell.nWidth, cell.nHeight);
    }
    // Returns the codes in order of arrival and checks that each notice carries the button's
    // message and window. The list is not emptied, so codes add up until the test clears
    // parent.notices.
    std::vector<WPARAM> Codes() const
    {
        std::vector<WPARAM> codes;
        for (const auto& n : parent.notices)
        {
            EXPECT_EQ(n.message, WM_CTRL_EXTBUTTON);
            EXPECT_EQ(n.lParam, reinterpret_cast<LPARAM>(button.m_hWnd));
            codes.push_back(n.wParam);
        }
        return codes;
    }
    // SendMessage returns after the button has handled the message, so its state can be checked on
    // the next line.
    void Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { ::SendMessage(button.m_hWnd, msg, w, l); }

    CExtButton button;
};

TEST_F(ExtButtonTest, HeldRepeatingButtonSendsDownAtEachTickAndAccelerates)
{
    struct Case
    {
        long flags;
        std::vector<DWORD> periods; // the timer period after each tick
    };
    // Bit 0x0400 turns on the speed-up: each tick takes four fifths of the period, rounded down,
    // as in 700, 560, 448, 358. After 58 the result would be 46, but 50 is the lower limit and the
    // period stays there.
    const Case cases[] = {
        {0x0041, {700, 700, 700}},
        {0x0441, {560, 448, 358, 286, 228, 182, 145, 116, 92, 73, 58, 50, 50}},
    };
    for (const auto& c : cases)
    {
        parent.notices.clear();
        MakeImageButton(c.flags);
        EXPECT_EQ(button.GetKeepDownDelay(), 700u);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
        EXPECT_EQ(button.GetRepeatInterval(), 700u);
        for (DWORD period : c.periods)
        {
            // The tick is sent by hand, so the test neither waits nor depends on the clock.
            Send(WM_TIMER, CExtButton::kRepeatTimer);
            EXPECT_EQ(button.GetRepeatInterval(), period) << std::hex << c.flags;
        }
        Send(WM_LBUTTONUP, 0, Point(5, 5));
        // One down code for the press and one for each tick, then a click on release: three ticks
        // give 2, 2, 2, 2, 1.
        std::vector<WPARAM> expected(c.periods.size() + 1, 2);
        expected.push_back(1);
        EXPECT_EQ(Codes(), expected);
    }
}

TEST_F(ExtButtonTest, DraggingOffStopsThePressAndReleaseOutsideSendsNothing)
{
    MakeImageButton(0x0041);
    Send(WM_MOUSEMOVE, 0, Point(5, 5)); // first move: hover and capture
    EXPECT_EQ(::GetCapture(), button.m_hWnd);
    EXPECT_TRUE(button.GetButtonState() & EBST_HOVER);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    EXPECT_TRUE(button.GetButtonState() & EBST_PRESSED);
    // x = 200 is outside the button. Leaving drops the capture, the hover and the press together,
    // so the later release is no click.
    Send(WM_MOUSEMOVE, MK_LBUTTON, Point(200, 5));
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(button.GetButtonState() & (EBST_PRESSED | EBST_HOVER));
    Send(WM_LBUTTONUP, 0, Point(200, 5));
    EXPECT_EQ(Codes(), std::vector<WPARAM>{2});
}

TEST_F(ExtButtonTest, ToggleByMouseAndSpace)
{
    MakeImageButton(EBS_TOGGLE);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    Send(WM_LBUTTONUP, 0, Point(5, 5));
    // GetCheck gives the state bit 0x20 rather than 1, so compare it with zero, not with TRUE.
    EXPECT_EQ(button.GetCheck(), 0x20);
    EXPECT_TRUE(button.GetButtonState() & EBST_PRESSED); // a checked button looks pressed
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    Send(WM_LBUTTONUP, 0, Point(5, 5));
    EXPECT_EQ(button.GetCheck(), 0);
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{2, 1, 2, 1}));

    parent.notices.clear();
    Send(WM_KEYDOWN, VK_SPACE);
    EXPECT_TRUE(button.GetButtonState() & EBST_PRESSED);
    Send(WM_KEYUP, VK_SPACE);
    // Space reports only the click, on key up; unlike the mouse it sends no down code.
    EXPECT_EQ(Codes(), std::vector<WPARAM>{1});
    EXPECT_EQ(button.GetCheck(), 0); // the keyboard never changes the check
    Send(WM_KEYDOWN, VK_RETURN);
    Send(WM_KEYDOWN, 'A'); // consumed without effect
    // Return adds its click on key down, without waiting for the key to come up.
    EXPECT_EQ(Codes(), (std::vector<WPARAM>{1, 1}));

    button.SetCheck(TRUE);
    EXPECT_EQ(button.GetButtonState() & (EBST_PRESSED | EBST_CHECKED), EBST_PRESSED | EBST_CHECKED);
    button.SetCheck(0);
    EXPECT_EQ(button.GetCheck(), 0);
}

TEST_F(ExtButtonTest, PushButtonSpaceClicksOnKeyUp)
{
    MakeImageButton(EBS_PUSH);
    Send(WM_KEYDOWN, VK_SPACE);
    Send(WM_KEYDOWN, VK_SPACE); // auto-repeat of the key: still one press
    EXPECT_TRUE(Codes().empty());
    Send(WM_KEYUP, VK_SPACE);
    EXPECT_EQ(Codes(), std::vector<WPARAM>{1});
    EXPECT_FALSE(button.GetButtonState() & EBST_PRESSED);
}

struct EventLog
{
    std::vector<std::pair<long, long>> calls;
};

// data is the pointer given to SetEventFunction, here the test's EventLog, which must live as long
// as the button may call.
void Record(long id, long code, void* data)
{
    static_cast<EventLog*>(data)->calls.emplace_back(id, code);
}

TEST_F(ExtButtonTest, EventFunctionReplacesTheMessage)
{
    EventLog log;
    // Registration is refused before the window exists, and below also with a null data pointer.
    // After a refusal the notices still go to the parent.
    EXPECT_FALSE(button.SetEventFunction(&Record, 7, &log)); // no window yet
    MakeImageButton(EBS_PUSH);
    EXPECT_FALSE(button.SetEventFunction(&Record, 7, nullptr));
    button.OnClick();
    EXPECT_EQ(Codes(), std::vector<WPARAM>{1});
    // With an id of 0 the function receives the window handle as its id, which is what the
    // expected pairs hold.
    ASSERT_TRUE(button.SetEventFunction(&Record, 0, &log));
    button.OnDown();
    button.OnClick();
    // Still the one notice from before: once a function is set, the parent gets no message.
    EXPECT_EQ(parent.notices.size(), 1u);
    const long id = long(reinterpret_cast<intptr_t>(button.m_hWnd));
    EXPECT_EQ(log.calls, (std::vector<std::pair<long, long>>{{id, 2}, {id, 1}}));
}

TEST_F(ExtButtonTest, ToolTipCarriesTheFontTag)
{
    MakeImageButton(EBS_PUSH);
    EXPECT_FALSE(button.SetToolTip(""));
    ASSERT_TRUE(button.SetToolTip("Play"));
    EXPECT_STREQ(button.GetToolTip().GetTipTextAt(&button, CPoint(3, 3)),
                 "<font face = \"Tahoma\" size = \"13\">Play</font>");
    EXPECT_EQ(button.GetToolTip().GetColorBk(1), COLORREF(0xB6E7FF));
    EXPECT_FALSE(button.SetToolTip("")); // the earlier tip stays
    EXPECT_STREQ(button.GetToolTip().GetTipTextAt(&button, CPoint(3, 3)),
                 "<font face = \"Tahoma\" size = \"13\">Play</font>");
    ASSERT_TRUE(button.SetToolTip("Stop")); // replaces the tool
    // A second text replaces the first tool; a count of 2 would mean that the old tip is still
    // registered.
    EXPECT_EQ(button.GetToolTip().GetToolCount(), 1);
    EXPECT_STREQ(button.GetToolTip().GetTipTextAt(&button, CPoint(3, 3)),
                 "<font face = \"Tahoma\" size = \"13\">Stop</font>");
}

TEST_F(ExtButtonTest, ImageFaceDrawsTheCellOfEachState)
{
    MakeImageButton(EBS_PUSH);
    const struct
    {
        const char* name;
        int cell;
    } states[] = {{"normal", 0}, {"hover", 3}, {"pressed", 1}, {"disabled", 2}};
    // The states build on each other on one button, so their order matters: the press follows the
    // hover, and disabling hits a pressed button.
    for (const auto& s : states)
    {
        if (std::strcmp(s.name, "hover") == 0)
            Send(WM_MOUSEMOVE, 0, Point(5, 5));
        if (std::strcmp(s.name, "pressed") == 0)
            Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
        if (std::strcmp(s.name, "disabled") == 0)
            button.EnableWindow(FALSE);
        const QImage shot = Shot(button.m_hWnd, std::string("extbutton-image-") + s.name);
        EXPECT_EQ(shot.pixel(20, 10), Rgb(skin::kButtonFace[s.cell])) << s.name;
    }
    // Disabling also clears the hover and the press, so nothing of them is left in the state.
    EXPECT_EQ(button.GetButtonState(), EBST_NORMAL | EBST_DISABLED);
}

TEST_F(ExtButtonTest, ColourAndTextFacesFollowTheirState)
{
    tagFONTSTRUCT font{};
    // A face name that fills its whole slot, unterminated, is read up to the slot's end.
    std::memset(font.szFaceName, 'A', sizeof font.szFaceName);
    font.nHeight = 14;
    const COLORREF face = RGB(128, 128, 128);
    ASSERT_TRUE(button.CreateColorButton(WS_VISIBLE, EBS_PUSH | EBS_FOCUSRECT, face, RGB(0, 0, 0),
                                         RGB(255, 0, 0), "Colour", &font, nullptr, &parent,
                                         nullptr));
    // The same struct serves the text button below, now with a terminated name.
    std::strcpy(font.szFaceName, "Arial");
    button.MoveWindow(0, 0, 80, 24);
    // Column 0 at half height is where a frame would be; the plain face colour there means that
    // none is drawn at rest.
    EXPECT_EQ(Shot(button.m_hWnd, "extbutton-colour-normal").pixel(0, 12), Rgb(face));
    Send(WM_MOUSEMOVE, 0, Point(5, 5));
    QImage hover = Shot(button.m_hWnd, "extbutton-colour-hover");
    EXPECT_EQ(hover.pixel(0, 12), Rgb(CButtonFace::Light(face))); // raised frame
    EXPECT_EQ(hover.pixel(79, 12), Rgb(CButtonFace::Dark(face)));
    Send(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    QImage pressed = Shot(button.m_hWnd, "extbutton-colour-pressed");
    EXPECT_EQ(pressed.pixel(0, 12), Rgb(CButtonFace::Dark(face))); // sunken frame
    Send(WM_LBUTTONUP, 0, Point(5, 5));
    button.SetFocus();
    QImage focused = Shot(button.m_hWnd, "extbutton-colour-focused");
    // The focus rectangle is dotted in the inverse of the face colour, so only part of row 1
    // matches, and a minimum count is checked.
    int focusDots = 0;
    for (int x = 1; x < 78; ++x)
        focusDots += focused.pixel(x, 1) == Rgb(CButtonFace::Inverse(face));
    EXPECT_GT(focusDots, 10);

    CExtButton text;
    // No parent is passed, so creation has to fail, and the same object must still be usable for
    // the call that follows.
    ASSERT_FALSE(
        text.CreateTextButton(WS_VISIBLE, 0, face, 0, 0, "x", &font, nullptr, nullptr, nullptr));
    ASSERT_TRUE(text.CreateTextButton(WS_VISIBLE, EBS_SHADOW, RGB(255, 255, 255), RGB(0, 0, 0),
                                      RGB(0, 0, 255), "Centred", &font, nullptr, &parent, nullptr));
    text.MoveWindow(0, 40, 120, 24);
    const QImage shot = Shot(text.m_hWnd, "extbutton-text-normal");
    // Centred text: ink in the middle third, none near the edges.
    int middle = 0, edges = 0;
    // x from 30 to 89 counts as the middle, the rest as edges; the outer 10 columns on each side
    // must hold no ink at all.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
        {
            const bool ink = qGray(shot.pixel(x, y)) < 128;
            (x >= 30 && x < 90 ? middle : edges) += ink;
            if (x < 10 || x >= 110)
            {
                EXPECT_FALSE(ink) << x << "," << y;
            }
        }
    EXPECT_GT(middle, 20);
    text.EnableWindow(FALSE);
    // Only drawn and saved; no pixel of the disabled face is compared.
    Shot(text.m_hWnd, "extbutton-text-disabled");
}

TEST(ButtonFaceColours, DerivedPerChannel)
{
    // Light goes halfway to white, 128 to 192, and Dark halfway to black, 128 to 64; odd halves
    // are rounded up, so 255 darkens to 128.
    EXPECT_EQ(CButtonFace::Light(RGB(128, 0, 255)), RGB(192, 128, 255));
    EXPECT_EQ(CButtonFace::Dark(RGB(128, 0, 255)), RGB(64, 0, 128));
    EXPECT_EQ(CButtonFace::Inverse(RGB(128, 0, 255)), RGB(127, 255, 0));
    // Grey keeps a third of each channel's distance from 127: 0 becomes 127 - 42 = 85, 255 becomes
    // 127 + 42 = 169, and 127 stays.
    EXPECT_EQ(CButtonFace::Grey(RGB(0, 255, 127)), RGB(85, 169, 127));
}

} // namespace
