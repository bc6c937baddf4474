// The search window against a console that records what it is asked: the controls it makes and
// where, the play-time steps of the hour and minute spinners within the site's day, the site's
// clock in the spinners, the minute marks of a day summary by kind, and the loader that brings
// the site's answers back as messages with only the latest request of each kind kept.
#include "IdlePlayThread.h"
#include "TempFolder.h"

#include "afx/AfxWin.h"
#include "ctrl/CtrlMessages.h"
#include "ctrl/GenericWnd.h"
#include "live/PopupButtonMenu.h"
#include "playthreads/PlayThreadControl.h"
#include "qdb/QIFManager.h"
#include "search/BookmarkDlg.h"
#include "search/SearchConsole.h"
#include "search/SearchDayLoader.h"
#include "search/SearchDlg.h"
#include "session/WaitWithMessagePump.h"
#include "session/SiteModelCameras.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <functional>
#include <vector>

namespace
{
class FakeSearchConsole : public CSearchConsole
{
public:
    CQTime GetSearchPlayTime() override { return m_time; }
    void SetSearchPlayTime(const CQTime& time) override { m_time = time; }
    DWORD GetSearchCameraMask() override { return m_dwCameras; }
    void SetSearchCameraMask(DWORD dwMask) override { m_dwCameras = dwMask; }
    DWORD GetPanoramaCameraMask() override { return m_dwPanorama; }
    void SetPanoramaCameraMask(DWORD dwMask) override { m_dwPanorama = dwMask; }
    DWORD GetExcludedCameraMask() override { return 0; }
    int GetSkipCount() override { return m_nSkip; }
    void SetSkipCount(int nCount) override { m_nSkip = nCount; }
    int GetDelayPosition() override { return m_nDelayPosition; }
    void SetDelayPosition(int nPosition, int nDelay) override
    {
        m_nDelayPosition = nPosition;
        m_nDelay = nDelay;
    }
    DWORD GetSearchMonthDayMask() override { return m_dwMonthDays; }
    CQThreadPlay* GetCurrentPlayThread() override { return m_pThread; }
    const CQIFManager* GetSearchSiteInfo() override { return &m_site; }
    CDisplayManager* GetSearchDisplay() override { return nullptr; }
    void PressConsoleButton(UINT nID) override { m_pressed.push_back(nID); }
    void GoToPlayTime(const SYSTEMTIME&) override {}
    void EnableSearchControls(BOOL) override {}
    BOOL ApplyPlayCameras() override { return m_dwCameras != 0; }
    void RefreshBrightnessIndicator() override {}
    void RefreshZoomIndicator() override {}
    void MoveZoomIndicator(int) override {}
    void SetSearchCameraButton(int, BOOL) override {}
    int GetSelectedTile() override { return -1; }
    void SetSelectedTile(int) override {}
    BOOL SupportsAllCameras() override { return FALSE; }
    BOOL IsConsoleFullScreen() override { return FALSE; }
    // No skin pictures there: the controls are made all the same, without their pictures.
    std::string GetSearchWorkingFolder() override { return m_strWorkingFolder; }
    BOOL GetRemoteSearchSave() override { return FALSE; }
    void SetRemoteSearchSave(BOOL) override {}
    BOOL ShowSearchWaitPopup(CWnd*, LPCTSTR, LPCTSTR) override { return FALSE; }
    void HideSearchWaitPopup() override {}
    RECT GetProfileArea(ProfileArea) override { return RECT{0, 0, 10, 10}; }
    RECT GetZoomRect() override { return RECT{}; }
    void SetZoomRect(const RECT&) override {}

    CQTime m_time;
    DWORD m_dwCameras = 0, m_dwPanorama = 0, m_dwMonthDays = 0;
    int m_nSkip = 0, m_nDelayPosition = 0, m_nDelay = 0;
    CQThreadPlay* m_pThread = nullptr;
    CQIFManager m_site;
    std::vector<UINT> m_pressed;
    std::string m_strWorkingFolder = "/nonexistent-skin";
};

// A play thread of a data set held by the station: its steps do nothing, its month query answers
// days 3 and 17 of whatever month it is asked.
class DataSetPlayThread : public CIdlePlaySteps<CPlayThreadControl>
{
public:
    using CIdlePlaySteps::CIdlePlaySteps;
    // The search window's loader asks its month query on the play thread.
    ~DataSetPlayThread() override { EndThread(); }

    int GetMonthInDay(const CQTime&, int, DWORD* pdwDayMask) override
    {
        ++m_nMonthQueries;
        *pdwDayMask = 1u << 2 | 1u << 16;
        return 0;
    }
    std::atomic<int> m_nMonthQueries{0};
};

// Nine hours east of the station, without daylight saving: the site's clock and the station's
// never show the same hour.
TIME_ZONE_INFORMATION NineHoursEast()
{
    TIME_ZONE_INFORMATION station{};
    GetTimeZoneInformation(&station);
    TIME_ZONE_INFORMATION site{};
    site.Bias = station.Bias - 9 * 60;
    return site;
}

class SearchDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        zone = NineHoursEast();
        console.m_site.SetTimeZoneInfo(zone);
        console.m_time = Local(2025, 12, 2, 10, 0);
        CRect rc(0, 0, 1024, 768);
        ASSERT_TRUE(parent.Create("console", "SearchDlgTestParent", WS_POPUP | WS_VISIBLE, 0,
                                  RGB(0, 0, 0), &rc, nullptr));
    }
    void TearDown() override
    {
        dlg.reset();
        parent.Destroy();
    }
    void Open()
    {
        dlg = std::make_unique<CSearchDlg>(nullptr, &parent, &console);
        ASSERT_NE(dlg->GetSafeHwnd(), nullptr);
    }
    CQTime Local(int y, int mo, int d, int h, int mi)
    {
        CQTime t;
        EXPECT_TRUE(t.SetLocalTime(y, mo, d, h, mi, 0, 0, &zone, 1));
        return t;
    }
    SYSTEMTIME Fields(const CQTime& t)
    {
        SYSTEMTIME st{};
        t.GetLocalSystemTime(&zone, &st, nullptr);
        return st;
    }

    TIME_ZONE_INFORMATION zone{};
    FakeSearchConsole console;
    CGenericWnd parent;
    std::unique_ptr<CSearchDlg> dlg;
};
} // namespace

TEST_F(SearchDlgTest, MakesItsControlsWhereTheyBelongAndStartsAtScaleOne)
{
    Open();
    // Every button the layout shows exists as a child with its id; the remote-search-save
    // button is never shown.
    for (int b = 0; b < CSearchDlg::BTN_CREATED; ++b)
    {
        if (b == CSearchDlg::BTN_SAVE_REMOTE || b == CSearchDlg::BTN_ZOOM_MODE)
            continue;
        CWnd* child = dlg->GetDlgItem(int(CSearchDlg::IDC_BUTTON_FIRST + b));
        EXPECT_NE(child, nullptr) << b;
    }
    EXPECT_EQ(dlg->GetButton(CSearchDlg::BTN_SAVE_REMOTE).GetSafeHwnd(), nullptr);
    struct Place
    {
        CSearchDlg::Button button;
        int x, y;
    };
    for (const Place& p :
         {Place{CSearchDlg::BTN_FIRST, 731, 733}, Place{CSearchDlg::BTN_STOP, 816, 733},
          Place{CSearchDlg::BTN_EXIT, 990, 731}, Place{CSearchDlg::BTN_PRINT, 948, 565},
          Place{CSearchDlg::BTN_IMAGE_UNDO, 965, 435}})
    {
        CRect rc;
        dlg->GetButton(p.button).GetWindowRect(&rc);
        dlg->ScreenToClient(&rc);
        EXPECT_EQ(rc.TopLeft(), CPoint(p.x, p.y)) << p.button;
    }
    CRect hour;
    dlg->GetSpin(CSearchDlg::SPIN_HOUR).GetWindowRect(&hour);
    dlg->ScreenToClient(&hour);
    EXPECT_EQ(hour, CRect(916, 247, 1007, 283));
    long low = -1, high = -1;
    dlg->GetSkipSlider().GetRange(&low, &high);
    EXPECT_EQ(high, 30);
    dlg->GetDelaySlider().GetRange(&low, &high);
    EXPECT_EQ(high, 50);
    EXPECT_NE(dlg->GetDlgItem(CSearchDlg::IDC_SEARCH_PANEL), nullptr);
    // Enter and Escape leave the window open; the scale alternates from 1.
    EXPECT_EQ(dlg->GetScale(), 1);
    dlg->ToggleScale();
    EXPECT_EQ(dlg->GetScale(), 0);
    dlg->ToggleScale();
    EXPECT_EQ(dlg->GetScale(), 1);
    dlg->SendMessage(WM_COMMAND, IDOK, 0);
    dlg->SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_TRUE(dlg->IsWindowVisible() || dlg->GetSafeHwnd());
    // A window made again starts again at scale 1 with zoom mode 0.
    dlg->ToggleScale();
    Open();
    EXPECT_EQ(dlg->GetScale(), 1);
    EXPECT_EQ(dlg->GetZoomMode(), 0);
}

TEST_F(SearchDlgTest, TheSpinnersStepThePlayTimeWithinTheSitesDayAndShowItsClock)
{
    Open();
    struct Case
    {
        int hour, minute;
        bool hourStep, up;
        int wantDay, wantHour, wantMinute;
    };
    const Case cases[] = {
        {23, 59, false, true, 2, 23, 59}, // the day's last minute stays
        {0, 0, false, false, 2, 0, 0},    // and its first
        {10, 0, false, true, 2, 10, 1},   {10, 0, false, false, 2, 9, 59},
        {23, 30, true, true, 2, 0, 30}, // the hour wraps inside the day
        {0, 30, true, false, 2, 23, 30},  {10, 15, true, true, 2, 11, 15},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.hour << ":" << c.minute << (c.hourStep ? " hour" : " minute")
                     << (c.up ? " up" : " down"));
        console.m_time = Local(2025, 12, 2, c.hour, c.minute);
        const UINT id = c.hourStep ? CSearchDlg::IDC_SPIN_HOUR : CSearchDlg::IDC_SPIN_MINUTE;
        dlg->SendMessage(WM_CTRL_SPIN, MAKEWPARAM(c.up ? 1 : 2, 0), LPARAM(id));
        const SYSTEMTIME st = Fields(console.m_time);
        EXPECT_EQ(st.wDay, c.wantDay);
        EXPECT_EQ(st.wHour, c.wantHour);
        EXPECT_EQ(st.wMinute, c.wantMinute);
        // The spinners show the site's clock, as the time line does, not the station's.
        EXPECT_EQ(dlg->GetSpin(CSearchDlg::SPIN_HOUR).GetValue(), c.wantHour);
        EXPECT_EQ(dlg->GetSpin(CSearchDlg::SPIN_MINUTE).GetValue(), c.wantMinute);
    }
}

TEST_F(SearchDlgTest, DayMarksGoIntoTheTimeLineByKind)
{
    Open();
    CNiceSearchCtrl& panel = dlg->GetSearchPanel();
    const CQTime start = panel.GetDayStart();
    struct Case
    {
        int kind, camera, minute, value;
        bool active;
    };
    const Case cases[] = {
        {0, 0, 100, 1, true},   {0, 1, 101, 0, false}, // a normal entry of value 0 adds nothing
        {1, 2, 102, 1, true},   {1, 3, 103, 0, false}, {2, 4, 104, 5, true},
        {3, 5, 105, 1, true},   {7, 6, 106, 1, false}, // an unknown kind adds nothing
        {0, 40, 107, 1, false},                        // nor a camera beyond the 32
    };
    panel.ClearData();
    for (const Case& c : cases)
    {
        CQTime minute = start;
        minute.OffsetCSecond(LONGLONG(c.minute) * CSearchDlg::MINUTE_CSEC);
        EXPECT_EQ(dlg->OnDayMark(c.kind, c.camera, &minute, c.value), 1);
    }
    EXPECT_EQ(dlg->OnDayMark(0, 0, nullptr, 1), 1);
    panel.ComputeData();
    for (const Case& c : cases)
        EXPECT_EQ(panel.GetActiveMinutes()->GetActive(c.minute) != 0, c.active) << c.minute;
}

// A data set held by the station marks its recorded days as a site does: the month shown in the
// calendar follows the one asked for.
TEST_F(SearchDlgTest, ADataSetsPlayThreadMarksTheMonthAskedFor)
{
    DataSetPlayThread thread(&console.m_site);
    ASSERT_TRUE(thread.CreateQThread(nullptr, 0));
    console.m_pThread = &thread;
    Open();
    const int loads = dlg->GetMonthLoadCount();
    dlg->UpdateMonthMarks(Local(2026, 1, 20, 12, 0), FALSE);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (dlg->GetMonthLoadCount() == loads && std::chrono::steady_clock::now() < end)
        WaitWithMessagePump(10);
    EXPECT_GT(thread.m_nMonthQueries.load(), 0);
    EXPECT_EQ(dlg->GetMarkedMonth(), 2026 * 12 + 1 - 1);
    dlg.reset();
    console.m_pThread = nullptr;
}

TEST_F(SearchDlgTest, AModelGivesItsCameraCount)
{
    const std::pair<int, int> models[] = {{1004, 4},  {1008, 8}, {1016, 16},
                                          {1032, 32}, {2000, 4}, {0, 4}};
    for (auto [model, count] : models)
        EXPECT_EQ(SearchPanelCameraCount(model), count) << model;
}

// With no site connected the bookmarks lie in the remote folder itself, which every local data
// set shares; what the operator adds is kept there.
TEST_F(SearchDlgTest, WithoutASiteTheBookmarksAreKeptInTheRemoteFolderItself)
{
    TempFolder home("search-bookmarks");
    console.m_strWorkingFolder = home.String();
    Open();
    std::vector<std::string> boxes;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& box)
        {
            boxes.push_back(box.text);
            return IDOK;
        });
    AfxSetModalHook(
        [](CWnd& window) -> INT_PTR
        {
            auto* b = dynamic_cast<CBookmarkDlg*>(&window);
            if (!b)
                return IDCANCEL;
            for (UINT id : {UINT(CBookmarkDlg::IDC_ADD), UINT(IDOK)})
                b->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                               LPARAM(::GetDlgItem(b->GetSafeHwnd(), id)));
            return IDOK;
        });
    dlg->SendMessage(WM_CTRL_EXTBUTTON, 1,
                     LPARAM(dlg->GetButton(CSearchDlg::BTN_BOOKMARK).GetSafeHwnd()));
    AfxSetModalHook(nullptr);
    AfxSetMessageBoxHook(nullptr);
    EXPECT_TRUE(boxes.empty());
    std::ifstream in(home.String() + "/remote/Bookmark.qbk", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "[BOOKMARK]\r\nTIME=2025/12/02-10:00:00\r\nDESC=\r\n\r\n\r\n");
}

TEST(SearchDayLoader, KeepsTheLatestRequestOfEachKindAndAnnouncesEachAnswer)
{
    CGenericWnd window;
    CRect rc(0, 0, 10, 10);
    ASSERT_TRUE(window.Create("loader", "SearchDayLoaderTest", WS_POPUP, 0, 0, &rc, nullptr));
    const HANDLE hStarted = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const HANDLE hRelease = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::vector<ULONG> ran; // written by the loader's thread, read after it has ended
    {
        CSearchDayLoader loader(window.m_hWnd, WM_APP + 1);
        auto job = [&](ULONG n)
        {
            return [&, n](CSearchDayLoader::Result& r)
            {
                if (n == 1)
                {
                    SetEvent(hStarted);
                    WaitForSingleObject(hRelease, INFINITE);
                }
                ran.push_back(n);
                r.dwDays = n;
                return 0;
            };
        };
        loader.Request(CSearchDayLoader::KIND_DAY, 1, CQTime(), job(1));
        ASSERT_EQ(WaitForSingleObject(hStarted, 10000), WAIT_OBJECT_0);
        // While the first runs, a later request replaces the one waiting.
        loader.Request(CSearchDayLoader::KIND_DAY, 2, CQTime(), job(2));
        loader.Request(CSearchDayLoader::KIND_DAY, 3, CQTime(), job(3));
        SetEvent(hRelease);
        CSearchDayLoader::Result result;
        bool answered = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!answered && std::chrono::steady_clock::now() < end)
        {
            answered = loader.Take(CSearchDayLoader::KIND_DAY, &result) && result.nSequence == 3;
            if (!answered)
                WaitWithMessagePump(10);
        }
        EXPECT_TRUE(answered);
        EXPECT_EQ(result.dwDays, 3u);
        EXPECT_FALSE(loader.Take(CSearchDayLoader::KIND_MONTH, &result));
    }
    EXPECT_EQ(ran, (std::vector<ULONG>{1, 3}));
    CloseHandle(hStarted);
    CloseHandle(hRelease);
    window.Destroy();
}

TEST(SearchWindowLayout, EveryCellLiesInItsSkinAndNoTwoOverlap)
{
    const COemSiteNSPosOLDGUI layout;
    constexpr int kStates = 4; // normal, pressed, disabled, hover side by side
    std::vector<CQRect> cells;
    auto button = [&](const CQRect& c)
    { cells.push_back(CQRect::FromSize(c.left, c.top, c.Width() * kStates, c.Height())); };
    for (int c = 0; c < COemSiteNSPos::NSP_CONTROLS; ++c)
        if (c != COemSiteNSPos::NSP_DIVIDE_MENU && c != COemSiteNSPos::NSP_SCALE &&
            c != COemSiteNSPos::NSP_ZOOM_MODE && c != COemSiteNSPos::NSP_SAVE_REMOTE)
            button(layout.GetCell(COemSiteNSPos::Control(c)));
    for (int d : COemSiteNSPos::kDivisions)
        button(layout.GetDivideCell(d));
    for (int i = 0; i < 2; ++i)
    {
        button(layout.GetScaleCell(i));
        button(layout.GetSaveRemoteCell(i));
    }
    for (int m = 0; m < 3; ++m)
        button(layout.GetZoomModeCell(m));
    for (int s = 0; s < COemSiteNSPos::NSP_SPINS; ++s)
    {
        const COemSiteNSPos::SpinPos& spin = layout.GetSpin(COemSiteNSPos::Spin(s));
        cells.push_back(spin.background);
        button(spin.upCell);
        button(spin.downCell);
    }
    const SIZE size = layout.GetButtonSkinSize();
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const CQRect& a = cells[i];
        EXPECT_FALSE(a.IsEmpty()) << i;
        EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= size.cx && a.bottom <= size.cy) << i;
        for (size_t j = i + 1; j < cells.size(); ++j)
        {
            const CQRect& b = cells[j];
            EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                        b.bottom <= a.top)
                << i << " and " << j;
        }
    }
    // The places of the controls lie in the window's outline: the bottom strip or the column.
    const COemSiteNSPos::Outline& o = layout.GetOutline();
    const CQRect& window = layout.GetWindowRect();
    for (int c = 0; c < COemSiteNSPos::NSP_CONTROLS; ++c)
    {
        const CQRect& p = layout.GetPlace(COemSiteNSPos::Control(c));
        const bool inStrip = p.top >= o.nTopLine && p.bottom <= window.bottom;
        const bool inColumn = p.left >= window.right - o.nStepWidth &&
                              p.top >= o.nTopLine - o.nStepHeight && p.right <= window.right;
        EXPECT_TRUE(inStrip || inColumn) << c;
    }
}
