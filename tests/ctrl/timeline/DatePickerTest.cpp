#include "ctrl/CtrlMessages.h"
#include "ctrl/DatePicker.h"

#include "DatePickerFixture.h"

#include <QWidget>
#include <QWindow>

namespace
{

class DatePickerTest : public DatePickerFixture<CDatePicker>
{
protected:
    void Make(DWORD style) { MakePicker(style, 1); }
    // Opens the editor of a part by a click on its middle.
    CDatePickerEdit* Open(int part)
    {
        const int widths[] = {0, 4, 2, 2};
        CRect rc;
        picker.GetClientRect(&rc);
        CDC* dc = picker.GetDC();
        const int w = dc->GetTextExtent(widths[part] == 4 ? "0000" : "00").cx;
        picker.ReleaseDC(dc);
        picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON,
                           Point(picker.GetPartX(part) + w / 2, rc.Height() / 2));
        return picker.GetEditor();
    }
    void Key(CDatePickerEdit* e, UINT vk)
    {
        e->SendMessage(WM_KEYDOWN, vk, 0);
        Pump();
    }
    std::string Date()
    {
        const tagCALDATE d = picker.GetDate();
        return std::to_string(d.wYear) + "-" + std::to_string(d.byMonth) + "-" +
               std::to_string(d.byDay);
    }
    std::vector<WPARAM> Codes() { return parent.TakeCodes(WM_CTRL_DATEPICKER, picker.m_hWnd); }
};

} // namespace

TEST_F(DatePickerTest, PartsReadInTheOrderOfTheStyle)
{
    Make(CDatePicker::DPS_YMD);
    EXPECT_EQ(picker.GetPartX(1), 3);
    EXPECT_LT(picker.GetPartX(1), picker.GetPartX(2));
    EXPECT_LT(picker.GetPartX(2), picker.GetPartX(3));
    Shot(picker.m_hWnd, "datepicker-ymd");
    Make(CDatePicker::DPS_MDY);
    EXPECT_EQ(picker.GetPartX(2), 3);
    EXPECT_LT(picker.GetPartX(2), picker.GetPartX(3));
    EXPECT_LT(picker.GetPartX(3), picker.GetPartX(1));
    EXPECT_FALSE(CDatePicker().Create(nullptr, nullptr, "", "", ".", nullptr, nullptr, 0, &parent));
}

TEST_F(DatePickerTest, EditorsCommitWithinTheirLimits)
{
    Make(CDatePicker::DPS_YMD);
    struct
    {
        const char* from;
        int part;
        const char* typed; // nullptr: keys only
        UINT key;
        const char* want;
    } cases[] = {
        {"2023-1-31", 2, "2", VK_RETURN, "2023-2-28"},    // day follows the month
        {"2024-2-29", 1, "2023", VK_RETURN, "2023-2-28"}, // and the year
        {"2024-3-5", 2, "99", VK_RETURN, "2024-12-5"},    // clamped
        {"2024-3-5", 2, "xy", VK_RETURN, "2024-1-5"},     // no number reads as 0
        {"2024-12-5", 2, nullptr, VK_UP, "2024-12-5"},    // no wrap
        {"2024-3-1", 3, nullptr, VK_DOWN, "2024-3-1"},
        {"2024-3-5", 3, "31", VK_ESCAPE, "2024-3-5"}, // cancelled
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.from);
        int y, m, d;
        std::sscanf(c.from, "%d-%d-%d", &y, &m, &d);
        picker.SetDate(y, m, d, FALSE);
        CDatePickerEdit* e = Open(c.part);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->GetPart(), c.part);
        if (c.typed)
            e->SetWindowText(c.typed);
        Key(e, c.key);
        if (!c.typed)
            Key(e, VK_RETURN);
        EXPECT_EQ(Date(), c.want);
        EXPECT_EQ(picker.GetEditor(), nullptr);
    }
    // Each commit reports the date; a cancel reports nothing.
    EXPECT_EQ(Codes(), (std::vector<WPARAM>(6, CDatePicker::DPN_DATECHANGED)));
}

TEST_F(DatePickerTest, ClicksTabAndStaleEditors)
{
    Make(CDatePicker::DPS_YMD);
    picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(picker.GetPartX(1) + 2, 0));
    EXPECT_EQ(picker.GetEditor(), nullptr); // above the text line

    CDatePickerEdit* e = Open(1);
    ASSERT_NE(e, nullptr);
    const HWND first = e->m_hWnd;
    e->SetWindowText("2025");
    MSG tab{picker.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(picker.PreTranslateMessage(&tab));
    EXPECT_EQ(Date(), "2025-3-5");
    ASSERT_NE(picker.GetEditor(), nullptr);
    EXPECT_EQ(picker.GetEditor()->GetPart(), 2);
    EXPECT_TRUE(picker.OnTab());
    EXPECT_EQ(picker.GetEditor()->GetPart(), 3);
    EXPECT_TRUE(picker.OnTab()); // the last part keeps its editor
    ASSERT_NE(picker.GetEditor(), nullptr);
    EXPECT_EQ(picker.GetEditor()->GetPart(), 3);

    // A cancel from the replaced editor is ignored.
    picker.SendMessage(WM_CTRL_DATEEDIT, 2, reinterpret_cast<LPARAM>(first));
    EXPECT_NE(picker.GetEditor(), nullptr);

    Key(picker.GetEditor(), VK_ESCAPE);
    EXPECT_EQ(picker.GetEditor(), nullptr);
    picker.EnableEdit(FALSE);
    EXPECT_FALSE(picker.IsEnableEdit());
    EXPECT_EQ(Open(2), nullptr);
    MSG other{picker.m_hWnd, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_FALSE(picker.PreTranslateMessage(&other)); // no editor: Tab goes on
}

TEST_F(DatePickerTest, CalendarPicksMarkedDaysAndReportsMonths)
{
    Make(CDatePicker::DPS_YMD);
    picker.AddMark(2024, 3, 20);
    picker.AddMark(2024, 3, 9);
    picker.SortMark();
    picker.SendMessage(WM_CTRL_EXTBUTTON, 1, 0);
    Pump();
    CCalender* cal = picker.GetCalender();
    ASSERT_NE(cal, nullptr);
    ASSERT_NE(cal->m_hWnd, nullptr);
    EXPECT_EQ(Codes(), std::vector<WPARAM>{CDatePicker::DPN_CALENDARBUTTON});
    // A second press while it is open does nothing.
    picker.SendMessage(WM_CTRL_EXTBUTTON, 1, 0);
    EXPECT_EQ(Codes(), std::vector<WPARAM>{});

    const CPoint p = cal->GetDayRect(20).CenterPoint();
    cal->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    cal->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    Pump();
    EXPECT_EQ(Date(), "2024-3-20");
    EXPECT_EQ(Codes(), std::vector<WPARAM>{CDatePicker::DPN_DATECHANGED});

    cal->SendMessage(WM_CTRL_EXTBUTTON, 1, reinterpret_cast<LPARAM>(cal->GetNextButton()->m_hWnd));
    Pump();
    const tagCALDATE shown = picker.GetCurrentCalenderDate();
    EXPECT_EQ(shown.byMonth, 4);
    EXPECT_EQ(Codes(), std::vector<WPARAM>{CDatePicker::DPN_MONTHCHANGED});
    EXPECT_EQ(Date(), "2024-3-20");

    // Marks added while open reach the calendar; closing deletes it.
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(picker.AddMark(2024, 4, 1 + i % 30), 1);
    EXPECT_EQ(picker.ShowCalender(FALSE), 1);
    EXPECT_EQ(picker.GetCalender(), nullptr);
    EXPECT_EQ(picker.ClearDateMark(), 1);
    CDatePicker other;
    EXPECT_EQ(picker.Copy(&other), 0);
}

// Marks that come while the open calendar shows their month are drawn at once: a month moved to
// by "<<" is asked of the site, and its recorded days are marked when the answer comes.
TEST_F(DatePickerTest, MarksArrivingForTheShownMonthAreDrawnAtOnce)
{
    Make(CDatePicker::DPS_YMD);
    picker.SendMessage(WM_CTRL_EXTBUTTON, 1, 0);
    Pump();
    CCalender* cal = picker.GetCalender();
    ASSERT_NE(cal, nullptr);
    cal->SendMessage(WM_CTRL_EXTBUTTON, 1, reinterpret_cast<LPARAM>(cal->GetPrevButton()->m_hWnd));
    cal->UpdateWindow();
    Pump();
    ASSERT_EQ(picker.GetCurrentCalenderDate().byMonth, 2);
    const CRect rc = cal->GetDayRect(9);
    const auto day = [&]
    { return AfxGrabWindow(cal->m_hWnd).copy(rc.left, rc.top, rc.Width(), rc.Height()); };
    const QImage unmarked = day();
    picker.ClearDateMark();
    picker.AddMark(2024, 2, 9);
    picker.SortMark();
    cal->UpdateWindow();
    Pump();
    const QImage marked = day();
    EXPECT_NE(marked, unmarked) << "the 9th drawn as a recorded day";
    // Marked again without it: drawn plain again.
    picker.ClearDateMark();
    cal->UpdateWindow();
    Pump();
    EXPECT_EQ(day(), unmarked);
}

// The calendar is a borderless pop-up kept above the window it opens from: a window manager gives
// it no frame or title, and it stays over its owner when clicked. The search panel opens it while
// its window is still hidden, so that case is checked too.
TEST_F(DatePickerTest, CalendarIsAFramelessPopUpKeptAboveItsOwner)
{
    for (const bool ownerShownFirst : {true, false})
    {
        SCOPED_TRACE(ownerShownFirst ? "owner shown first" : "owner shown after");
        CGenericWnd owner;
        CRect rc(0, 0, 300, 200);
        ASSERT_TRUE(
            owner.Create("owner", "CtrlTestOwner", WS_POPUP, 0, RGB(255, 255, 255), &rc, nullptr));
        if (ownerShownFirst)
            owner.ShowWindow(SW_SHOW);
        tagDPSTRUCT info{};
        info.dwSize = sizeof info;
        info.dwStyle = CDatePicker::DPS_YMD;
        std::strcpy(info.font.szFaceName, "Arial");
        info.font.nHeight = 14;
        tagDPBUTTON button{&skinImage, skin::kButton};
        CRect at(10, 10, 130, 34);
        CDatePicker picker;
        ASSERT_TRUE(picker.Create(&info, &at, "Today", "S\nM\nT\nW\nT\nF\nS\n", ".", &button,
                                  nullptr, RGB(0, 0, 0), &owner));
        ASSERT_EQ(picker.ShowCalender(TRUE), 1);
        owner.ShowWindow(SW_SHOW);
        Pump();
        CCalender* cal = picker.GetCalender();
        ASSERT_NE(cal, nullptr);
        QWidget* w = AfxWidgetOf(cal->m_hWnd);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isWindow());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
        // Only a tool (or dialog) window's owner reaches an X11 window manager.
        EXPECT_EQ(w->windowType(), Qt::Tool);
        QWidget* top = AfxWidgetOf(owner.m_hWnd);
        ASSERT_NE(top, nullptr);
        ASSERT_NE(w->windowHandle(), nullptr);
        EXPECT_NE(top->windowHandle(), nullptr);
        EXPECT_EQ(w->windowHandle()->transientParent(), top->windowHandle());
        EXPECT_EQ(picker.ShowCalender(FALSE), 1);
        picker.DestroyWindow();
        owner.Destroy();
    }
}
