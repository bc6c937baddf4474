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
#include "BenchConsole.h"

#include "afx/AfxQt.h"
#include "afx/Time.h"
#include "playback/PlayThreadZidiruRemote.h"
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

// The console with its played pictures counted.
class CountingConsole : public CMainSkinDlg
{
public:
    BOOL ShowPlayFrame(const BYTE* pPicture, int nWidth, int nHeight, int nCamera,
                       const CQTime& time) override
    {
        const BOOL r = CMainSkinDlg::ShowPlayFrame(pPicture, nWidth, nHeight, nCamera, time);
        ++m_nShown;
        return r;
    }
    std::atomic<int> m_nShown{0};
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
} // namespace

int main()
{
    const int code = RunWithConnectedConsole<CountingConsole>(
        "bench_search", NORVALE_SKIN_DIR,
        {"--cameras", "4", "--latency", std::to_string(kLatencyMs)}, Run);
    if (code != 0)
        std::fprintf(stderr, "bench_search: no picture was played\n");
    return code;
}
