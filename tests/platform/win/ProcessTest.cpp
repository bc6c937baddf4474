/*
 * Starts real child processes through the Win32-style calls and checks their exit codes, waiting,
 * termination, program lookup and what they inherit, then the process snapshot and the splitting
 * of command lines. The fixture enters the station root first, so scripts a test writes there are
 * found as programs. Run covers the plain path of start, wait, read the code and close both
 * handles; tests that need a handle midway or expect a failure call the API themselves.
 */
#include "win/Process.h"
#include "win/Path.h"
#include "win/Sync.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

class ProcessTest : public ::testing::Test
{
protected:
    // The home member is built before SetUp runs, so the root entered is the test's own. A failed
    // ASSERT here keeps the test body from running.
    void SetUp() override { ASSERT_TRUE(win::EnterStationRoot()); }

    // Starts a command line; returns the exit code once it ends, or -1.
    long Run(const char* commandLine, const char* folder = nullptr)
    {
        // CreateProcess takes a writable command line, so the constant text is copied first.
        std::string line = commandLine;
        STARTUPINFO si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &si,
                           &pi))
            return -1;
        // The limit of 30 seconds turns a hung child into a failure. The code is read only after
        // the wait, since a running child reports STILL_ACTIVE.
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        EXPECT_TRUE(CloseHandle(pi.hThread));
        EXPECT_TRUE(CloseHandle(pi.hProcess));
        return code;
    }

    TempHome home;
};

TEST_F(ProcessTest, ExitCodesWorkingFolderAndProgramLookup)
{
    EXPECT_EQ(Run("/bin/sh -c \"exit 7\""), 7);
    // The folder is given as a drive path, but the child sees the Linux one: pwd prints the native
    // folder and the redirected file lands in it.
    EXPECT_EQ(Run("sh -c \"pwd > where.txt\"", "C:\\"), 0);
    std::string where;
    std::getline(std::ifstream(home.root + "/drives/c/where.txt"), where);
    EXPECT_EQ(where, home.root + "/drives/c");

    // A program of the design is named with ".exe"; ours sits in the program folder without it.
    std::ofstream(home.root + "/FakeServer") << "#!/bin/sh\nexit $#\n";
    // A file made by ofstream has no execute permission, and without it the script could not be
    // started.
    chmod((home.root + "/FakeServer").c_str(), 0755);
    // The script exits with its argument count, so 2 shows that the quoted b c stayed one
    // argument.
    EXPECT_EQ(Run("FakeServer.exe -a \"b c\""), 2);
    EXPECT_EQ(Run(".\\fakeserver"), 0);

    std::string missing = "NoSuchProgram.exe";
    STARTUPINFO si = {};
    PROCESS_INFORMATION pi = {};
    EXPECT_FALSE(CreateProcess(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // WinExec has no separate error result: a value above 31 means started, and a lower one is the
    // error code.
    EXPECT_EQ(WinExec("NoSuchProgram.exe", 0), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
    EXPECT_GT(WinExec("FakeServer.exe", 0), 31u);
    std::string sh = "sh -c true";
    // The program itself can be found here, so the error must name the working folder as the
    // cause.
    EXPECT_FALSE(CreateProcess(nullptr, sh.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               ".\\nowhere", &si, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

TEST_F(ProcessTest, ShellExecuteStartsTheProgramWithoutAShell)
{
    // The program writes its arguments one a line: a parameter with shell characters reaches it
    // as it stands.
    std::ofstream(home.root + "/ArgsWriter") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done"
                                                " > args.tmp && mv args.tmp args.txt\n";
    chmod((home.root + "/ArgsWriter").c_str(), 0755);
    // ShellExecute returns a number dressed as a handle: above 32 is success, anything else an
    // error code.
    const auto value = [](HINSTANCE h) { return reinterpret_cast<uintptr_t>(h); };
    EXPECT_GT(
        value(ShellExecute(nullptr, "open", "ArgsWriter.exe", "one \"two $(id) ; x\"", "C:\\", 1)),
        32u);
    const std::string file = home.root + "/drives/c/args.txt";
    std::vector<std::string> lines;
    // There is no process handle to wait on, so the file is polled, 3000 times 10 ms or about 30
    // seconds at most. The script renames args.tmp to args.txt when done, so a half-written list
    // is not seen under the final name.
    for (int i = 0; i < 3000 && lines.size() < 2; ++i)
    {
        lines.clear();
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.size() < 2)
            usleep(10000);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two $(id) ; x"}));
    EXPECT_EQ(value(ShellExecute(nullptr, nullptr, "NoSuchProgram.exe", nullptr, nullptr, 0)),
              uintptr_t(ERROR_FILE_NOT_FOUND));
    // The program exists, so it is the verb that is refused; a null verb, as above, gets as far as
    // looking for the file.
    EXPECT_EQ(value(ShellExecute(nullptr, "print", "ArgsWriter.exe", nullptr, nullptr, 0)),
              uintptr_t(SE_ERR_NOASSOC));
}

TEST_F(ProcessTest, ChildrenInheritNoDescriptorsAndDefaultSignals)
{
    int fd = open("/dev/null", O_RDONLY); // deliberately without close-on-exec
    ASSERT_GE(fd, 0);
    // The fixed number lets the shell command below name the descriptor. dup2 leaves close-on-exec
    // off, so a plain fork and exec would hand 50 to the child.
    ASSERT_EQ(dup2(fd, 50), 50);
    // An ignored signal stays ignored across exec unless it is reset before the program starts.
    signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(Run("sh -c \"test -e /proc/self/fd/50 && exit 1; exit 0\""), 0);
    // SIGPIPE, ignored here, is back to its default in the child.
    EXPECT_EQ(Run("sh -c \"kill -PIPE $$; exit 0\""), 128 + SIGPIPE);
    close(50);
    close(fd);
}

TEST_F(ProcessTest, WaitTerminateAndExitCodes)
{
    std::string line = "sleep 30";
    STARTUPINFO si = {};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &pi));
    EXPECT_NE(pi.dwProcessId, GetCurrentProcessId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // A timeout of zero only asks for the state and returns at once.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // The child is stopped from outside, yet 42 must be what GetExitCodeProcess reports
    // afterwards.
    EXPECT_TRUE(TerminateProcess(pi.hProcess, 42));
    // The thread handle must become signalled along with the process, because TRUE asks for both.
    HANDLE both[] = {pi.hProcess, pi.hThread};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 1)); // already ended
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    EXPECT_FALSE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(TerminateProcess(event, 1)); // not a process
    CloseHandle(event);
}

TEST_F(ProcessTest, SnapshotListsRunningPrograms)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 pe = {};
    // The caller has to fill in the structure size before the first call; the value 4 below is
    // refused.
    pe.dwSize = sizeof(pe);
    bool foundSelf = false;
    int count = 0;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
    {
        ++count;
        if (pe.th32ProcessID == GetCurrentProcessId())
        {
            foundSelf = true;
            // The whole name has 17 characters, more than the 15 Linux keeps in a process's short
            // name, so that short name would not do. Renaming the test program breaks this line.
            EXPECT_STREQ(pe.szExeFile, "test_platform_win");
            EXPECT_EQ(pe.th32ParentProcessID, static_cast<DWORD>(getppid()));
            EXPECT_GE(pe.cntThreads, 1u);
        }
    }
    // Shows that the walk stopped at the end of the list and not on some other error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(foundSelf);
    EXPECT_GT(count, 1);
    pe.dwSize = 4;
    EXPECT_FALSE(Process32First(snap, &pe));
    EXPECT_TRUE(CloseHandle(snap));
}

TEST(CommandLine, SplitsAsTheWindowsRunTimeDoes)
{
    struct
    {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"prog -s 10.0.0.1 -c 3", {"prog", "-s", "10.0.0.1", "-c", "3"}},
        {"\"C:\\Program Files\\Norvale\\Norvale.exe\" /L",
         {"C:\\Program Files\\Norvale\\Norvale.exe", "/L"}},
        {"p \"a b\"  c\t d", {"p", "a b", "c", "d"}},
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},
        {"p C:\\dir\\ x", {"p", "C:\\dir\\", "x"}},
        {"p \"say \"\"hi\"\"\"", {"p", "say \"hi\""}},
        {"p \"\"", {"p", ""}},
        {"   ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::CommandLineToArgs(c.line), c.args) << c.line;
}

} // namespace
