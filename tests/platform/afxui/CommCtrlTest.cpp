#include "afx/AfxQt.h"
#include "afx/AfxWin.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAbstractSlider>
#include <QImage>
#include <QWidget>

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
    BOOL OnNotify(WPARAM, LPARAM l, LRESULT* r) override
    {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        codes.push_back(hdr->code);
        if (hdr->code == LVN_ITEMCHANGED)
            items.push_back(reinterpret_cast<NMLISTVIEW*>(l)->iItem);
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
    ASSERT_TRUE(tabs.Create(WS_VISIBLE | TCS_OWNERDRAWFIXED, CRect(0, 0, 300, 200), &parent, 50));
    EXPECT_EQ(tabs.InsertItem(0, "Camera"), 0);
    EXPECT_EQ(tabs.InsertItem(1, "Record"), 1);
    EXPECT_EQ(tabs.GetItemCount(), 2);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    TCITEM item{};
    char text[16];
    item.mask = TCIF_TEXT | TCIF_PARAM;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    item.lParam = 0;
    ASSERT_TRUE(tabs.GetItem(1, &item));
    EXPECT_STREQ(text, "Record");

    CRect second;
    ASSERT_TRUE(tabs.GetItemRect(1, &second));
    TCHITTESTINFO hit{{second.CenterPoint().x, second.CenterPoint().y}, 0};
    EXPECT_EQ(tabs.HitTest(&hit), 1);

    // A click on the second tab asks first; a refusal keeps the first.
    const LPARAM at = MAKELPARAM(second.CenterPoint().x, second.CenterPoint().y);
    parent.refuse = true;
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(tabs.GetCurSel(), 0);
    parent.refuse = false;
    parent.codes.clear();
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(tabs.GetCurSel(), 1);
    ASSERT_GE(parent.codes.size(), 2u);
    EXPECT_EQ(parent.codes[0], TCN_SELCHANGING);
    EXPECT_EQ(parent.codes[1], TCN_SELCHANGE);

    QImage shot = AfxGrabWindow(parent.m_hWnd);
    EXPECT_GT(tabs.draws, 0);
    EXPECT_EQ(shot.pixel(second.CenterPoint().x, second.CenterPoint().y), qRgb(0, 0, 255));
    CRect display(0, 0, 300, 200);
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
    col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    col.pszText = head;
    col.cchTextMax = sizeof head;
    ASSERT_TRUE(list.GetColumn(1, &col));
    EXPECT_STREQ(head, "Event");
    EXPECT_EQ(col.cx, 80);
    EXPECT_EQ(col.fmt, LVCFMT_RIGHT);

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

    list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
    EXPECT_EQ(list.GetSelectedCount(), 1u);
    EXPECT_EQ(list.GetSelectionMark(), 2);
    EXPECT_FALSE(parent.items.empty()); // LVN_ITEMCHANGED came
    list.DeleteItem(0);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_STREQ(list.GetItemText(0, 1), "Motion");
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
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
    tips.Activate(FALSE);
    EXPECT_STREQ(tips.GetTipTextAt(&w, CPoint(80, 10)), "");
    tips.Activate(TRUE);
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
    bar.SetRange32(0, 50);
    bar.SetStep(20);
    bar.StepIt();
    bar.StepIt();
    EXPECT_EQ(bar.GetPos(), 40);
    bar.StepIt(); // past the end: wraps
    EXPECT_EQ(bar.GetPos(), 10);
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
    auto* q = dynamic_cast<QAbstractSlider*>(AfxWidgetOf(sb.m_hWnd)->focusProxy());
    ASSERT_NE(q, nullptr);
    q->triggerAction(QAbstractSlider::SliderSingleStepAdd); // as a click on the arrow
    ASSERT_EQ(parent.codes.size(), 1u);
    EXPECT_EQ(parent.codes[0], UINT(SB_LINEDOWN));
}

} // namespace
