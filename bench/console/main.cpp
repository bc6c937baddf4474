// bench/console: a full repaint of the main console in each layout (skin, every button and the
// clock into one memory picture, copied to the window), and the CPU the idle console uses over
// ten seconds with its clock and timers running. Prints "name: value" lines.
#include "shell/MainSkinDlg.h"

#include "afx/AfxQt.h"
#include "win/Path.h"
#include "TempFolder.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>

namespace
{
double CpuSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Milliseconds per full repaint: the whole client area invalidated and painted at once.
double RepaintMs(CMainSkinDlg& console, int rounds)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
    {
        console.InvalidateRect(nullptr, FALSE);
        console.UpdateWindow();
        // The window is drawn as it would be shown (its buffer grabbed).
        AfxGrabWindow(console.m_hWnd);
    }
    const std::chrono::duration<double, std::milli> spent =
        std::chrono::steady_clock::now() - start;
    return spent.count() / rounds;
}
} // namespace

int main()
{
    // A station root of its own, with the skin the build drew.
    const TempFolder folder("norvale-bench-console");
    const std::filesystem::path& root = folder.Path();
    std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", root / "image",
                          std::filesystem::copy_options::recursive);
    ::setenv("NORVALE_HOME", root.c_str(), 1);
    std::filesystem::current_path(root);
    AfxEnsureApplication();

    int code = 0;
    {
        CMainSkinDlg console;
        if (!console.Create(CMainDlg::IDD, nullptr))
        {
            std::fprintf(stderr, "bench_console: the console did not open\n");
            code = 1;
        }
        else
        {
            console.ShowWindow(SW_SHOW);
            constexpr int kRounds = 200;
            RepaintMs(console, 10); // warm-up
            std::printf("repaint_live_ms: %.2f\n", RepaintMs(console, kRounds));
            console.LayoutControls(TRUE);
            RepaintMs(console, 10);
            std::printf("repaint_search_ms: %.2f\n", RepaintMs(console, kRounds));
            console.LayoutControls(FALSE);

            // Idle: the message loop runs the clock and timers for ten seconds.
            constexpr double kIdleSeconds = 10;
            const double cpuBefore = CpuSeconds();
            const auto wallBefore = std::chrono::steady_clock::now();
            // exit, not quit: quit asks the windows to close, and the console's close is its
            // Close command.
            QTimer::singleShot(int(kIdleSeconds * 1000), qApp, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
            const double cpu = CpuSeconds() - cpuBefore;
            const std::chrono::duration<double> wall =
                std::chrono::steady_clock::now() - wallBefore;
            std::printf("idle_cpu_percent: %.2f\n", 100.0 * cpu / wall.count());
            console.DestroyWindow();
        }
    }
    std::error_code ec;
    std::filesystem::current_path("/", ec); // out of the folder before it goes
    return code;
}
