#include "win/HtmlHelp.h"
#include "win/Process.h"
#include "win/Sync.h"

#include "TempHome.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A program started with its arguments as they stand: a name a shell would split or expand
// reaches it whole.
TEST(StartDetached, HandsEachArgumentOverWhole)
{
    TempFolder folder("start");
    const std::string name = folder / "a b;$(echo x)'\"*";
    ASSERT_TRUE(win::StartDetached({"touch", name}));
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(name); }));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_FALSE(win::StartDetached({"norvale-no-such-program"}));
    EXPECT_FALSE(win::StartDetached({}));
}

// A program started and kept: its handle tells when it ends and with what code.
TEST(StartProcess, GivesAHandleToWaitOnAndTheExitCode)
{
    for (const auto& [code, expected] : {std::pair{"exit 0", 0u}, std::pair{"exit 5", 5u}})
    {
        const HANDLE hProcess = win::StartProcess({"sh", "-c", code});
        ASSERT_NE(hProcess, nullptr);
        EXPECT_EQ(WaitForSingleObject(hProcess, DWORD(kWaitUntilLimit.count())), WAIT_OBJECT_0);
        DWORD dwCode = STILL_ACTIVE;
        EXPECT_TRUE(GetExitCodeProcess(hProcess, &dwCode));
        EXPECT_EQ(dwCode, expected) << code;
        CloseHandle(hProcess);
    }
    EXPECT_EQ(win::StartProcess({"norvale-no-such-program"}), nullptr);
    EXPECT_EQ(win::StartProcess({}), nullptr);
}

// Only the help file goes to the opener, as a Linux path of the station.
TEST(HtmlHelp, HandsTheFileWithoutWindowOrTopicToTheOpener)
{
    TempHome home;
    std::filesystem::create_directories(home.root + "/MANUAL");
    std::vector<std::string> opened;
    win::SetHtmlHelpHookForTest([&](const std::string& file) { opened.push_back(file); });
    const struct
    {
        const char* file;
        UINT command;
        std::string expected; // empty: nothing opened
    } cases[] = {
        {"\\Manual\\help.chm", HH_DISPLAY_TOC, home.root + "/MANUAL/help.chm"},
        {"\\Manual\\help.chm::/intro.htm", HH_DISPLAY_TOPIC, home.root + "/MANUAL/help.chm"},
        {"\\Kor.chm>main", HH_DISPLAY_TOC, home.root + "/Kor.chm"},
        {"\\Manual\\help.chm", 0x000F, ""},
        {nullptr, HH_DISPLAY_TOC, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file ? c.file : "null");
        opened.clear();
        EXPECT_EQ(HtmlHelp(nullptr, c.file, c.command, 0), nullptr);
        EXPECT_EQ(opened, c.expected.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.expected});
    }
    win::SetHtmlHelpHookForTest({});
}
} // namespace
