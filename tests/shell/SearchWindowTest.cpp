// The search window over the console's search layout, against a simulated site of four
// cameras: opening it, its controls, the day's minute marks and the month's recorded days
// loaded without the window waiting, the time line and the play controls. The simulator
// records days 1 to 7 of every month; camera c records minutes 10:00+10c to 10:04+10c once a
// second and minute 12:00+c on motion.
#include "IndexRecords.h"
#include "SearchConsoleTest.h"
#include "PumpUntil.h"
#include "SiteTexts.h"

#include "afx/AfxQt.h"
#include "ctrl/CtrlMessages.h"
#include "lang/LangManager.h"
#include "live/DisplayManager.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "shell/SearchControlIds.h"
#include "afx/Time.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "search/SearchDlg.h"
#include "shell/OemProfile.h"
#include "session/RemoteIndexRequester.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstring>
#include <algorithm>
#include <filesystem>
#include <string>

namespace
{
class SearchWindowTest : public SearchConsoleTest
{
protected:
    CSearchDlg* Enter(int hour, int minute)
    {
        EXPECT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, hour, minute, 0)));
        // The console's calendar takes clicks on recorded days once the site has named them.
        EXPECT_TRUE(PumpUntil([&] { return !m_console.IsMonthDaysWaiting(); }));
        return m_console.GetSearchDlg();
    }
    // Entered, the day's first summary loaded on the time line; null when it did not come.
    CSearchDlg* EnterWithDay(int hour, int minute)
    {
        CSearchDlg* dlg = Enter(hour, minute);
        return dlg && PumpUntil([&] { return dlg->GetDayLoadCount() >= 1; }) ? dlg : nullptr;
    }
    // The console's button of camera nCamera (0-based) pressed: it plays that camera alone.
    void ChooseCamera(int nCamera)
    {
        const UINT id = IDC_SEARCH_CAMERA_FIRST + UINT(nCamera);
        if (CSkinButton* b = m_console.GetButton(id))
            b->SetCheck(1);
        m_console.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
};
} // namespace

TEST_F(SearchWindowTest, OpensOverTheSearchLayoutAndLoadsTheDayWithoutWaiting)
{
    CSearchDlg* dlg = Enter(10, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsWindowVisible());
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetDayLoadCount() >= 1; }));
    EXPECT_EQ(dlg->GetLastDayResult(), 0);
    const CActiveMinutes* minutes = dlg->GetSearchPanel().GetActiveMinutes();
    EXPECT_EQ(minutes->GetActive(600) & 0xF, 0x1u);
    EXPECT_EQ(minutes->GetActive(610) & 0xF, 0x2u);
    EXPECT_EQ(minutes->GetActive(599) & 0xF, 0x0u);
    Shot("search-window.png");
}

// With a connected site and the search window, Full Screen stands at its live place, beside
// the window, not at the search face's own place under the grid.
TEST_F(SearchWindowTest, FullScreenStandsAtItsLivePlaceWhileTheSearchWindowIsOpen)
{
    CSearchDlg* dlg = Enter(10, 0);
    ASSERT_NE(dlg, nullptr);
    const COemProfile defaults;
    const COemProfile& profile = g_pOemProfile ? *g_pOemProfile : defaults;
    CSkinButton* full = m_console.GetButton(IDC_FULL_SCREEN);
    ASSERT_NE(full, nullptr);
    EXPECT_TRUE(full->IsWindowVisible());
    CRect rc;
    full->GetWindowRect(&rc);
    m_console.ScreenToClient(&rc);
    const tagSKINELEMENT& e = profile.m_fullScreen;
    EXPECT_EQ(rc, CRect(e.x, e.y, e.x + e.cx, e.y + e.cy));
}

// In plain text order, not the version order: blanks for the hyphens sort lower.
TEST(SearchWindowVersion, TheWindowOpensFromItsVersionTextInPlainTextOrder)
{
    struct Case
    {
        const char* version;
        bool offered;
    };
    const Case cases[] = {
        {"4.030-Patch4-Alpha15", true},
        {"4.030-Patch4-Alpha16", true},
        {"4.030 Patch4 Alpha15", false}, // blanks for hyphens sort lower
        {"4.030-Patch4-Alpha2", true},   // '2' after '1'
        {"10.0", false},
        {"4.030-Patch4-Alpha14", false},
        {"4.030-Patch3", false},
        {"4.030-Patch5", true},
        {"4.1", true},
        {"4.130 Patch5 Alpha1", true},
        {"4.029", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainDlg::SiteOffersSearchWindow(c.version) != FALSE, c.offered) << c.version;
    EXPECT_FALSE(CMainDlg::SiteOffersSearchWindow(nullptr));
}

TEST_F(SearchWindowTest, TheSitesAnswersArriveAsMessagesWhileTheWindowGoesOn)
{
    CSearchDlg* dlg = EnterWithDay(10, 0);
    ASSERT_NE(dlg, nullptr);
    // A day asked is cleared and shown at once; its marks come when the site has answered.
    const int days = dlg->GetDayLoadCount();
    CQTime day3;
    TIME_ZONE_INFORMATION zone{};
    m_console.GetPlaySiteTimeZone(&zone);
    ASSERT_TRUE(day3.SetLocalTime(2025, 12, 3, 10, 0, 0, 0, &zone, 1));
    dlg->SetSearchDay(day3);
    EXPECT_EQ(dlg->GetDayLoadCount(), days);
    EXPECT_EQ(dlg->GetSearchPanel().GetActiveMinutes()->GetActive(600), 0u);
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetDayLoadCount() > days; }));
    EXPECT_EQ(dlg->GetSearchPanel().GetActiveMinutes()->GetActive(600) & 0xF, 0x1u);
    // Another month shown in the calendar asks the site for its recorded days the same way.
    const int months = dlg->GetMonthLoadCount();
    dlg->SendMessage(WM_CTRL_NICESEARCH, CNiceSearchCtrl::NSN_CALENDARMONTH, 2026 * 12 + 0);
    EXPECT_EQ(dlg->GetMonthLoadCount(), months);
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetMonthLoadCount() > months; }));
    EXPECT_TRUE(PumpUntil([&] { return Log().find("313 month=2026-1") != std::string::npos; }))
        << Log();
}

TEST_F(SearchWindowTest, AClickOnARecordedMinutePlaysAndTheButtonsStepAndStop)
{
    CSearchDlg* dlg = EnterWithDay(9, 0);
    ASSERT_NE(dlg, nullptr);
    CPlayThreadControl* thread = m_console.GetPlayThread();
    // Camera 2 chosen on the console: the time line chooses it too.
    ChooseCamera(1);
    EXPECT_EQ(m_console.GetPlayCameras(), 0x2u);
    EXPECT_EQ(dlg->GetSearchPanel().GetSelectedCamera(), 0x2u);

    // Camera 2 recorded 10:10 to 10:14: a press on its bar plays from there.
    NSCView* view = dlg->GetSearchPanel().GetView();
    ASSERT_NE(view, nullptr);
    CRect bars[4];
    int kinds[4];
    ASSERT_GE(view->CollectBars(1, 610, 614, bars, kinds, 4), 1);
    const CPoint at = bars[0].CenterPoint();
    view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_TRUE(PumpUntil([&] { return thread->IsPlaying(); }));
    const auto minute = [&]
    {
        TIME_ZONE_INFORMATION zone{};
        m_console.GetPlaySiteTimeZone(&zone);
        SYSTEMTIME st{};
        m_console.GetPlayTime().GetLocalSystemTime(&zone, &st, nullptr);
        return st.wHour * 60 + st.wMinute;
    };
    EXPECT_TRUE(PumpUntil([&] { return minute() >= 610 && minute() <= 615; })) << minute();
    EXPECT_TRUE(PumpUntil([&] { return dlg->GetButton(CSearchDlg::BTN_PLAY).GetCheck() != 0; }));

    // Stop, from the window, stops the console's playback and unchecks its Play.
    auto click = [&](CSearchDlg::Button b)
    { dlg->SendMessage(WM_CTRL_EXTBUTTON, 1, LPARAM(dlg->GetButton(b).GetSafeHwnd())); };
    click(CSearchDlg::BTN_STOP);
    EXPECT_TRUE(PumpUntil([&] { return !thread->IsPlaying(); }));
    EXPECT_EQ(dlg->GetButton(CSearchDlg::BTN_PLAY).GetCheck(), 0);
    // The hour spinner moves the play position an hour on, the site's hour shown.
    const int before = minute();
    dlg->SendMessage(WM_CTRL_SPIN, MAKEWPARAM(1, 0), CSearchDlg::IDC_SPIN_HOUR);
    EXPECT_EQ(minute(), before + 60);
    EXPECT_EQ(dlg->GetSpin(CSearchDlg::SPIN_HOUR).GetValue(), (before + 60) / 60);
    Shot("search-window-played.png");
}

TEST_F(SearchWindowTest, ADayChosenInTheConsolesCalendarLoadsOnTheTimeLine)
{
    CSearchDlg* dlg = EnterWithDay(10, 0);
    ASSERT_NE(dlg, nullptr);
    const int loads = dlg->GetDayLoadCount();
    // December 2025 begins on a Monday: cell 5 is the 5th, a recorded day.
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CALENDAR_DAY_FIRST + 5, BN_CLICKED), 0);
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetDayLoadCount() > loads; }));
    tagCALDATE shown{};
    ASSERT_TRUE(dlg->GetSearchPanel().GetDate(&shown));
    EXPECT_EQ(PackCalDate(shown), PackCalDate(MakeCalDate(2025, 12, 5)));
    EXPECT_EQ(dlg->GetSearchPanel().GetActiveMinutes()->GetActive(600) & 0xF, 0x1u);
}

namespace
{
// A site that answers each request a while later.
class SlowSearchWindowTest : public SearchWindowTest
{
protected:
    SlowSearchWindowTest() { m_extraSimArgs.insert(m_extraSimArgs.end(), {"--latency", "100"}); }
};
} // namespace

TEST_F(SlowSearchWindowTest, LeavingWhileTheDayIsAskedEndsAtOnceAndShowsNothingLate)
{
    // Entered without waiting for the month's answer, which would leave the day time to come.
    ASSERT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
    CSearchDlg* dlg = m_console.GetSearchDlg();
    ASSERT_NE(dlg, nullptr);
    // The day's summary is still on its way: Close ends the play thread, which drops the
    // request, and then the window; no answer reaches a window that is gone.
    EXPECT_EQ(dlg->GetDayLoadCount(), 0);
    m_console.LeaveSearchMode();
    EXPECT_EQ(m_console.GetSearchDlg(), nullptr);
    EXPECT_EQ(m_console.GetPlayThread(), nullptr);
    WaitWithMessagePump(50);
}

// The day's first and last frame move the time line's index list to its first and last item
// as the play thread starts each jump.
TEST_F(SearchWindowTest, FirstAndLastMoveTheIndexListAlong)
{
    CSearchDlg* dlg = EnterWithDay(10, 0);
    ASSERT_NE(dlg, nullptr);
    CPlayThreadControl* thread = m_console.GetPlayThread();
    ChooseCamera(0);
    ASSERT_EQ(m_console.GetPlayCameras(), 0x1u);

    // Two sensor records of camera 1 listed in index mode.
    CNiceSearchCtrl& panel = dlg->GetSearchPanel();
    const auto record = [&](DWORD id, int minute)
    {
        CQTime t = panel.GetDayStart();
        t.OffsetCSecond(LONGLONG(minute) * CSearchDlg::MINUTE_CSEC);
        panel.AddSensorData(0, t, 0x1);
        return MakeIndexRecord(id, 0, t, 0x1, 0); // sensor input 1
    };
    const tagBOX_INDEX2 first = record(21, 600), last = record(22, 603);
    ASSERT_TRUE(panel.ISAddItem(1, &first));
    ASSERT_TRUE(panel.ISAddItem(1, &last));
    ASSERT_TRUE(panel.SwitchIndexSearchMode(TRUE));
    panel.ComputeData();
    ASSERT_TRUE(panel.DisplayISList());
    const auto selected = [&]
    {
        const tagISDATA* item = panel.ISGetSelectedItem();
        return item ? item->dwRecordId : 0u;
    };
    const auto idle = [&]
    {
        return thread->IsPossibleTimeChange() &&
               m_console.GetButton(IDC_SEARCH_CAMERA_FIRST)->IsWindowEnabled();
    };
    struct Step
    {
        UINT command;
        DWORD item;
    };
    for (const Step& s : {Step{IDC_LAST_FRAME, 22}, Step{IDC_FIRST_FRAME, 21}})
    {
        ASSERT_TRUE(PumpUntil(idle));
        m_console.SendMessage(WM_COMMAND, MAKEWPARAM(s.command, BN_CLICKED), 0);
        EXPECT_TRUE(PumpUntil([&] { return selected() == s.item; })) << s.command;
    }
    ASSERT_TRUE(PumpUntil(idle));
}

// Backward play after forward play lights BPlay alone on both faces, and once it has reached
// the day's start neither Play nor BPlay stays lit.
TEST_F(SearchWindowTest, BackwardPlayToTheDaysStartLeavesNeitherPlayButtonLit)
{
    CSearchDlg* dlg = EnterWithDay(10, 0);
    ASSERT_NE(dlg, nullptr);
    CPlayThreadControl* thread = m_console.GetPlayThread();
    ChooseCamera(0);
    const auto click = [&](CSearchDlg::Button b)
    {
        CExtButton& button = dlg->GetButton(b);
        // The window's toggles change their own check as they are pressed.
        if (b == CSearchDlg::BTN_PLAY || b == CSearchDlg::BTN_BPLAY)
            button.SetCheck(1);
        dlg->SendMessage(WM_CTRL_EXTBUTTON, 1, LPARAM(button.GetSafeHwnd()));
    };
    const auto lit = [&](CSearchDlg::Button b) { return dlg->GetButton(b).GetCheck() != 0; };
    const auto consoleLit = [&](UINT id)
    {
        CSkinButton* b = m_console.GetButton(id);
        return b && b->GetCheck();
    };
    click(CSearchDlg::BTN_PLAY);
    ASSERT_TRUE(PumpUntil([&] { return thread->IsPlaying() && lit(CSearchDlg::BTN_PLAY); }));
    click(CSearchDlg::BTN_BPLAY);
    EXPECT_FALSE(lit(CSearchDlg::BTN_PLAY));
    EXPECT_TRUE(lit(CSearchDlg::BTN_BPLAY));
    // Camera 1 starts recording at 10:00: backward play ends there.
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED &&
                   !lit(CSearchDlg::BTN_BPLAY) && !consoleLit(IDC_BACK_PLAY);
        }));
    EXPECT_FALSE(lit(CSearchDlg::BTN_PLAY));
    EXPECT_FALSE(consoleLit(IDC_PLAY));
}

// The window's Exit presses the console's Close: it leaves search mode while a play runs and
// once a play has run to the day's end, as Close is never held for Stop with the window open.
// The time line's camera list names the cameras by their titles as the site keeps them, read in
// the station's code page; a title that fills its field is shown whole.
TEST_F(SearchWindowTest, TheCameraListReadsTheSitesCodePage)
{
    for (const SiteTextCase& c : kSiteTextCases)
    {
        SCOPED_TRACE(SiteTextTrace(c));
        ScopedAnsiCodePage codePage(c.codePage);
        tagHWSETUP hardware = g_pSiteContext->GetHardwareSetup();
        PutSiteText(hardware.szCameraName[1], c.bytes);
        // Camera 3's title fills its field, without a terminator: the text twice, then x's.
        const size_t fill = sizeof hardware.szCameraName[2] - 2 * std::strlen(c.bytes);
        (c.bytes + std::string(c.bytes) + std::string(fill, 'x'))
            .copy(hardware.szCameraName[2], sizeof hardware.szCameraName[2]);
        g_pSiteContext->SetHardwareSetup(hardware);
        CSearchDlg* dlg = Enter(10, 0);
        ASSERT_NE(dlg, nullptr);
        NSCCamView* list = dlg->GetSearchPanel().GetCamView();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(std::string(list->GetRowText(1)), std::string(c.shown) + " (2)");
        EXPECT_EQ(std::string(list->GetRowText(2)),
                  c.shown + std::string(c.shown) + std::string(fill, 'x') + " (3)");
        m_console.LeaveSearchMode();
        ASSERT_FALSE(m_console.m_bSearchMode);
    }
}

TEST_F(SearchWindowTest, ExitLeavesSearchModeWhilePlayingAndAfterAPlayToTheDaysEnd)
{
    struct Case
    {
        const char* what;
        int hour, minute, camera;
        bool toTheEnd;
    } cases[] = {
        {"while playing", 10, 0, 0, false},
        // Camera 4's motion minute 12:03 is the day's last recording.
        {"after the day's end", 12, 3, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CSearchDlg* dlg = EnterWithDay(c.hour, c.minute);
        ASSERT_NE(dlg, nullptr);
        CPlayThreadControl* thread = m_console.GetPlayThread();
        ChooseCamera(c.camera);
        CExtButton& play = dlg->GetButton(CSearchDlg::BTN_PLAY);
        play.SetCheck(1);
        dlg->SendMessage(WM_CTRL_EXTBUTTON, 1, LPARAM(play.GetSafeHwnd()));
        const auto second = [&]
        {
            TIME_ZONE_INFORMATION zone{};
            m_console.GetPlaySiteTimeZone(&zone);
            SYSTEMTIME st{};
            m_console.GetPlayTime().GetLocalSystemTime(&zone, &st, nullptr);
            return (st.wHour * 60 + st.wMinute) * 60 + st.wSecond;
        };
        // The minute's last picture is at 12:03:58.
        constexpr int kDaysLastPicture = (12 * 60 + 3) * 60 + 58;
        if (c.toTheEnd)
            ASSERT_TRUE(PumpUntil(
                [&]
                {
                    return second() == kDaysLastPicture &&
                           thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED &&
                           play.GetCheck() == 0;
                }));
        else
            ASSERT_TRUE(PumpUntil([&] { return thread->IsPlaying(); }));
        CExtButton& exit = dlg->GetButton(CSearchDlg::BTN_EXIT);
        dlg->SendMessage(WM_CTRL_EXTBUTTON, 1, LPARAM(exit.GetSafeHwnd()));
        EXPECT_TRUE(PumpUntil([&] { return !m_console.m_bSearchMode; }));
        EXPECT_EQ(m_console.GetPlayThread(), nullptr);
    }
}

// A play thread's report that reaches the console after search mode was left (a busy console
// takes its posted notices late) neither lights a play button nor holds Close for a play that
// is over, then or in the next search.
TEST_F(SearchWindowTest, APlayReportArrivingAfterExitLeavesCloseFree)
{
    CSearchDlg* dlg = EnterWithDay(10, 0);
    ASSERT_NE(dlg, nullptr);
    CExtButton& exit = dlg->GetButton(CSearchDlg::BTN_EXIT);
    dlg->SendMessage(WM_CTRL_EXTBUTTON, 1, LPARAM(exit.GetSafeHwnd()));
    ASSERT_TRUE(PumpUntil([&] { return !m_console.m_bSearchMode; }));
    // The report the ended thread made as it started to play, and its notice taken now.
    m_console.SetPlayButtonState(1, 1);
    m_console.SendMessage(CMainDlg::WM_PLAY_NOTICE, CMainDlg::PLAY_NOTICE_BUTTON, 0);
    CWnd* close = m_console.GetDlgItem(IDC_CLOSE_BUTTON);
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(close->IsWindowEnabled());
    const auto consoleLit = [&](UINT id)
    {
        CSkinButton* b = m_console.GetButton(id);
        return b && b->GetCheck();
    };
    EXPECT_FALSE(consoleLit(IDC_PLAY));
    // Nor once the next search has begun: the new play thread has told nothing yet.
    m_console.SetPlayButtonState(0, 1);
    ASSERT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
    m_console.SendMessage(CMainDlg::WM_PLAY_NOTICE, CMainDlg::PLAY_NOTICE_BUTTON, 0);
    EXPECT_FALSE(consoleLit(IDC_BACK_PLAY));
    EXPECT_TRUE(close->IsWindowEnabled());
    EXPECT_TRUE(PumpUntil([&] { return !m_console.IsMonthDaysWaiting(); }));
}

// The window lies over the grid's lower tiles and the console's own date and time fields: it
// shows the play date and time itself. Hide leaves the search face to the mouse; the console's
// Search button, shown meanwhile, brings the same window back, search going on as it was.
TEST_F(SearchWindowTest, TheWindowShowsThePlayPositionAndComesBackBySearchAfterHide)
{
    CSearchDlg* dlg = EnterWithDay(10, 3);
    ASSERT_NE(dlg, nullptr);
    CPlayThreadControl* thread = m_console.GetPlayThread();
    const auto whiteIn = [](const QImage& image, const RECT& rc)
    {
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
            {
                const QRgb p = image.pixel(x, y);
                n += qRed(p) > 200 && qGreen(p) > 200 && qBlue(p) > 200;
            }
        return n;
    };
    const auto crop = [](const QImage& image, const RECT& rc)
    { return image.copy(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top); };
    const RECT date = CMainDlg::SEARCH_WINDOW_PLAY_DATE, time = CMainDlg::SEARCH_WINDOW_PLAY_TIME;
    const QImage first = Shot("search-window-play-position.png");
    EXPECT_GT(whiteIn(first, date), 20);
    EXPECT_GT(whiteIn(first, time), 20);
    // A minute on: the time shown follows, the date stays.
    dlg->SendMessage(WM_CTRL_SPIN, MAKEWPARAM(1, 0), CSearchDlg::IDC_SPIN_MINUTE);
    const QImage next = Shot("search-window-play-position-next.png");
    EXPECT_NE(crop(next, time), crop(first, time));
    EXPECT_EQ(crop(next, date), crop(first, date));

    CSkinButton* search = m_console.GetButton(IDC_SEARCH);
    ASSERT_NE(search, nullptr);
    EXPECT_FALSE(search->IsWindowVisible());
    dlg->SendMessage(WM_CTRL_EXTBUTTON, 1,
                     LPARAM(dlg->GetButton(CSearchDlg::BTN_HIDE).GetSafeHwnd()));
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_TRUE(search->IsWindowVisible());
    Shot("search-window-hidden.png");
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SEARCH, BN_CLICKED), 0);
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_FALSE(search->IsWindowVisible());
    EXPECT_TRUE(m_console.m_bSearchMode);
    EXPECT_EQ(m_console.GetSearchDlg(), dlg);
    EXPECT_EQ(m_console.GetPlayThread(), thread);
}

// The window's cursor, spinners and play date and time follow a jump at once, not the next
// picture: the console's hour and minute steps, and the window's own press on a minute without
// recordings. No camera is chosen, so no picture comes to move them.
TEST_F(SearchWindowTest, ThePlayPositionShownFollowsEveryJumpAtOnce)
{
    CSearchDlg* dlg = EnterWithDay(8, 30);
    ASSERT_NE(dlg, nullptr);
    CQSpinCtrl& hour = dlg->GetSpin(CSearchDlg::SPIN_HOUR);
    CQSpinCtrl& minute = dlg->GetSpin(CSearchDlg::SPIN_MINUTE);
    ASSERT_EQ(hour.GetValue(), 8);
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_HOUR_UP, BN_CLICKED), 0);
    EXPECT_EQ(hour.GetValue(), 9) << "the console's hour step";
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MINUTE_DOWN, BN_CLICKED), 0);
    EXPECT_EQ(minute.GetValue(), 29) << "the console's minute step";

    const RECT time = CMainDlg::SEARCH_WINDOW_PLAY_TIME;
    const auto crop = [&time](const QImage& image)
    { return image.copy(time.left, time.top, time.right - time.left, time.bottom - time.top); };
    const QImage before = Shot("search-window-before-jump.png");
    dlg->GetSearchPanel().SetCurrentTime(7, 0, FALSE);
    dlg->SendMessage(WM_CTRL_NICESEARCH, CNiceSearchCtrl::NSN_CURSORDOWN, 7 * 60);
    const QImage after = Shot("search-window-after-jump.png");
    EXPECT_NE(crop(after), crop(before)) << "the play time shown moved to 07:00:00";
}

// While the window's view shows all cameras, a console camera button chooses that camera alone
// and the view keeps showing the page's cameras.
TEST_F(SearchWindowTest, WithAllCamerasShownACameraButtonChoosesThatCameraAlone)
{
    CSearchDlg* dlg = EnterWithDay(10, 0);
    ASSERT_NE(dlg, nullptr);
    ChooseCamera(0);
    ChooseCamera(1);
    ASSERT_EQ(m_console.GetPlayCameras(), 0x3u);
    CDisplayManager* display = m_console.GetDisplayManager();
    ASSERT_TRUE(display && display->GetView());
    display->GetView()->m_nPanoramaMode = 1;
    ChooseCamera(2);
    EXPECT_EQ(m_console.GetPlayCameras(), 0x4u) << "the clicked camera alone";
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(m_console.GetButton(IDC_SEARCH_CAMERA_FIRST + UINT(i))->GetCheck()) << i;
    DWORD shown = 0;
    const CBitSet set = display->GetShownSet();
    for (int i = 0; i < 32; ++i)
        shown |= set.IsSet(i) ? 1u << i : 0u;
    EXPECT_EQ(shown, 0xFu) << "the page's cameras 1-4";
    display->GetView()->m_nPanoramaMode = 0;
}

// Leaving search shows the console's title-bar buttons again: the maximise button, kept out of
// sight, shows no part of itself; every shown button lies wholly inside the console or wholly
// outside it.
TEST_F(SearchWindowTest, LeavingSearchLeavesNoButtonPartlyShown)
{
    CSearchDlg* dlg = EnterWithDay(10, 3);
    ASSERT_NE(dlg, nullptr);
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CLOSE_BUTTON, BN_CLICKED), 0);
    ASSERT_TRUE(PumpUntil([&] { return !m_console.m_bSearchMode; }));
    CRect client;
    m_console.GetClientRect(&client);
    for (HWND h = ::GetWindow(m_console.m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        if (!::IsWindowVisible(h))
            continue;
        CRect rc;
        ::GetWindowRect(h, &rc);
        m_console.ScreenToClient(&rc);
        if (rc.IsRectEmpty())
            continue;
        CRect inside;
        inside.IntersectRect(&rc, &client);
        EXPECT_TRUE(inside.IsRectEmpty() || inside == rc)
            << "control " << ::GetDlgCtrlID(h) << " at " << rc.left << "," << rc.top;
    }
}

// A picture shown moves the window's cursor and spinners to its time, except while the play
// from a chosen time takes it up: the window keeps the time the operator chose then. Camera 4's
// last picture of the day, at 12:03:58, is shown by a play from 12:03:57 (nothing comes after it)
// and by a play from 12:03:50; the cursor was put at 07:00 before each.
TEST_F(SearchWindowTest, APictureMovesTheWindowsTimeExceptWhileAPlayFromAChosenTimeTakesItUp)
{
    CSearchDlg* dlg = EnterWithDay(10, 0);
    ASSERT_NE(dlg, nullptr);
    CPlayThreadControl* thread = m_console.GetPlayThread();
    ChooseCamera(3);
    ASSERT_EQ(m_console.GetPlayCameras(), 0x8u);
    TIME_ZONE_INFORMATION zone{};
    m_console.GetPlaySiteTimeZone(&zone);
    const auto at = [&](int second)
    {
        CQTime t;
        EXPECT_TRUE(t.SetLocalTime(2025, 12, 2, 12, 3, second, 0, &zone, 1));
        return t;
    };
    const auto shownSecond = [&]
    {
        SYSTEMTIME st{};
        m_console.GetPlayTime().GetLocalSystemTime(&zone, &st, nullptr);
        return (st.wHour * 60 + st.wMinute) * 60 + st.wSecond;
    };
    constexpr int kDaysLastPicture = (12 * 60 + 3) * 60 + 58;
    const auto idle = [&]
    {
        return thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED &&
               thread->IsPossibleTimeChange();
    };
    CNiceSearchCtrl& panel = dlg->GetSearchPanel();
    CQSpinCtrl& hour = dlg->GetSpin(CSearchDlg::SPIN_HOUR);
    CQSpinCtrl& minute = dlg->GetSpin(CSearchDlg::SPIN_MINUTE);
    // The window's time as its spinners show it, set to 07:00 with its cursor.
    const auto shownTime = [&] { return hour.GetValue() * 60 + minute.GetValue(); };
    const auto putAtSeven = [&]
    {
        panel.SetCurrentTime(7, 0, FALSE);
        hour.SetValue(7);
        minute.SetValue(0);
    };
    struct Case
    {
        const char* what;
        bool fromChosenTime;
    } cases[] = {{"a play from a chosen time", true}, {"a play", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(PumpUntil(idle));
        if (c.fromChosenTime)
        {
            putAtSeven();
            dlg->PlayFromTime(at(57));
        }
        else
        {
            dlg->JumpToTime(at(50), FALSE);
            ASSERT_TRUE(PumpUntil([&] { return thread->IsPossibleTimeChange(); }));
            // The window follows the jump at once; the picture is still to come.
            WaitWithMessagePump(0);
            putAtSeven();
            m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLAY, BN_CLICKED), 0);
        }
        ASSERT_TRUE(PumpUntil([&] { return shownSecond() == kDaysLastPicture && idle(); }));
        // The console's notices of the pictures' times, posted meanwhile, are taken.
        WaitWithMessagePump(0);
        if (c.fromChosenTime)
        {
            EXPECT_EQ(shownTime(), 7 * 60) << "the time kept where it was put";
            EXPECT_EQ(panel.GetSelectedMin(), 7 * 60) << "the cursor kept where it was put";
        }
        else
        {
            EXPECT_EQ(shownTime(), 12 * 60 + 3) << "the time of the picture";
            EXPECT_NE(panel.GetSelectedMin(), 7 * 60) << "the cursor moved to the picture";
        }
    }
}

namespace
{
// How a site fails the day's summary and what the station then says. The wait of the station's
// mode is short and the other one long, so only the right wait ends in time.
struct DaySummaryFault
{
    const char* fault; // the simulator's fault on the day summary (655)
    BOOL bLan;         // the station works on a LAN
    const char* key;   // the text said
};

class SearchDaySummaryFaultTest : public SearchWindowTest,
                                  public ::testing::WithParamInterface<DaySummaryFault>
{
protected:
    SearchDaySummaryFaultTest()
    {
        m_extraSimArgs.push_back("--fault");
        m_extraSimArgs.push_back(std::string(GetParam().fault) + "@655");
    }
    void SetUp() override
    {
        SearchWindowTest::SetUp();
        m_bSavedLanMode = g_bLanMode;
        g_bLanMode = GetParam().bLan;
        // A site that refuses is waited for long: only its abort ends the wait.
        CRemoteIndexRequester::Waits waits;
        const DWORD longWait = 600000;
        const DWORD shortWait = std::string(GetParam().fault) == "silence" ? 300 : longWait;
        waits.dwDaySummaryLan = GetParam().bLan ? shortWait : longWait;
        waits.dwDaySummary = GetParam().bLan ? longWait : shortWait;
        CSessionPoolLock pool;
        ASSERT_NE(g_pServiceManager, nullptr);
        g_pServiceManager->GetIndexRequester()->SetWaits(waits);
    }
    void TearDown() override
    {
        SearchWindowTest::TearDown();
        g_bLanMode = m_bSavedLanMode;
    }
    BOOL m_bSavedLanMode = TRUE;
};
} // namespace

TEST_P(SearchDaySummaryFaultTest, TheWaitIsShownAndAnUnansweredDayIsSaid)
{
    const DaySummaryFault& fault = GetParam();
    EXPECT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
    CSearchDlg* dlg = m_console.GetSearchDlg();
    ASSERT_NE(dlg, nullptr);
    if (std::string(fault.fault) == "silence")
    {
        // While the site keeps the station waiting, the wait popup says why.
        ASSERT_TRUE(PumpUntil([&] { return m_console.m_waitPopup.GetSafeHwnd() != nullptr; }));
        CString caption;
        m_console.m_waitPopup.GetWindowText(caption);
        EXPECT_STREQ(caption, "Downloading search data...");
        EXPECT_NE(std::string(m_console.m_waitPopup.m_strClipFile).find("findcomp.avi"),
                  std::string::npos);
        Shot("search-day-summary-wait.png");
    }
    ASSERT_TRUE(PumpUntil([&] { return dlg->GetDayLoadCount() >= 1; }));
    EXPECT_EQ(dlg->GetLastDayResult(), INDEX_REQUEST_FAILED);
    EXPECT_FALSE(m_console.m_waitPopup.GetSafeHwnd());
    const std::string said(CLangManager::LoadString(fault.key));
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(std::count(m_boxes.begin(), m_boxes.end(), said), 1) << fault.fault;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SearchDaySummaryFaultTest,
    ::testing::Values(DaySummaryFault{"silence", TRUE, "_IDS_MSG_IDX_TIMEOUT"},
                      DaySummaryFault{"silence", FALSE, "_IDS_MSG_IDX_TIMEOUT"},
                      DaySummaryFault{"refuse:304", TRUE, "_IDS_MSG_IDX_CHECK"}),
    [](const ::testing::TestParamInfo<DaySummaryFault>& info)
    {
        const bool silence = std::string(info.param.fault) == "silence";
        return std::string(silence ? "Silence" : "Abort") +
               (info.param.bLan ? "OnALan" : "OverAModem");
    });
