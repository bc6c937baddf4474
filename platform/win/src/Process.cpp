/*
 * Starts, watches, ends and lists processes behind the Win32 calls, on top of posix_spawn, waitpid
 * and /proc. Launch resolves the program to a file, Spawn starts it, and a ProcessObject for the
 * new pid goes to a detached thread running Reap, while the caller gets handles to it. Reap
 * records the exit code under the object's lock and then signals the object, so whoever waits on
 * the handle can read the code right after. Listing stands apart: a snapshot is filled once from
 * /proc and then read through a cursor kept inside it.
 */
#include "win/Process.h"
#include "win/Path.h"

#include <dirent.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

extern char** environ;

namespace
{

// A started process; signalled when it ends. A thread of its own reaps it, so the exit code is
// kept and no zombie stays behind.
class ProcessObject : public win::LatchObject
{
public:
    explicit ProcessObject(pid_t pid)
        : m_pid(pid), m_mainThread(std::make_shared<win::LatchObject>())
    {
    }

    // Stands for the process's first thread: signalled when the process ends.
    std::shared_ptr<win::LatchObject> MainThread() const { return m_mainThread; }

    pid_t Pid() const { return m_pid; }

    bool Running()
    {
        std::lock_guard lock(m_lock);
        return !m_ended;
    }

    // STILL_ACTIVE means not yet reaped. A process ended by Terminate with that same value as its
    // code looks no different, so waiting on the handle is the surer test.
    DWORD ExitCode()
    {
        std::lock_guard lock(m_lock);
        return m_ended ? m_exitCode : STILL_ACTIVE;
    }

    // False when the process has already ended.
    bool Terminate(UINT code)
    {
        // The lock is held from the test to the kill, so Reap cannot mark the process ended in
        // between, and the code asked for is in place before Reap chooses one.
        std::lock_guard lock(m_lock);
        if (m_ended)
            return false;
        m_terminated = true;
        m_terminateCode = code;
        kill(m_pid, SIGKILL);
        return true;
    }

    // Takes the shared pointer by value: the detached thread keeps the object alive until the
    // process ends, even when the handles to it are closed long before.
    static void Reap(std::shared_ptr<ProcessObject> self)
    {
        int status = 0;
        pid_t r;
        do
            r = waitpid(self->m_pid, &status, 0);
        while (r < 0 && errno == EINTR);
        {
            std::lock_guard lock(self->m_lock);
            // SIGKILL carries no exit code, so the one given to Terminate wins over the status.
            // Otherwise a normal exit gives its own code and a death by signal 128 plus the
            // signal's number, as in shells: SIGSEGV (11) gives 139.
            if (self->m_terminated)
                self->m_exitCode = self->m_terminateCode;
            else if (r == self->m_pid && WIFEXITED(status))
                self->m_exitCode = static_cast<DWORD>(WEXITSTATUS(status));
            else if (r == self->m_pid && WIFSIGNALED(status))
                self->m_exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
            else
                self->m_exitCode = 1; // reaped elsewhere: the code is lost
            self->m_ended = true;
        }
        // Comes after the code and m_ended are set and the lock is released: a waiter that wakes
        // now finds the final exit code.
        self->Set();
        self->m_mainThread->Set();
    }

private:
    pid_t m_pid;
    std::mutex m_lock;
    bool m_ended = false;
    bool m_terminated = false;
    DWORD m_exitCode = STILL_ACTIVE;
    UINT m_terminateCode = 0;
    std::shared_ptr<win::LatchObject> m_mainThread;
};

class SnapshotObject : public win::KernelObject
{
public:
    std::vector<PROCESSENTRY32> m_entries;
    size_t m_next = 0;
};

BOOL Fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool EndsWithExe(const std::string& name)
{
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0;
}

// Finds the file of a program; empty when there is none (last error set).
std::string ResolveProgram(const std::string& name)
{
    // Candidates are tried in the order they are added, and the first executable regular file
    // wins. For tool.exe each folder is asked for tool.exe and then for tool before the next
    // folder's turn.
    std::vector<std::string> candidates;
    auto add = [&](const std::string& designPath)
    {
        candidates.push_back(win::NativePath(designPath));
        if (EndsWithExe(designPath))
            candidates.push_back(win::NativePath(designPath.substr(0, designPath.size() - 4)));
    };
    if (name.find_first_of("\\/:") != std::string::npos)
        add(name);
    else
    {
        std::vector<std::string> folders = {win::StationRoot(), "."};
        const char* path = getenv("PATH");
        std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
        size_t pos = 0;
        while (pos <= dirs.size())
        {
            size_t colon = dirs.find(':', pos);
            if (colon == std::string::npos)
                colon = dirs.size();
            if (colon > pos)
                folders.push_back(dirs.substr(pos, colon - pos));
            pos = colon + 1;
        }
        for (const auto& folder : folders)
            add(folder + "/" + name);
    }
    bool anyExists = false;
    for (const auto& c : candidates)
    {
        if (IsExecutableFile(c))
            return c;
        // Something found that cannot be run, such as a folder or a file without the execute bit,
        // turns the error from not found into access denied.
        struct stat st;
        anyExists = anyExists || stat(c.c_str(), &st) == 0;
    }
    SetLastError(anyExists ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return std::string();
}

// The block is a row of NUL-terminated strings closed by an empty one, so a block that starts with
// a NUL gives an empty environment.
std::vector<std::string> EnvironmentBlock(LPVOID block)
{
    std::vector<std::string> env;
    for (const char* p = static_cast<const char*>(block); *p; p += strlen(p) + 1)
        env.push_back(p);
    return env;
}

// Starts the program file with argv and envp in dir (empty: this process's); 0 or an errno.
// With searchPath a bare file name is looked for in $PATH only.
int Spawn(const std::string& file, char* const argv[], char* const envp[], const std::string& dir,
          pid_t* pid, bool searchPath = false)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Nothing of ours leaks into the child: sockets, files and pipes stay here.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Ignored signals and the signal mask survive an exec. Without these two sets the child would
    // start with whatever this process ignores and the calling thread blocks; the flags make the
    // sets take effect.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all); // e.g. SIGPIPE, which the station ignores
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const int rc = searchPath ? posix_spawnp(pid, file.c_str(), &actions, &attr, argv, envp)
                              : posix_spawn(pid, file.c_str(), &actions, &attr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    return rc;
}

std::string Basename(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Name of a running process's program: its executable when readable, else its first argument,
// else the kernel's short name.
std::string ProgramNameOf(const std::string& procDir)
{
    char exe[4096];
    // readlink writes no terminating NUL, so one byte is kept back for it. It fails for kernel
    // threads and for processes this user may not inspect; the sources below then step in.
    ssize_t n = readlink((procDir + "/exe").c_str(), exe, sizeof(exe) - 1);
    if (n > 0)
    {
        exe[n] = '\0';
        std::string name = Basename(exe);
        // The kernel adds this ending to the link's text once the running program's file has been
        // removed or replaced on disk.
        const char* deleted = " (deleted)";
        if (name.size() > strlen(deleted) &&
            name.compare(name.size() - strlen(deleted), std::string::npos, deleted) == 0)
            name.erase(name.size() - strlen(deleted));
        return name;
    }
    std::ifstream cmdline(procDir + "/cmdline");
    std::string arg0;
    if (std::getline(cmdline, arg0, '\0') && !arg0.empty())
        return Basename(arg0);
    std::ifstream comm(procDir + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// False when the process is gone before its stat line is read, or when the line lacks the expected
// form; entry is written only after those checks.
bool ReadProcessEntry(pid_t pid, PROCESSENTRY32& entry)
{
    std::string dir = "/proc/" + std::to_string(pid);
    std::ifstream statFile(dir + "/stat");
    std::string stat;
    if (!std::getline(statFile, stat))
        return false;
    // "pid (comm) state ppid ... num_threads(20th field) ..."; comm may hold spaces and ')'.
    size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return false;
    std::vector<std::string> fields;
    // The + 2 steps over the parenthesis and the blank behind it. fields[0] is then the state, the
    // line's third field, so field N sits at index N - 3: the parent's pid (4) at 1, the thread
    // count (20) at 17.
    size_t pos = close + 2;
    while (pos < stat.size())
    {
        size_t sp = stat.find(' ', pos);
        if (sp == std::string::npos)
            sp = stat.size();
        fields.push_back(stat.substr(pos, sp - pos));
        pos = sp + 1;
    }
    if (fields.size() < 18)
        return false;
    entry = {};
    entry.dwSize = sizeof(PROCESSENTRY32);
    entry.th32ProcessID = static_cast<DWORD>(pid);
    entry.th32ParentProcessID = static_cast<DWORD>(strtoul(fields[1].c_str(), nullptr, 10));
    entry.cntThreads = static_cast<DWORD>(strtoul(fields[17].c_str(), nullptr, 10));
    entry.pcPriClassBase = 8; // normal priority
    std::string name = ProgramNameOf(dir);
    size_t n = std::min(name.size(), static_cast<size_t>(MAX_PATH - 1));
    memcpy(entry.szExeFile, name.data(), n);
    entry.szExeFile[n] = '\0';
    return true;
}

// The cursor belongs to the snapshot, so all users of one handle move the same position; first
// rewinds it. The caller must set dwSize beforehand. At the end the cursor stays put, and further
// Process32Next calls fail with ERROR_NO_MORE_FILES.
BOOL NextEntry(HANDLE hSnapshot, LPPROCESSENTRY32 lppe, bool first)
{
    auto snap = win::HandleAs<SnapshotObject>(hSnapshot);
    if (!snap)
        return FALSE;
    if (!lppe || lppe->dwSize < sizeof(PROCESSENTRY32))
        return Fail(ERROR_INVALID_PARAMETER);
    if (first)
        snap->m_next = 0;
    if (snap->m_next >= snap->m_entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    *lppe = snap->m_entries[snap->m_next++];
    return TRUE;
}

} // namespace

namespace win
{

namespace
{
// Splits the words after a command line's program name onto args.
void AppendArgs(const char* p, std::vector<std::string>& args)
{
    std::string word;
    for (;;)
    {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        word.clear();
        // Quotes switch this on and off and are not part of the word, so a" "b is the one word a
        // b. A pair of quotes alone gives an empty word, which is still added.
        bool quoted = false;
        for (; *p; ++p)
        {
            if (!quoted && (*p == ' ' || *p == '\t'))
                break;
            if (*p == '\\')
            {
                size_t n = 0;
                while (p[n] == '\\')
                    ++n;
                if (p[n] == '"')
                {
                    word.append(n / 2, '\\');
                    // p now stands on the quote itself. In the odd case the loop's ++p steps over
                    // it; in the even case p goes back by one first, so the next round meets the
                    // quote.
                    p += n;
                    if (n % 2)
                    {
                        word += '"';
                        continue;
                    }
                    --p; // let the quote be handled below
                    continue;
                }
                word.append(n, '\\');
                p += n - 1;
                continue;
            }
            if (*p == '"')
            {
                // Inside quotes a doubled quote is one plain quote, and the quoting goes on:
                // "a""b" is the word a"b.
                if (quoted && p[1] == '"')
                {
                    word += '"';
                    ++p;
                }
                else
                    quoted = !quoted;
                continue;
            }
            word += *p;
        }
        args.push_back(word);
    }
}
} // namespace

// A null or blank line gives no words; otherwise the first one is the program name. It has a rule
// of its own so that a quoted path ending in a backslash keeps it and still ends at the quote,
// where AppendArgs would read an escaped quote.
std::vector<std::string> CommandLineToArgs(const char* commandLine)
{
    std::vector<std::string> args;
    if (!commandLine)
        return args;
    const char* p = commandLine;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p)
        return args;
    // The program name: quotes group, backslashes are plain characters.
    std::string word;
    if (*p == '"')
    {
        for (++p; *p && *p != '"'; ++p)
            word += *p;
        if (*p == '"')
            ++p;
    }
    else
        for (; *p && *p != ' ' && *p != '\t'; ++p)
            word += *p;
    args.push_back(word);

    // p stands right behind the name, so text touching its closing quote becomes a separate word:
    // "a b"c gives a b and c.
    AppendArgs(p, args);
    return args;
}

} // namespace win

namespace
{
// Starts the program with its words as they stand: args[0] is what the program sees as its
// name, the rest its arguments; nothing is joined into a line or split again.
BOOL Launch(const std::string& program, std::vector<std::string> args, LPVOID lpEnvironment,
            LPCSTR lpCurrentDirectory, LPPROCESS_INFORMATION lpProcessInformation)
{
    std::string file = ResolveProgram(program);
    if (file.empty())
        return FALSE;
    std::string dir;
    if (lpCurrentDirectory)
    {
        // Checked before the start, because a failed change of folder inside posix_spawn would
        // come back as a plain error number, not to be told from a missing program.
        dir = win::NativePath(lpCurrentDirectory);
        struct stat st;
        if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return Fail(ERROR_DIRECTORY);
    }

    // argv and envp hold pointers into args and env, so neither list may change until Spawn has
    // returned.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    std::vector<char*> envp;
    if (lpEnvironment)
    {
        env = EnvironmentBlock(lpEnvironment);
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }

    pid_t pid = 0;
    int rc = Spawn(file, argv.data(), lpEnvironment ? envp.data() : environ, dir, &pid);
    if (rc != 0)
        return Fail(rc == ENOEXEC ? ERROR_BAD_EXE_FORMAT : win::ErrorFromErrno(rc));

    auto process = std::make_shared<ProcessObject>(pid);
    std::thread(ProcessObject::Reap, process).detach();
    lpProcessInformation->hProcess = win::NewHandle(process);
    lpProcessInformation->hThread = win::NewHandle(process->MainThread());
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}
} // namespace

BOOL CreateProcess(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                   LPSECURITY_ATTRIBUTES lpProcessAttributes,
                   LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                   DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                   LPSTARTUPINFO lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation)
{
    if (!lpProcessInformation || (!lpApplicationName && !lpCommandLine))
        return Fail(ERROR_INVALID_PARAMETER);
    std::vector<std::string> args = win::CommandLineToArgs(lpCommandLine);
    // An application name chooses the file alone: args[0] stays the first word of the command
    // line, so the program may see another name than its file's. Without any words, the program's
    // name becomes args[0].
    std::string program = lpApplicationName ? lpApplicationName : (args.empty() ? "" : args[0]);
    if (program.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    if (args.empty())
        args.push_back(program);
    return Launch(program, std::move(args), lpEnvironment, lpCurrentDirectory,
                  lpProcessInformation);
}

UINT WinExec(LPCSTR lpCmdLine, UINT uCmdShow)
{
    if (!lpCmdLine)
        return ERROR_FILE_NOT_FOUND;
    std::string line = lpCmdLine;
    STARTUPINFO si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                       &pi))
    {
        DWORD e = GetLastError();
        // By the Win32 convention a result above 31 means success. Two errors are passed on as
        // they are; the rest, access denied among them, become ERROR_FILE_NOT_FOUND.
        return e == ERROR_PATH_NOT_FOUND || e == ERROR_BAD_EXE_FORMAT ? e : ERROR_FILE_NOT_FOUND;
    }
    // Closing the handles neither ends the child nor stops its reaping, as the thread holds its
    // own reference.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return 33;
}

HINSTANCE ShellExecute(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                       LPCSTR lpDirectory, INT)
{
    // The handle is only a carrier for a number here: by the Win32 convention a value above 32
    // means success, a lower one is an error code.
    const auto result = [](UINT value) { return reinterpret_cast<HINSTANCE>(uintptr_t(value)); };
    // Null, empty and exactly "open" all start the file; another verb, or "open" in other letter
    // case, is refused.
    if (lpOperation && *lpOperation && std::string(lpOperation) != "open")
        return result(SE_ERR_NOASSOC);
    if (!lpFile || !*lpFile)
        return result(ERROR_FILE_NOT_FOUND);
    // The file is the program's name as it stands, whatever it holds (quotes, blanks, a leading
    // '-'): only the parameters are split, as a command line's words after the name are.
    std::vector<std::string> args = {lpFile};
    if (lpParameters)
        win::AppendArgs(lpParameters, args);
    PROCESS_INFORMATION pi = {};
    if (!Launch(lpFile, std::move(args), nullptr,
                lpDirectory && *lpDirectory ? lpDirectory : nullptr, &pi))
    {
        const DWORD e = GetLastError();
        return result(
            e == ERROR_PATH_NOT_FOUND || e == ERROR_BAD_EXE_FORMAT ? e : ERROR_FILE_NOT_FOUND);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result(33);
}

// Unlike CreateProcess it translates no path and tries no name without .exe: a bare name is looked
// up in $PATH alone. Null means that nothing was started.
HANDLE win::StartProcess(const std::vector<std::string>& args)
{
    if (args.empty() || args[0].empty())
        return nullptr;
    std::vector<std::string> words = args;
    std::vector<char*> argv;
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (Spawn(words[0], argv.data(), environ, "", &pid, true) != 0)
        return nullptr;
    auto process = std::make_shared<ProcessObject>(pid);
    std::thread(ProcessObject::Reap, process).detach();
    return win::NewHandle(process);
}

bool win::StartDetached(const std::vector<std::string>& args)
{
    // The reaping thread keeps the process's object after its handle is closed.
    const HANDLE hProcess = StartProcess(args);
    if (!hProcess)
        return false;
    CloseHandle(hProcess);
    return true;
}

BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode)
{
    auto process = win::HandleAs<ProcessObject>(hProcess);
    if (!process)
        return FALSE;
    if (!lpExitCode)
        return Fail(ERROR_INVALID_PARAMETER);
    *lpExitCode = process->ExitCode();
    return TRUE;
}

BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode)
{
    auto process = win::HandleAs<ProcessObject>(hProcess);
    if (!process)
        return FALSE;
    // A process already reaped keeps its exit code and the call fails. A second call before the
    // reaping succeeds, and its code replaces the first.
    return process->Terminate(uExitCode) ? TRUE : Fail(ERROR_ACCESS_DENIED);
}

DWORD GetCurrentProcessId()
{
    return static_cast<DWORD>(getpid());
}

// The list is read in full now, so later steps show the processes as this walk met them. Failure
// is INVALID_HANDLE_VALUE here, not null.
HANDLE CreateToolhelp32Snapshot(DWORD dwFlags, DWORD th32ProcessID)
{
    if (!(dwFlags & TH32CS_SNAPPROCESS))
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    auto snap = std::make_shared<SnapshotObject>();
    DIR* proc = opendir("/proc");
    if (!proc)
    {
        win::SetLastErrorFromErrno();
        return INVALID_HANDLE_VALUE;
    }
    while (dirent* e = readdir(proc))
    {
        if (!isdigit(static_cast<unsigned char>(e->d_name[0])))
            continue;
        PROCESSENTRY32 entry;
        if (ReadProcessEntry(static_cast<pid_t>(atoi(e->d_name)), entry)) // gone meanwhile: skipped
            snap->m_entries.push_back(entry);
    }
    closedir(proc);
    return win::NewHandle(snap);
}

BOOL Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe)
{
    return NextEntry(hSnapshot, lppe, true);
}

BOOL Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe)
{
    return NextEntry(hSnapshot, lppe, false);
}
