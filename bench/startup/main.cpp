// bench_startup: how long the station takes from exec to its console shown and answering, how
// much memory the idle console holds, and the start time against a bare Qt Widgets program
// showing one 1024 x 768 window (ratio: station / bare). Both run on Qt's offscreen platform.
// Prints "startup-ms:", "bare-ms:", "ratio:" and "idle-rss-mb:" (medians of several runs).
#include "win/Message.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;
// Odd, and enough for a steady median on a shared machine.
constexpr int kRuns = 9;
// How long the console sits idle before its memory is read.
constexpr auto kIdle = std::chrono::seconds(2);
// A start that takes longer than this is a failed one.
constexpr auto kGiveUp = std::chrono::seconds(30);
constexpr auto kLook = std::chrono::milliseconds(2);

pid_t Spawn(const std::string& exe, int* outFd)
{
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd && pipe(fds) == 0)
    {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
    }
    std::string path = exe;
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (outFd)
    {
        close(fds[1]);
        *outFd = fds[0];
    }
    return pid;
}

void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// The console counts as shown once its window answers a message: its loop runs after
// InitInstance has shown it.
double StartStation(const std::string& title, double* rssMb)
{
    const auto start = Clock::now();
    const pid_t pid = Spawn(NORVALE_EXE, nullptr);
    double ms = -1;
    while (Clock::now() - start < kGiveUp)
    {
        HWND console = FindWindow(nullptr, title.c_str());
        DWORD_PTR answer = 0;
        if (console && SendMessageTimeout(console, WM_NULL, 0, 0, 0, 1000, &answer))
        {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        std::this_thread::sleep_for(kLook);
    }
    if (rssMb)
    {
        std::this_thread::sleep_for(kIdle);
        std::ifstream status("/proc/" + std::to_string(pid) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmRSS:", 0) == 0)
                *rssMb = std::atof(line.c_str() + 6) / 1024.0;
    }
    Stop(pid);
    return ms;
}

double StartBare()
{
    const auto start = Clock::now();
    int fd = -1;
    const pid_t pid = Spawn(BARE_EXE, &fd);
    char line[16] = {};
    FILE* out = fdopen(fd, "r");
    const bool shown = out && std::fgets(line, sizeof line, out);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (out)
        std::fclose(out);
    Stop(pid);
    return shown ? ms : -1;
}

// A private runtime folder where a desktop keeps it: in memory (the user's runtime folder, else
// /dev/shm), so the windows list the programs rewrite costs what it costs at a desktop; on a
// disk each rewrite waits for the file system. Empty when there is no such place.
std::string MemoryRuntimeFolder()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        base = xdg;
    else if (std::filesystem::is_directory("/dev/shm"))
        base = "/dev/shm";
    if (base.empty())
        return std::string();
    std::string folder = base + "/norvale-bench-run-XXXXXX";
    return mkdtemp(folder.data()) ? folder : std::string();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
} // namespace

int main()
{
    char root[] = "/tmp/norvale-bench-XXXXXX";
    if (!mkdtemp(root))
        return 1;
    setenv("NORVALE_HOME", root, 1);
    const std::string runtime = MemoryRuntimeFolder();
    setenv("NORVALE_RUNTIME_DIR", (runtime.empty() ? std::string(root) + "/run" : runtime).c_str(),
           1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string install = std::string("NORVALE_BUILD_DIR=") + BUILD_DIR + " " +
                                INSTALL_STATION + " " + root + " >/dev/null 2>&1";
    if (std::system(install.c_str()) != 0)
    {
        std::fprintf(stderr, "bench_startup: the station root could not be laid out\n");
        return 1;
    }
    // The console's title: the model name of the US English language file.
    const std::string title = "Norvale Station";
    std::vector<double> station, bare;
    double rss = 0;
    for (int i = 0; i < kRuns; ++i)
    {
        // Each start finds no running console (its PID.dat names a window that is gone).
        station.push_back(StartStation(title, i == 0 ? &rss : nullptr));
        bare.push_back(StartBare());
    }
    std::filesystem::remove_all(root);
    if (!runtime.empty())
        std::filesystem::remove_all(runtime);
    const double s = Median(station), b = Median(bare);
    std::printf("startup-ms: %.1f\n", s);
    std::printf("bare-ms: %.1f\n", b);
    std::printf("ratio: %.2f\n", b > 0 ? s / b : 0.0);
    std::printf("idle-rss-mb: %.1f\n", rss);
    return s < 0 || b < 0 ? 1 : 0;
}
