/*
 * Checks a date and time selector built from a test skin: how hours and minutes step, which
 * notices reach its parent, and how an hour is drawn on a day when the clocks change. Clicks are
 * imitated by sending the selector the message that names one of its buttons, so no mouse is
 * involved. A time travels in a notice as minutes of the day, and a month as year x 12 + month -
 * 1.
 */
#include "ctrl/CtrlMessages.h"
#include "ctrl/ISCTime.h"

#include "../ControlFixture.h"

#include <cstring>

namespace
{

constexpr COLORREF kText = RGB(0, 0, 0);
constexpr COLORREF kDaylight = RGB(230, 90, 0);

class TimeSelectorTest : public ControlTest
{
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        tagISCTIMESKIN s{};
        s.rcPlace = {0, 0, 300, 20};
        s.dp.dwSize = sizeof s.dp;
        s.dp.dwStyle = CDatePicker::DPS_YMD;
        std::strcpy(s.dp.font.szFaceName, "Arial");
        s.dp.font.nHeight = 13;
        s.dp.font.bBold = 1;
        s.calendarButton = skin::kButton;
        s.background = {16, 20, 0, 0};
        s.nDatePickerWidth = 100;
        s.nHourWidth = 30;
        s.nMinuteWidth = 30;
        s.upButton = skin::kSpinUp;
        s.downButton = skin::kSpinDown;
        s.nGap1 = 6;
        s.nGap2 = 6;
        s.clrText = kText;
        s.clrDaylight = kDaylight;
        std::strcpy(s.szToday, "Today");
        std::strcpy(s.szWeekDay, "S\nM\nT\nW\nT\nF\nS\n");
        ASSERT_TRUE(sel.Create(&s, &skinImage, &skinImage, nullptr, &parent));
    }
    // Code 2 makes the selector step. The window handle in the message tells it which button is
    // meant.
    void Press(CExtButton* b)
    {
        sel.SendMessage(WM_CTRL_EXTBUTTON, 2, reinterpret_cast<LPARAM>(b->m_hWnd));
    }
    ISCTime sel;
};

Notice N(WPARAM code, LPARAM value)
{
    return {WM_CTRL_ISEARCH, code, value};
}

} // namespace

TEST_F(TimeSelectorTest, StepsWrapAroundTheDayAndReportInOrder)
{
    // The first row carries through hour and day: one minute before 0:00 is 23:59, reported as 23
    // x 60 + 59 = 1439. Hour steps wrap alone and keep the minute.
    struct
    {
        int h, m;
        int button; // 0 hour down, 1 hour up, 2 minute down, 3 minute up
        int wantH, wantM;
    } cases[] = {{0, 0, 2, 23, 59},
                 {23, 59, 3, 0, 0},
                 {23, 10, 1, 0, 10},
                 {0, 10, 0, 23, 10},
                 {12, 30, 3, 12, 31}};
    CExtButton* buttons[] = {sel.GetHourDown(), sel.GetHourUp(), sel.GetMinuteDown(),
                             sel.GetMinuteUp()};
    for (const auto& c : cases)
    {
        sel.SetTime(c.h, c.m);
        parent.notices.clear();
        Press(buttons[c.button]);
        EXPECT_EQ(sel.GetHour(), c.wantH);
        EXPECT_EQ(sel.GetMinute(), c.wantM);
        EXPECT_EQ(parent.notices, std::vector<Notice>{N(2, c.wantH * 60 + c.wantM)});
    }
    parent.notices.clear();
    sel.SendMessage(WM_CTRL_EXTBUTTON, 1, reinterpret_cast<LPARAM>(sel.GetMinuteUp()->m_hWnd));
    EXPECT_EQ(parent.notices, std::vector<Notice>{N(3, 0)});

    // The last case left 12:31, and code 1 above sent a notice without stepping it, so nothing has
    // to change and the answer is 1.
    EXPECT_EQ(sel.SetTime(12, 31), 1); // already shown
    EXPECT_EQ(sel.SetTime(7, 5), 0);
    ISCTime none;
    EXPECT_EQ(none.SetTime(1, 1), 0);
    EXPECT_EQ(none.SetDate(2026, 1, 1), 0);
}

TEST_F(TimeSelectorTest, DatePickerNoticesCarryPackedMonths)
{
    sel.SetDate(2026, 3, 29);
    sel.GetDatePicker()->SendMessage(WM_CTRL_EXTBUTTON, 1, 0); // opens the calendar
    ASSERT_EQ(parent.notices.size(), 1u);
    // March has month index 2, so the value is 2026 x 12 + 2 = 24314; one month back gives 24313.
    EXPECT_EQ(parent.notices[0], N(7, 2026 * 12 + 2));
    parent.notices.clear();
    CCalender* cal = sel.GetDatePicker()->GetCalender();
    ASSERT_NE(cal, nullptr);
    cal->SendMessage(WM_CTRL_EXTBUTTON, 1, reinterpret_cast<LPARAM>(cal->GetPrevButton()->m_hWnd));
    EXPECT_EQ(parent.notices, std::vector<Notice>{N(6, 2026 * 12 + 1)});
    parent.notices.clear();
    sel.SendMessage(WM_CTRL_DATEPICKER, CDatePicker::DPN_DATECHANGED, 0);
    EXPECT_EQ(parent.notices, std::vector<Notice>{N(4, reinterpret_cast<LPARAM>(sel.m_hWnd))});
}

TEST_F(TimeSelectorTest, HoursFollowTheDaylightSavingDay)
{
    // Clocks forward at 02:00: slot 2 reads 03 in the daylight colour.
    const tagDSTSTRUCT begin{1, 23, 2, -1};
    sel.SetDSTMode(&begin);
    sel.SetTime(2, 15);
    const QImage dst = Shot(sel.m_hWnd, "time-selector-dst-begin");
    const QImage plainSlot = [&]
    {
        sel.SetTime(1, 15);
        return AfxGrabWindow(sel.m_hWnd);
    }();
    // Looks for one exact match in columns x0 up to but not including x1. COLORREF keeps red in
    // its lowest byte and QRgb keeps blue there, so the colour is repacked before comparing.
    auto has = [](const QImage& img, int x0, int x1, COLORREF c)
    {
        for (int y = 0; y < img.height(); ++y)
            for (int x = x0; x < x1; ++x)
                if (img.pixel(x, y) == qRgb(GetRValue(c), GetGValue(c), GetBValue(c)))
                    return true;
        return false;
    };
    // The hour field follows the date picker of 100 pixels, the gap of 6 and the hour-down button,
    // and is 30 wide.
    const int hourX = 100 + 6 + skin::kSpinDown.nWidth;
    EXPECT_TRUE(has(dst, hourX, hourX + 30, kDaylight));
    EXPECT_FALSE(has(plainSlot, hourX, hourX + 30, kDaylight));
    // Without this check the missing daylight colour would prove nothing, since an empty field
    // lacks it too.
    EXPECT_TRUE(has(plainSlot, hourX, hourX + 30, kText));
}
