// bench/monitor: the health monitor's server list of 1,500, 3,000 and 6,000 servers loaded from
// and saved to its settings file. Prints "name: value" lines (milliseconds); a cost that grows
// with the list's length, not its square, keeps the per-server figures level.
#include "monitor/VigiloSettings.h"

#include "TempFolder.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
// Each length is double the one before, so a linear cost keeps the per-server figure level from
// step to step, while a quadratic one would double it.
constexpr int kLengths[] = {1500, 3000, 6000};
constexpr int kRounds = 3;

double Ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

RemoteSystemList MakeList(int length)
{
    RemoteSystemList list;
    for (int n = 1; n <= length; ++n)
        list.push_back(std::make_unique<RemoteSystemRecType>(
            ("10.1." + std::to_string(n / 250) + "." + std::to_string(n % 250)).c_str(),
            ("Recorder " + std::to_string(n)).c_str()));
    return list;
}
} // namespace

int main()
{
    TempFolder home("norvale-bench-monitor");
    std::filesystem::current_path(home.Path());
    for (int length : kLengths)
    {
        const RemoteSystemList list = MakeList(length);
        double saveMs = 0, loadMs = 0;
        size_t loaded = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            // Done before the settings object is made, so no round starts with the file an earlier
            // one left. In the first round there is nothing to remove, which is not an error.
            std::filesystem::remove(home / "Vigilo.ini");
            CSettingsFile file(kVigiloIniPath);
            auto start = std::chrono::steady_clock::now();
            if (!SaveServerList(file, list))
            {
                std::fprintf(stderr, "the list of %d could not be saved\n", length);
                return 1;
            }
            saveMs += Ms(start);
            start = std::chrono::steady_clock::now();
            // The returned list is a temporary that is destroyed at the end of this statement, so
            // freeing its entries counts towards the load time.
            loaded = LoadServerList(file).size();
            loadMs += Ms(start);
        }
        std::printf("servers_loaded_%d: %zu\n", length, loaded);
        std::printf("save_ms_%d: %.3f\n", length, saveMs / kRounds);
        std::printf("load_ms_%d: %.3f\n", length, loadMs / kRounds);
        // Milliseconds summed over the rounds become microseconds per server: 9 ms over 3 rounds
        // of 1,500 servers gives 1000 * 9 / 3 / 1500 = 2.
        std::printf("save_us_per_server_%d: %.3f\n", length, 1000 * saveMs / kRounds / length);
        std::printf("load_us_per_server_%d: %.3f\n", length, 1000 * loadMs / kRounds / length);
    }
    return 0;
}
