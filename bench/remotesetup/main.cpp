// bench/remotesetup: the remote setup of a simulated site run from the Setup command, with the
// simulator answering at once and a 50 ms round trip late (--latency 0 and 50). Each run is cut
// into steps: "open", from the Setup command to the sheet shown (painted) with its first page
// made, then one step per tab, its first show (the start page and tab 0 are made while the
// sheet opens). The password is typed and accepted at once; the open's two parts are timed too:
// "open_password_dialog" (with the site's "DPassword.ini" fetched) and "open_ok_to_sheet" (the
// password check, whose salted hash is slow on purpose, and the sheet). Prints "name: value"
// lines: each step's time (median of a few runs) and the requests it sent (the simulator's
// request log), the requests of a run by command with the file name or setup type, how many
// asked for the same thing twice, and the round trips the 50 ms latency added to an open (the
// requests it waited on). A step's count ends with a request that answers at once, sent after
// the step's time was taken and not counted. New tabs and loads need no change here. The pages
// with a Send of their own are sent unchanged too ("send_<page>").
#include "PageSheetConsole.h"
#include "SiteSimProcess.h"
#include "TempFolder.h"

#include "afx/AfxQt.h"
#include "afx/Dialog.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/SessionSetupSite.h"
#include "devicesetup/SetupSite.h"
#include "remotesetup/RemoteAudioSetup.h"
#include "remotesetup/RemoteDivideSetup.h"
#include "remotesetup/RemoteRecordingSetup.h"
#include "remotesetup/RemoteScheduleSetup.h"
#include "remotesetup/RemoteSetupLauncher.h"
#include "remotesetup/RemoteSetupSheet.h"
#include "remotesetup/SetupPasswordDlg.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "session/WaitWithMessagePump.h"
#include "setup/SetupRecords.h"
#include "win/Path.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace
{
constexpr int kRuns = 7;
constexpr int kLatencies[] = {0, 50};
constexpr int kSlowLatency = 50;
constexpr int kPasswordControl = 135;
const char kPassword[] = "1234";
const char kOpenStep[] = "open";
// Parts of the open: from Setup to the password dialog shown (with the site's password file
// fetched), and from its OK to the sheet shown (the password check and the sheet).
const char kAskStep[] = "open_password_dialog";
const char kSheetStep[] = "open_ok_to_sheet";

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A page's class name, which names its tab in the figures whatever the language.
std::string PageName(CPropertyPage* pPage)
{
    const char* mangled = typeid(*pPage).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

// The steps of the runs at one latency: times of every run, requests of the first.
struct Steps
{
    std::vector<std::string> order;
    std::map<std::string, std::vector<double>> times;
    std::map<std::string, std::vector<std::string>> requests;

    void Add(const std::string& step, double ms, std::vector<std::string> sent, bool firstRun)
    {
        AddTime(step, ms);
        if (firstRun)
            requests[step] = std::move(sent);
    }
    // A part of a step, timed alone: its requests are the step's.
    void AddTime(const std::string& step, double ms)
    {
        if (!times.count(step))
            order.push_back(step);
        times[step].push_back(ms);
    }
    double Median(const std::string& step) const
    {
        std::vector<double> v = times.at(step);
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v[v.size() / 2];
    }
};

// Counts the simulator's requests step by step: a step's are those logged since the last count,
// up to a request that answers at once, sent (and left out) to close the count.
class RequestCounter
{
public:
    RequestCounter(std::filesystem::path log, CServiceManager& session)
        : m_log(std::move(log)), m_session(session)
    {
    }
    void Start() { m_done = ReadLines(m_log).size(); }
    std::vector<std::string> Take()
    {
        tagLOGOPTION options{};
        m_session.LoadSetupFromSite(&options, ST_cfgLogOption);
        std::vector<std::string> lines = ReadLines(m_log);
        std::vector<std::string> step(lines.begin() + long(std::min(m_done, lines.size())),
                                      lines.end() - (lines.empty() ? 0 : 1));
        m_done = lines.size();
        return step;
    }

private:
    std::filesystem::path m_log;
    CServiceManager& m_session;
    size_t m_done = 0;
};

// The clock of one run.
struct RunTimes
{
    Clock::time_point setupPressed, okPressed;
    double openMs = -1;
};

// The password dialog is shown: the password is typed and accepted at once.
void AnswerPassword(CSetupPasswordDlg& dlg, Steps& steps, RunTimes& times)
{
    steps.AddTime(kAskStep, MsSince(times.setupPressed));
    dlg.SetDlgItemText(kPasswordControl, kPassword);
    times.okPressed = Clock::now();
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
}

// A Send of an unchanged page, for the pages that have one to call: what it costs and what it
// still sends.
void TimeSend(CPropertyPage* pPage, RequestCounter& counter, Steps& steps, bool firstRun)
{
    std::function<BOOL()> send;
    if (auto* recording = dynamic_cast<CRemoteRecordingSetup*>(pPage))
        send = [recording] { return recording->Send(); };
    else if (auto* divide = dynamic_cast<CRemoteDivideSetup*>(pPage))
        send = [divide] { return divide->Send(); };
    else if (auto* schedule = dynamic_cast<CRemoteScheduleSetup*>(pPage))
        send = [schedule] { return schedule->Send(); };
    else if (auto* audio = dynamic_cast<CRemoteAudioSetup*>(pPage))
        send = [audio] { return audio->Send(); };
    if (!send)
        return;
    const auto start = Clock::now();
    send();
    steps.Add("send_" + PageName(pPage), MsSince(start), counter.Take(), firstRun);
}

// One request of a page through the sheet's site while the sheet is shown: what the station adds
// to the site's round trip (the median of a few).
void TimeSetupRequest(CRemoteSetupSheet& sheet, RequestCounter& counter, Steps& steps)
{
    constexpr int kRequests = 21;
    CSetupSite* site = sheet.GetSetupSite();
    std::vector<double> each;
    for (int i = 0; i < kRequests && site; ++i)
    {
        tagLOGOPTION options{};
        const auto start = Clock::now();
        // The way the sheet's site runs a request it holds no copy for.
        RunSessionRequest(g_pServiceManager, &sheet,
                          [&options](CServiceManager& session)
                          { return session.LoadSetupFromSite(&options, ST_cfgLogOption); });
        each.push_back(MsSince(start));
    }
    std::sort(each.begin(), each.end());
    if (!each.empty())
        steps.AddTime("setup_request", each[each.size() / 2]);
    counter.Take(); // these requests belong to no step
}

// The sheet is shown: painted, it ends the open; then every tab is shown in turn.
void VisitSheet(CRemoteSetupSheet& sheet, RequestCounter& counter, Steps& steps, RunTimes& times,
                bool firstRun)
{
    sheet.UpdateWindow();
    WaitWithMessagePump(0);
    times.openMs = MsSince(times.setupPressed);
    steps.AddTime(kSheetStep, MsSince(times.okPressed));
    steps.Add(kOpenStep, times.openMs, counter.Take(), firstRun);
    TimeSetupRequest(sheet, counter, steps);
    for (int tab = 0; tab < sheet.GetPageCount(); ++tab)
    {
        const auto start = Clock::now();
        sheet.SetActivePage(tab);
        if (CPropertyPage* page = sheet.GetActivePage())
            page->UpdateWindow();
        WaitWithMessagePump(0);
        const double ms = MsSince(start);
        steps.Add("tab" + std::to_string(tab) + "_" + PageName(sheet.GetPage(tab)), ms,
                  counter.Take(), firstRun);
        TimeSend(sheet.GetPage(tab), counter, steps, firstRun);
    }
}

// One run: Setup, the password, every tab, then the sheet's Close.
void Run(RequestCounter& counter, Steps& steps, bool firstRun)
{
    RunTimes times;
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            if (auto* dlg = dynamic_cast<CSetupPasswordDlg*>(&window))
            {
                AnswerPassword(*dlg, steps, times);
                return IDCANCEL;
            }
            auto* sheet = dynamic_cast<CRemoteSetupSheet*>(&window);
            if (!sheet)
                return IDCANCEL;
            VisitSheet(*sheet, counter, steps, times, firstRun);
            sheet->CloseSheet();
            return IDOK;
        });
    counter.Start();
    times.setupPressed = Clock::now();
    CRemoteSetupLauncher launcher;
    launcher.Run(nullptr);
    AfxSetModalHook(nullptr);
    if (times.openMs < 0)
    {
        std::fprintf(stderr, "bench_remotesetup: the sheet did not open\n");
        std::exit(1);
    }
    counter.Take(); // the "Exit" record belongs to no step
}

Steps Measure(const std::filesystem::path& root, int latency)
{
    const auto dir = root / ("latency" + std::to_string(latency));
    std::filesystem::create_directories(dir / "station" / "remote");
    setenv("NORVALE_HOME", (dir / "station").c_str(), 1);
    win::EnterStationRoot();
    const auto requestLog = dir / "requests.log";
    SiteSimProcess sim;
    if (!sim.Start({"--data", (dir / "data").string(), "--cameras", "4", "--latency",
                    std::to_string(latency), "--request-log", requestLog.string(),
                    "--setup-password", std::string("1:") + kPassword,
                    // Capture boards the recording page knows.
                    "--capability-boards", "2", "--capability-decoders", "4"}))
    {
        std::fprintf(stderr, "bench_remotesetup: the simulator did not start\n");
        std::exit(1);
    }
    CServiceManager session;
    if (session.Connect("127.0.0.1", sim.VideoPort(), sim.ControlPort(), "100-000", nullptr) != 0)
        std::exit(1);
    session.SetConnecting();
    if (!session.Login("100-000", "8067"))
        std::exit(1);
    session.ClearConnecting();
    session.LoadSetupFromSite(&session.m_LogOptions, ST_cfgLogOption);
    g_pServiceManager = &session;

    Steps steps;
    RequestCounter counter(requestLog, session);
    for (int run = 0; run < kRuns; ++run)
        Run(counter, steps, run == 0);
    g_pServiceManager = nullptr;
    return steps;
}

void Print(const std::map<int, Steps>& results)
{
    const Steps& slow = results.at(kSlowLatency);
    std::map<std::string, int> all;
    for (const auto& [step, sent] : slow.requests)
        for (const std::string& request : sent)
            ++all[request];
    int total = 0, twice = 0;
    for (const auto& [request, count] : all)
    {
        total += count;
        twice += count > 1 && request.rfind("844", 0) != 0 ? count - 1 : 0;
        std::printf("request %s: %d\n", request.c_str(), count);
    }
    for (const std::string& step : slow.order)
    {
        for (const auto& [latency, steps] : results)
            std::printf("%s_ms_rtt%d: %.1f\n", step.c_str(), latency, steps.Median(step));
        if (slow.requests.count(step))
            std::printf("%s_requests: %zu\n", step.c_str(), slow.requests.at(step).size());
    }
    // What the 50 ms round trip added to an open, in round trips: the requests it waited on.
    std::printf("open_round_trips_rtt50: %.2f\n",
                (slow.Median(kOpenStep) - results.at(0).Median(kOpenStep)) / kSlowLatency);
    std::printf("requests_per_open: %zu\n", slow.requests.at(kOpenStep).size());
    std::printf("requests_per_run: %d\n", total);
    std::printf("records_fetched_twice: %d\n", twice);
}
} // namespace

int main()
{
    TempFolder root("norvale-bench-remotesetup");
    AfxEnsureApplication();
    // A message box means a step went wrong: say so and go on.
    AfxSetMessageBoxHook(
        [](const AfxMessageBoxInfo& info)
        {
            std::fprintf(stderr, "bench_remotesetup: %s\n", info.text.c_str());
            return IDCANCEL;
        });
    PageSheetConsole console;
    console.m_bProductInfo = FALSE;
    g_pRemoteSetupConsole = &console;
    CSiteContext context;
    g_pSiteContext = &context;
    g_bLanMode = TRUE;
    std::map<int, Steps> results;
    for (int latency : kLatencies)
        results[latency] = Measure(root.Path(), latency);
    g_pSiteContext = nullptr;
    g_pRemoteSetupConsole = nullptr;
    Print(results);
    return 0;
}
