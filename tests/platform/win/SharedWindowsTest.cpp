// Top-level windows found by title, in this process and in another program of the user.
#include "TempHome.h"
#include "win/Message.h"
#include "win/SharedWindows.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <filesystem>
#include <string>

// posix_spawn takes the environment as an argument; handing it this one gives the peer the
// NORVALE_RUNTIME_DIR set in SetUp, so both programs look in the same folder.
extern char** environ;

namespace
{

// Leaves every message to DefWindowProc, which is what makes WM_SETTEXT change a title in these
// tests.
LRESULT CALLBACK Plain(HWND hwnd, UINT msg, WPARAM w, LPARAM l)
{
    return DefWindowProc(hwnd, msg, w, l);
}

// Gives each test a runtime folder of its own and room for one peer process at a time. A test that
// has seen its peer end goes through WaitPeer, which tells TearDown that nothing is left to kill.
class SharedWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before a window is made or a peer started, since the peer inherits the value when it
        // is spawned.
        m_env.emplace("NORVALE_RUNTIME_DIR", m_folder.c_str());
        WNDCLASS wc{};
        wc.lpfnWndProc = Plain;
        wc.lpszClassName = "SharedTestWindow";
        RegisterClass(&wc);
    }
    void TearDown() override
    {
        // Catches a peer left running, also after a failed assertion. The test for a positive pid
        // matters: kill with -1 would signal every process this user may signal.
        if (m_peer > 0)
        {
            kill(m_peer, SIGKILL);
            waitpid(m_peer, nullptr, 0);
        }
        m_env.reset();
    }

    // Starts the peer program and waits until it says its window can be found.
    void StartPeer(const std::string& title, std::vector<std::string> more = {})
    {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, the pipe's write end becomes standard output first, then the read end is
        // closed, as only this process reads.
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string exe = SHARED_WINDOW_PEER_EXE;
        // The title is argv[1] and the further requests follow it. The array only points into exe,
        // title and more, which all outlive the spawn call.
        std::vector<char*> argv{exe.data(), const_cast<char*>(title.c_str())};
        for (std::string& arg : more)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&m_peer, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Without this close, a peer that dies before writing would leave fgets waiting for ever,
        // since the pipe would still have a writer here.
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[16] = {};
        ASSERT_NE(fgets(line, sizeof line, out), nullptr); // blocks until the peer is ready
        // Closes fds[0] as well, which the stream took over in fdopen.
        fclose(out);
        ASSERT_STREQ(line, "ready\n");
    }

    // Gives the peer's exit code, or -1 if a signal ended it. Clearing m_peer keeps TearDown from
    // signalling a pid that has been reaped and may belong to another process by then.
    int WaitPeer()
    {
        int status = 0;
        waitpid(m_peer, &status, 0);
        m_peer = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The order of these members counts: m_folder is built from m_tmp, and destruction in reverse
    // drops the environment value before the folder.
    TempFolder m_tmp{"norvale-rt"};
    const std::string m_folder = m_tmp.String();
    std::optional<ScopedEnv> m_env;
    pid_t m_peer = -1;
};

TEST_F(SharedWindowsTest, FindsOwnTopLevelWindowByExactTitle)
{
    HWND top = CreateWindowEx(0, "SharedTestWindow", "Station - (LAN)", 0, 0, 0, 1, 1, nullptr,
                              nullptr, nullptr, nullptr);
    HWND child = CreateWindowEx(0, "SharedTestWindow", "Child title", 0x40000000L, 0, 0, 1, 1, top,
                                nullptr, nullptr, nullptr);
    ASSERT_TRUE(top && child);
    EXPECT_EQ(FindWindow(nullptr, "Station - (LAN)"), top);
    // The class name matches whatever its case, while the title must match whole: "Station" alone
    // does not find "Station - (LAN)".
    EXPECT_EQ(FindWindow("sharedtestwindow", "Station - (LAN)"), top);
    EXPECT_EQ(FindWindow("OtherClass", "Station - (LAN)"), nullptr);
    EXPECT_EQ(FindWindow(nullptr, "Station"), nullptr);
    EXPECT_EQ(FindWindow(nullptr, "Child title"), nullptr); // children are not top-level
    SendMessage(top, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed"));
    EXPECT_EQ(FindWindow(nullptr, "Station - (LAN)"), nullptr);
    EXPECT_EQ(FindWindow(nullptr, "Renamed"), top);
    DestroyWindow(top);
    EXPECT_EQ(FindWindow(nullptr, "Renamed"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(SharedWindowsTest, MessagesReachAnotherProgramsWindow)
{
    // The pid makes the title this run's own, so the search cannot meet a window of another run.
    const std::string title = "Peer console " + std::to_string(getpid());
    StartPeer(title);
    HWND peer = FindWindow(nullptr, title.c_str());
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(win::IsForeignWindow(peer));
    EXPECT_TRUE(IsWindow(peer));
    DWORD pid = 0;
    GetWindowThreadProcessId(peer, &pid);
    EXPECT_EQ(pid_t(pid), m_peer);
    // The answer has to come back from the other process: 21 goes out as the parameter and 42 is
    // the result.
    EXPECT_EQ(SendMessage(peer, WM_USER + 1, 21, 0), 42);
    std::string listed;
    EXPECT_TRUE(win::GetSharedWindowTitle(peer, listed));
    EXPECT_EQ(listed, title);
    // EnumWindows gives the windows of both programs in one z-order: a window made later is
    // above, until the peer brings its own to the top.
    HWND own = CreateWindowEx(0, "SharedTestWindow", "Own", 0, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr);
    // Collects the windows from the top down, so a lower index means higher up: own at 0 and peer
    // at 1 gives true. A window missing from the list fails the test rather than passing as an
    // order.
    const auto ownAbovePeer = [&]
    {
        std::vector<HWND> all;
        // A lambda without captures is needed for the callback, so the vector travels in the
        // LPARAM. Returning TRUE keeps the enumeration going.
        EnumWindows(
            [](HWND hwnd, LPARAM l)
            {
                reinterpret_cast<std::vector<HWND>*>(l)->push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&all));
        const auto ownAt = std::find(all.begin(), all.end(), own);
        const auto peerAt = std::find(all.begin(), all.end(), peer);
        EXPECT_TRUE(ownAt != all.end() && peerAt != all.end());
        return ownAt < peerAt;
    };
    EXPECT_TRUE(ownAbovePeer());
    // Sent, not posted: the call returns after the peer has handled it, so the new order can be
    // checked at once.
    EXPECT_EQ(SendMessage(peer, WM_USER + 2, 0, 0), 0);
    EXPECT_FALSE(ownAbovePeer());
    win::RaiseInZOrder(own);
    EXPECT_TRUE(ownAbovePeer());
    win::LowerInZOrder(own);
    EXPECT_FALSE(ownAbovePeer());
    DestroyWindow(own);
    // Pointers mean nothing in another program: such messages do not travel.
    EXPECT_FALSE(PostMessage(peer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x")));
    // The posted 3 returns as the peer's exit code. WaitPeer must come before the checks below,
    // which expect the handle to be dead.
    EXPECT_TRUE(PostMessage(peer, 0x6BC, 3, 0));
    EXPECT_EQ(WaitPeer(), 3);
    EXPECT_FALSE(IsWindow(peer));
    EXPECT_FALSE(PostMessage(peer, 0x6BC, 3, 0));
    EXPECT_EQ(FindWindow(nullptr, title.c_str()), nullptr);
}

// Another program's windows carry what its list tells of them: shown or not, tool window or not
// (as the styles of GetWindowLong); a window it hides or shows is seen so at once.
TEST_F(SharedWindowsTest, AnotherProgramsWindowsTellWhetherTheyAreShownAndToolWindows)
{
    const std::string title = "Peer styles " + std::to_string(getpid());
    // Asks for two more windows in the same peer. The three titles share a beginning, so only a
    // match of the whole title tells them apart.
    StartPeer(title, {"hidden:" + title + " hidden", "tool:" + title + " tool"});
    const struct
    {
        std::string title;
        bool visible, tool;
    } cases[] = {
        {title, true, false}, {title + " hidden", false, false}, {title + " tool", true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        HWND peer = FindWindow(nullptr, c.title.c_str());
        ASSERT_NE(peer, nullptr);
        win::SharedWindowInfo info;
        ASSERT_TRUE(win::GetSharedWindowInfo(peer, info));
        EXPECT_EQ(info.title, c.title);
        EXPECT_EQ(info.visible, c.visible);
        EXPECT_EQ(info.toolWindow, c.tool);
        // The style bits and the fields of info are two ways to the same facts, and must agree for
        // each window.
        EXPECT_EQ((GetWindowLong(peer, GWL_STYLE) & 0x10000000L) != 0, c.visible);
        EXPECT_EQ((GetWindowLong(peer, GWL_EXSTYLE) & 0x00000080L) != 0, c.tool);
    }
    // This program's own windows are not in the list it reads.
    HWND own = CreateWindowEx(0, "SharedTestWindow", "Own styles", 0, 0, 0, 1, 1, nullptr, nullptr,
                              nullptr, nullptr);
    win::SharedWindowInfo info;
    EXPECT_FALSE(win::GetSharedWindowInfo(own, info));
    DestroyWindow(own);
}

TEST_F(SharedWindowsTest, ListOfAProgramThatDiedIsIgnoredAndRemoved)
{
    const std::string title = "Killed console " + std::to_string(getpid());
    StartPeer(title);
    // Kept aside because WaitPeer sets m_peer to -1, and the list's name needs the pid.
    const pid_t pid = m_peer;
    // SIGKILL cannot be caught, so the peer gets no chance to remove its list. The wait that
    // follows reaps it; until then its pid would still exist as a zombie.
    kill(m_peer, SIGKILL);
    WaitPeer();
    const std::string list = m_folder + "/" + std::to_string(pid) + ".windows";
    ASSERT_TRUE(std::filesystem::exists(list));
    // This search is what removes the stale list, hence a check for the file on both sides of it.
    EXPECT_EQ(FindWindow(nullptr, title.c_str()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(list));
}

TEST_F(SharedWindowsTest, AProgramEndingThroughQuickExitTakesItsListAlong)
{
    // The next start finds no list of it to check and remove.
    const std::string title = "Quick console " + std::to_string(getpid());
    StartPeer(title);
    // Built while m_peer still holds the pid.
    const std::string list = m_folder + "/" + std::to_string(m_peer) + ".windows";
    ASSERT_TRUE(std::filesystem::exists(list));
    HWND peer = FindWindow(nullptr, title.c_str());
    ASSERT_NE(peer, nullptr);
    EXPECT_TRUE(PostMessage(peer, 0x6BD, 4, 0));
    EXPECT_EQ(WaitPeer(), 4);
    // No search ran since the peer ended, so the peer itself must have removed the list.
    EXPECT_FALSE(std::filesystem::exists(list));
}

TEST_F(SharedWindowsTest, RuntimeFolderOpenToOthersIsRefused)
{
    // Reading rights for others are enough for an empty answer. With 0700 back, the same call
    // gives the folder again, so a refusal does not stick.
    chmod(m_folder.c_str(), 0755);
    EXPECT_EQ(win::RuntimeFolder(), "");
    chmod(m_folder.c_str(), 0700);
    EXPECT_EQ(win::RuntimeFolder(), m_folder);
}

} // namespace
