// The console's search mode against a simulated site with four cameras: entering it, the month
// calendar, the play buttons driving the play thread, the speed, delay and date steps, and
// leaving it by Close and by a lost site. The simulator records days 1 to 7 of every month;
// camera c records minutes 10:00+10c to 10:04+10c once a second and minute 12:00+c on motion.
#include "SearchConsoleTest.h"
#include "ConsoleButtons.h"
#include "NarrowVideoMemory.h"
#include "PumpUntil.h"
#include "SearchFace.h"
#include "TempFolder.h"
#include "TempHome.h"

#include "playthreads/PlayThreadZidiruRemote.h"
#include "shell/DateListDlg.h"
#include "shell/OemProfile.h"
#include "shell/SearchControlIds.h"
#include "shell/SkinCells.h"
#include "session/ProtocolTimeout.h"

#include "lang/LangManager.h"
#include "qdb/QUtil.h"
#include "afx/Time.h"
#include "afx/WaitCursor.h"
#include "afx/AfxQt.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "live/WaveOut.h"
#include "ddraw/DDraw.h"

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// How long the station waits for a site's month of recorded days.
constexpr DWORD kMonthAnswerMs = 120000;

class SearchModeTest : public SearchConsoleTest
{
protected:
    // Enters search mode at 2 December 2025, hh:mm of the site's clock.
    void Enter(int hour, int minute)
    {
        ASSERT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, hour, minute, 0)));
        ASSERT_NE(m_console.GetPlayThread(), nullptr);
        ASSERT_TRUE(MonthDaysAnswered());
    }
    // Whether the site's answer of the month's recorded days reached the calendar.
    bool MonthDaysAnswered()
    {
        return PumpUntil([&] { return !m_console.IsMonthDaysWaiting(); });
    }
    SYSTEMTIME PlayFields()
    {
        TIME_ZONE_INFORMATION zone{};
        m_console.GetPlaySiteTimeZone(&zone);
        SYSTEMTIME st{};
        m_console.GetPlayTime().GetLocalSystemTime(&zone, &st, nullptr);
        return st;
    }
    int PlayMinuteOfDay()
    {
        const SYSTEMTIME st = PlayFields();
        return st.wHour * 60 + st.wMinute;
    }
    int PlaySecondOfDay() { return PlayMinuteOfDay() * 60 + PlayFields().wSecond; }
    void Command(UINT id) { m_console.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void CheckCameras(DWORD mask) { CheckSearchCameras(m_console, mask, 4); }
    // Search at 10:00 with camera 1, its first picture shown and its tile enlarged.
    void EnlargeFirstPictureOfCameraOne(CDisplayManager*& display)
    {
        Enter(10, 0);
        CheckCameras(0x1);
        display = m_console.GetDisplayManager();
        ASSERT_NE(display, nullptr);
        Command(IDC_FIRST_FRAME);
        ASSERT_TRUE(PumpUntil([&] { return TilePictured(display, 0); }));
        ASSERT_TRUE(display->GetView()->ToggleSingleCamera(1));
        ASSERT_TRUE(PumpUntil([&] { return g_nZoomedLiveTile == 0; }));
    }
    int Status() { return m_console.GetPlayThread()->GetCurrPlayStatus(); }
    bool Checked(UINT id)
    {
        CSkinButton* b = m_console.GetButton(id);
        return b && b->GetCheck();
    }

    // Pixels of a calendar cell whose green stands out (a day with recordings).
    static int GreenPixels(const QImage& image, const CRect& cell)
    {
        int n = 0;
        for (int y = cell.top; y < cell.bottom; ++y)
            for (int x = cell.left; x < cell.right; ++x)
            {
                const QRgb p = image.pixel(x, y);
                n += qGreen(p) > 150 && qRed(p) < 140;
            }
        return n;
    }
    static CRect CellRect(int i) { return CMainSkinDlg::CalendarCellRect(i); }
    // The pixels (0xRRGGBB) of a row through the middle of the 2 x 2 grid's cell k as the last
    // present left them on the screen.
    static std::vector<DWORD> PresentedRow(CDisplayManager* display, int k)
    {
        std::vector<DWORD> row;
        if (!display->GetView())
            return row;
        const CRect view = display->GetView()->GetViewRect();
        const int left = view.left + view.Width() * (k % 2) / 2 + 8;
        const int width = view.Width() / 2 - 16;
        const int y = view.top + view.Height() * (k / 2) / 2 + view.Height() / 4;
        DDrawReadPrimary(
            [&](const BYTE* bits, LONG pitch, int w, int h)
            {
                for (int x = left; x < left + width && y >= 0 && y < h; ++x)
                    if (x >= 0 && x < w)
                        row.push_back(reinterpret_cast<const DWORD*>(bits + size_t(y) * pitch)[x] &
                                      0xFFFFFF);
            });
        return row;
    }
    // Whether the screen shows a picture in the cell: most of its row is not black.
    // Red pixels of the titles and stamps in the bottom strip of the screen's cell k.
    static int PresentedRedText(CDisplayManager* display, int k)
    {
        if (!display->GetView())
            return 0;
        const CRect view = display->GetView()->GetViewRect();
        const int left = view.left + view.Width() * (k % 2) / 2 + 4;
        const int bottom = view.top + view.Height() * (k / 2 + 1) / 2;
        int red = 0;
        DDrawReadPrimary(
            [&](const BYTE* bits, LONG pitch, int w, int h)
            {
                for (int y = std::max(0, bottom - 40); y < bottom && y < h; ++y)
                    for (int x = std::max(0, left); x < left + view.Width() / 2 - 8 && x < w; ++x)
                    {
                        const DWORD p = reinterpret_cast<const DWORD*>(bits + size_t(y) * pitch)[x];
                        red += (p >> 16 & 0xFF) > 170 && (p >> 8 & 0xFF) < 60 && (p & 0xFF) < 60;
                    }
            });
        return red;
    }

    static bool PresentedPicture(CDisplayManager* display, int k)
    {
        const std::vector<DWORD> row = PresentedRow(display, k);
        size_t lit = 0;
        for (DWORD p : row)
            lit += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF) > 3 * 0x30;
        return !row.empty() && lit * 2 > row.size();
    }
};

TEST_F(SearchModeTest, TheCalendarOnScreenLightsRecordedDaysAndTakesClicks)
{
    Enter(10, 0);
    QImage shot = Shot("search-calendar.png");
    // December 2025: cells 1 to 7 are days 1 to 7, recorded; cell 9 is day 9, not recorded.
    EXPECT_GT(GreenPixels(shot, CellRect(4)), 3);
    EXPECT_EQ(GreenPixels(shot, CellRect(9)), 0);
    const CPoint at = CellRect(6).CenterPoint();
    m_console.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    m_console.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(PlayFields().wDay, 6);
    EXPECT_TRUE(m_console.GetCalendarDays()[6].bSelected);
}

// Whether a search is logged at the site is the session's copy of the log options, loaded at
// connect: the site is not asked again at the entry.
TEST_F(SearchModeTest, SearchLoggingFollowsTheSessionsCopyOfTheLogOptions)
{
    CServiceManager* session = g_pServiceManager;
    ASSERT_NE(session, nullptr);
    // The session keeps the record as the wire packs it: read through a copy.
    tagLOGOPTION off;
    std::memcpy(&off, &session->m_LogOptions, sizeof off);
    ASSERT_NE(off.nRemoteSearch, 0) << "the copy loaded at connect";
    off.nRemoteSearch = 0;
    ASSERT_TRUE(session->SaveSetupToSite(&off, ST_cfgLogOption));
    Enter(10, 0);
    EXPECT_TRUE(PumpUntil([&] { return Log().find("log Search Enter") != std::string::npos; }))
        << Log();
}

TEST_F(SearchModeTest, EnteringShowsTheSearchLayoutAndMarksTheRecordedDays)
{
    Enter(10, 0);
    EXPECT_TRUE(m_console.m_bSearchMode);
    EXPECT_TRUE(g_bSearchLayout);
    EXPECT_EQ(m_console.GetMonthDayMask() & 0xFF, 0x7Fu) << "days 1 to 7 hold recordings";
    EXPECT_NE(Log().find("313 month=2025-12"), std::string::npos);
    // The site logs what it was sent as it reads it.
    EXPECT_TRUE(PumpUntil([&] { return Log().find("log Search Enter") != std::string::npos; }))
        << Log();
    EXPECT_EQ(PlayMinuteOfDay(), 600);
    // December 2025 begins on a Monday: cell 0 is 30 November.
    const auto* cells = m_console.GetCalendarDays();
    EXPECT_FALSE(cells[0].bInMonth);
    EXPECT_EQ(cells[0].nDay, 30);
    for (int i = 1; i <= 31; ++i)
    {
        EXPECT_TRUE(cells[i].bInMonth) << i;
        EXPECT_EQ(cells[i].nDay, i);
        EXPECT_EQ(cells[i].bRecorded != 0, i <= 7) << i;
        EXPECT_EQ(cells[i].bSelected != 0, i == 2) << i;
    }
    EXPECT_FALSE(cells[32].bInMonth);
    EXPECT_EQ(cells[32].nDay, 1);
    // The title-bar buttons give way to the search face's logo, and come back on leaving.
    const auto shown = [&](UINT id)
    {
        CSkinButton* b = m_console.GetButton(id);
        return b && b->IsWindowVisible();
    };
    for (UINT id : {UINT(IDC_SEARCH_CLOSE), UINT(IDC_MINIMIZE), UINT(IDC_HELP_BUTTON)})
        EXPECT_FALSE(shown(id)) << id;
    EXPECT_TRUE(shown(IDC_TWO_WAY_AUDIO));
    // Search again while searching does nothing.
    CPlayThreadControl* thread = m_console.GetPlayThread();
    m_console.OnSearch();
    EXPECT_EQ(m_console.GetPlayThread(), thread);
    // The played sound's output lives through search mode; Audio Play Set shows its volume
    // window when the machine has a mixer.
    ASSERT_NE(m_console.GetWaveOut(), nullptr);
    Command(IDC_AUDIO_PLAY_SET);
    m_console.LeaveSearchMode();
    EXPECT_EQ(m_console.GetWaveOut(), nullptr);
    for (UINT id : {UINT(IDC_SEARCH_CLOSE), UINT(IDC_MINIMIZE), UINT(IDC_HELP_BUTTON)})
        EXPECT_TRUE(shown(id)) << id;
}

// A save drive where the site's recordings cannot be kept (a file stands where their folder
// goes): search is not entered, and the operator is told why instead of a search that plays
// nothing.
TEST_F(SearchModeTest, AStoreThatCannotBeMadeIsToldAndSearchIsNotEntered)
{
    TempFolder drive("norvale-save-drive");
    std::ofstream(drive / "qdb") << "a file where the recordings' folder goes";
    const std::string name = std::string("NORVALE_DRIVE_") +
                             char(toupper(static_cast<unsigned char>(m_console.GetSaveDrive())));
    {
        ScopedEnv saveDrive(name.c_str(), drive.String().c_str());
        EXPECT_FALSE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
    }
    EXPECT_FALSE(m_console.m_bSearchMode);
    EXPECT_EQ(m_console.GetPlayThread(), nullptr);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_SEARCH_STORE_FAILED_MSG")));
    // With the drive usable again, search opens.
    Enter(10, 0);
    EXPECT_TRUE(m_console.m_bSearchMode);
}

TEST_F(SearchModeTest, CalendarDaysMoveThePlayDateOnlyToRecordedDays)
{
    Enter(10, 3);
    struct Case
    {
        int cell;
        int day; // the play date afterwards
    };
    // Day 9 and the next month's days hold no recordings; day 5 does.
    for (const Case& c : {Case{9, 2}, Case{33, 2}, Case{5, 5}, Case{5, 5}})
    {
        Command(IDC_CALENDAR_DAY_FIRST + UINT(c.cell));
        EXPECT_EQ(PlayFields().wDay, c.day) << "cell " << c.cell;
        EXPECT_EQ(PlayMinuteOfDay(), 603) << "the hour and minute are kept";
    }
    EXPECT_TRUE(m_console.GetCalendarDays()[5].bSelected);
    EXPECT_FALSE(m_console.GetCalendarDays()[2].bSelected);
}

// A chosen day is selected in the calendar as it stands: today's cell too, although a day
// without recordings (the simulator records days 1 to 7 only).
TEST_F(SearchModeTest, TheChosenCalendarCellIsSelectedTodaysToo)
{
    ASSERT_TRUE(m_console.EnterSearchMode(0, CTime::GetCurrentTime()));
    ASSERT_TRUE(MonthDaysAnswered());
    const CMainDlg::tagCALENDARDAY* days = m_console.GetCalendarDays();
    int today = -1, third = -1;
    for (int i = 0; i < CMainDlg::CALENDAR_CELLS; ++i)
    {
        if (days[i].bToday)
            today = i;
        if (days[i].bInMonth && days[i].nDay == 3)
            third = i;
    }
    ASSERT_GE(today, 0);
    ASSERT_GE(third, 0);
    for (int cell : {third, today})
    {
        Command(IDC_CALENDAR_DAY_FIRST + UINT(cell));
        EXPECT_EQ(PlayFields().wDay, days[cell].nDay) << cell;
        for (int i = 0; i < CMainDlg::CALENDAR_CELLS; ++i)
            EXPECT_EQ(days[i].bSelected != 0, i == cell) << "cell " << i << " after " << cell;
    }
}

TEST_F(SearchModeTest, PlayButtonsDriveThePlayThread)
{
    Enter(10, 0);
    // No camera chosen: the operator is told and nothing plays.
    Command(IDC_PLAY);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_FALSE(Checked(IDC_PLAY));
    EXPECT_EQ(Status(), CQThreadPlay::STATUS_STOPPED);

    CheckCameras(0xF);
    EXPECT_EQ(m_console.GetPlayCameras(), 0xFu);
    Command(IDC_PLAY);
    EXPECT_TRUE(Checked(IDC_PLAY));
    ASSERT_TRUE(PumpUntil([&] { return PlaySecondOfDay() >= 600 * 60 + 3; }))
        << "the shown frames move the play position\n"
        << Log();
    Command(IDC_STOP);
    EXPECT_FALSE(Checked(IDC_PLAY));
    ASSERT_TRUE(PumpUntil([&] { return Status() == CQThreadPlay::STATUS_STOPPED; }));

    // Last goes to the day's last frame (camera 4's motion minute), First to its first.
    CDisplayManager* display = m_console.GetDisplayManager();
    ASSERT_NE(display, nullptr);
    Command(IDC_LAST_FRAME);
    ASSERT_TRUE(PumpUntil([&] { return PlayMinuteOfDay() == 12 * 60 + 3; }));
    // The day ends with camera 4's motion minute: its picture fills the grid's last cell.
    ASSERT_TRUE(PumpUntil([&] { return TilePictured(display, 3); }))
        << "camera 4 in the grid's last cell";
    Shot("search-last.png");
    Command(IDC_FIRST_FRAME);
    ASSERT_TRUE(PumpUntil([&] { return PlaySecondOfDay() == 600 * 60; }));
    // The day starts with camera 1 (10:00): its picture fills the grid's first cell.
    ASSERT_TRUE(PumpUntil([&] { return TilePictured(display, 0); }))
        << "camera 1 in the grid's first cell";
    Shot("search-first.png");
    ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
    Command(IDC_STEP_FORWARD);
    ASSERT_TRUE(PumpUntil([&] { return PlaySecondOfDay() > 600 * 60; }));
    const int stepped = PlaySecondOfDay();
    ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
    Command(IDC_STEP_BACK);
    ASSERT_TRUE(PumpUntil([&] { return PlaySecondOfDay() < stepped; }));

    // Backward play from 10:04 goes back in time; Play's check follows the thread.
    ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
    Command(IDC_MINUTE_UP);
    Command(IDC_MINUTE_UP);
    Command(IDC_MINUTE_UP);
    Command(IDC_MINUTE_UP);
    EXPECT_EQ(PlayMinuteOfDay(), 604);
    Command(IDC_BACK_PLAY);
    EXPECT_TRUE(Checked(IDC_BACK_PLAY));
    ASSERT_TRUE(PumpUntil([&] { return PlaySecondOfDay() < 603 * 60; }));
    Command(IDC_STOP);
    EXPECT_FALSE(Checked(IDC_BACK_PLAY));
}

// While the site's recordings play, the search controls (the cameras, the search window's time
// line and day) stay as they are; Stop and the play buttons stay usable, and Stop gives the
// controls back.
TEST_F(SearchModeTest, PlayHoldsTheSearchControlsButNotStop)
{
    Enter(10, 0);
    CheckCameras(0xF);
    const auto enabled = [&](UINT id)
    {
        CSkinButton* button = m_console.GetButton(id);
        return button && button->IsWindowEnabled();
    };
    ASSERT_TRUE(PumpUntil([&] { return m_console.IsSearchControlsEnabled(); }));
    Command(IDC_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return !m_console.IsSearchControlsEnabled(); }))
        << "held while it plays";
    EXPECT_FALSE(enabled(IDC_SEARCH_CAMERA_FIRST));
    for (const UINT id : {IDC_STOP, IDC_PLAY, IDC_BACK_PLAY})
        EXPECT_TRUE(enabled(id)) << id;
    Command(IDC_STOP);
    ASSERT_TRUE(PumpUntil([&] { return m_console.IsSearchControlsEnabled(); }))
        << "given back once stopped";
    EXPECT_TRUE(enabled(IDC_SEARCH_CAMERA_FIRST));
    EXPECT_FALSE(Checked(IDC_PLAY));
}

// Each picture a step or a play brings reaches the screen, the last one too: one that comes
// within the renderer's interval of the picture before is presented once the interval is over.
TEST_F(SearchModeTest, EveryPlayedPictureReachesTheScreen)
{
    Enter(10, 0);
    CheckCameras(0xF);
    CDisplayManager* display = m_console.GetDisplayManager();
    ASSERT_NE(display, nullptr);
    // One press: the step's single picture reaches the screen even when its present is held
    // back, the view was made anew since a present was last owed, or the cameras were just laid
    // out again over the texts and clears of the layout before.
    const auto stepShows = [&](UINT step, int cell)
    {
        EXPECT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
        Command(step);
        return PumpUntil([&] { return PresentedPicture(display, cell); });
    };
    ASSERT_TRUE(stepShows(IDC_LAST_FRAME, 3))
        << "camera 4's last picture on the screen's last cell";
    EXPECT_FALSE(PresentedPicture(display, 0));
    ASSERT_TRUE(stepShows(IDC_FIRST_FRAME, 0))
        << "camera 1's first picture on the screen's first cell";
    // Play moves the screen's picture on, again and again.
    ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
    Command(IDC_PLAY);
    std::vector<DWORD> shown = PresentedRow(display, 0);
    for (int change = 0; change < 3; ++change)
    {
        ASSERT_TRUE(PumpUntil([&] { return PresentedRow(display, 0) != shown; }))
            << "change " << change;
        shown = PresentedRow(display, 0);
    }
    Command(IDC_STOP);
}

// A tile shows a picture of the time shown, or none: First after Last, a day chosen in the
// calendar and the hour moved each leave no picture and no stamp of the old position on the
// screen; the new position's pictures come as the play thread brings them.
TEST_F(SearchModeTest, AJumpLeavesNoPictureOfTheOldPosition)
{
    Enter(10, 0);
    CheckCameras(0xF);
    CDisplayManager* display = m_console.GetDisplayManager();
    ASSERT_NE(display, nullptr);
    const auto idle = [&]
    { return PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }); };
    const auto empty = [&](int cell)
    {
        return !PresentedPicture(display, cell) && PresentedRedText(display, cell) == 0 &&
               display->GetView() && display->GetView()->GetTileTime(cell).GetTime() == 0;
    };
    const auto last = [&]
    {
        EXPECT_TRUE(idle());
        Command(IDC_LAST_FRAME);
        return PumpUntil([&] { return PresentedPicture(display, 3); });
    };
    ASSERT_TRUE(last()) << "camera 4 at the day's end";
    ASSERT_TRUE(PumpUntil([&] { return PresentedRedText(display, 3) > 0; }))
        << "camera 4's title and stamp";
    ASSERT_TRUE(idle());
    Command(IDC_FIRST_FRAME);
    ASSERT_TRUE(PumpUntil([&] { return PresentedPicture(display, 0); })) << "camera 1 at 10:00";
    EXPECT_TRUE(PumpUntil([&] { return empty(3); })) << "camera 4's picture of the day's end";
    Shot("search-first-after-last.png");

    const struct
    {
        const char* what;
        UINT id;
    } jumps[] = {{"a day chosen in the calendar", IDC_CALENDAR_DAY_FIRST + 5},
                 {"the hour moved", IDC_HOUR_UP}};
    for (const auto& jump : jumps)
    {
        ASSERT_TRUE(last()) << jump.what;
        ASSERT_TRUE(idle());
        Command(jump.id);
        EXPECT_TRUE(PumpUntil([&] { return empty(0) && empty(1) && empty(2) && empty(3); }))
            << jump.what;
    }
}

TEST_F(SearchModeTest, SpeedDelayAndDateStepsWrap)
{
    Enter(23, 59);
    struct Step
    {
        UINT id;
        int speed, delayStep;
    };
    // Connected: the speed runs 0..1; the delay 0..50.
    for (const Step& s :
         {Step{IDC_SPEED_UP, 1, 0}, Step{IDC_SPEED_UP, 0, 0}, Step{IDC_SPEED_DOWN, 1, 0},
          Step{IDC_DELAY_DOWN, 1, 50}, Step{IDC_DELAY_UP, 1, 0}})
    {
        Command(s.id);
        EXPECT_EQ(m_console.GetSkipCount(), s.speed) << s.id;
        EXPECT_EQ(m_console.m_nDelayStep, s.delayStep) << s.id;
    }
    EXPECT_EQ(m_console.GetPlayDelay(), CQUtil::GetDelay(0));

    struct DateStep
    {
        UINT id;
        int year, month, day, hour, minute;
    };
    // From 2025-12-02 23:59: each field wraps within the next larger one.
    const DateStep steps[] = {
        {IDC_MINUTE_UP, 2025, 12, 2, 23, 0},   {IDC_MINUTE_DOWN, 2025, 12, 2, 23, 59},
        {IDC_HOUR_UP, 2025, 12, 2, 0, 59},     {IDC_HOUR_DOWN, 2025, 12, 2, 23, 59},
        {IDC_DAY_DOWN, 2025, 12, 1, 23, 59},   {IDC_DAY_DOWN, 2025, 12, 31, 23, 59},
        {IDC_DAY_UP, 2025, 12, 1, 23, 59},     {IDC_MONTH_UP, 2025, 1, 1, 23, 59},
        {IDC_MONTH_DOWN, 2025, 12, 1, 23, 59}, {IDC_YEAR_UP, 2026, 12, 1, 23, 59},
        {IDC_YEAR_DOWN, 2025, 12, 1, 23, 59},
    };
    for (const DateStep& s : steps)
    {
        Command(s.id);
        const SYSTEMTIME st = PlayFields();
        EXPECT_EQ(st.wYear, s.year) << s.id;
        EXPECT_EQ(st.wMonth, s.month) << s.id;
        EXPECT_EQ(st.wDay, s.day) << s.id;
        EXPECT_EQ(st.wHour, s.hour) << s.id;
        EXPECT_EQ(st.wMinute, s.minute) << s.id;
        EXPECT_EQ(st.wSecond, 0) << s.id;
        // A month step asks the site for the new month's recorded days (the next step's
        // month is asked for instead when it comes before the site is asked).
        if (s.id == IDC_MONTH_UP)
        {
            EXPECT_TRUE(
                PumpUntil([&] { return Log().find("313 month=2025-1\n") != std::string::npos; }))
                << Log();
        }
    }
}

TEST_F(SearchModeTest, CloseLeavesSearchModeAndEndsThePlayThread)
{
    Enter(10, 0);
    CheckCameras(0x1);
    Command(IDC_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return PlaySecondOfDay() > 600 * 60; }));
    // With a packet half received the command comes back once the packet is complete.
    m_console.OnCloseButton();
    ASSERT_TRUE(PumpUntil([&] { return !m_console.m_bSearchMode; }));
    EXPECT_FALSE(g_bSearchLayout);
    EXPECT_EQ(m_console.GetPlayThread(), nullptr);
    // The site logs what it was sent as it reads it.
    EXPECT_TRUE(PumpUntil([&] { return Log().find("log Search Exit") != std::string::npos; }))
        << Log();
}

TEST_F(SearchModeTest, APlayThreadReportingFasterThanTheConsoleReadsLeavesRoomInItsQueue)
{
    Enter(10, 0);
    // More reports than the console's queue holds, none read meanwhile; the last ones match
    // the idle play thread's own (nothing plays).
    for (int i = MAX_POSTED_MESSAGES + 1; i >= 0; --i)
    {
        m_console.GetPlayNotices().SetPlayButtonState(TRUE, i % 2);
        m_console.GetPlayNotices().SetPlayButtonState(FALSE, i % 2);
        m_console.GetPlayNotices().NotifyPlaySearch(TRUE, 0);
    }
    // A session's message (a lost site, say) still finds room.
    EXPECT_TRUE(::PostMessage(m_console.m_hWnd, WM_NULL, 0, 0));
    ASSERT_TRUE(PumpUntil([&] { return !Checked(IDC_PLAY) && !Checked(IDC_BACK_PLAY); }));
    EXPECT_TRUE(m_console.IsSearchControlsEnabled());
}

// The play thread reports its buttons at every picture it plays: only a change reaches the
// console's queue.
TEST_F(SearchModeTest, OnlyAChangedPlayButtonIsPosted)
{
    Enter(10, 0);
    const auto noticeWaiting = [&]
    {
        MSG msg{};
        return ::PeekMessage(&msg, m_console.m_hWnd, CMainDlg::WM_PLAY_NOTICE,
                             CMainDlg::WM_PLAY_NOTICE, PM_NOREMOVE) != FALSE;
    };
    // The idle thread reports both buttons unchecked and the search done each time it wakes.
    // Checked from the play thread itself, between its steps, with the search told busy, they
    // are unchecked and the controls enabled again by its next report: once all of that is
    // shown, the thread sleeps and no report of its own can cross the table below (the buttons
    // alone can be shown before the thread's search report is posted).
    bool checkedOnPlayThread = false;
    m_console.GetPlayThread()->RunOnPlayThread(
        [&]
        {
            m_console.GetPlayNotices().SetPlayButtonState(TRUE, 1);
            m_console.GetPlayNotices().SetPlayButtonState(FALSE, 1);
            m_console.GetPlayNotices().NotifyPlaySearch(FALSE, 0);
            return 0;
        },
        [&](HANDLE done)
        {
            checkedOnPlayThread =
                PumpUntil([&] { return WaitForSingleObject(done, 0) == WAIT_OBJECT_0; });
        });
    ASSERT_TRUE(checkedOnPlayThread);
    const auto controlsEnabled = [&]
    {
        CSkinButton* camera = m_console.GetButton(IDC_SEARCH_CAMERA_FIRST);
        return camera && camera->IsWindowEnabled();
    };
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return !noticeWaiting() && !Checked(IDC_PLAY) && !Checked(IDC_BACK_PLAY) &&
                   controlsEnabled();
        }));
    struct Report
    {
        int forward, checked;
        bool posted;
    };
    for (const Report& r : {Report{1, 0, false}, Report{0, 0, false}, Report{1, 1, true},
                            Report{1, 1, false}, Report{0, 1, true}, Report{1, 0, true}})
    {
        m_console.GetPlayNotices().SetPlayButtonState(r.forward, r.checked);
        EXPECT_EQ(noticeWaiting(), r.posted) << r.forward << " " << r.checked;
        ASSERT_TRUE(PumpUntil([&] { return !noticeWaiting(); }));
    }
    EXPECT_TRUE(Checked(IDC_BACK_PLAY));
    EXPECT_FALSE(Checked(IDC_PLAY));
}

// A frame's time moves the play position within its day only; the day boundary's modes pass the
// fields through 23:59 or 00:00 and end on the time too; the hour and minute setters keep the
// rest of the position.
TEST_F(SearchModeTest, PlayTimeSettersKeepToTheDay)
{
    Enter(10, 3);
    TIME_ZONE_INFORMATION zone{};
    m_console.GetPlaySiteTimeZone(&zone);
    const auto at = [&](int day, int hour, int minute, int second)
    {
        CQTime t;
        t.SetLocalTime(2025, 12, day, hour, minute, second, 0, &zone, 1);
        return t;
    };
    struct Case
    {
        CQTime time;
        int mode;
        BOOL result;
        int secondOfDay; // afterwards
    };
    const Case cases[] = {
        {at(2, 11, 30, 5), 0, TRUE, (11 * 60 + 30) * 60 + 5},
        {at(2, 11, 30, 5), 0, TRUE, (11 * 60 + 30) * 60 + 5},
        {at(3, 0, 0, 0), 0, FALSE, (11 * 60 + 30) * 60 + 5}, // the next day: unchanged
        {at(2, 23, 59, 58), 1, TRUE, (23 * 60 + 59) * 60 + 58},
        {at(2, 0, 0, 1), 2, TRUE, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(m_console.SetPlayTimeSameDay(c.time, c.mode), c.result) << c.secondOfDay;
        EXPECT_EQ(PlaySecondOfDay(), c.secondOfDay);
        EXPECT_EQ(PlayFields().wDay, 2);
    }
    struct Field
    {
        int hour, minute;
        int secondOfDay;
    };
    // From 00:00:01: out of range and unchanged values are ignored.
    for (const Field& f :
         {Field{24, -1, 1}, Field{-1, 60, 1}, Field{0, 0, 1}, Field{13, -1, 13 * 3600 + 1},
          Field{-1, 45, (13 * 60 + 45) * 60}, Field{23, 59, (23 * 60 + 59) * 60}})
    {
        if (f.hour != -1)
            m_console.SetPlayHour(f.hour);
        if (f.minute != -1)
            m_console.SetPlayMinute(f.minute);
        EXPECT_EQ(PlaySecondOfDay(), f.secondOfDay) << f.hour << ":" << f.minute;
        EXPECT_EQ(PlayFields().wDay, 2);
    }
}

// The search window's chosen time moves the play position; another month's days are asked for.
TEST_F(SearchModeTest, GoToPlayTimeMovesThePositionAndTheCalendar)
{
    Enter(10, 0);
    SYSTEMTIME to{};
    to.wYear = 2025;
    to.wMonth = 11;
    to.wDay = 5;
    to.wHour = 10;
    to.wMinute = 2;
    to.wSecond = 30;
    m_console.GoToPlayTime(to);
    const SYSTEMTIME st = PlayFields();
    EXPECT_EQ(st.wMonth, 11);
    EXPECT_EQ(st.wDay, 5);
    EXPECT_EQ(PlaySecondOfDay(), (10 * 60 + 2) * 60 + 30);
    ASSERT_TRUE(MonthDaysAnswered());
    EXPECT_NE(Log().find("313 month=2025-11"), std::string::npos) << Log();
    EXPECT_TRUE(m_console.GetCalendarDays()[5 + 5].bSelected)
        << "November 2025 starts on a Saturday";
}

// A camera beyond what the renderer's memory holds goes back unchecked with the message.
TEST_F(SearchModeTest, ACameraTheVideoMemoryCannotHoldIsNotAdded)
{
    CNarrowVideoMemory narrow;
    ASSERT_TRUE(narrow.Ok());
    Enter(10, 0);
    for (UINT i = 0; i < 16; ++i)
        if (CSkinButton* b = m_console.GetButton(IDC_SEARCH_CAMERA_FIRST + i))
            b->SetCheck(1);
    Command(IDC_SEARCH_CAMERA_FIRST);
    ASSERT_EQ(m_console.GetPlayCameras(), 0xFFFFu);
    EXPECT_TRUE(m_boxes.empty());
    CSkinButton* seventeenth = m_console.GetButton(IDC_SEARCH_CAMERA_FIRST + 16);
    ASSERT_NE(seventeenth, nullptr);
    seventeenth->SetCheck(1);
    Command(IDC_SEARCH_CAMERA_FIRST + 16);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("\n17"), std::string::npos) << m_boxes[0];
    EXPECT_FALSE(seventeenth->GetCheck());
    EXPECT_EQ(m_console.GetPlayCameras(), 0xFFFFu);
}

// A tile enlarged on the search face takes the sliders: brightness by steps of 5 between 50 and
// 200, the picture's size by steps never below its own size nor beyond the video area, a grabbed
// size thumb changing nothing until released, Original size and a second click starting again.
TEST_F(SearchModeTest, SlidersChangeTheEnlargedPicture)
{
    Enter(10, 0);
    CheckCameras(0xF);
    CDisplayManager* display = m_console.GetDisplayManager();
    ASSERT_NE(display, nullptr);
    Command(IDC_FIRST_FRAME);
    ASSERT_TRUE(PumpUntil([&] { return TilePictured(display, 0); }));
    const COemProfile profile;
    const CPoint brightnessTrack(profile.m_ptBrightnessTrack.x, profile.m_ptBrightnessTrack.y);
    const CPoint sizeTrack(profile.m_ptSizeTrack.x, profile.m_ptSizeTrack.y);
    const int step = profile.m_rcTrackExtent.a / 14;
    const int thumb = profile.m_szThumb.x;
    const auto click = [&](CPoint at)
    {
        m_console.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        m_console.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    };
    // No tile enlarged: the sliders do nothing.
    const CPoint middle = m_console.m_ptBrightnessThumb;
    EXPECT_EQ(middle.x, brightnessTrack.x + profile.m_rcTrackExtent.a / 2 - thumb / 2);
    click(CPoint(middle.x + thumb + 2, brightnessTrack.y + 4));
    EXPECT_EQ(m_console.m_nBrightness, 100);

    ASSERT_TRUE(display->GetView()->ToggleSingleCamera(1));
    ASSERT_TRUE(PumpUntil([&] { return g_nZoomedLiveTile == 0; }));
    click(CPoint(middle.x + thumb + 2, brightnessTrack.y + 4));
    EXPECT_EQ(m_console.m_nBrightness, 105);
    EXPECT_EQ(m_console.m_ptBrightnessThumb.x, middle.x + 2 * step);
    // Left of the thumb: 5 darker each time, until the thumb stands at the track's start.
    int expected = 105;
    for (int i = 0; i < 12; ++i)
    {
        const CPoint at(brightnessTrack.x + 1, brightnessTrack.y + 4);
        expected -= m_console.m_ptBrightnessThumb.x > at.x ? 5 : 0;
        click(at);
        EXPECT_EQ(m_console.m_nBrightness, std::max(50, expected));
    }
    EXPECT_EQ(m_console.m_ptBrightnessThumb.x, brightnessTrack.x);
    EXPECT_LT(m_console.m_nBrightness, 100);

    int steps = 0;
    const SIZE native =
        CMainDlg::NativePictureSize(int(m_console.SelectedTilePictureSize().cx), &steps);
    const CRect area = CMainDlg::SearchVideoArea();
    const auto size = [&]
    { return CSize(m_console.m_rcEnlarged.right, m_console.m_rcEnlarged.bottom); };
    const CPoint beyondThumb(sizeTrack.x + profile.m_rcTrackExtent.a + 2, sizeTrack.y + 4);
    click(beyondThumb);
    EXPECT_EQ(size(), CSize(320 + 8 * steps, 240 + 6 * steps));
    for (int i = 0; i < 30; ++i)
        click(beyondThumb);
    EXPECT_EQ(size(), CSize(area.Width(), area.Height()));
    EXPECT_EQ(m_console.m_rcEnlarged.left, area.left);
    for (int i = 0; i < 40; ++i)
        click(CPoint(sizeTrack.x + 1, sizeTrack.y + 4));
    EXPECT_EQ(size(), CSize(native.cx, native.cy));
    EXPECT_EQ(m_console.m_rcEnlarged.left, area.left + area.Width() / 2 - native.cx / 2);
    EXPECT_EQ(m_console.m_ptSizeThumb.x, sizeTrack.x);

    // Grabbed: the thumb stays while the mouse moves, and lets go on release.
    const CPoint onThumb(m_console.m_ptSizeThumb.x + thumb / 2, sizeTrack.y + 4);
    m_console.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onThumb.x, onThumb.y));
    EXPECT_TRUE(m_console.m_bSizeThumbDrag);
    m_console.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(onThumb.x + 40, onThumb.y));
    EXPECT_EQ(m_console.m_ptSizeThumb.x, sizeTrack.x);
    m_console.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(onThumb.x + 40, onThumb.y));
    EXPECT_FALSE(m_console.m_bSizeThumbDrag);
    EXPECT_EQ(size(), CSize(native.cx, native.cy));

    click(beyondThumb);
    Command(IDC_ORIGINAL_SIZE);
    EXPECT_EQ(size(), CSize(native.cx, native.cy));
    EXPECT_EQ(m_console.m_ptSizeThumb.x, sizeTrack.x);

    // The second click on the tile: back in the grid, the sliders start again.
    ASSERT_TRUE(display->GetView()->ToggleSingleCamera(1));
    ASSERT_TRUE(PumpUntil([&] { return g_nZoomedLiveTile == -1; }));
    EXPECT_EQ(m_console.m_nBrightness, 100);
    EXPECT_EQ(m_console.m_ptBrightnessThumb, middle);
    EXPECT_EQ(m_console.GetPlayCameras(), 0xFu);
}

// The enlarged picture stays centred in the video area at whatever size: Original size after
// the picture grew puts it back in the middle, and a release of the size thumb shows it there.
TEST_F(SearchModeTest, TheEnlargedPictureStaysCentredAfterOriginalSize)
{
    CDisplayManager* display = nullptr;
    ASSERT_NO_FATAL_FAILURE(EnlargeFirstPictureOfCameraOne(display));
    const COemProfile profile;
    const CPoint beyondThumb(profile.m_ptSizeTrack.x + profile.m_rcTrackExtent.a + 2,
                             profile.m_ptSizeTrack.y + 4);
    for (int i = 0; i < 3; ++i)
    {
        m_console.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(beyondThumb.x, beyondThumb.y));
        m_console.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(beyondThumb.x, beyondThumb.y));
    }
    const SIZE native = CMainDlg::NativePictureSize(int(m_console.SelectedTilePictureSize().cx));
    ASSERT_GT(m_console.m_rcEnlarged.right, native.cx) << "the picture grew";
    Command(IDC_ORIGINAL_SIZE);
    const CRect area = CMainDlg::SearchVideoArea();
    const CPoint centred(area.left + area.Width() / 2 - native.cx / 2,
                         area.top + area.Height() / 2 - native.cy / 2);
    EXPECT_EQ(CPoint(m_console.m_rcEnlarged.left, m_console.m_rcEnlarged.top), centred);
    EXPECT_EQ(CSize(m_console.m_rcEnlarged.right, m_console.m_rcEnlarged.bottom),
              CSize(native.cx, native.cy));
    // Grabbed and let go: the picture is shown where the console keeps it, in the middle.
    const CPoint onThumb(m_console.m_ptSizeThumb.x + profile.m_szThumb.x / 2,
                         profile.m_ptSizeTrack.y + 4);
    m_console.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onThumb.x, onThumb.y));
    ASSERT_TRUE(m_console.m_bSizeThumbDrag);
    m_console.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(onThumb.x, onThumb.y));
    const CRect shown = display->GetView()->GetViewRect();
    EXPECT_EQ(shown.TopLeft(), centred);
    EXPECT_EQ(shown.Size(), CSize(native.cx, native.cy));
}

// A search left while the size thumb is held (the button still down) leaves no grab behind:
// the next search does not take its first button release for the end of a drag.
TEST_F(SearchModeTest, ASizeThumbHeldAtTheEndIsLetGoInTheNextSearch)
{
    CDisplayManager* display = nullptr;
    ASSERT_NO_FATAL_FAILURE(EnlargeFirstPictureOfCameraOne(display));
    const COemProfile profile;
    const CPoint onThumb(m_console.m_ptSizeThumb.x + profile.m_szThumb.x / 2,
                         profile.m_ptSizeTrack.y + 4);
    m_console.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(onThumb.x, onThumb.y));
    ASSERT_TRUE(m_console.m_bSizeThumbDrag);
    m_console.LeaveSearchMode();

    Enter(10, 0);
    EXPECT_FALSE(m_console.m_bSizeThumbDrag);
    EXPECT_EQ(m_console.m_ptSizeThumb.x, profile.m_ptSizeTrack.x);
}

// An entry that finds the grid open with pictures in it (a site left with its live view on
// leaves it so; here the search before does) hides it and keeps none of them: the grid shows
// again with the first played picture.
TEST_F(SearchModeTest, AnEntryHidesTheOpenGridAndItsPicturesUntilTheFirstPlayed)
{
    Enter(10, 0);
    CheckCameras(0x1);
    CDisplayManager* display = m_console.GetDisplayManager();
    ASSERT_NE(display, nullptr);
    CVideoViewDlg* view = display->GetView();
    ASSERT_NE(view, nullptr);
    Command(IDC_FIRST_FRAME);
    ASSERT_TRUE(PumpUntil([&] { return TilePictured(display, 0) && view->IsWindowVisible(); }));

    ASSERT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
    ASSERT_TRUE(MonthDaysAnswered());
    EXPECT_FALSE(view->IsWindowVisible());
    for (int tile = 0; tile < CVideoViewDlg::TILES; ++tile)
        EXPECT_FALSE(TilePictured(display, tile)) << tile;
    CheckCameras(0x1);
    Command(IDC_FIRST_FRAME);
    EXPECT_TRUE(PumpUntil([&] { return TilePictured(display, 0) && view->IsWindowVisible(); }));
    EXPECT_TRUE(PumpUntil([&] { return PresentedPicture(display, 0); }));
}

TEST(DateListLineTest, DaysAreWrittenAndReadBack)
{
    EXPECT_EQ(CDateListDlg::FormatLine(2025, 12, 5), "2025-12- 5");
    EXPECT_EQ(CDateListDlg::FormatLine(2026, 1, 31), "2026- 1-31");
    struct Case
    {
        const char* line;
        BOOL ok;
        int year, month, day;
    };
    for (const Case& c : {Case{"2025-12- 5", TRUE, 2025, 12, 5},
                          Case{"2026- 1-31", TRUE, 2026, 1, 31}, Case{"2026-13- 1", FALSE, 0, 0, 0},
                          Case{"2026- 1- 0", FALSE, 0, 0, 0}, Case{"2026- 1-3", FALSE, 0, 0, 0},
                          Case{"2026-x1- 3", FALSE, 0, 0, 0}, Case{"", FALSE, 0, 0, 0}})
    {
        int year = 0, month = 0, day = 0;
        EXPECT_EQ(CDateListDlg::ParseLine(c.line, &year, &month, &day), c.ok) << c.line;
        if (c.ok)
        {
            EXPECT_EQ(year, c.year);
            EXPECT_EQ(month, c.month);
            EXPECT_EQ(day, c.day);
        }
    }
}

// The date button lists the month's recorded days, the last one chosen at opening; the chosen
// day is played from the current hour and minute. Without recorded days OK stays disabled.
TEST_F(SearchModeTest, TheDateListChoosesARecordedDay)
{
    Enter(10, 3);
    std::vector<std::string> lines;
    int selected = -1;
    BOOL okEnabled = FALSE;
    int choose = -1; // the line to choose, -1: Cancel
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            auto* dialog = dynamic_cast<CDateListDlg*>(&window);
            if (!dialog)
                return IDCANCEL;
            auto* list = static_cast<CListBox*>(dialog->GetDlgItem(CDateListDlg::IDC_DATE_LIST));
            lines.clear();
            for (int i = 0; i < list->GetCount(); ++i)
            {
                CString line;
                list->GetText(i, line);
                lines.push_back(line.GetString());
            }
            selected = list->GetCurSel();
            okEnabled = dialog->GetDlgItem(IDOK)->IsWindowEnabled();
            if (choose < 0)
                return IDCANCEL;
            list->SetCurSel(choose);
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(CDateListDlg::IDC_DATE_LIST, LBN_DBLCLK),
                                LPARAM(list->m_hWnd));
            return IDOK;
        });
    choose = 4;
    Command(IDC_SELECT_DATE);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines.front(), "2025-12- 1");
    EXPECT_EQ(lines.back(), "2025-12- 7");
    EXPECT_EQ(selected, 6);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(PlayFields().wDay, 5);
    EXPECT_EQ(PlayMinuteOfDay(), 603);
    EXPECT_TRUE(m_console.GetCalendarDays()[5].bSelected);

    m_console.m_dwMonthDayMask = 0;
    choose = -1;
    Command(IDC_SELECT_DATE);
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(PlayFields().wDay, 5);
    AfxSetModalHook(nullptr);
}

// Pixels of the calendar's month line in the yellow of its wait for the month's recorded days.
int MonthWaitPixels(const QImage& image)
{
    int n = 0;
    const CRect line = CMainSkinDlg::CalendarRect();
    for (int y = line.top; y < line.top + 14; ++y)
        for (int x = line.left; x < line.right && x < image.width(); ++x)
        {
            const QRgb p = image.pixel(x, y);
            n += qRed(p) > 190 && qGreen(p) > 160 && qBlue(p) < 110;
        }
    return n;
}

// A site that takes every request and answers none while the console enters search: the
// search face opens at once, shows that the month's recorded days are still being asked, keeps
// its clock going and takes a camera click; the answers come when the site goes on.
TEST_F(SearchModeTest, ASiteThatIsSlowToAnswerLeavesTheConsoleAliveAtTheEntry)
{
    ASSERT_TRUE(m_sim.Freeze(true));
    ASSERT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
    EXPECT_TRUE(m_console.m_bSearchMode);
    EXPECT_TRUE(m_console.IsMonthDaysWaiting());
    EXPECT_GT(MonthWaitPixels(Shot("search-month-wait.png")), 3) << "the wait is shown";
    const QImage clock = ClockPicture(m_console);
    EXPECT_TRUE(PumpUntil([&] { return ClockPicture(m_console) != clock; }))
        << "the clock goes on while the site says nothing";
    CSkinButton* camera = m_console.GetButton(IDC_SEARCH_CAMERA_FIRST);
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->IsWindowEnabled());
    CheckCameras(0x1);
    EXPECT_EQ(m_console.GetPlayCameras(), 0x1u) << "the click is taken while the site waits";
    EXPECT_TRUE(m_console.IsMonthDaysWaiting());

    ASSERT_TRUE(m_sim.Freeze(false));
    ASSERT_TRUE(MonthDaysAnswered());
    EXPECT_EQ(m_console.GetMonthDayMask() & 0xFF, 0x7Fu) << "days 1 to 7 hold recordings";
    EXPECT_EQ(MonthWaitPixels(Shot("search-month-answered.png")), 0);
    EXPECT_TRUE(PumpUntil([&] { return Log().find("log Search Enter") != std::string::npos; }))
        << Log();
    EXPECT_EQ(m_console.GetPlayCameras(), 0x1u);
}

// A site that never answers the month's recorded days.
class SilentMonthSearchTest : public SearchModeTest
{
protected:
    SilentMonthSearchTest() { m_extraSimArgs = {"--cameras", "4", "--fault", "silence@313"}; }
    void EnterAndAskTheMonth()
    {
        ASSERT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
        ASSERT_TRUE(PumpUntil([&] { return Log().find("313 month=2025-12") != std::string::npos; }))
            << Log();
        ASSERT_TRUE(m_console.IsMonthDaysWaiting());
    }
};

// The operator need not wait out the site's time-out: Close leaves search at once.
TEST_F(SilentMonthSearchTest, CloseEndsTheWaitForTheMonth)
{
    EnterAndAskTheMonth();
    const auto start = std::chrono::steady_clock::now();
    m_console.OnCloseButton();
    ASSERT_TRUE(PumpUntil([&] { return !m_console.m_bSearchMode; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(ProtocolTimeout(kMonthAnswerMs)))
        << "left before the site's time-out";
    EXPECT_EQ(m_console.GetPlayThread(), nullptr);
    EXPECT_FALSE(m_console.IsMonthDaysWaiting());
}

// The site goes while its month is asked: search ends with it and never opens again for it.
TEST_F(SilentMonthSearchTest, ASiteLostWhileItsMonthIsAskedLeavesNoSearch)
{
    EnterAndAskTheMonth();
    ASSERT_TRUE(m_sim.Kill(SIGKILL));
    ASSERT_TRUE(PumpUntil([&] { return !m_console.m_bSearchMode; }));
    EXPECT_EQ(m_console.GetPlayThread(), nullptr);
    EXPECT_EQ(m_console.GetSearchDlg(), nullptr);
    EXPECT_FALSE(m_console.IsMonthDaysWaiting());
    EXPECT_FALSE(g_bSearchLayout);
}

// A console that notes whether the wait cursor shows when the play fields are repainted.
class DayClickConsole : public CMainSkinDlg
{
public:
    std::vector<bool> waitCursorAtRepaint;
    void InvalidatePlayFields() override
    {
        waitCursorAtRepaint.push_back(AfxIsWaitCursorShown() != FALSE);
        CMainSkinDlg::InvalidatePlayFields();
    }
};

class CalendarCursorTest : public ConnectedConsoleOf<DayClickConsole>
{
protected:
    CalendarCursorTest() { m_extraSimArgs = {"--cameras", "4"}; }
    void TearDown() override
    {
        if (m_console.m_bSearchMode)
            m_console.LeaveSearchMode();
        ConnectedConsoleOf<DayClickConsole>::TearDown();
    }
};

// A day chosen in the calendar shows the wait cursor while the play moves there, and only then.
TEST_F(CalendarCursorTest, AChosenDayShowsTheWaitCursorWhileThePlayMoves)
{
    ASSERT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
    ASSERT_TRUE(PumpUntil([&] { return !m_console.IsMonthDaysWaiting(); }));
    m_console.waitCursorAtRepaint.clear();
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CALENDAR_DAY_FIRST + 5, BN_CLICKED), 0);
    ASSERT_FALSE(m_console.waitCursorAtRepaint.empty());
    for (bool shown : m_console.waitCursorAtRepaint)
        EXPECT_TRUE(shown);
    EXPECT_TRUE(m_console.GetCalendarDays()[5].bSelected);
    EXPECT_FALSE(AfxIsWaitCursorShown());
}

TEST_F(SearchModeTest, ALostSiteLeavesSearchMode)
{
    Enter(10, 0);
    CheckCameras(0x1);
    Command(IDC_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return PlaySecondOfDay() > 600 * 60; }));
    ASSERT_TRUE(m_sim.Kill(SIGKILL));
    ASSERT_TRUE(PumpUntil([&] { return !m_console.m_bSearchMode; }));
    EXPECT_EQ(m_console.GetPlayThread(), nullptr);
}
// A 32-camera site older than the search window: the console's grid is the only way to its
// cameras 17 to 32, one page of sixteen at a time behind "^".
class UpperCamerasSearchTest : public SearchModeTest
{
protected:
    UpperCamerasSearchTest()
    {
        m_extraSimArgs = {"--cameras", "32", "--version", "4.030-Patch4-Alpha14"};
    }
    // The operator's click on a skinned button: it flips (a toggle) and tells the console.
    void ClickButton(UINT id)
    {
        CSkinButton* b = m_console.GetButton(id);
        ASSERT_NE(b, nullptr);
        b->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        b->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
    bool Shown(UINT id) { return ButtonShown(m_console, id); }
    CRect Where(UINT id) { return ButtonPlace(m_console, id); }
};

TEST_F(UpperCamerasSearchTest, TheCaretPageShowsCamerasAboveSixteenAndCameraTwentyPlays)
{
    // Camera 20 records from 13:10.
    Enter(13, 10);
    ASSERT_EQ(m_console.GetSearchDlg(), nullptr);
    ASSERT_TRUE(Shown(IDC_CARET));
    const auto shownPage = [&](bool upper)
    {
        for (UINT n = 0; n < 32; ++n)
            EXPECT_EQ(Shown(IDC_SEARCH_CAMERA_FIRST + n), (n >= 16) == upper) << n + 1;
    };
    shownPage(false);
    const CRect four = Where(IDC_SEARCH_CAMERA_FIRST + 3);
    ClickButton(IDC_CARET);
    EXPECT_TRUE(m_console.GetButton(IDC_CARET)->GetCheck());
    shownPage(true);
    // Camera 20 in the place of camera 4.
    EXPECT_EQ(Where(IDC_SEARCH_CAMERA_FIRST + 19), four);
    ClickButton(IDC_SEARCH_CAMERA_FIRST + 19);
    EXPECT_EQ(m_console.GetPlayCameras(), 1u << 19);
    CDisplayManager* display = m_console.GetDisplayManager();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
    Command(IDC_LAST_FRAME);
    const auto pictured = [&]
    {
        for (int tile = 0; tile < CDisplayManager::TILES; ++tile)
            if (TilePictured(display, tile))
                return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(pictured)) << "camera 20's last picture in the grid";
    EXPECT_NE(Log().find("311 "), std::string::npos) << "the site asked for it";
    // Unchecked again: cameras 1 to 16 come back.
    ClickButton(IDC_CARET);
    EXPECT_FALSE(m_console.GetButton(IDC_CARET)->GetCheck());
    shownPage(false);
    // Search entered again starts on the first page.
    ClickButton(IDC_CARET);
    m_console.LayoutControls(TRUE);
    EXPECT_FALSE(m_console.GetButton(IDC_CARET)->GetCheck());
    shownPage(false);
}

} // namespace
