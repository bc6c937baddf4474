// bench/remotesetup: the remote setup of a simulated site opened from the Setup command, with the
// simulator answering at once and 50 ms late. Prints "name: value" lines: the time from the setup
// password's OK to the sheet shown with its first page made (median of a few opens), the requests
// one open sends (by command, with the file name or setup type) and how many asked for the same
// thing twice. The span from OK holds the password check, whose salted hash is slow on purpose.
#include "SiteSimProcess.h"
#include "TempFolder.h"

#include "afx/AfxQt.h"
#include "afx/Dialog.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "remotesetup/RemoteSetupLauncher.h"
#include "remotesetup/RemoteSetupSheet.h"
#include "remotesetup/SetupPasswordDlg.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "setup/SetupRecords.h"
#include "win/Path.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kOpens = 5;
constexpr int kLatencies[] = {0, 50};
constexpr int kPasswordControl = 135;
const char kPassword[] = "1234";

class BenchConsole : public CRemoteSetupConsole
{
public:
    CWnd* GetSetupParent() override { return nullptr; }
    BOOL ShowWaitPopup(CWnd*, LPCTSTR, UINT, LPCTSTR) override { return FALSE; }
    void HideWaitPopup() override {}
    void SetUserLevel(int) override {}
    CString GetUserLevelName() const override { return "Level 1"; }
    CString GetModelName() override { return "Bench"; }
    void AllowSecureSearch(BOOL) override {}
    BOOL Supports32Cameras() override { return TRUE; }
    BOOL UsesNetworkSetupCaption() override { return FALSE; }
    BOOL IsJapaneseVariant() override { return FALSE; }
    BOOL HasProductInfoPage() override { return FALSE; }
    BOOL IsBrandVariant() override { return FALSE; }
    void OpenLocalSetup() override {}
    CString LoadResString(UINT) override { return ""; }
};

std::vector<std::string> ReadLines(const std::filesystem::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct Result
{
    double medianMs = 0;
    std::map<std::string, int> requests; // of one open
};

Result Measure(const std::filesystem::path& root, int latency)
{
    Result result;
    const auto dir = root / ("latency" + std::to_string(latency));
    std::filesystem::create_directories(dir / "station" / "remote");
    setenv("NORVALE_HOME", (dir / "station").c_str(), 1);
    win::EnterStationRoot();
    const auto requestLog = dir / "requests.log";
    SiteSimProcess sim;
    if (!sim.Start({"--data", (dir / "data").string(), "--cameras", "4", "--latency",
                    std::to_string(latency), "--request-log", requestLog.string(),
                    "--setup-password", std::string("1:") + kPassword}))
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

    std::vector<double> times;
    for (int open = 0; open < kOpens; ++open)
    {
        const size_t before = ReadLines(requestLog).size();
        std::chrono::steady_clock::time_point okPressed;
        AfxSetModalHook(
            [&](CWnd& window) -> INT_PTR
            {
                if (auto* dlg = dynamic_cast<CSetupPasswordDlg*>(&window))
                {
                    dlg->SetDlgItemText(kPasswordControl, kPassword);
                    okPressed = std::chrono::steady_clock::now();
                    dlg->SendMessage(WM_COMMAND, IDOK, 0);
                    return IDCANCEL;
                }
                if (auto* sheet = dynamic_cast<CRemoteSetupSheet*>(&window))
                {
                    times.push_back(std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - okPressed)
                                        .count());
                    sheet->CloseSheet();
                    return IDOK;
                }
                return IDCANCEL;
            });
        CRemoteSetupLauncher launcher;
        launcher.Run(nullptr);
        AfxSetModalHook(nullptr);
        // The "Exit" record needs no answer: a request with one follows it through.
        tagLOGOPTION options{};
        session.LoadSetupFromSite(&options, ST_cfgLogOption);
        const std::vector<std::string> lines = ReadLines(requestLog);
        if (open == 0)
            for (size_t i = before; i + 1 < lines.size(); ++i) // the last is the request above
                ++result.requests[lines[i]];
    }
    g_pServiceManager = nullptr;
    std::sort(times.begin(), times.end());
    result.medianMs = times.empty() ? -1 : times[times.size() / 2];
    return result;
}
} // namespace

int main()
{
    TempFolder root("norvale-bench-remotesetup");
    AfxEnsureApplication();
    // A message box means the open went wrong: say so and go on.
    AfxSetMessageBoxHook(
        [](const AfxMessageBoxInfo& info)
        {
            std::fprintf(stderr, "bench_remotesetup: %s\n", info.text.c_str());
            return IDCANCEL;
        });
    BenchConsole console;
    g_pRemoteSetupConsole = &console;
    CSiteContext context;
    g_pSiteContext = &context;
    g_bLanMode = TRUE;
    std::map<int, Result> results;
    for (int latency : kLatencies)
        results[latency] = Measure(root.Path(), latency);
    g_pSiteContext = nullptr;
    g_pRemoteSetupConsole = nullptr;

    int total = 0, twice = 0;
    for (const auto& [request, count] : results[50].requests)
    {
        total += count;
        twice += count > 1 && request.rfind("844", 0) != 0 ? count - 1 : 0;
        std::printf("request %s: %d\n", request.c_str(), count);
    }
    std::printf("open_ms_rtt0: %.1f\n", results[0].medianMs);
    std::printf("open_ms_rtt50: %.1f\n", results[50].medianMs);
    std::printf("requests_per_open: %d\n", total);
    std::printf("records_fetched_twice: %d\n", twice);
    return 0;
}
