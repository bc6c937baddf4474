// bench/search: the console in search mode against a simulated site that waits 20 ms before
// each reply (--latency 20). Prints "name: value" lines:
//   search_to_picture_ms, search_round_trips   from the Search command (entering search mode
//                              with camera 1 and Play) to the first played picture, and the
//                              site requests made meanwhile (the process's first search: the
//                              decoder libraries load on the way)
//   search_again_to_picture_ms, search_again_round_trips   the same after leaving search mode
//   date_step_to_picture_ms, date_step_round_trips   from a day step and a step forward to the
//                              picture of the new position
//   aim_ms                     10 round trips plus 100 ms, the figure both should stay under
// Then against a site of 32 cameras whose day summary lists every minute of every camera:
//   set_search_day_ms          the search window's day loading end to end: the day summary
//                              asked (655) and answered, its 48,000 minute marks put into the
//                              time line and folded, as the window shows it (mean of 10 days)
//   set_search_day_marks       the minute marks of one day's answer
//   timeline_fill_ms           the same marks put into the time line and folded without the
//                              site (what bench/timeline measures of the panel alone)
//   set_search_day_aim_ms      50 ms plus one round trip
#include "BenchConsole.h"

#include "afx/AfxQt.h"
#include "afx/Time.h"
#include "live/PlayPictureSink.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "search/SearchDlg.h"
#include "session/SessionPool.h"
#include "session/WaitWithMessagePump.h"
#include "shell/MainSkinDlg.h"
#include "shell/SearchControlIds.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace
{
constexpr int kLatencyMs = 20;
constexpr int kAimRoundTrips = 10;
constexpr int kAimExtraMs = 100;

// The view's pictures counted on their way from the play thread.
class CountingSink : public CPlayPictureSink
{
public:
    explicit CountingSink(std::function<CPlayPictureSink*()> view) : m_view(std::move(view)) {}
    void ShowPlayedPicture(const BYTE* pPicture, CQFrame2* pFrame, WORD wTileCode,
                           const CTime& time) override
    {
        if (CPlayPictureSink* view = m_view())
            view->ShowPlayedPicture(pPicture, pFrame, wTileCode, time);
        ++m_nShown;
    }
    void ClearPlayedPictures(DWORD dwTiles) override
    {
        if (CPlayPictureSink* view = m_view())
            view->ClearPlayedPictures(dwTiles);
    }
    std::atomic<int> m_nShown{0};

private:
    std::function<CPlayPictureSink*()> m_view;
};

// The console with its played pictures counted.
class CountingConsole : public CMainSkinDlg
{
public:
    CPlayPictureSink* PlayedPictureSink() override { return &m_sink; }
    CountingSink m_sink{[this] { return CMainSkinDlg::PlayedPictureSink(); }};
    std::atomic<int>& m_nShown = m_sink.m_nShown;
};

size_t Lines(const std::string& path)
{
    std::ifstream in(path);
    size_t n = 0;
    std::string line;
    while (std::getline(in, line))
        ++n;
    return n;
}

void Command(CMainDlg& console, UINT id)
{
    console.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Search (entering search mode with camera 1 at 2 December 2025, 10:00, and Play) to the first
// played picture; FALSE when none came.
bool SearchToPicture(CountingConsole& console, const std::string& log, const char* name)
{
    const size_t before = Lines(log);
    const int shown = console.m_nShown;
    const auto start = Clock::now();
    if (!console.EnterSearchMode(1, CTime(2025, 12, 2, 10, 0, 0)))
        return false;
    Command(console, IDC_PLAY);
    if (!PumpUntil([&] { return console.m_nShown > shown; }))
        return false;
    std::printf("%s_ms: %.1f\n", name, MsSince(start));
    std::printf("%s_round_trips: %zu\n", name, Lines(log) - before);
    Command(console, IDC_STOP);
    return PumpUntil([&] { return console.GetPlayThread()->IsPossibleTimeChange(); });
}

int Run(CountingConsole& console, const std::string& log)
{
    // The first search of the process also loads the decoder libraries; the second is what an
    // operator meets every time after.
    if (!SearchToPicture(console, log, "search_to_picture"))
        return 1;
    console.LeaveSearchMode();
    if (!SearchToPicture(console, log, "search_again_to_picture"))
        return 1;

    // A day step to a day not seen yet, then one step forward.
    WaitWithMessagePump(200); // the stopped play's last picture is counted before the step
    const size_t before = Lines(log);
    const int shown = console.m_nShown;
    const auto start = Clock::now();
    Command(console, IDC_DAY_UP);
    Command(console, IDC_STEP_FORWARD);
    if (!PumpUntil([&] { return console.m_nShown > shown; }))
        return 1;
    std::printf("date_step_to_picture_ms: %.1f\n", MsSince(start));
    std::printf("date_step_round_trips: %zu\n", Lines(log) - before);
    std::printf("aim_ms: %d\n", kAimRoundTrips * kLatencyMs + kAimExtraMs);
    console.LeaveSearchMode();
    return 0;
}
// The day's marks loaded by the search window, day after day of the recorded days 1 to 7.
int RunDayLoading(CountingConsole& console, const std::string&)
{
    if (!console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)))
        return 1;
    CSearchDlg* dlg = console.GetSearchDlg();
    if (!dlg || !PumpUntil([&] { return dlg->GetDayLoadCount() >= 1; }))
        return 1;
    TIME_ZONE_INFORMATION zone{};
    console.GetPlaySiteTimeZone(&zone);
    constexpr int kDays = 10;
    double total = 0;
    for (int i = 0; i < kDays; ++i)
    {
        CQTime day;
        day.SetLocalTime(2025, 12, 1 + (i + 2) % 7, 10, 0, 0, 0, &zone, 1);
        const int loads = dlg->GetDayLoadCount();
        const auto start = Clock::now();
        dlg->SetSearchDay(day);
        if (!PumpUntil([&] { return dlg->GetDayLoadCount() > loads; }))
            return 1;
        total += MsSince(start);
    }
    std::printf("set_search_day_ms: %.1f\n", total / kDays);
    std::printf("set_search_day_marks: %zu\n", dlg->GetLastDayMarkCount());

    CNiceSearchCtrl& panel = dlg->GetSearchPanel();
    const CQTime dayStart = panel.GetDayStart();
    const auto start = Clock::now();
    for (int i = 0; i < kDays; ++i)
    {
        panel.ClearData();
        for (int m = 0; m < 1500; ++m)
        {
            CQTime minute = dayStart;
            minute.OffsetCSecond(LONGLONG(m) * CSearchDlg::MINUTE_CSEC);
            for (int c = 0; c < 32; ++c)
                panel.AddNormalData(c, minute);
        }
        panel.ComputeData();
    }
    std::printf("timeline_fill_ms: %.1f\n", MsSince(start) / kDays);
    std::printf("set_search_day_aim_ms: %d\n", 50 + kLatencyMs);
    console.LeaveSearchMode();
    return 0;
}
} // namespace

int main()
{
    const int code = RunWithConnectedConsole<CountingConsole>(
        "bench_search", NORVALE_SKIN_DIR,
        {"--cameras", "4", "--latency", std::to_string(kLatencyMs)}, Run);
    if (code != 0)
    {
        std::fprintf(stderr, "bench_search: no picture was played\n");
        return code;
    }
    const int days = RunWithConnectedConsole<CountingConsole>(
        "bench_search_day", NORVALE_SKIN_DIR,
        {"--cameras", "32", "--day-summary", "full", "--latency", std::to_string(kLatencyMs)},
        RunDayLoading);
    if (days != 0)
        std::fprintf(stderr, "bench_search: the day's marks did not come\n");
    return days;
}
