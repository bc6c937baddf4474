#include "ctrl/CtrlMessages.h"
#include "ctrl/DatePickerInPanel.h"

#include "DatePickerFixture.h"

namespace
{

class DatePickerInPanelTest : public DatePickerFixture<CDatePickerInPanel>
{
protected:
    void SetUp() override
    {
        DatePickerFixture::SetUp();
        MakePicker(CDatePicker::DPS_YMD, 0);
        picker.AddMark(2024, 3, 20);
        picker.AddMark(2024, 3, 9);
        picker.SortMark();
    }
    std::vector<WPARAM> Codes() { return parent.TakeCodes(WM_CTRL_DATEPICKER, picker.m_hWnd); }
    void Click(CWnd* w, CPoint p)
    {
        w->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(p.x, p.y));
        w->SendMessage(WM_LBUTTONUP, 0, Point(p.x, p.y));
        Pump();
    }
};

} // namespace

TEST_F(DatePickerInPanelTest, CalendarOnlyWhileAttachedAndNeverShown)
{
    // Nothing attached: showing does nothing, and a show of 0 never deletes.
    EXPECT_EQ(picker.ShowCalender(TRUE), 0);
    EXPECT_EQ(picker.GetCalender(), nullptr);

    picker.AttachCalendar();
    ASSERT_TRUE(picker.IsAttached());
    CCalender* cal = picker.GetCalender();
    ASSERT_NE(cal, nullptr);
    ASSERT_NE(cal->m_hWnd, nullptr);
    EXPECT_FALSE(cal->IsWindowVisible());
    EXPECT_EQ(cal->GetDayRect(20).Width(), 25);
    EXPECT_EQ(cal->GetDayRect(20).Height(), 18);
    UINT y, m, d;
    cal->GetDate(y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240305u);

    // A second attach keeps the calendar; ShowCalender(0) leaves it; (1) rebuilds its window.
    picker.AttachCalendar();
    EXPECT_EQ(picker.GetCalender(), cal);
    EXPECT_EQ(picker.ShowCalender(FALSE), 0);
    EXPECT_EQ(picker.GetCalender(), cal);
    EXPECT_EQ(picker.ShowCalender(TRUE), 1);
    EXPECT_EQ(picker.GetCalender(), cal);
    EXPECT_FALSE(cal->IsWindowVisible());

    const QImage shot = Shot(cal->m_hWnd, "datepicker-inpanel-calendar");
    EXPECT_EQ(shot.pixel(shot.width() / 2, shot.height() - 2), Rgb(0x664614));

    picker.DetachCalendar();
    EXPECT_FALSE(picker.IsAttached());
    EXPECT_EQ(picker.GetCalender(), nullptr);
    EXPECT_EQ(picker.ShowCalender(TRUE), 0);

    // Re-creating the picker drops the calendar with its window; attaching again works.
    picker.AttachCalendar();
    picker.Destroy();
    EXPECT_EQ(picker.GetCalender(), nullptr);
    tagDPSTRUCT info{};
    info.dwStyle = CDatePicker::DPS_YMD;
    tagDPBUTTON button{&skinImage, skin::kButton};
    CRect rc(10, 10, 130, 34);
    ASSERT_TRUE(picker.Create(&info, &rc, "Today", "", ".", &button, nullptr, 0, &parent));
    picker.AttachCalendar();
    EXPECT_NE(picker.GetCalender(), nullptr);
}

TEST_F(DatePickerInPanelTest, ClicksAndKeysGiveTheNotifications)
{
    picker.AttachCalendar();
    CCalender* cal = picker.GetCalender();
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(Codes(), std::vector<WPARAM>{}); // attaching is not a button press

    // A marked day picked in the calendar becomes the date.
    Click(cal, cal->GetDayRect(20).CenterPoint());
    EXPECT_EQ(picker.GetDate().byDay, 20);
    EXPECT_EQ(Codes(), std::vector<WPARAM>{CDatePicker::DPN_DATECHANGED});
    // An unmarked day is not taken.
    Click(cal, cal->GetDayRect(21).CenterPoint());
    EXPECT_EQ(picker.GetDate().byDay, 20);
    EXPECT_EQ(Codes(), std::vector<WPARAM>{});

    // The next-month button moves the shown month, not the date.
    cal->SendMessage(WM_CTRL_EXTBUTTON, 1, reinterpret_cast<LPARAM>(cal->GetNextButton()->m_hWnd));
    Pump();
    EXPECT_EQ(picker.GetCurrentCalenderDate().byMonth, 4);
    EXPECT_EQ(picker.GetDate().byMonth, 3);
    EXPECT_EQ(Codes(), std::vector<WPARAM>{CDatePicker::DPN_MONTHCHANGED});

    // A day typed in the field reaches the attached calendar.
    CRect rc;
    picker.GetClientRect(&rc);
    picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(picker.GetPartX(3) + 2, rc.Height() / 2));
    CDatePickerEdit* e = picker.GetEditor();
    ASSERT_NE(e, nullptr);
    e->SetWindowText("9");
    e->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(picker.GetDate().byDay, 9);
    EXPECT_EQ(Codes(), std::vector<WPARAM>{CDatePicker::DPN_DATECHANGED});
    UINT y, m, d;
    cal->GetDate(y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20240309u);

    // Reopening closes an open editor.
    picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(picker.GetPartX(2) + 2, rc.Height() / 2));
    ASSERT_NE(picker.GetEditor(), nullptr);
    EXPECT_EQ(picker.ShowCalender(TRUE), 1);
    EXPECT_EQ(picker.GetEditor(), nullptr);
    Pump();
    EXPECT_EQ(Codes(), std::vector<WPARAM>{});
}
