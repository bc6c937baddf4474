// bench/connect: the start-up site (the simulator on 127.0.0.1 with 4 cameras) connected as the
// console opens, timed from the Connect (the connecting dialog showing) to the console's title
// and to the first live picture presented on the screen, with the time at which each stage was
// first seen: the session connected and logged in, the site's setup records, the files and the
// end of the connect, the title, the stream request, the first frame queued, decoded and
// presented. Each figure is the median of several runs at the simulator's --latency 0 and 20 ms.
// Prints "name: value" lines; connect_ms and first_picture_ms are those at latency 0.
// Usage: bench_connect [runs]
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "ddraw/DDraw.h"
#include "live/DDrawRenderer.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "session/FrameQueue.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"
#include "sites/ConnectingLanDlg.h"
#include "sites/SiteFiles.h"
#include "win/Path.h"

#include "ReleaseSites.h"
#include "RunEventsUntil.h"
#include <QTimer>
#include "SiteSimProcess.h"
#include "TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kDefaultRuns = 5;
// A run that has shown no picture by then has failed.
constexpr auto kGiveUp = 30s;
// How often the stages are looked at.
constexpr int kLookMs = 2;
const char* const kSiteCode = "100-005";

// The stages in the order a connect passes them.
const char* const kStages[] = {
    "login",          "setup_records",      "files",        "connect_end", "title",
    "stream_request", "first_frame_queued", "first_decode", "view_open",   "first_present"};
// The files a connect fetches after the records, in the site's remote folder.
const char* const kSiteFiles[] = {"qsinfo.qif", "CameraType.Dat", "CCSetup.dat"};

// Milliseconds since the Connect at which each stage was first seen (-1: not seen).
struct Run
{
    std::map<std::string, double> at;
};

class Watcher
{
public:
    explicit Watcher(CMainSkinDlg& console) : m_console(console) {}
    Clock::time_point m_start{};
    bool m_started = false;
    Run m_run;

    // Looks at every stage not seen yet; true once the first picture is on the screen.
    bool Look()
    {
        if (!m_started)
            return false;
        CServiceManager* session = nullptr;
        CSiteContext* context = nullptr;
        {
            CSessionPoolLock lock;
            session = g_nLastSite >= 0 ? g_apServiceManager[g_nLastSite] : nullptr;
            context = g_nLastSite >= 0 ? g_apSiteContext[g_nLastSite] : nullptr;
            Mark("login", session && session->IsConnected());
            Mark("setup_records", context && context->m_bHardwareSetupLoaded);
            // Known once the site's code is (from the login on).
            if (session && session->IsConnected())
                m_folder = session->GetRemoteFolder();
            if (!m_folder.empty() && !m_run.at.count("files"))
                Mark("files", HasFiles(m_folder));
        }
        Mark("connect_end", m_bConnectEnded);
        if (m_console.m_hWnd)
        {
            CString title;
            m_console.GetWindowText(title);
            Mark("title", std::string(title).find(kSiteCode) != std::string::npos);
        }
        Mark("stream_request", m_console.m_liveStreamController.IsStarted());
        Mark("first_frame_queued",
             m_console.m_livePlayer.GetFramesTaken() > 0 || g_LiveFrameQueue.GetCount() > 0);
        Mark("first_decode", m_console.m_livePlayer.GetFramesDecoded() > 0);
        if (CDisplayManager* display = m_console.GetDisplayManager())
            Mark("view_open", display->GetView() && display->GetView()->m_bActive);
        Mark("first_present", m_run.at.count("first_decode") && PictureOnScreen());
        return m_run.at.count("first_present") > 0;
    }
    bool m_bConnectEnded = false;
    std::string m_folder; // the site's remote folder

private:
    void Mark(const char* stage, bool seen)
    {
        if (seen && !m_run.at.count(stage))
            m_run.at[stage] =
                std::chrono::duration<double, std::milli>(Clock::now() - m_start).count();
    }
    static bool HasFiles(const std::string& folder)
    {
        for (const char* file : kSiteFiles)
            if (!std::filesystem::exists(win::NativePath(folder + file)))
                return false;
        return true;
    }
    // Anything but black on the screen: the live view presented a picture.
    static bool PictureOnScreen()
    {
        bool any = false;
        DDrawReadPrimary(
            [&](const BYTE* bits, LONG pitch, int w, int h)
            {
                for (int y = 0; y < h && !any; y += 4)
                {
                    const auto* row = reinterpret_cast<const DWORD*>(bits + size_t(y) * pitch);
                    for (int x = 0; x < w && !any; x += 4)
                        any = (row[x] & 0x00FFFFFF) != 0;
                }
            });
        return any;
    }
    CMainSkinDlg& m_console;
};

bool OneRun(int latencyMs, Run& out)
{
    SiteSimProcess sim;
    if (!sim.Start({"--code", kSiteCode, "--password", "8067", "--cameras", "4", "--host",
                    "127.0.0.1", "--latency", std::to_string(latencyMs)}))
        return false;
    std::vector<tagSITECINFO> entries(2);
    entries[0].nKind = tagSITECINFO::KIND_GROUP;
    SetField(entries[0].site.szName, "Sites");
    tagSITECINFO& site = entries[1];
    site.nKind = tagSITECINFO::KIND_SITE;
    SetField(site.site.szSiteCode, kSiteCode);
    SetField(site.site.szName, "Depot");
    SetField(site.site.szAddress, "127.0.0.1");
    SetField(site.szHost, "127.0.0.1");
    site.site.wPassword = 8067;
    site.site.wControlPort = WORD(sim.ControlPort());
    site.wVideoPort = WORD(sim.VideoPort());
    if (WriteSiteTreeFile(entries, FALSE) != 0 || !SaveAutoConnectSite(site, TRUE))
        return false;

    bool ok = false;
    std::string folder;
    {
        CMainSkinDlg console;
        Watcher watch(console);
        // The start-up connect runs inside the console's opening: its dialog is watched there.
        AfxSetModalHook(
            [&](CWnd& dialog) -> INT_PTR
            {
                if (auto* connecting = dynamic_cast<CConnectingLanDlg*>(&dialog))
                {
                    watch.m_start = Clock::now();
                    watch.m_started = true;
                    RunEventsUntil([&] { return !connecting->IsWindowVisible(); }, kGiveUp);
                    watch.m_bConnectEnded = true;
                }
                return IDCANCEL;
            });
        // Looked at from every event loop the connect runs, its own dialog's and the console's.
        QTimer look;
        look.setTimerType(Qt::PreciseTimer);
        QObject::connect(&look, &QTimer::timeout, [&watch] { watch.Look(); });
        look.start(kLookMs);
        if (console.Create(CMainDlg::IDD, nullptr))
        {
            console.ShowWindow(SW_SHOW);
            ok = RunEventsUntil([&] { return watch.Look(); }, kGiveUp);
        }
        AfxSetModalHook(nullptr);
        out = watch.m_run;
        folder = watch.m_folder;
        if (console.m_hWnd)
            console.DestroyWindow();
    }
    // The next run starts with every slot free.
    ReleaseEverySiteAndLiveTile();
    // Nothing of this run is found by the next: its frames and the files it fetched go.
    g_LiveFrameQueue.Clear();
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::remove_all(win::NativePath(folder), ec);
    return ok;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const TempFolder folder("norvale-bench-connect");
    const std::filesystem::path& root = folder.Path();
    std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", root / "image",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(root / "data");
    setenv("NORVALE_HOME", root.c_str(), 1);
    std::filesystem::current_path(root);
    AfxEnsureApplication();
    COemProfile profile;
    g_pOemProfile = &profile;

    int code = 0;
    for (const int latency : {0, 20})
    {
        std::map<std::string, std::vector<double>> at;
        for (int i = 0; i < runs; ++i)
        {
            Run run;
            if (!OneRun(latency, run))
            {
                std::fprintf(stderr, "bench_connect: run %d at latency %d showed no picture\n", i,
                             latency);
                code = 1;
            }
            for (const auto& [stage, ms] : run.at)
                at[stage].push_back(ms);
        }
        const std::string suffix = "_latency" + std::to_string(latency);
        for (const char* stage : kStages)
            std::printf("%s%s_ms: %.1f\n", stage, suffix.c_str(), Median(at[stage]));
        if (latency == 0)
        {
            std::printf("connect_ms: %.1f\n", Median(at["title"]));
            std::printf("first_picture_ms: %.1f\n", Median(at["first_present"]));
        }
    }
    g_pOemProfile = nullptr;
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    return code;
}
