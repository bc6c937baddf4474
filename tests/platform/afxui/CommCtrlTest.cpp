/*
 * Drives the common controls through their Windows-style classes and checks them from both sides:
 * the values their methods return, and the Qt widgets or grabbed pixels beneath them. Tests that
 * concern notifications use a parent window that records what it is sent and, for tabs and spin
 * buttons, can refuse a change. Changes made by the program are kept apart from those made by the
 * operator, which the tests imitate with mouse and key events, Qt calls or posted messages. The
 * property sheet tests rely on dialog templates and a caption registered at namespace scope before
 * any test runs.
 */
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/PropertySheet.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QTest>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

// A parent that can refuse tab changes and records notifications.
class NotifyParent : public CWnd
{
public:
    bool refuse = false;
    std::vector<UINT> codes;
    std::vector<int> items;
    int lastColumn = -1;
    // Stores each code in order of arrival. The result matters for TCN_SELCHANGING, where a
    // non-zero value refuses the change of tab; the other codes get 0. Returning TRUE says the
    // notification has been handled.
    BOOL OnNotify(WPARAM, LPARAM l, LRESULT* r) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        codes.push_back(hdr->code);
        // NMLISTVIEW begins with an NMHDR, so the pointer may be read as the larger structure once
        // the code shows which one was sent.
        if (hdr->code == LVN_ITEMCHANGED)
            items.push_back(reinterpret_cast<NMLISTVIEW*>(l)->iItem);
        if (hdr->code == LVN_COLUMNCLICK)
            lastColumn = reinterpret_cast<NMLISTVIEW*>(l)->iSubItem;
        *r = hdr->code == TCN_SELCHANGING && refuse;
        return TRUE;
    }
};

// Owner-drawn tabs fill their rectangle in a colour per tab.
class PaintedTabs : public CTabCtrl
{
public:
    int draws = 0;
    void DrawItem(LPDRAWITEMSTRUCT ds) override
    {
        ++draws;
        // FromHandle wraps a device context that belongs to the caller, so nothing is released
        // here.
        CDC* dc = CDC::FromHandle(ds->hDC);
        dc->FillSolidRect(&ds->rcItem, ds->itemID == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    }
};

TEST(CommCtrl, TabsSelectNotifyAndDrawThemselves)
{
    NotifyParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                300, 200, nullptr, nullptr));
    PaintedTabs tabs;
    // TCS_OWNERDRAWFIXED is what makes the control call DrawItem instead of painting its tabs
    // itself.
    ASSERT_TRUE(tabs.Create(WS_VISIBLE | TCS_OWNERDRAWFIXED, CRect(0, 0, 300, 200), &parent, 50));
    EXPECT_EQ(tabs.InsertItem(0, "Camera"), 0);
    EXPECT_EQ(tabs.InsertItem(1, "Record"), 1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    // The first tab inserted becomes the current one without a call to select it.
    EXPECT_EQ(tabs.GetCurSel(), 0);
    TCITEM item{};
    char text[16];
    // The mask names the fields to fill in. For the text the caller must also lend a buffer and
    // give its size, as the control writes into it.
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    item.lParam = 0;
    ASSERT_TRUE(tabs.GetItem(1, &item));
    EXPECT_STREQ(text, "Record");

    CRect second;
    // The tabs fill the parent from (0, 0), so this rectangle also serves for reading pixels from
    // the grab of the parent.
    ASSERT_TRUE(tabs.GetItemRect(1, &second));
    TCHITTESTINFO hit{{second.CenterPoint().x, second.CenterPoint().y}, 0};
    EXPECT_EQ(tabs.HitTest(&hit), 1);

    // A click on the second tab asks first; a refusal keeps the first.
    const LPARAM at = MAKELPARAM(second.CenterPoint().x, second.CenterPoint().y);
    parent.refuse = true;
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    parent.refuse = false;
    // Drops the codes of the refused click, so positions 0 and 1 below belong to the accepted one.
    parent.codes.clear();
    // TCN_SELCHANGING comes first, while a refusal is still possible, and TCN_SELCHANGE follows
    // once the new tab is current.
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    ASSERT_GE(parent.codes.size(), 2u);
    EXPECT_EQ(parent.codes[0], TCN_SELCHANGING);
    EXPECT_EQ(parent.codes[1], TCN_SELCHANGE);

    QImage shot = AfxGrabWindow(parent.m_hWnd);
    EXPECT_GT(tabs.draws, 0);
    // The second tab has item id 1, which DrawItem fills with blue.
    EXPECT_EQ(shot.pixel(second.CenterPoint().x, second.CenterPoint().y), qRgb(0, 0, 255));
    CRect display(0, 0, 300, 200);
    // With FALSE the outer rectangle shrinks to the area left for a page, so its top must lie
    // below the row of tabs, give or take two pixels.
    tabs.AdjustRect(FALSE, &display);
    EXPECT_GT(display.top, second.bottom - 2);
}

TEST(CommCtrl, ReportListRowsColumnsAndSelection)
{
    NotifyParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 300, 200,
                                nullptr, nullptr));
    CListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_VISIBLE,
                            CRect(0, 0, 300, 200), &parent, 60));
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    EXPECT_EQ(list.GetExtendedStyle(), DWORD(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES));
    EXPECT_EQ(list.InsertColumn(0, "Time", LVCFMT_LEFT, 120), 0);
    EXPECT_EQ(list.InsertColumn(1, "Event", LVCFMT_RIGHT, 80), 1);
    LVCOLUMN col{};
    char head[16];
    // GetColumn fills in the fields named here; the header text goes into the caller's buffer.
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = head;
    col.cchTextMax = sizeof head;
    ASSERT_TRUE(list.GetColumn(1, &col));
    EXPECT_STREQ(head, "Event");
    EXPECT_EQ(col.cx, 80);
    EXPECT_EQ(col.fmt, LVCFMT_RIGHT);

    // Makes the rows "10:00" to "10:02" with data 100 to 102. Just row 1 says "Motion", so it can
    // be recognised after a deletion moves it.
    for (int i = 0; i < 3; ++i)
    {
        char t[16];
        std::snprintf(t, sizeof t, "10:0%d", i);
        EXPECT_EQ(list.InsertItem(i, t), i);
        list.SetItemText(i, 1, i == 1 ? "Motion" : "Alarm");
        list.SetItemData(i, DWORD_PTR(100 + i));
    }
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_STREQ(list.GetItemText(1, 1), "Motion");
    EXPECT_STREQ(list.GetItemText(2, 0), "10:02");
    EXPECT_EQ(list.GetItemData(2), DWORD_PTR(102));

    // The second argument gives the new state bits and the third which bits may change; bits left
    // out of the third keep their value.
    list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // A start of -1 begins the search before the first row, so row 0 would be found as well.
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    EXPECT_FALSE(parent.items.empty()); // LVN_ITEMCHANGED came
    // The rows below move up by one, so the "Motion" row is now at index 0.
    list.DeleteItem(0);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_STREQ(list.GetItemText(0, 1), "Motion");
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
}

namespace
{
// Compares the item data of two rows, not their indexes or texts; the third value is whatever was
// handed to SortItems. The result is -1, 0 or 1, and negating it for a descending sort leaves 0
// unchanged, so equal rows are not swapped by the change of direction.
int CALLBACK ByData(LPARAM a, LPARAM b, LPARAM descending)
{
    const int order = a < b ? -1 : a > b;
    return descending ? -order : order;
}
} // namespace

// A header's text changes alone; rows sort by their item data with their texts, selection and
// order of equal rows kept; a click on a header tells the parent which column.
TEST(CommCtrl, ReportListSetsColumnsSortsAndReportsHeaderClicks)
{
    NotifyParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                300, 200, nullptr, nullptr));
    CListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 62));
    list.InsertColumn(0, "No", LVCFMT_LEFT, 60);
    list.InsertColumn(1, "Date", LVCFMT_LEFT, 120);
    char head[32] = "Date <";
    LVCOLUMN col{};
    // The mask names the text alone, so the width of 120 has to survive the call although `col`
    // holds 0 for it.
    col.mask = LVCF_TEXT;
    col.pszText = head;
    ASSERT_TRUE(list.SetColumn(1, &col));
    EXPECT_FALSE(list.SetColumn(2, &col)) << "no such column";
    char read[32] = {};
    col.pszText = read;
    col.cchTextMax = sizeof read;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    ASSERT_TRUE(list.GetColumn(1, &col));
    EXPECT_STREQ(read, "Date <");
    EXPECT_EQ(col.cx, 120) << "the width is kept when only the text changes";

    // Two rows share the value 10, and their texts a1 and a2 show whether a sort keeps their
    // order.
    const int data[] = {30, 10, 20, 10};
    const char* const texts[] = {"c", "a1", "b", "a2"};
    for (int i = 0; i < 4; ++i)
    {
        list.InsertItem(i, texts[i]);
        list.SetItemText(i, 1, std::to_string(data[i]).c_str());
        list.SetItemData(i, DWORD_PTR(data[i]));
    }
    // Selects "b", the row with the value 20, whose place is followed through both sorts.
    list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    struct Case
    {
        LPARAM descending;
        std::vector<std::string> order;
        int selected;
    };
    // Ascending gives 10, 10, 20, 30 with "b" at index 2. The second case sorts that result, not
    // the original rows, and gives 30, 20, 10, 10 with "b" at index 1 and a1 still before a2.
    for (const Case& c : {Case{0, {"a1", "a2", "b", "c"}, 2}, Case{1, {"c", "b", "a1", "a2"}, 1}})
    {
        ASSERT_TRUE(list.SortItems(ByData, DWORD_PTR(c.descending)));
        std::vector<std::string> order;
        for (int i = 0; i < list.GetItemCount(); ++i)
            order.push_back(std::string(list.GetItemText(i, 0)));
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), c.selected) << "selection moves with b";
        EXPECT_STREQ(list.GetItemText(c.selected, 1), "20");
    }

    parent.codes.clear();
    QHeaderView* header = AfxWidgetOf(list.m_hWnd)->findChild<QHeaderView*>();
    ASSERT_NE(header, nullptr);
    // Ten pixels into the second section, clear of its left edge, where a press could begin
    // resizing the column instead of clicking it.
    const QPoint second(header->sectionViewportPosition(1) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    ASSERT_FALSE(parent.codes.empty());
    // Looks at the last code, since the click may bring other notifications before this one.
    EXPECT_EQ(parent.codes.back(), UINT(LVN_COLUMNCLICK));
    EXPECT_EQ(parent.lastColumn, 1);
}

// The three colours start as the system's window colours, read back as set and really paint:
// the list background outside the rows, the text background under the rows' columns, the text
// colour in the cells' text.
TEST(CommCtrl, ReportListPaintsItsColours)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                300, 200, nullptr, nullptr));
    CListCtrl list;
    // Without the column header the first row begins at the top of the window, which the pixel
    // positions below rely on.
    ASSERT_TRUE(list.Create(LVS_REPORT | LVS_NOCOLUMNHEADER | WS_VISIBLE, CRect(0, 0, 300, 200),
                            &parent, 61));
    EXPECT_EQ(list.GetBkColor(), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(list.GetTextBkColor(), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(list.GetTextColor(), GetSysColor(COLOR_WINDOWTEXT));

    // The three colours differ, so a pixel shows which of them painted it.
    const COLORREF back = RGB(0, 0, 128), textBack = RGB(0, 128, 0), text = RGB(255, 255, 0);
    EXPECT_TRUE(list.SetBkColor(back));
    EXPECT_TRUE(list.SetTextBkColor(textBack));
    EXPECT_TRUE(list.SetTextColor(text));
    EXPECT_EQ(list.GetBkColor(), back);
    EXPECT_EQ(list.GetTextBkColor(), textBack);
    EXPECT_EQ(list.GetTextColor(), text);
    list.InsertColumn(0, "Time", LVCFMT_LEFT, 120);
    list.InsertColumn(1, "Event", LVCFMT_LEFT, 80);
    // Wide letters give plenty of pixels in the text colour, and the text must still end before x
    // = 100, where the bare text background is sampled.
    list.InsertItem(0, "WWWWWW");
    list.SetItemText(0, 1, "Motion");

    std::filesystem::create_directories("screenshots");
    ASSERT_TRUE(AfxSaveWindowPng(parent.m_hWnd, "screenshots/report-list-colours.png"));
    const QImage shot = AfxGrabWindow(parent.m_hWnd);
    // COLORREF keeps red in its lowest byte while QRgb keeps blue there, so the parts are taken
    // out and put together again.
    const auto rgb = [](COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); };
    // The columns are 120 and 80 wide and end at x = 200, so 100 falls in column 0 and 250 beyond
    // them both.
    EXPECT_EQ(shot.pixel(100, 4), rgb(textBack)); // row 0, past the text of column 0
    EXPECT_EQ(shot.pixel(250, 4), rgb(back));     // row 0, right of the last column
    EXPECT_EQ(shot.pixel(100, 180), rgb(back));   // below the rows
    // Counts exact matches in the top left corner. Smoothed letter edges have mixed colours and do
    // not match, so the test asks for more than ten pixels instead of a fixed number.
    int textPixels = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 80; ++x)
            textPixels += shot.pixel(x, y) == rgb(text);
    EXPECT_GT(textPixels, 10);

    // No text background: the rows show the list background.
    EXPECT_TRUE(list.SetTextBkColor(CLR_NONE));
    EXPECT_EQ(list.GetTextBkColor(), CLR_NONE);
    EXPECT_EQ(AfxGrabWindow(parent.m_hWnd).pixel(100, 4), rgb(back));
}

} // namespace

namespace
{

TEST(ToolTip, ToolsByWindowAndRectangle)
{
    CWnd w;
    ASSERT_TRUE(
        w.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    CToolTipCtrl tips;
    ASSERT_TRUE(tips.Create(&w));
    // The rectangles share the edge x = 50, but the right edge of a rectangle is outside it, so
    // the areas do not overlap. The ids 1 and 2 tell the two tools on the same window apart.
    CRect left(0, 0, 50, 100), right(50, 0, 100, 100);
    ASSERT_TRUE(tips.AddTool(&w, "Normally closed", &left, 1));
    ASSERT_TRUE(tips.AddTool(&w, "Normally open", &right, 2));
    EXPECT_EQ(tips.GetToolCount(), 2);
    EXPECT_STREQ(tips.GetTipTextAt(&w, CPoint(10, 10)), "Normally closed");
    EXPECT_STREQ(tips.GetTipTextAt(&w, CPoint(80, 10)), "Normally open");
    tips.UpdateTipText("Open", &w, 2);
    CString text;
    tips.GetText(text, &w, 2);
    EXPECT_STREQ(text, "Open");
    // Deactivating hides the tips without removing the tools, which is why they can be switched on
    // again below.
    tips.Activate(FALSE);
    EXPECT_STREQ(tips.GetTipTextAt(&w, CPoint(80, 10)), "");
    tips.Activate(TRUE);
    // Removes the tool with this id alone, so the left half no longer has a tip.
    tips.DelTool(&w, 1);
    EXPECT_STREQ(tips.GetTipTextAt(&w, CPoint(10, 10)), "");
}

} // namespace

namespace
{

class ScrollSink : public CWnd
{
public:
    std::vector<UINT> codes;

protected:
    // Reached through the message map entry below, which routes WM_HSCROLL from the child controls
    // here.
    void OnHScroll(UINT code, UINT, CScrollBar*) { codes.push_back(code); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ScrollSink, CWnd)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

TEST(CommCtrl, ProgressSliderAndScrollBar)
{
    ScrollSink parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 300, 200,
                                nullptr, nullptr));
    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 200, 20), &parent, 70));
    // With a step of 20 the position goes 0, 20, 40. The third step would reach 60, passes the end
    // by 10 and so continues at 10.
    bar.SetRange32(0, 50);
    bar.SetStep(20);
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 40);
    bar.StepIt(); // past the end: wraps
    EXPECT_EQ(bar.GetPos(), 10);
    // Returns the position before the call, and the new one is clamped to the end of the range,
    // 50.
    EXPECT_EQ(bar.SetPos(999), 10);
    EXPECT_EQ(bar.GetPos(), 50);

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_VISIBLE | TBS_HORZ, CRect(0, 30, 200, 60), &parent, 71));
    slider.SetRange(10, 20);
    slider.SetPos(15);
    EXPECT_EQ(slider.GetPos(), 15);
    EXPECT_EQ(slider.GetRangeMax(), 20);
    EXPECT_TRUE(parent.codes.empty()); // set by the program: no notification

    CScrollBar sb;
    ASSERT_TRUE(sb.Create(WS_VISIBLE | SBS_HORZ, CRect(0, 70, 200, 86), &parent, 72));
    sb.SetScrollRange(0, 10);
    sb.SetScrollPos(4);
    int lo = -1, hi = -1;
    sb.GetScrollRange(&lo, &hi);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(sb.GetScrollPos(), 4);
    // The Qt widget that does the work is the focus proxy of the control's outer widget.
    auto* q = dynamic_cast<QAbstractSlider*>(AfxWidgetOf(sb.m_hWnd)->focusProxy());
    ASSERT_NE(q, nullptr);
    q->triggerAction(QAbstractSlider::SliderSingleStepAdd); // as a click on the arrow
    ASSERT_EQ(parent.codes.size(), 1u);
    // SB_LINEDOWN and SB_LINERIGHT have the same value, so this also fits a horizontal bar.
    EXPECT_EQ(parent.codes[0], UINT(SB_LINEDOWN));
}

} // namespace

namespace
{

// Records spin, picker and calendar notifications; can refuse a spin step.
class DateSpinParent : public CWnd
{
public:
    bool refuseStep = false;
    std::vector<UINT> scrolls;
    std::vector<int> deltas;
    std::vector<SYSTEMTIME> times;
    std::vector<UINT> codes;

protected:
    // Every code is recorded and the result starts at 0, which lets things pass. For UDN_DELTAPOS
    // a non-zero result refuses the step; date changes from the picker and the calendar are both
    // gathered in `times`.
    BOOL OnNotify(WPARAM, LPARAM l, LRESULT* r) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        codes.push_back(hdr->code);
        *r = 0;
        if (hdr->code == UDN_DELTAPOS)
        {
            deltas.push_back(reinterpret_cast<NMUPDOWN*>(l)->iDelta);
            *r = refuseStep;
        }
        else if (hdr->code == DTN_DATETIMECHANGE)
            times.push_back(reinterpret_cast<NMDATETIMECHANGE*>(l)->st);
        else if (hdr->code == MCN_SELCHANGE)
            times.push_back(reinterpret_cast<NMSELCHANGE*>(l)->stSelStart);
        return TRUE;
    }
    // Takes the WM_VSCROLL messages that a spin button sends once its position has changed.
    void OnVScroll(UINT code, UINT, CScrollBar*) { scrolls.push_back(code); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DateSpinParent, CWnd)
ON_WM_VSCROLL()
END_MESSAGE_MAP()

QAbstractButton* arrow(const CWnd& spin, const char* name)
{
    // The two arrow buttons are found by their Qt object names, "up" and "down". A name that
    // matches nothing gives null, and calling click on it would crash the test.
    return AfxWidgetOf(spin.m_hWnd)->focusProxy()->findChild<QAbstractButton*>(name);
}

TEST(CommCtrl, SpinStepsWithinRangeShowsInBuddyAndAsksParent)
{
    DateSpinParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 300, 200,
                                nullptr, nullptr));
    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_VISIBLE, CRect(0, 0, 60, 20), &parent, 80));
    CSpinButtonCtrl spin;
    // UDS_SETBUDDYINT makes the control write its position as a number into the window set by
    // SetBuddy.
    ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_SETBUDDYINT, CRect(60, 0, 76, 20), &parent, 81));
    spin.SetBuddy(&buddy);
    EXPECT_EQ(spin.GetBuddy()->m_hWnd, buddy.m_hWnd);
    spin.SetRange32(1, 3);
    EXPECT_EQ(spin.SetPos(2), 1); // the old position 0, clamped into the new range
    CString text;
    buddy.GetWindowText(text);
    EXPECT_EQ(text, "2");

    // The first click asks the parent, moves from 2 to 3 and sends both scroll codes. The second
    // still asks, hence two deltas of 1, but at the end of the range nothing moves and no scroll
    // code follows.
    arrow(spin, "up")->click();
    arrow(spin, "up")->click(); // at the top: no change, no scroll message
    // The low word of GetPos is the position; the high word is kept for the error flag tested
    // further down.
    EXPECT_EQ(LOWORD(spin.GetPos()), 3);
    EXPECT_EQ(parent.deltas, (std::vector<int>{1, 1}));
    EXPECT_EQ(parent.scrolls, (std::vector<UINT>{SB_THUMBPOSITION, SB_ENDSCROLL}));
    buddy.GetWindowText(text);
    EXPECT_EQ(text, "3");

    parent.refuseStep = true;
    // The parent answers the request with a non-zero result, so the position stays at 3.
    arrow(spin, "down")->click();
    EXPECT_EQ(LOWORD(spin.GetPos()), 3);

    // The operator types into the buddy: the spin follows it; text that is no number in range
    // is reported in the high word.
    parent.refuseStep = false;
    // The step starts from the number typed in the buddy and not from the last position: 2 goes to
    // 1, where the old 3 would have gone to 2.
    buddy.SetWindowText("2");
    arrow(spin, "down")->click();
    EXPECT_EQ(spin.GetPos(), 1);
    buddy.SetWindowText("abc");
    EXPECT_NE(HIWORD(spin.GetPos()), 0);

    // A range running downwards: "up" moves towards the upper end, here down in number.
    spin.SetRange(10, 0);
    // From 5 a step towards the upper end, 0, is a delta of -1, so the position becomes 4.
    spin.SetPos(5);
    parent.deltas.clear();
    arrow(spin, "up")->click();
    EXPECT_EQ(parent.deltas, (std::vector<int>{-1}));
    EXPECT_EQ(LOWORD(spin.GetPos()), 4);
}

TEST(CommCtrl, SpinWrapsWhenAsked)
{
    DateSpinParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 300, 200,
                                nullptr, nullptr));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_VISIBLE | UDS_WRAP, CRect(0, 0, 16, 20), &parent, 82));
    // With UDS_WRAP a step past either end continues at the other: up from 2 gives 0 and down from
    // 0 gives 2.
    spin.SetRange32(0, 2);
    spin.SetPos(2);
    arrow(spin, "up")->click();
    EXPECT_EQ(spin.GetPos(), 0);
    arrow(spin, "down")->click();
    EXPECT_EQ(spin.GetPos(), 2);
}

TEST(CommCtrl, DateTimePickerKeepsTimeAndTellsOperatorChanges)
{
    DateSpinParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 300, 200,
                                nullptr, nullptr));
    CDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_VISIBLE | DTS_TIMEFORMAT, CRect(0, 0, 120, 22), &parent, 1824));
    // The fields run year, month, day of week, day, hour, minute, second, milliseconds, so the 4
    // is the weekday and the 29 the day.
    SYSTEMTIME set{2024, 2, 4, 29, 23, 59, 58, 0};
    EXPECT_TRUE(picker.SetTime(&set));
    EXPECT_TRUE(parent.codes.empty()); // set by the program: no notification
    SYSTEMTIME got{};
    ASSERT_EQ(picker.GetTime(&got), DWORD(GDT_VALID));
    EXPECT_EQ(got.wYear, 2024);
    EXPECT_EQ(got.wMonth, 2);
    EXPECT_EQ(got.wDay, 29);
    EXPECT_EQ(got.wDayOfWeek, 4); // a Thursday
    EXPECT_EQ(got.wHour, 23);
    EXPECT_EQ(got.wSecond, 58);

    // A refused date must leave the old one in place, which the reading of day 29 below confirms.
    SYSTEMTIME bad{2023, 2, 0, 30, 0, 0, 0, 0}; // no such day
    EXPECT_FALSE(picker.SetTime(&bad));
    EXPECT_FALSE(picker.SetTime(nullptr)); // no DTS_SHOWNONE: cannot be cleared
    ASSERT_EQ(picker.GetTime(&got), DWORD(GDT_VALID));
    EXPECT_EQ(got.wDay, 29);

    // The operator edits the time: the parent hears the new time.
    auto* edit = dynamic_cast<QDateTimeEdit*>(AfxWidgetOf(picker.m_hWnd)->focusProxy());
    ASSERT_NE(edit, nullptr);
    // Changing the Qt editor directly takes the path of an operator's edit, unlike SetTime, so
    // exactly one DTN_DATETIMECHANGE is expected.
    edit->setTime(QTime(8, 30, 0));
    ASSERT_EQ(parent.codes, (std::vector<UINT>{DTN_DATETIMECHANGE}));
    EXPECT_EQ(parent.times[0].wHour, 8);
    EXPECT_EQ(parent.times[0].wMinute, 30);

    // Leaving the picker ends the edit.
    Q_EMIT edit->editingFinished();
    EXPECT_EQ(parent.codes, (std::vector<UINT>{DTN_DATETIMECHANGE, UINT(NM_KILLFOCUS)}));

    CTime when;
    ASSERT_EQ(picker.GetTime(when), DWORD(GDT_VALID));
    EXPECT_EQ(when.GetHour(), 8);
    // The Windows pattern is translated for Qt: the quoted colon stays as it is and the marker tt
    // becomes AP.
    EXPECT_TRUE(picker.SetFormat("HH':'mm tt"));
    EXPECT_EQ(edit->displayFormat(), "HH':'mm AP");
}

// A click in a field takes the whole field, so digits typed after it replace the field's value
// instead of being pushed into it.
TEST(CommCtrl, DateTimePickerFieldClickedTakesTheTypedDigits)
{
    DateSpinParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                300, 200, nullptr, nullptr));
    CDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_VISIBLE | DTS_TIMEFORMAT, CRect(0, 0, 120, 22), &parent, 1824));
    auto* edit = dynamic_cast<QDateTimeEdit*>(AfxWidgetOf(picker.m_hWnd)->focusProxy());
    ASSERT_NE(edit, nullptr);
    auto* line = edit->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    // Widths in the line edit's own font turn the text before a field into the pixel position to
    // click.
    const QFontMetrics metrics(line->font());
    struct Case
    {
        // The odd or even length of this text also decides to which side the click is nudged, so a
        // new case has to be chosen with that in mind.
        const char* field; // the text before the click's place
        const char* typed;
        int hour, minute;
    } cases[] = {
        {"0", "10", 10, 30},   // inside the hour
        {"08", "7", 7, 30},    // at the hour's end
        {"08:3", "45", 8, 45}, // inside the minute
        {"08:", "05", 8, 5},   // at the minute's start
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.field);
        // Each case starts again from 08:30:00, so no case depends on what an earlier one typed.
        SYSTEMTIME set{2026, 3, 2, 10, 8, 30, 0, 0};
        ASSERT_TRUE(picker.SetTime(&set));
        const QRect text = line->rect();
        // Adds a two-pixel margin to the width of the text before the click and then moves one
        // pixel aside: right for an odd length, left for an even one. So "08" (2) stays in the
        // hour, left of the colon, while "08:" (3) falls into the minute.
        const int x = text.left() + 2 + metrics.horizontalAdvance(c.field) +
                      (std::string(c.field).size() % 2 ? 1 : -1);
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, text.center().y()));
        // Lets anything the click has queued run before the digits arrive, so that they meet the
        // finished selection.
        QCoreApplication::processEvents();
        QTest::keyClicks(line, c.typed);
        SYSTEMTIME got{};
        ASSERT_EQ(picker.GetTime(&got), DWORD(GDT_VALID));
        EXPECT_EQ(got.wHour, c.hour);
        EXPECT_EQ(got.wMinute, c.minute);
        EXPECT_EQ(got.wSecond, 0);
    }
}

TEST(CommCtrl, DateTimePickerWithShowNoneCanHoldNoTime)
{
    DateSpinParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 300, 200,
                                nullptr, nullptr));
    CDateTimeCtrl picker;
    ASSERT_TRUE(picker.Create(WS_VISIBLE | DTS_SHOWNONE, CRect(0, 0, 120, 22), &parent, 90));
    // DTS_SHOWNONE allows the picker to be empty, so a null time is accepted here, and GetTime
    // then reports GDT_NONE.
    EXPECT_TRUE(picker.SetTime(nullptr));
    SYSTEMTIME got{};
    EXPECT_EQ(picker.GetTime(&got), DWORD(GDT_NONE));
    SYSTEMTIME set{2026, 12, 1, 14, 0, 0, 0, 0};
    // Setting a time again ends the empty state.
    EXPECT_TRUE(picker.SetTime(&set));
    EXPECT_EQ(picker.GetTime(&got), DWORD(GDT_VALID));
}

TEST(CommCtrl, MonthCalendarSelectsAndNotifies)
{
    DateSpinParent parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 300, 250,
                                nullptr, nullptr));
    CMonthCalCtrl cal;
    ASSERT_TRUE(cal.Create(WS_VISIBLE, CRect(0, 0, 250, 200), &parent, 91));
    // The weekday is given as 0, which is right for this Sunday.
    SYSTEMTIME day{2026, 3, 0, 29, 0, 0, 0, 0};
    EXPECT_TRUE(cal.SetCurSel(&day));
    EXPECT_TRUE(parent.codes.empty());
    SYSTEMTIME got{};
    ASSERT_TRUE(cal.GetCurSel(&got));
    EXPECT_EQ(got.wYear, 2026);
    EXPECT_EQ(got.wMonth, 3);
    EXPECT_EQ(got.wDay, 29);
    EXPECT_EQ(got.wDayOfWeek, 0); // a Sunday
    // There is no month 13, so the selection is refused.
    SYSTEMTIME bad{2026, 13, 0, 1, 0, 0, 0, 0};
    EXPECT_FALSE(cal.SetCurSel(&bad));

    SYSTEMTIME today{2020, 1, 0, 2, 0, 0, 0, 0};
    // Gives the control a "today" of its own, which makes the result independent of the computer's
    // clock.
    cal.SetToday(&today);
    ASSERT_TRUE(cal.GetToday(&got));
    EXPECT_EQ(got.wYear, 2020);
    // Days are numbered from Monday = 0 to Sunday = 6, and the call returns the setting it
    // replaces.
    EXPECT_EQ(cal.SetFirstDayOfWeek(6), 0); // Monday before, Sunday now

    auto* q = dynamic_cast<QCalendarWidget*>(AfxWidgetOf(cal.m_hWnd)->focusProxy());
    ASSERT_NE(q, nullptr);
    // Nothing before this line may have notified the parent, as the check that follows expects a
    // single code in the whole list.
    q->setSelectedDate(QDate(2026, 4, 1)); // as the operator's click
    ASSERT_EQ(parent.codes, (std::vector<UINT>{MCN_SELCHANGE}));
    EXPECT_EQ(parent.times[0].wMonth, 4);
    EXPECT_EQ(parent.times[0].wDay, 1);
}

} // namespace

namespace
{
// A combo box with images: items carry text, data and a picture of the list.
TEST(CommCtrl, ComboBoxWithImagesInsertsTextDataAndPictures)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP | WS_VISIBLE, 0, 0,
                                200, 160, nullptr, nullptr));
    CComboBoxEx box;
    ASSERT_TRUE(box.CreateEx(0, WC_COMBOBOXEX, nullptr,
                             WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL,
                             CRect(10, 10, 150, 120), &parent, 41));
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 4));
    // One plain colour makes the picture easy to find in the grab later.
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(qRgb(0, 0, 200));
    HICON icon = AfxCreateIcon(picture);
    images.Add(icon);
    // The image list has its own copy of the picture, so the icon can be destroyed as soon as it
    // is added.
    DestroyIcon(icon);
    // Returns the list used before, which is null the first time.
    EXPECT_EQ(box.SetImageList(&images), nullptr);
    for (const char* text : {"C:\\", "D:\\"})
    {
        COMBOBOXEXITEM item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
        // An index of -1 appends the item at the end.
        item.iItem = -1;
        item.pszText = const_cast<LPSTR>(text);
        item.iImage = 0;
        // The data is the drive's number counted from A: "C:\" gives 2 and "D:\" gives 3. The
        // index returned counts from C, hence 0 and 1.
        item.lParam = text[0] - 'A';
        EXPECT_EQ(box.InsertItem(&item), text[0] - 'C');
    }
    EXPECT_EQ(box.GetCount(), 2);
    EXPECT_EQ(box.GetItemData(1), DWORD_PTR(3));
    box.SetCurSel(1);
    CString text;
    box.GetLBText(box.GetCurSel(), text);
    EXPECT_EQ(std::string(text), "D:\\");
    const QImage shot = AfxGrabWindow(box.m_hWnd);
    // Scans the middle row of the closed box until it meets the picture's colour, so the test does
    // not depend on where exactly the picture is drawn.
    bool blue = false;
    for (int x = 0; x < shot.width() && !blue; ++x)
        blue = shot.pixel(x, shot.height() / 2) == qRgb(0, 0, 200);
    EXPECT_TRUE(blue) << "the selected item's picture is shown";
    EXPECT_EQ(box.InsertItem(nullptr), -1);
    // Takes the box's window down while the image list still exists. Left to the end of the scope,
    // `images` would be destroyed before `box`, as it was declared later.
    parent.DestroyWindow();
}

constexpr UINT kPageTemplate = 9301;
const AFX_DLGTEMPLATE kPage = {kPageTemplate, "Page", 200, 100, WS_CHILD, 0, nullptr, 0, {}};
// Registers the template while the program starts, so that a CPropertyPage given this id can find
// it.
const AFX_DLGTEMPLATE_REGISTRAR kPageRegistrar(kPage);
constexpr UINT kSheetCaption = 9302;
const AFX_STRING_REGISTRAR kCaption(kSheetCaption, 1033, "Station");

class InitRecordingSheet : public CPropertySheet
{
public:
    using CPropertySheet::CPropertySheet;
    // Looks for the active page before calling the base class, which shows that the page's window
    // already exists when the hook begins.
    BOOL OnInitDialog() override
    {
        ++inits;
        pageReady = GetActivePage() && GetActivePage()->m_hWnd;
        return CPropertySheet::OnInitDialog();
    }
    int inits = 0;
    bool pageReady = false;
};

// The header's flags choose the buttons; the initialisation hook runs once the page exists.
TEST(CommCtrl, PropertySheetButtonsFollowTheHeaderFlags)
{
    // The Apply button is present unless PSH_NOAPPLYNOW is set, and the Help button is present
    // just when PSH_HASHELP is. All four combinations are tried, so neither flag may affect the
    // other's button.
    const struct
    {
        DWORD flags;
        bool apply, help;
    } cases[] = {{0, true, false},
                 {PSH_NOAPPLYNOW, false, false},
                 {PSH_HASHELP, true, true},
                 {PSH_NOAPPLYNOW | PSH_HASHELP, false, true}};
    for (const auto& c : cases)
    {
        CPropertyPage page(kPageTemplate);
        InitRecordingSheet sheet(kSheetCaption);
        sheet.AddPage(&page);
        // The flags are added to those the constructor set, and this has to happen before Create,
        // which builds the buttons from them.
        sheet.m_psh.dwFlags |= c.flags;
        ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION));
        EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW) != nullptr, c.apply) << c.flags;
        EXPECT_EQ(sheet.GetDlgItem(IDHELP) != nullptr, c.help) << c.flags;
        EXPECT_EQ(sheet.inits, 1);
        EXPECT_TRUE(sheet.pageReady);
        CString caption;
        sheet.GetWindowText(caption);
        EXPECT_EQ(std::string(caption), "Station");
        // Ends the window before `sheet` and `page` leave the scope, so each round begins with
        // nothing left from the last.
        sheet.DestroyWindow();
    }
}

// A modal sheet closed as a window manager closes it, or by Escape on a page's control or on its
// tab row, ends as Cancel: DoModal returns instead of losing its window under its loop.
class SelfClosingSheet : public CPropertySheet
{
public:
    using CPropertySheet::CPropertySheet;
    // Must be set before DoModal, because OnInitDialog calls it without a check and an empty
    // std::function throws when called.
    std::function<void(CPropertySheet&)> close;
    BOOL OnInitDialog() override
    {
        const BOOL result = CPropertySheet::OnInitDialog();
        // Called after the base class, when the page and its controls exist. The actions given
        // here post their message rather than send it, so it is handled by the modal loop and not
        // in the middle of the initialisation.
        close(*this);
        return result;
    }
};

constexpr UINT kButtonPageTemplate = 9303;
constexpr UINT kPageButton = 1001;
const AFX_DLGTEMPLATE kButtonPage = {
    kButtonPageTemplate,
    "Page",
    200,
    100,
    WS_CHILD,
    0,
    nullptr,
    0,
    {{"BUTTON", "Press", kPageButton, 10, 10, 60, 20, BS_PUSHBUTTON | WS_TABSTOP}}};
// The template carries a button because one of the cases needs a control on the page to receive
// the Escape key.
const AFX_DLGTEMPLATE_REGISTRAR kButtonPageRegistrar(kButtonPage);

TEST(CommCtrl, AModalSheetEndsByWindowCloseAndEscape)
{
    const struct
    {
        const char* name;
        std::function<void(CPropertySheet&)> close;
    } paths[] = {
        {"WM_CLOSE", [](CPropertySheet& sheet) { sheet.PostMessage(WM_CLOSE); }},
        {"Escape on a page",
         [](CPropertySheet& sheet)
         {
             ::PostMessage(sheet.GetActivePage()->GetDlgItem(kPageButton)->m_hWnd, WM_KEYDOWN,
                           VK_ESCAPE, 0);
         }},
        {"Escape on the tabs", [](CPropertySheet& sheet)
         { ::PostMessage(HWND(sheet.SendMessage(PSM_GETTABCONTROL)), WM_KEYDOWN, VK_ESCAPE, 0); }},
    };
    for (const auto& path : paths)
    {
        SCOPED_TRACE(path.name);
        CPropertyPage page(kButtonPageTemplate);
        SelfClosingSheet sheet("Sheet");
        sheet.close = path.close;
        sheet.AddPage(&page);
        // Each path is meant to end the loop with the same answer. If one failed to, DoModal would
        // not return and the test would hang here rather than report a wrong value.
        EXPECT_EQ(sheet.DoModal(), IDCANCEL);
        // By the time DoModal returns the window has been destroyed and its handle cleared.
        EXPECT_EQ(sheet.m_hWnd, nullptr);
    }
}
} // namespace
