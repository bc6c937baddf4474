// A played picture's walk from the site (its session, the play thread, the display manager) to
// the screen asks the console nothing on the way: what those threads once read of it with each
// picture (the connect gate, the display mode, the remote-search store's options) is their own,
// and the play position, the play buttons and the search controls move through the notices the
// play thread posts.
#include "ConnectedConsole.h"
#include "PumpUntil.h"
#include "SearchFace.h"

#include "shell/SearchControlIds.h"

#include <mutex>
#include <set>

namespace
{
// The console, noting each thread that reads what the worker threads used to read per picture.
class ThreadNotingConsole : public CMainSkinDlg
{
public:
    BOOL IsConnectDone() const override
    {
        Note();
        return CMainSkinDlg::IsConnectDone();
    }
    int GetDisplayMode() const override
    {
        Note();
        return CMainSkinDlg::GetDisplayMode();
    }
    BOOL GetSaveRemoteSearch() override
    {
        Note();
        return CMainSkinDlg::GetSaveRemoteSearch();
    }
    char GetSaveDrive() override
    {
        Note();
        return CMainSkinDlg::GetSaveDrive();
    }
    // What the play thread once told the console itself with each step.
    void SetPlayButtonState(int nForward, int nChecked) override
    {
        NoteReport();
        CMainSkinDlg::SetPlayButtonState(nForward, nChecked);
    }
    void NotifyPlaySearch(BOOL bDone, int nKind) override
    {
        NoteReport();
        CMainSkinDlg::NotifyPlaySearch(bDone, nKind);
    }
    void NotifySearchControls(BOOL bEnable) override
    {
        NoteReport();
        CMainSkinDlg::NotifySearchControls(bEnable);
    }
    void ResetPlaySpeed() override
    {
        NoteReport();
        CMainSkinDlg::ResetPlaySpeed();
    }
    std::set<DWORD> Threads() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_threads;
    }
    std::set<DWORD> ReportThreads() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_reportThreads;
    }

private:
    void Note() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_threads.insert(GetCurrentThreadId());
    }
    void NoteReport()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_reportThreads.insert(GetCurrentThreadId());
    }
    mutable std::mutex m_lock;
    mutable std::set<DWORD> m_threads;
    std::set<DWORD> m_reportThreads;
};

class SearchWorkerThreadsTest : public ConnectedConsoleOf<ThreadNotingConsole>
{
protected:
    SearchWorkerThreadsTest() { m_extraSimArgs = {"--cameras", "4"}; }
    void TearDown() override
    {
        if (m_console.m_bSearchMode)
            m_console.LeaveSearchMode();
        ConnectedConsoleOf<ThreadNotingConsole>::TearDown();
    }
    // The play position as the console's fields show it, in seconds of the site's day.
    int PlaySecondOfDay()
    {
        TIME_ZONE_INFORMATION zone{};
        m_console.GetPlaySiteTimeZone(&zone);
        SYSTEMTIME st{};
        m_console.GetPlayTime().GetLocalSystemTime(&zone, &st, nullptr);
        return (st.wHour * 60 + st.wMinute) * 60 + st.wSecond;
    }
};

// Camera 1 records 10:00 to 10:04 once a second (the simulator's days 1 to 7).
constexpr int kTenOClock = 10 * 3600;
constexpr int kSecondsPlayed = 3;
} // namespace

TEST_F(SearchWorkerThreadsTest, PlayedPicturesAskTheConsoleNothingFromTheWorkerThreads)
{
    ASSERT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
    ASSERT_TRUE(PumpUntil([&] { return !m_console.IsMonthDaysWaiting(); }));
    CheckSearchCameras(m_console, 0x1, 4);
    CDisplayManager* display = m_console.GetDisplayManager();
    ASSERT_NE(display, nullptr);
    const auto command = [&](UINT id)
    { m_console.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    const auto idle = [&]
    { return PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }); };
    command(IDC_PLAY);
    // The pictures reach their tile, and the console's fields follow the time played (the day
    // rule on the position the play thread was given, told by its notice); the buttons and the
    // search controls follow the play thread's notices.
    EXPECT_TRUE(PumpUntil([&] { return TilePictured(display, 0); }));
    EXPECT_TRUE(PumpUntil([&] { return PlaySecondOfDay() >= kTenOClock + kSecondsPlayed; }));
    EXPECT_TRUE(PumpUntil([&] { return !m_console.IsSearchControlsEnabled(); }));
    command(IDC_STOP);
    EXPECT_TRUE(PumpUntil([&] { return m_console.IsSearchControlsEnabled(); }));
    // The jumps tell the search controls of their begin and end too.
    ASSERT_TRUE(idle());
    command(IDC_LAST_FRAME);
    ASSERT_TRUE(idle());
    command(IDC_STEP_BACK);
    ASSERT_TRUE(idle());
    const std::set<DWORD> threads = m_console.Threads();
    for (DWORD thread : threads)
        EXPECT_EQ(thread, GetCurrentThreadId()) << "a worker thread asked the console";
    for (DWORD thread : m_console.ReportThreads())
        EXPECT_EQ(thread, GetCurrentThreadId()) << "the play thread told the console itself";
}
