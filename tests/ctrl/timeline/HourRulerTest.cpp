#include "ctrl/CtrlMessages.h"
#include "ctrl/NSCTime.h"

#include "../ControlFixture.h"

#include <cstring>

namespace
{

constexpr COLORREF kStandard = RGB(0, 0, 200);
constexpr COLORREF kDaylight = RGB(230, 90, 0);

class HourRulerTest : public ControlTest
{
protected:
    void Make(int mode, int width)
    {
        tagFONTSTRUCT font{};
        std::strcpy(font.szFaceName, "Arial");
        font.nHeight = 13;
        font.bBold = 1;
        const tagBTNSKININFO cell{width, 24, 0, 0};
        ASSERT_TRUE(ruler.Create(cell, font, kStandard, kDaylight, RGB(100, 100, 100), nullptr,
                                 mode, &parent, &parent));
    }
    // Whether a colour appears in the columns [x0, x1) of the shot.
    static bool Has(const QImage& shot, int x0, int x1, COLORREF c)
    {
        for (int y = 0; y < shot.height(); ++y)
            for (int x = x0; x < x1 && x < shot.width(); ++x)
                if (shot.pixel(x, y) == Rgb(c))
                    return true;
        return false;
    }

    NSCTime ruler;
};

} // namespace

TEST_F(HourRulerTest, DaylightSavingDaysNumberAndColourTheirHours)
{
    Make(1, 750); // 30 pixels per hour over 25 hours
    const tagDSTSTRUCT end{2, 25, 100, 1};
    ruler.SetDST(&end, TRUE);
    EXPECT_EQ(ruler.PixelsPerHour(), 30);
    const QImage shot = Shot(ruler.m_hWnd, "ruler-dst-end-day");
    EXPECT_TRUE(Has(shot, 0, 60, kDaylight)); // 00 and 01 in daylight time
    EXPECT_FALSE(Has(shot, 0, 60, kStandard));
    EXPECT_TRUE(Has(shot, 60, 90, kStandard));   // the repeated 01
    EXPECT_TRUE(Has(shot, 720, 750, kStandard)); // the 25th slot, 23
    EXPECT_EQ(ruler.GetDSTManager().GetOutHour(2), 1);
    EXPECT_EQ(ruler.GetDSTManager().GetOutHour(24), 23);

    // A description without hours draws the skin only and divides by nothing.
    const tagDSTSTRUCT none{-1, 0, 100, -1};
    ruler.SetDST(&none, TRUE);
    EXPECT_EQ(ruler.PixelsPerHour(), 0);
    AfxGrabWindow(ruler.m_hWnd);
}

TEST_F(HourRulerTest, ClickAsksForZoomAndZoomKeepsTheHourUnderThePointer)
{
    Make(2, 720);
    ruler.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Point(5, 5));
    ASSERT_EQ(parent.notices.size(), 1u);
    EXPECT_EQ(parent.notices[0],
              (Notice{WM_CTRL_NICESEARCH, 201, reinterpret_cast<LPARAM>(ruler.m_hWnd)}));

    // The pointer over 10:20 in mode 2 stays over hour 10 in mode 3.
    POINT pt{620, 5};
    ruler.ClientToScreen(&pt);
    SetCursorPos(pt.x, pt.y);
    ASSERT_TRUE(ruler.SetViewMode(3, TRUE));
    EXPECT_EQ(ruler.GetOffset(), -3600 + 620);
    EXPECT_EQ((620 - ruler.GetOffset()) / 360, 10);
    // Back to mode 2 with the pointer near the start: the offset stops at 0.
    pt = {10, 5};
    ruler.ClientToScreen(&pt);
    SetCursorPos(pt.x, pt.y);
    ruler.SetOffset(0);
    ASSERT_TRUE(ruler.SetViewMode(2, TRUE));
    EXPECT_EQ(ruler.GetOffset(), 0);
    ASSERT_TRUE(ruler.SetViewMode(1, FALSE));
    EXPECT_EQ(ruler.GetOffset(), 0);
    NSCTime none;
    EXPECT_FALSE(none.SetViewMode(2, TRUE));
    EXPECT_FALSE(none.SetOffset(3));
}
