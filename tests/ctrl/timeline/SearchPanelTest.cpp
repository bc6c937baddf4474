/*
 * Drives a whole search panel through its methods and through mouse, key, picker and slider
 * messages, and checks day lengths, the cursor, active minutes, owner notices, the index list and
 * painted pixels. Record supplies the layout, and the fixture creates the panel from it in a fixed
 * New York time zone. A typical test sets the date first, because data is placed relative to the
 * day's start, then adds data, calls ComputeData and reads the result. Codes hands over the
 * panel's notices and empties the parent's list, so each check sees only what came since the last
 * one.
 */
#include "ctrl/CtrlMessages.h"
#include "ctrl/NiceSearchCtrl.h"
#include "qdb/QDBFormat.h"
#include "IndexRecords.h"

#include "../ControlFixture.h"

#include <cstring>
#include <string>

namespace
{

// Builds the zone by hand so that the results do not depend on the machine's settings. The biases
// are minutes to add to local time to get UTC: 300 in winter and 300 - 60 = 240 in summer. A year
// of 0 makes the dates recurring rules, in which the day counts weeks: the second Sunday in March
// and the first Sunday in November, both at 02:00.
TIME_ZONE_INFORMATION NewYork()
{
    TIME_ZONE_INFORMATION z;
    std::memset(&z, 0, sizeof z);
    z.Bias = 300;
    z.DaylightDate = SYSTEMTIME{0, 3, 0, 2, 2, 0, 0, 0};
    z.StandardDate = SYSTEMTIME{0, 11, 0, 1, 2, 0, 0, 0};
    z.DaylightBias = -60;
    return z;
}

constexpr int kCameras = 16;
const COLORREF kListBack = RGB(16, 32, 64), kListText = RGB(255, 200, 0);
// Height of a camera row in pixels; the tests use it for panel heights and for click positions in
// the camera list.
constexpr int kRow = 13;

// Builds the smallest layout the tests need, starting from a zeroed record. The numbers depend on
// each other: the panel width, the ruler scale and the click positions expected below all come
// from here, so a changed size needs new expectations and new reference pictures.
tagNSCCREATESTRUCT Record()
{
    tagNSCCREATESTRUCT r{};
    using F = tagNSCCREATESTRUCT;
    r.nCameraCount = kCameras;
    r.cameraCell = {88, kRow, 0, 0};
    // The top pieces add up to 100 + 720 + 8 = 828, the width of the bottom piece and the panel
    // width the tests expect. The 720 of the ruler gives two minutes a pixel for a 24-hour day at
    // the lowest zoom.
    r.aFrame[F::TOP_LEFT] = {100, 24, 0, 20};
    r.aFrame[F::RULER] = {720, 24, 0, 20};
    r.aFrame[F::TOP_RIGHT] = {8, 24, 120, 20};
    r.aFrame[F::TOP_RIGHT_INDEX] = {8, 24, 120, 20};
    r.aFrame[F::LEFT] = {4, 12, 120, 20};
    r.aFrame[F::RIGHT] = {8, 12, 120, 20};
    r.aFrame[F::BOTTOM] = {828, 20, 0, 20};
    std::strcpy(r.rulerFont.szFaceName, "Arial");
    r.rulerFont.nHeight = 12;
    r.clrRulerStandard = RGB(230, 230, 230);
    r.clrRulerDaylight = RGB(255, 160, 0);
    r.clrRulerTick = RGB(200, 200, 200);
    r.cameraFont = r.rulerFont;
    r.clrCamera = RGB(0, 0, 0);
    r.clrCamera2 = RGB(0, 0, 150);
    // All 32 slots get a name, CAM01 to CAM32, whatever the camera count; 14 bounds each write
    // including its terminator.
    for (int i = 0; i < 32; ++i)
        std::snprintf(r.aszCameraName[i], 14, "CAM%02d", i + 1);
    r.cameraTile = {4, 12, 120, 20};
    r.clrViewBack = RGB(20, 20, 30);
    r.clrViewSelected = RGB(50, 50, 80);
    r.clrViewGrid = RGB(70, 70, 70);
    const COLORREF kinds[6] = {RGB(0, 160, 0),  RGB(230, 200, 0), RGB(220, 0, 0),
                               RGB(0, 90, 230), RGB(90, 90, 90),  RGB(90, 90, 90)};
    std::memcpy(r.aclrKind, kinds, sizeof kinds);
    r.clrCursor = RGB(255, 255, 255);
    r.aHSlider[0] = skin::kTrack;
    r.aHSlider[1] = skin::kThumb;
    r.aHSlider[2] = skin::kMinButton;
    r.aHSlider[3] = skin::kMaxButton;
    r.aVSlider[0] = skin::kVTrack;
    r.aVSlider[1] = skin::kVThumb;
    r.aVSlider[4] = skin::kSpinUp;
    r.aVSlider[5] = skin::kSpinDown;
    r.dwPickerStyle = CDatePicker::DPS_YMD;
    r.pickerButtonCell = skin::kButton;
    r.pickerSkin = {60, 20, 0, 0};
    r.nPickerX = 2;
    r.nPickerY = 2;
    r.dwPickerColour = RGB(0, 0, 0);
    std::strcpy(r.pickerFont.szFaceName, "Arial");
    r.pickerFont.nHeight = 12;
    std::strcpy(r.szWeekDay, "Su\nMo\nTu\nWe\nTh\nFr\nSa\n");
    std::strcpy(r.szToday, "Today");
    // Cameras past the count keep the zero from the record's initialisation.
    for (int i = 0; i < kCameras; ++i)
        r.abyCameraEnable[i] = 1;
    tagISCREATESTRUCT& is = r.isearch;
    is.nWidth = 300;
    is.nHeaderHeight = 20;
    is.nFooterHeight = 22;
    is.anHeaderTile[2] = 16;
    is.anFooterTile[2] = 16;
    is.clrTitle = RGB(255, 255, 255);
    is.clrListBack = kListBack;
    is.clrListText = kListText;
    // The columns take 40 + 60 + 60 + 30 + 100 = 290 of the list's 300 pixels.
    const int widths[] = {40, 60, 60, 30, 100};
    const char* titles[] = {"No", "Sensor", "Motion", "Ch", "Time"};
    for (int i = 0; i < 5; ++i)
    {
        is.anColumnWidth[i] = widths[i];
        std::strcpy(is.aszColumnTitle[i], titles[i]);
    }
    std::strcpy(is.szListFace, "Arial");
    is.nListFontHeight = 11;
    tagISCTIMESKIN& ts = is.time;
    // The time selector is 300 wide and 272 - 250 = 22 high, the same as the footer height set
    // above.
    ts.rcPlace = {0, 250, 300, 272};
    ts.dp.dwStyle = CDatePicker::DPS_YMD;
    ts.dp.font = r.pickerFont;
    ts.calendarButton = skin::kButton;
    ts.background = {16, 20, 0, 0};
    ts.nDatePickerWidth = 90;
    ts.nHourWidth = 24;
    ts.nMinuteWidth = 24;
    ts.upButton = skin::kSpinUp;
    ts.downButton = skin::kSpinDown;
    ts.nGap1 = 4;
    ts.nGap2 = 4;
    r.aFrame[F::SEPARATOR_TOP] = {6, 6, 120, 20};
    r.aFrame[F::SEPARATOR] = {6, 6, 120, 20};
    r.aFrame[F::SEPARATOR_BOTTOM] = {6, 6, 120, 20};
    tagISCONTROLSKIN& o = r.options;
    o.nRowCount = 4;
    o.nRowHeight = 20;
    for (int i = 0; i < 4; ++i)
    {
        // Rows 0 and 1 have a cell for each camera. Row 3 needs all 32 cells, because the index
        // test uses motion input 32.
        o.anCells[i] = i < 2 ? kCameras : i == 2 ? 8 : 32;
        o.aCell[i] = {14, 10, 0, 64};
        o.aSelectAll[i] = skin::kButton;
        o.aClear[i] = skin::kButton;
    }
    o.further = skin::kButton;
    for (auto& piece : o.aFrame)
        piece = {6, 6, 0, 20};
    return r;
}

class SearchPanelTest : public ControlTest
{
protected:
    // The base fixture must run first, because it provides the parent window. The parent is then
    // enlarged to 900 by 320 so that the 828 by 252 panel fits inside it.
    void SetUp() override
    {
        ControlTest::SetUp();
        CRect big(0, 0, 900, 320);
        parent.MoveWindow(&big);
        zone = NewYork();
        info = Record();
        CQTime reference;
        ASSERT_TRUE(reference.SetLocalTime(2026, 1, 1, 0, 0, 0, 0, &zone, 1));
        // The width of 10 is a dummy, as the panel takes its width from the record. The height is
        // top frame, camera rows and bottom frame: 24 + 16 * 13 + 20 = 252.
        ASSERT_TRUE(panel.Create(CRect(0, 0, 10, 24 + kCameras * kRow + 20), &info, &skinImage,
                                 &skinImage, reference, &zone, &parent));
        // Notices sent during creation are dropped, so the tests count only their own.
        parent.notices.clear();
    }
    CQTime Local(int y, int mo, int d, int h, int mi)
    {
        CQTime t;
        EXPECT_TRUE(t.SetLocalTime(y, mo, d, h, mi, 0, 0, &zone, 1));
        return t;
    }
    // Returns the panel's notices as code and value pairs. Reading is destructive: notices of
    // other kinds are skipped but cleared as well, so a second call returns only newer ones.
    std::vector<std::pair<WPARAM, LPARAM>> Codes()
    {
        std::vector<std::pair<WPARAM, LPARAM>> v;
        for (const Notice& n : parent.notices)
            if (n.message == WM_CTRL_NICESEARCH)
                v.emplace_back(n.wParam, n.lParam);
        parent.notices.clear();
        return v;
    }
    // Replaces the data of the day now shown, so the date must be set before the call, and minutes
    // should match that day: 1440 normally, 1500 for 25 hours. The step 1 + c % 3 makes camera 0
    // record every minute, camera 1 every second and camera 2 every third. Motion comes in 12
    // minutes of each 90 and sensor data in 6 of each 240, shifted by camera: camera 0 has motion
    // in minutes 0 to 11, then 90 to 101.
    void FillBusyDay(int minutes)
    {
        panel.ClearData();
        const CQTime start = panel.GetDayStart();
        for (int c = 0; c < kCameras; ++c)
            for (int m = 0; m < minutes; m += 1 + c % 3)
            {
                CQTime t = start;
                // A minute is 6000 centiseconds; the extra 1500 puts the time 15 seconds into the
                // minute, away from its edge.
                t.OffsetCSecond(LONGLONG(m) * 6000 + 1500);
                panel.AddNormalData(c, t);
                if ((m + 7 * c) % 90 < 12)
                    panel.AddMotionData(c, t, 1);
                if ((m + 11 * c) % 240 < 6)
                    panel.AddSensorData(c, t, 1u << (c % 4));
            }
        panel.ComputeData();
    }

    TIME_ZONE_INFORMATION zone;
    tagNSCCREATESTRUCT info;
    CNiceSearchCtrl panel;
};

} // namespace

TEST_F(SearchPanelTest, WidthComesFromTheRecordAndDatesMoveAcrossEnds)
{
    CRect rc;
    panel.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 828);
    // Asking for 500 pixels changes nothing, since the record fixes the width.
    panel.SetWindowPos(nullptr, 0, 0, 500, rc.Height(), SWP_NOMOVE | SWP_NOZORDER);
    panel.GetClientRect(&rc);
    EXPECT_EQ(rc.Width(), 828);

    struct
    {
        int y, m, d;
        // The dates cross year and month ends forwards and backwards, and include a leap day and
        // the two days on which the clock changes.
        int hours;
    } days[] = {{2026, 12, 31, 24}, {2027, 1, 1, 24},  {2027, 2, 28, 24}, {2027, 3, 1, 24},
                {2026, 3, 8, 23},   {2026, 11, 1, 25}, {2024, 2, 29, 24}};
    for (auto d : days)
    {
        SCOPED_TRACE(testing::Message() << d.y << "-" << d.m << "-" << d.d);
        ASSERT_TRUE(panel.SetDate(d.y, d.m, d.d));
        EXPECT_FALSE(panel.SetDate(d.y, d.m, d.d)); // already shown
        EXPECT_EQ(panel.GetDayStart(), Local(d.y, d.m, d.d, 0, 0));
        // The day's end is its last centisecond, hence the + 1. A 23-hour day gives 23 * 360000 =
        // 8280000.
        const LONGLONG length = CQTime::GetDiffCSec(panel.GetDayEnd(), panel.GetDayStart()) + 1;
        EXPECT_EQ(length, LONGLONG(d.hours) * 360000);
        EXPECT_EQ(panel.GetView()->GetHours(), d.hours);
        EXPECT_EQ(panel.GetDSTManager().GetHours(), d.hours);
        tagCALDATE shown;
        ASSERT_TRUE(panel.GetDate(&shown));
        EXPECT_EQ(PackCalDate(shown), PackCalDate(MakeCalDate(d.y, d.m, d.d)));
    }
}

TEST_F(SearchPanelTest, DaylightSavingStartPullsALateCursorBack)
{
    struct
    {
        // The short day has 23 * 60 = 1380 minutes, so 1379 is its last. A cursor past that goes
        // back an hour: 1410 - 60 = 1350 and 1439 - 60 = 1379. One at 1379 still fits and stays.
        int from, to;
    } cases[] = {{1410, 1350}, {1439, 1379}, {1379, 1379}};
    for (auto c : cases)
    {
        // Each case starts again from the 24-hour day before, the only one of the two where
        // minutes 1410 and 1439 exist.
        ASSERT_TRUE(panel.SetDate(2026, 3, 7));
        panel.Expand(FALSE); // mode 2: one pixel per minute
        ASSERT_TRUE(panel.SetCurrentTime(c.from / 60, c.from % 60, FALSE));
        ASSERT_TRUE(panel.SetDate(2026, 3, 8));
        EXPECT_EQ(panel.GetSelectedMin(), c.to) << c.from;
    }
    // A time of the day places the cursor; one outside is refused.
    EXPECT_TRUE(panel.SetCurrentTime(Local(2026, 3, 8, 4, 30)));
    EXPECT_EQ(panel.GetSelectedMin(), 3 * 60 + 30); // 02:00 was skipped
    EXPECT_FALSE(panel.SetCurrentTime(Local(2026, 3, 9, 0, 0)));
}

TEST_F(SearchPanelTest, DataMinutesTruncateAndFoldByOptions)
{
    ASSERT_TRUE(panel.SetDate(2026, 6, 1));
    CQTime almost = panel.GetDayStart();
    // One centisecond short of minute 1, which still counts as minute 0.
    almost.OffsetCSecond(5999);
    EXPECT_TRUE(panel.AddNormalData(0, almost));
    // Less than a minute before the day start truncates to minute 0; a whole minute is refused.
    CQTime before = panel.GetDayStart();
    before.OffsetCSecond(-1);
    EXPECT_TRUE(panel.AddNormalData(1, before));
    // The offsets add up to -6001, and -6001 / 6000 truncates to -1, while -1 / 6000 gave 0.
    before.OffsetCSecond(-6000);
    EXPECT_FALSE(panel.AddNormalData(1, before));
    CQTime late = panel.GetDayStart();
    // Minute 1500 is the first past the longest day, so it is refused.
    late.OffsetCSecond(1500LL * 6000);
    EXPECT_FALSE(panel.AddNormalData(0, late));
    CQTime t = panel.GetDayStart();
    t.OffsetCSecond(60LL * 6000);
    EXPECT_TRUE(panel.AddSensorData(2, t, 0x1));
    t.OffsetCSecond(6000);
    EXPECT_TRUE(panel.AddSensorData(2, t, 0x4));
    panel.ComputeData();
    EXPECT_EQ(panel.GetActiveMinutes()->GetActive(0), 0b11u);
    // Only the inputs that occur can be chosen.
    panel.GetOptions()->SetRowMask(2, 0xFF);
    // The inputs added above are 0x1 and 0x4, so the requested 0xFF is cut to 0x5.
    EXPECT_EQ(panel.GetOptions()->GetRowMask(2), 0x5u);
    EXPECT_EQ(panel.ISGetSelectedMask(2), 0x5u);
    EXPECT_EQ(panel.GetActiveMinutes()->GetActive(60), 1u << 2);
    EXPECT_EQ(panel.GetActiveMinutes()->GetActive(61), 1u << 2);
    // Deselecting input 3 in the pop-up drops minute 61.
    panel.GetOptions()->SendMessage(
        WM_CTRL_EXTBUTTON, 1, reinterpret_cast<LPARAM>(panel.GetOptions()->GetClear(2)->m_hWnd));
    // The button clears the whole row, 0x1 and 0x4 alike. Camera 2 has nothing but sensor data, so
    // minute 60 becomes empty without another ComputeData call.
    EXPECT_EQ(panel.GetActiveMinutes()->GetActive(60), 0u);
    EXPECT_EQ(Codes(), (std::vector<std::pair<WPARAM, LPARAM>>{{9, 0}}));
}

TEST_F(SearchPanelTest, MouseAndKeysGiveTheCodesInOrder)
{
    ASSERT_TRUE(panel.SetDate(2026, 6, 1));
    NSCView* view = panel.GetView();
    // Mode 1: 720 pixels for 1440 minutes.
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 5));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(300, 5));
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 5));
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(120, 5));
    // At two minutes a pixel, x = 300 is minute 600 and x = 100 is minute 200. Left press and
    // release give codes 5 and 6, right press and release 12 and 13. The right release at x = 120
    // still reports 200, the minute of its press.
    EXPECT_EQ(Codes(),
              (std::vector<std::pair<WPARAM, LPARAM>>{{5, 600}, {6, 600}, {12, 200}, {13, 200}}));
    // A camera row clicked in the list selects it.
    panel.GetCamView()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2 * kRow + 3));
    // y = 2 * 13 + 3 = 29 lies in the third row, so the notice carries index 2 and the selection
    // becomes bit 2.
    panel.GetCamView()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 2 * kRow + 3));
    EXPECT_EQ(Codes(), (std::vector<std::pair<WPARAM, LPARAM>>{{3, 2}}));
    EXPECT_EQ(panel.GetView()->GetSelection(), 1u << 2);

    // The ruler cycles the zoom 1 -> 2 -> 3 -> 1.
    std::vector<int> modes;
    for (int i = 0; i < 3; ++i)
    {
        // A press alone changes the zoom; no release is needed.
        panel.GetRuler()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        modes.push_back(panel.GetViewMode());
    }
    EXPECT_EQ(modes, (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(panel.GetSelectedMin(), 200); // where the right button left it

    // A date typed in the picker moves the day and is reported packed.
    panel.GetDatePicker()->SetDate(2008, 3, 15, FALSE);
    // The test sends the picker's notice itself, and the panel reads the new date from the picker
    // when it arrives.
    panel.SendMessage(WM_CTRL_DATEPICKER, CDatePicker::DPN_DATECHANGED, 0);
    // The year takes the low 16 bits, the month the next 8 and the day the top 8. Shifts bind
    // tighter than |, so no parentheses are needed: 2008 + 196608 + 251658240 = 251856856.
    const LPARAM packed = 2008 | 3 << 16 | 15 << 24;
    EXPECT_EQ(Codes(), (std::vector<std::pair<WPARAM, LPARAM>>{{1, packed}}));
    EXPECT_EQ(panel.GetDayStart(), Local(2008, 3, 15, 0, 0));
    panel.SendMessage(WM_CTRL_DATEPICKER, CDatePicker::DPN_CALENDARBUTTON, 0);
    // 24098 equals 2008 * 12 + 2, a running month number in which March counts as 2.
    EXPECT_EQ(Codes(), (std::vector<std::pair<WPARAM, LPARAM>>{{11, 24098}}));
}

TEST_F(SearchPanelTest, ScreenshotsOfABusyDayAndADaylightSavingDay)
{
    ASSERT_TRUE(panel.SetDate(2026, 6, 1));
    FillBusyDay(1440);
    // Bits 1 and 3 select the second and fourth cameras.
    panel.SetSelectedCamera(0b1010, TRUE);
    panel.SetCurrentTime(13, 30, FALSE);
    const QImage busy = Shot(panel.m_hWnd, "search-panel-busy-day");
    EXPECT_EQ(busy.width(), 828);

    ASSERT_TRUE(panel.SetDate(2026, 11, 1)); // 25 hours
    FillBusyDay(1500);
    Shot(panel.m_hWnd, "search-panel-dst-day");
    // Camera 0 records every minute, so its bit must be set in the last slot of the 25-hour day,
    // 1499, which a 24-hour day does not reach.
    EXPECT_EQ(panel.GetActiveMinutes()->GetActive(1499) & 1, 1u);
}

TEST_F(SearchPanelTest, IndexModeListsRecordsAndFollowsTheActiveMinutes)
{
    ASSERT_TRUE(panel.SetDate(2026, 6, 1));
    panel.Expand(FALSE);
    panel.SetCurrentTime(10, 0, FALSE);
    // Minute 300 has sensor data, 900 motion data, 700 only normal recordings.
    CQTime t300 = panel.GetDayStart(), t700 = t300, t900 = t300;
    // The 1234 centiseconds are 12.34 seconds, which the list's time column later shows as 12:340.
    t300.OffsetCSecond(300LL * 6000 + 1234);
    t700.OffsetCSecond(700LL * 6000);
    t900.OffsetCSecond(900LL * 6000);
    panel.AddSensorData(1, t300, 0x5);
    panel.AddNormalData(3, t700);
    panel.AddMotionData(2, t900, 0x80000001);
    const tagBOX_INDEX2 records[] = {MakeIndexRecord(11, 1, t300, 0x5, 0),
                                     MakeIndexRecord(12, 2, t900, 0, 0x80000000),
                                     MakeIndexRecord(13, 0, t700, 0, 0)};
    // The records go in before the switch to index mode, so the panel has to keep them until the
    // list exists. The first argument is a key that ISOnSearchStop matches together with the
    // record's id.
    ASSERT_TRUE(panel.ISAddItem(7, &records[0]));
    ASSERT_TRUE(panel.ISAddItem(7, &records[1]));
    ASSERT_TRUE(panel.ISAddItem(8, &records[2]));
    panel.ComputeData();
    EXPECT_FALSE(panel.IsIndexMode());
    EXPECT_EQ(panel.GetActiveMinutes()->GetActive(700), 1u << 3);

    ASSERT_TRUE(panel.SwitchIndexSearchMode(TRUE));
    ASSERT_TRUE(panel.IsIndexMode());
    CISearchCtrl* is = panel.GetIndexSearch();
    ASSERT_NE(is, nullptr);
    EXPECT_TRUE(panel.SwitchIndexSearchMode(TRUE)); // a second switch changes nothing
    // The same pointer shows that the repeated switch did not build a second index search window.
    EXPECT_EQ(panel.GetIndexSearch(), is);
    panel.ComputeData();
    // Normal recordings no longer count; the cursor went to the nearest later active minute.
    EXPECT_EQ(panel.GetActiveMinutes()->GetActive(700), 0u);
    // The cursor stood at 10:00, minute 600. With the normal recording gone, 300 and 900 are left,
    // and 900 is the later one.
    EXPECT_EQ(panel.GetSelectedMin(), 900);
    // The selection becomes the cameras that have events, so camera 3 with its normal recording is
    // not in it.
    EXPECT_EQ(panel.GetSelectedCamera(), (1u << 1) | (1u << 2));

    parent.notices.clear();
    ASSERT_TRUE(panel.DisplayISList());
    ASSERT_EQ(is->GetItemCount(), 2); // the record without events is not listed
    EXPECT_EQ(is->GetItemText(0, 0), "0001");
    // Inputs are listed by number from 1: 0x5 has bits 0 and 2, so the cell reads 1,3. The camera
    // column counts from 1 too, which makes camera 1 read 02.
    EXPECT_EQ(is->GetItemText(0, 1), "1,3");
    EXPECT_EQ(is->GetItemText(0, 2), "");
    EXPECT_EQ(is->GetItemText(0, 3), "02");
    EXPECT_EQ(is->GetItemText(0, 4), "05:00:12:340");
    EXPECT_EQ(is->GetItemText(1, 1), ""); // "0" leaves the cell empty
    // 0x80000000 is bit 31, hence input 32. The text comes from the index record; the minute data
    // for the same time also had bit 0.
    EXPECT_EQ(is->GetItemText(1, 2), "32");
    // Row 0 was selected with notice: the cursor went to its time.
    EXPECT_EQ(panel.GetSelectedMin(), 300);
    EXPECT_EQ(Codes(), (std::vector<std::pair<WPARAM, LPARAM>>{{8, 0}}));
    EXPECT_EQ(panel.ISGetSelectedItem()->dwRecordId, 11u);
    // Moving to the last row also takes the cursor to minute 900, which the notices checked below
    // rely on.
    EXPECT_TRUE(panel.ISMoveLast());
    EXPECT_EQ(panel.ISGetSelectedItem()->dwRecordId, 12u);
    parent.notices.clear();

    EXPECT_TRUE(panel.ISOnSearchStop(TRUE, 7, 11));
    EXPECT_EQ(panel.ISGetSelectedItem()->dwRecordId, 11u);
    EXPECT_FALSE(panel.ISOnSearchStop(TRUE, 9, 11));
    // Both calls report the cursor at 900, even the second, whose key 9 matches no stored record.
    EXPECT_EQ(Codes(), (std::vector<std::pair<WPARAM, LPARAM>>{{6, 900}, {6, 900}}));

    // The ruler cycles 2 -> 3 -> 2 in index mode.
    std::vector<int> modes;
    for (int i = 0; i < 2; ++i)
    {
        panel.GetRuler()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        modes.push_back(panel.GetViewMode());
    }
    // Mode 1 is left out of the cycle here, and the panel ends in mode 2, which the next clicks
    // depend on.
    EXPECT_EQ(modes, (std::vector<int>{3, 2}));
    // Only the end of a cursor drag reaches the owner.
    parent.notices.clear();
    panel.GetView()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(400, 5));
    panel.GetView()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(400, 5));
    // Mode 2 shows one minute a pixel, so x = 400 is minute 400. Outside index mode the press
    // would have given code 5 as well.
    EXPECT_EQ(Codes(), (std::vector<std::pair<WPARAM, LPARAM>>{{6, 400}}));
    EXPECT_EQ(is->GetCurrentMin(), 400);
    // A press on the time selector's minute-up button steps the cursor; its release, like Enter
    // on the button, ends the change.
    CExtButton* up = is->GetTimeSelector()->GetMinuteUp();
    up->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    up->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(panel.GetSelectedMin(), 401);
    up->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(panel.GetSelectedMin(), 401);
    // One notice comes from the mouse release and one from Enter. Both carry 401, because Enter
    // ends the change without a further step.
    EXPECT_EQ(Codes(), (std::vector<std::pair<WPARAM, LPARAM>>{{6, 401}, {6, 401}}));
    Shot(panel.m_hWnd, "search-panel-index-mode");
    // The list paints in the skin's colours: its background under and beside the rows, its text
    // colour in the unselected row.
    CWnd* list = is->GetDlgItem(CISearchCtrl::LIST_ID);
    ASSERT_NE(list, nullptr);
    const QImage rows = AfxGrabWindow(list->m_hWnd);
    // This corner pixel lies below the two rows, so it shows the list's own background.
    EXPECT_EQ(rows.pixel(rows.width() - 2, rows.height() - 2), Rgb(kListBack));
    int textPixels = 0;
    for (int y = 0; y < rows.height(); ++y)
        for (int x = 0; x < rows.width(); ++x)
            textPixels += rows.pixel(x, y) == Rgb(kListText);
    // Only exact matches with the text colour count, and the threshold is low because the number
    // of such pixels depends on how the font is drawn.
    EXPECT_GT(textPixels, 10);

    ASSERT_TRUE(panel.SwitchIndexSearchMode(FALSE));
    EXPECT_FALSE(panel.IsIndexMode());
    // Leaving index mode takes the list's selection with it, and normal recordings count again
    // after the next ComputeData.
    EXPECT_EQ(panel.ISGetSelectedItem(), nullptr);
    EXPECT_FALSE(panel.DisplayISList());
    panel.ComputeData();
    EXPECT_EQ(panel.GetActiveMinutes()->GetActive(700), 1u << 3);
}

// A row chosen in the index list comes to the list's top, from below or from above; the last
// rows come only as far as the last page lets them.
TEST_F(SearchPanelTest, TheIndexListBringsAChosenRowToTheTop)
{
    ASSERT_TRUE(panel.SetDate(2026, 6, 1));
    panel.Expand(FALSE);
    ASSERT_TRUE(panel.SwitchIndexSearchMode(TRUE));
    CISearchCtrl* is = panel.GetIndexSearch();
    ASSERT_NE(is, nullptr);
    constexpr int kRows = 100;
    for (int i = 0; i < kRows; ++i)
    {
        // Only the first column gets a text, so the count passed along with the array is 1.
        const CString texts[] = {CString(std::to_string(i).c_str())};
        is->AddItem(texts, 1, DWORD_PTR(i));
    }
    ASSERT_EQ(is->GetItemCount(), kRows);
    auto* list = static_cast<CListCtrl*>(is->GetDlgItem(CISearchCtrl::LIST_ID));
    ASSERT_NE(list, nullptr);
    const int perPage = list->GetCountPerPage();
    ASSERT_GT(perPage, 0);
    // Row 70 can be at the top only if the rows after it fill a page, and 100 - 70 leaves 30 rows.
    // A taller list would fail for that reason alone, so this is checked first.
    ASSERT_LT(perPage, 30);
    // The order makes the list scroll down, up, down and up again.
    for (int row : {70, 10, 40, 0})
    {
        ASSERT_EQ(is->SelectItem(row, FALSE), 1);
        EXPECT_EQ(list->GetTopIndex(), row) << row;
        EXPECT_EQ(is->GetSelectedItem(), row);
    }
    ASSERT_EQ(is->SelectItem(kRows - 1, FALSE), 1);
    // With 20 rows a page, for example, the last page starts at row 80, between the two limits 79
    // and 99.
    EXPECT_GT(list->GetTopIndex(), kRows - 1 - perPage);
    EXPECT_LT(list->GetTopIndex(), kRows - 1);
}

TEST_F(SearchPanelTest, WithinCalenderPlacesTheInPanelPickerAtTheNextCreate)
{
    // The plain picker's pop-up calendar is open after Create.
    EXPECT_EQ(dynamic_cast<CDatePickerInPanel*>(panel.GetDatePicker()), nullptr);
    EXPECT_NE(panel.GetDatePicker()->GetCalender(), nullptr);

    CNiceSearchCtrl inPanel;
    // Comes before Create, because the choice of picker takes effect only when the panel is built.
    inPanel.WithinCalender();
    CQTime reference;
    ASSERT_TRUE(reference.SetLocalTime(2026, 1, 1, 0, 0, 0, 0, &zone, 1));
    ASSERT_TRUE(inPanel.Create(CRect(0, 0, 10, 24 + kCameras * kRow + 20), &info, &skinImage,
                               &skinImage, reference, &zone, &parent));
    // The cast tells the two picker classes apart; it gives null for the plain one, as checked
    // above.
    auto* picker = dynamic_cast<CDatePickerInPanel*>(inPanel.GetDatePicker());
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->IsEnableEdit());
    EXPECT_EQ(picker->GetCalender(), nullptr); // nothing attached yet
    picker->AttachCalendar();
    ASSERT_NE(picker->GetCalender(), nullptr);
    // Attaching creates the calendar hidden; showing it is a separate step.
    EXPECT_FALSE(picker->GetCalender()->IsWindowVisible());
    // The panel's own show and hide leave the attached calendar alone.
    EXPECT_TRUE(inPanel.ShowCalender(FALSE));
    EXPECT_NE(picker->GetCalender(), nullptr);
    picker->DetachCalendar();
    EXPECT_EQ(picker->GetCalender(), nullptr);
}

// The panel at every zoom on a day whose kinds change every minute for some cameras, with gaps
// for others, must paint exactly the reference pictures kept beside this test. A mismatch saves
// what was painted under screenshots/ for a look.
TEST_F(SearchPanelTest, RepaintsMatchTheReferencePictures)
{
    ASSERT_TRUE(panel.SetDate(2026, 6, 1));
    panel.ClearData();
    const CQTime start = panel.GetDayStart();
    for (int c = 0; c < kCameras; ++c)
        for (int m = 0; m < 1440; ++m)
        {
            CQTime t = start;
            t.OffsetCSecond(LONGLONG(m) * 6000);
            if (c < 6)
            {
                // One minute of each kind in turn, then a minute of nothing now and then.
                if ((m + c) % 13 == 0)
                    continue;
                // The normal recording goes in under the other kinds, so the picture also depends
                // on which kind is drawn over which.
                panel.AddNormalData(c, t);
                // Camera 0 skips minute 0, has motion in 1, sensor in 2, pre-alarm in 3 and only
                // the normal recording in 4. Adding c shifts the pattern by a minute from row to
                // row.
                const int kind = (m + c) % 4;
                if (kind == 1)
                    panel.AddMotionData(c, t, 1);
                else if (kind == 2)
                    panel.AddSensorData(c, t, 1);
                else if (kind == 3)
                    panel.AddPrealarmData(c, t);
            }
            else if (m % (c - 4) == 0 && (m / 97 + c) % 3 != 0)
            {
                // Cameras 6 to 15 record every 2 to 11 minutes, as c - 4 gives, and m / 97 blanks
                // one stretch of 97 minutes in three. Camera 6 is empty in minutes 0 to 96, then
                // records every second minute from 98 to 290.
                panel.AddNormalData(c, t);
                if ((m + 7 * c) % 90 < 12)
                    panel.AddMotionData(c, t, 1);
                if ((m + 11 * c) % 240 < 6)
                    panel.AddSensorData(c, t, 1);
            }
        }
    panel.ComputeData();
    // Bits 1, 2, 5 and 7, so the picture holds both selected and unselected rows of either
    // pattern.
    panel.SetSelectedCamera(0b1010'0110, TRUE);
    panel.SetCurrentTime(13, 30, TRUE);

    const std::string golden = NORVALE_TIMELINE_GOLDEN;
    for (int mode = 1; mode <= 3; ++mode)
    {
        // The panel starts in mode 1, so only the later rounds click the ruler to move on.
        if (mode > 1)
            panel.GetRuler()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ASSERT_EQ(panel.GetViewMode(), mode);
        const std::string name = "search-panel-reference-mode" + std::to_string(mode);
        // Both pictures are brought to the same 32-bit format, so the comparison sees colours and
        // not storage differences.
        const QImage painted = AfxGrabWindow(panel.m_hWnd).convertToFormat(QImage::Format_RGB32);
        const QImage expected = QImage(QString::fromStdString(golden + "/" + name + ".png"))
                                    .convertToFormat(QImage::Format_RGB32);
        // Starts with every pixel counted as different, so a picture of another size, or one that
        // failed to load and is empty, fails the test.
        int differing = painted.width() * painted.height();
        if (painted.size() == expected.size())
        {
            differing = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x)
                    differing += painted.pixel(x, y) != expected.pixel(x, y);
        }
        EXPECT_EQ(differing, 0) << name;
        if (differing)
            Shot(panel.m_hWnd, name);
    }
}

// The zoomed time line paints only around what its frame shows; dragging the slider far moves
// it without a repaint call, so the part that comes into view must be painted then, just as a
// full repaint would paint it.
TEST_F(SearchPanelTest, ScrollingTheZoomedLinePaintsWhatComesIntoView)
{
    ASSERT_TRUE(panel.SetDate(2026, 6, 1));
    FillBusyDay(1440); // camera 1 records every minute
    panel.SetCurrentTime(0, 10, TRUE);
    for (int mode = 2; mode <= 3; ++mode)
    {
        panel.GetRuler()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        ASSERT_EQ(panel.GetViewMode(), mode);
        NSCView* view = panel.GetView();
        CImageSlider* slider = panel.GetHSlider();
        long lo = 0, hi = 0;
        slider->GetRange(&lo, &hi);
        // The middle, the far end and then the start: each move is a long one that brings a new
        // part of the line into view.
        for (long pos : {hi / 2, hi, lo})
        {
            // Forces painting at the old position first, so that anything stale after the move can
            // be noticed.
            AfxGrabWindow(panel.m_hWnd); // everything painted where it was
            slider->SetCurPos(pos, FALSE);
            // The slider was moved with FALSE, so the test sends the panel the notice itself; the
            // window handle in lParam tells which slider moved.
            panel.SendMessage(WM_CTRL_IMAGESLIDER, 1, reinterpret_cast<LPARAM>(slider->m_hWnd));
            CRect shown;
            view->GetParent()->GetClientRect(&shown);
            // Converts the frame's client area to the view's own coordinates, which gives the
            // columns of the long line now in sight.
            view->GetParent()->MapWindowPoints(view, &shown);
            const QImage picture = AfxGrabWindow(view->m_hWnd);
            int top, bottom, dark1, dark2, light;
            // Only top and bottom are used: they bound the bar inside a row, relative to the row's
            // upper edge.
            view->GetBand(top, bottom, dark1, dark2, light);
            // The row of camera 0 is looked up, since its place on screen need not equal its
            // number.
            const int row = view->GetDisplayRow(0) * kRow;
            // A column without a bar shows only the row's background or the grid.
            int bare = 0;
            for (int x = std::max(0, int(shown.left)); x < shown.right; ++x)
            {
                bool bar = false;
                for (int y = row + top; y < row + bottom; ++y)
                {
                    const QRgb c = picture.pixel(x, y);
                    // A single pixel in a colour other than background, selection or grid is
                    // enough to count the column as having a bar.
                    bar = bar || (c != Rgb(info.clrViewBack) && c != Rgb(info.clrViewSelected) &&
                                  c != Rgb(info.clrViewGrid));
                }
                bare += !bar;
            }
            // Camera 0 records every minute, so no column in sight may be bare.
            EXPECT_EQ(bare, 0) << "mode " << mode << " at " << pos;
            // Nothing stale shows: a full repaint of the line changes no pixel of the panel.
            const QImage scrolled = AfxGrabWindow(panel.m_hWnd);
            // The repaint may change nothing; a differing pixel would mean that the scroll had
            // left old content behind.
            view->Invalidate(FALSE);
            EXPECT_TRUE(AfxGrabWindow(panel.m_hWnd) == scrolled)
                << "mode " << mode << " at " << pos;
        }
    }
}

// A four-camera site in a panel as tall as a sixteen-camera one: the camera list keeps to the top
// of its column whatever the panel's height or zoom, and a selection of more cameras than the site
// has (a 16-way screen) keeps to the site's four in the list and in the time line alike.
TEST_F(SearchPanelTest, AFourCameraSiteKeepsItsListAtTheTopAndItsSelectionToItsCameras)
{
    tagNSCCREATESTRUCT four = Record();
    // Only the count changes, so the frame and the names still describe the larger site.
    four.nCameraCount = 4;
    CQTime reference;
    ASSERT_TRUE(reference.SetLocalTime(2026, 1, 1, 0, 0, 0, 0, &zone, 1));
    CNiceSearchCtrl small;
    ASSERT_TRUE(small.Create(CRect(0, 0, 10, 24 + kCameras * kRow + 20), &four, &skinImage,
                             &skinImage, reference, &zone, &parent));
    auto listTop = [&]
    {
        // The position is taken relative to the list's own parent, so 0 means the top of its
        // column wherever the panel stands on the screen. It is measured anew on each call,
        // because a resize or zoom may move the list.
        CRect rc;
        small.GetCamView()->GetWindowRect(&rc);
        small.GetCamView()->GetParent()->ScreenToClient(&rc);
        return rc.top;
    };
    EXPECT_EQ(listTop(), 0);
    // The new height has room for 24 rows, 24 + 24 * 13 + 20 = 356, while the four cameras need
    // only 52 pixels of it.
    small.SetWindowPos(nullptr, 0, 0, 828, 24 + 24 * kRow + 20, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(listTop(), 0);
    small.GetRuler()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ASSERT_EQ(small.GetViewMode(), 2);
    EXPECT_EQ(listTop(), 0);
    // Starting at -1 makes sure that the zeros checked below were really written by the slider.
    long lo = -1, hi = -1, pos = -1;
    small.GetVSlider()->GetRange(&lo, &hi);
    small.GetVSlider()->GetCurPos(&pos);
    EXPECT_EQ(lo, 0); // nothing to scroll
    EXPECT_EQ(hi, 0);
    EXPECT_EQ(pos, 0);

    // The 16 requested bits are cut to the four that exist: 0xFFFF & 0xF = 0xF. The panel, the
    // time line and the camera list must agree on it.
    ASSERT_TRUE(small.SetSelectedCamera(0xFFFF, TRUE));
    EXPECT_EQ(small.GetSelectedCamera(), 0xFu);
    EXPECT_EQ(small.GetView()->GetSelection(), 0xFu);
    EXPECT_EQ(small.GetCamView()->GetSelection(), 0xFu);
    small.Destroy();
}
