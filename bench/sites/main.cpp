// bench/sites: a directory of 500 sites in ten groups read from its file, shown in the site tree
// and its first group sorted both ways. Prints "name: value" lines (milliseconds).
#include "sites/SiteFiles.h"
#include "sites/SiteTreeDlg.h"

#include "afx/AfxQt.h"
#include "win/Path.h"
#include "TempFolder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
constexpr int kSites = 500;
constexpr int kGroups = 10;
// Nine groups of 28 take 252 sites, which leaves 500 - 252 = 248 for group 0.
constexpr int kOtherGroupSites = 28;
constexpr int kRounds = 20;

// Milliseconds since start as a fraction, on the steady clock, so a change of the system time
// can't distort a round.
double Ms(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}
} // namespace

int main()
{
    TempFolder home("norvale-bench-sites");
    // Set before EnterStationRoot, so that the temporary folder is already the home when the
    // station root is entered.
    setenv("NORVALE_HOME", home.String().c_str(), 1);
    win::EnterStationRoot();
    std::filesystem::create_directories(home / "data");
    AfxEnsureApplication();

    // A flat list: each group entry is followed directly by its own sites.
    std::vector<tagSITECINFO> entries;
    for (int g = 0; g < kGroups; ++g)
    {
        tagSITECINFO group{};
        group.nKind = tagSITECINFO::KIND_GROUP;
        SetField(group.site.szName, ("Group " + std::to_string(g)).c_str());
        entries.push_back(group);
        // The first group holds about half the sites, so its sort has work to do.
        const int count = g == 0 ? kSites - (kGroups - 1) * kOtherGroupSites : kOtherGroupSites;
        for (int s = 0; s < count; ++s)
        {
            tagSITECINFO site{};
            site.nKind = tagSITECINFO::KIND_SITE;
            // 7919 shares no factor with 1000, so numbers within a group are distinct yet out of
            // order: s = 0, 1, 2 gives 0, 919, 838. Each group restarts at s = 0, so names and
            // codes recur across groups.
            const int n = (s * 7919) % 1000;
            SetField(site.site.szName, ("Site " + std::to_string(n)).c_str());
            SetField(site.site.szSiteCode, std::to_string(100000 + n).substr(0, 7).c_str());
            SetField(site.site.szAddress, "127.0.0.1");
            entries.push_back(site);
        }
    }
    WriteSiteTreeFile(entries, FALSE);

    double readMs = 0, openMs = 0, sortMs = 0;
    for (int r = 0; r < kRounds; ++r)
    {
        auto start = std::chrono::steady_clock::now();
        // Fresh in each round, so every read starts from an empty vector.
        std::vector<tagSITECINFO> read;
        ReadSiteDirectory(sitefiles::LAN_DIRECTORY, read);
        readMs += Ms(start);

        CSiteTreeDlg tree;
        start = std::chrono::steady_clock::now();
        tree.Create(CSiteTreeDlg::IDD);
        openMs += Ms(start);
        start = std::chrono::steady_clock::now();
        tree.OnSort();
        tree.OnSort();
        // Two sorts were timed together; half is the mean of one.
        sortMs += Ms(start) / 2;
        tree.DestroyWindow();
    }
    // The group entries are taken off: 510 - 10 = 500.
    std::printf("sites: %zu\n", entries.size() - kGroups);
    std::printf("read_ms: %.3f\n", readMs / kRounds);
    std::printf("open_tree_ms: %.3f\n", openMs / kRounds);
    std::printf("sort_ms: %.3f\n", sortMs / kRounds);
    return 0;
}
