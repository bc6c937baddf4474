/*
 * Checks a scroll bar that sets its own page from its length, moves its own position and then
 * tells its parent. Make creates the bar with a range of 1000 and sizes it; Info reads the
 * resulting range and page back. Scroll sends events to the parent window, not to the bar, so they
 * must find their way back to the bar before the position changes and a notice is recorded.
 */
#include "ControlFixture.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/QScrollBar.h"

#include <QCoreApplication>

namespace
{

constexpr long kBarId = 88;

class QScrollBarTest : public ControlTest
{
protected:
    void Make(long style, int length, int thickness = 16)
    {
        ASSERT_TRUE(bar.Create(style, 1000, &parent, kBarId));
        // The style decides which side is the length, the side that the page is taken from.
        if (style & SBS_VERT)
            bar.MoveWindow(10, 10, thickness, length);
        else
            bar.MoveWindow(10, 10, length, thickness);
    }
    SCROLLINFO Info()
    {
        SCROLLINFO si{};
        // GetScrollInfo needs the structure's size filled in beforehand.
        si.cbSize = sizeof si;
        bar.GetScrollInfo(&si, SIF_ALL);
        return si;
    }
    // The scroll event as the system's scroll bar gives it to its parent.
    void Scroll(UINT message, UINT code, int thumb = 0)
    {
        ::SendMessage(parent.m_hWnd, message, MAKEWPARAM(code, thumb),
                      reinterpret_cast<LPARAM>(bar.m_hWnd));
    }

    CQScrollBar bar;
};

TEST_F(QScrollBarTest, PageFollowsTheLengthAndALongBarIsDisabled)
{
    Make(SBS_HORZ, 300);
    SCROLLINFO si = Info();
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 1000);
    EXPECT_EQ(si.nPage, 300u);
    EXPECT_TRUE(bar.IsWindowEnabled());
    Shot(bar.m_hWnd, "qscrollbar_enabled");

    // 1200 exceeds the range of 1000, so there is nothing left to scroll.
    bar.MoveWindow(10, 10, 1200, 16);
    EXPECT_FALSE(bar.IsWindowEnabled());
    EXPECT_EQ(Info().nPage, 300u); // a disabled bar keeps its last page
    Shot(bar.m_hWnd, "qscrollbar_disabled");

    bar.MoveWindow(10, 10, 400, 16);
    EXPECT_TRUE(bar.IsWindowEnabled());
    EXPECT_EQ(Info().nPage, 400u);
}

TEST_F(QScrollBarTest, ResizingShowsNoMessageBox)
{
    std::vector<std::string> boxes;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& box)
        {
            boxes.push_back(box.text);
            return IDOK;
        });
    Make(SBS_HORZ, 300);
    // A size message that goes through the message loop (and its pre-translation) as well.
    ::PostMessage(bar.m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 16));
    QCoreApplication::processEvents();
    // The hook refers to the local boxes, so it has to be removed before the test returns.
    AfxSetMessageBoxHook(nullptr);
    EXPECT_TRUE(boxes.empty());
    // The 500 comes from the posted message; the window itself was made 300 long.
    EXPECT_EQ(Info().nPage, 500u);
}

TEST_F(QScrollBarTest, VerticalBarMeasuresItsHeight)
{
    Make(SBS_VERT, 250, 600); // wide but short: the height is the length
    EXPECT_TRUE(bar.IsWindowEnabled());
    EXPECT_EQ(Info().nPage, 250u);
    Shot(bar.m_hWnd, "qscrollbar_vertical");
}

TEST_F(QScrollBarTest, MovesItselfAndTellsTheParent)
{
    Make(SBS_HORZ, 300);
    const LPARAM self = reinterpret_cast<LPARAM>(bar.m_hWnd);
    struct Case
    {
        UINT message;
        UINT code;
        int thumb;
        int expected; // position after the event
        bool notified;
    };
    // The cases share one bar and must run in this order, each starting where the last one ended.
    // A line is 50 and a page is 300, the bar's length: 0, 50, 350, then 980 by the thumb. 980 +
    // 300 is held at 1000, the full maximum and not the maximum less a page.
    const Case cases[] = {
        {WM_HSCROLL, SB_LINEUP, 0, 0, true}, // held at the minimum
        {WM_HSCROLL, SB_LINEDOWN, 0, 50, true},
        {WM_HSCROLL, SB_PAGEDOWN, 0, 350, true},
        {WM_HSCROLL, SB_THUMBTRACK, 980, 980, true},
        {WM_HSCROLL, SB_PAGEDOWN, 0, 1000, true}, // held at the maximum
        {WM_HSCROLL, SB_LINEDOWN, 0, 1000, true},
        {WM_HSCROLL, SB_PAGEUP, 0, 700, true},
        {WM_VSCROLL, SB_LINEUP, 0, 650, true}, // both directions go to one handler
        {WM_HSCROLL, SB_THUMBPOSITION, 10, 650, false},
        {WM_HSCROLL, SB_ENDSCROLL, 0, 650, false},
    };
    for (const Case& c : cases)
    {
        // Emptied for each case, so a notice from the one before can't satisfy the check.
        parent.notices.clear();
        Scroll(c.message, c.code, c.thumb);
        EXPECT_EQ(bar.GetScrollPos(), c.expected) << "code " << c.code;
        if (c.notified)
            EXPECT_EQ(parent.notices, (std::vector<Notice>{{WM_CTRL_SCROLLBAR, c.code, self}}))
                << "code " << c.code;
        else
            EXPECT_TRUE(parent.notices.empty()) << "code " << c.code;
    }
    Shot(bar.m_hWnd, "qscrollbar_moved");
}

} // namespace
