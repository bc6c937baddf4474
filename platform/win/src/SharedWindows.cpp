/*
 * Lets programs of one user find each other's top-level windows and send them messages. A sharing
 * program keeps a list file and a socket, both named after its process id, in a common runtime
 * folder. NoteSharedWindow updates the table in S() and rewrites the list; the lookups read the
 * other programs' lists and build foreign handles from them. A message to such a handle goes
 * through AskForeign to the owner's socket, where the listener thread answers it. S().lock guards
 * the table, the folder and the enabled flag, and ShareTopLevelWindows has to run before anything
 * is published.
 */
#include "win/SharedWindows.h"

#include "SharedWindowsInternal.h"
#include "win/Message.h"
#include "win/Sync.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace win
{
namespace
{

// A foreign handle: this bit, the other program's id above bit 32, its own handle below.
constexpr uint64_t kForeignBit = uint64_t(1) << 62;
// Thirty bits, so a process id fills bits 32 to 61 and stays clear of kForeignBit. Handle 0x10 of
// process 1234 (0x4D2) becomes 0x400004D200000010.
constexpr uint64_t kPidMask = (uint64_t(1) << 30) - 1;
// A window list larger than this is no list of ours.
constexpr std::streamsize kMaxListBytes = 1 << 20;
// How long the listener waits for a request that has begun to arrive.
constexpr int kRequestTimeoutSeconds = 2;

// kAlive only asks whether the window is still listed. kPost is answered before the message is
// posted, kSend after it has been handled, with its result.
enum : uint32_t
{
    kPost = 1,
    kSend = 2,
    kAlive = 3,
};

#pragma pack(push, 1)
// Sent as raw bytes, so both programs must agree on the layout: two 4-byte and three 8-byte
// fields, 32 in all. The hwnd is the receiver's own handle, without the foreign bit and process
// id.
struct Request
{
    uint32_t kind;
    uint32_t message;
    uint64_t hwnd;
    uint64_t wParam;
    uint64_t lParam;
};
// An ok of 0 means the window is not listed, the message may not travel or the send failed. Only
// kSend fills in result.
struct Reply
{
    uint32_t ok;
    uint32_t reserved;
    int64_t result;
};
#pragma pack(pop)
static_assert(sizeof(Request) == 32);
static_assert(sizeof(Reply) == 16);

// Windows may be noted before sharing is enabled; they stay in the map and go out with the first
// list.
struct Shared
{
    std::mutex lock;
    bool enabled = false;
    std::string folder;
    std::map<uintptr_t, SharedEntry> windows;
};

Shared& S()
{
    static auto* shared = new Shared; // outlives the exit handler
    return *shared;
}

// Tab and line end separate the fields and lines of a list, so they must not appear in a title.
// The backslash is doubled so that Unescape can tell a real one from the start of an escape.
std::string Escape(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size())
        {
            ++i;
            // Any other character after a backslash stands for itself, which also turns a doubled
            // backslash into one. A single backslash at the very end is kept.
            out += text[i] == 't' ? '\t' : text[i] == 'n' ? '\n' : text[i];
        }
        else
            out += text[i];
    }
    return out;
}

std::string ListPath(const std::string& folder, pid_t pid)
{
    return folder + "/" + std::to_string(pid) + ".windows";
}

std::string SocketPath(const std::string& folder, pid_t pid)
{
    return folder + "/" + std::to_string(pid) + ".sock";
}

// The flags of a listed window.
constexpr unsigned kListedVisible = 1;
constexpr unsigned kListedToolWindow = 2;

// With S().lock held: rewrites this program's list (a new file renamed over the old one, so a
// reader never sees half of it). A line: handle, class, title, flags, z-order; tab-separated,
// handle, flags and z-order in hexadecimal.
void WriteListLocked()
{
    Shared& s = S();
    const std::string path = ListPath(s.folder, getpid());
    const std::string temp = path + ".tmp";
    {
        // The inner block closes the stream, and so writes out its buffer, before the rename
        // publishes the file.
        std::ofstream out(temp, std::ios::trunc);
        for (auto& [hwnd, entry] : s.windows)
            out << std::hex << hwnd << '\t' << Escape(entry.className) << '\t'
                << Escape(entry.title) << '\t'
                << ((entry.visible ? kListedVisible : 0) |
                    (entry.toolWindow ? kListedToolWindow : 0))
                << '\t' << entry.zOrder << '\n';
        // On a stream error the former list stays in place.
        if (!out)
            return;
    }
    std::rename(temp.c_str(), path.c_str());
}

bool SendAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size)
    {
        // MSG_NOSIGNAL turns a peer that has hung up into an error return; SIGPIPE would end the
        // program by default.
        ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool ReceiveAll(int fd, void* data, size_t size)
{
    char* p = static_cast<char*>(data);
    while (size)
    {
        ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means the peer closed early. Half a structure is of no use, so this counts as failure,
        // as does a timeout.
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Parameters cross as plain numbers, so a message whose parameters point into the sender's memory
// would mean nothing on the other side. AskForeign checks this before sending and Answer again on
// receipt.
bool MessageTravels(UINT message)
{
    return message == WM_NULL || message == WM_CLOSE || message == 0x0112 /* WM_SYSCOMMAND */ ||
           message >= WM_USER;
}

void Answer(int fd)
{
    // Only the user's own programs may talk to this one.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid())
        return;
    // Connections are answered one after another on a single thread, so a silent client would
    // otherwise keep all the others waiting.
    timeval tv{kRequestTimeoutSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    Request req;
    if (!ReceiveAll(fd, &req, sizeof req))
        return;
    HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(req.hwnd));
    Reply reply{};
    {
        // The lock is held for the lookup only. Handling the message may lead to NoteSharedWindow,
        // which takes the same lock, while this thread waits for the result.
        std::lock_guard guard(S().lock);
        reply.ok = S().windows.count(uintptr_t(req.hwnd)) ? 1 : 0;
    }
    if (reply.ok && req.kind != kAlive && !MessageTravels(req.message))
        reply.ok = 0;
    if (reply.ok && req.kind == kPost)
    {
        // The posted message may end this program (a hand-over tells the first instance what to
        // do and it may quit on it): the sender hears of its delivery first.
        SendAll(fd, &reply, sizeof reply);
        PostMessage(hwnd, req.message, WPARAM(req.wParam), LPARAM(req.lParam));
        return;
    }
    if (reply.ok && req.kind == kSend)
    {
        LRESULT result = 0;
        reply.ok = SendMessageTimeout(hwnd, req.message, WPARAM(req.wParam), LPARAM(req.lParam), 0,
                                      INFINITE, reinterpret_cast<PDWORD_PTR>(&result))
                       ? 1
                       : 0;
        reply.result = result;
    }
    SendAll(fd, &reply, sizeof reply);
}

void Listen(int listener)
{
    for (;;)
    {
        int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
        {
            // An interrupting signal or a client that gave up early concerns one connection only;
            // other errors end the listener.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        Answer(fd);
        ::close(fd);
    }
}

void RemoveOwnFiles()
{
    Shared& s = S();
    std::lock_guard guard(s.lock);
    if (!s.enabled)
        return;
    ::unlink(ListPath(s.folder, getpid()).c_str());
    ::unlink(SocketPath(s.folder, getpid()).c_str());
}

int Connect(const std::string& folder, pid_t pid)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = SocketPath(folder, pid);
    // sun_path is a fixed array that must also hold the terminator; a longer path counts as
    // unreachable.
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One request to another program; false when it cannot be reached.
bool Ask(pid_t pid, const Request& req, Reply* reply)
{
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return false;
    int fd = Connect(folder, pid);
    if (fd < 0)
        return false;
    // True means that a complete answer arrived, not that the answer was yes; callers check
    // reply->ok as well.
    const bool ok = SendAll(fd, &req, sizeof req) && ReceiveAll(fd, reply, sizeof *reply);
    ::close(fd);
    return ok;
}

// Shifting drops the handle and the mask drops the foreign bit: 0x400004D200000010 gives 0x4D2,
// which is 1234.
pid_t PidOf(HWND hwnd)
{
    return pid_t((reinterpret_cast<uintptr_t>(hwnd) >> 32) & kPidMask);
}

uint64_t RemoteHandle(HWND hwnd)
{
    return reinterpret_cast<uintptr_t>(hwnd) & 0xFFFFFFFFu;
}

// A program's list whose program has ended goes, with its socket.
void RemoveStale(const std::string& folder, pid_t pid)
{
    ::unlink(ListPath(folder, pid).c_str());
    ::unlink(SocketPath(folder, pid).c_str());
}

} // namespace

// Tries the two environment variables in order, then a folder under /tmp. The result of mkdir is
// ignored because the folder may well exist; the check below decides. An empty string means there
// is no usable folder, and callers give up on it.
std::string RuntimeFolder()
{
    std::string folder;
    if (const char* env = std::getenv("NORVALE_RUNTIME_DIR"); env && *env)
        folder = env;
    else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        folder = std::string(xdg) + "/norvale";
    else
        folder = "/tmp/norvale-" + std::to_string(getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat st;
    // lstat does not follow a symbolic link, so a link is refused. The folder must belong to this
    // user and be closed to group and others: mode 0700 passes, 0755 does not.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0077))
        return std::string();
    return folder;
}

BOOL ShareTopLevelWindows()
{
    Shared& s = S();
    std::lock_guard guard(s.lock);
    if (s.enabled)
        return TRUE;
    s.folder = RuntimeFolder();
    if (s.folder.empty())
        return FALSE;
    const std::string path = SocketPath(s.folder, getpid());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return FALSE;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FALSE;
    ::unlink(path.c_str());
    // bind fails when the name already exists, hence the unlink before it of a socket left by an
    // earlier program with this id.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0)
    {
        ::close(fd);
        return FALSE;
    }
    s.enabled = true;
    std::thread(Listen, fd).detach();
    // Also when the program ends through quick_exit, without its static destructors.
    std::atexit(RemoveOwnFiles);
    std::at_quick_exit(RemoveOwnFiles);
    // Written last, when the socket is already listening, so whoever finds a window in the list
    // can connect at once.
    WriteListLocked();
    return TRUE;
}

bool IsForeignWindow(HWND hwnd)
{
    return (reinterpret_cast<uintptr_t>(hwnd) & kForeignBit) != 0;
}

void NoteSharedWindow(HWND hwnd, const SharedEntry& entry)
{
    Shared& s = S();
    std::lock_guard guard(s.lock);
    const uintptr_t key = reinterpret_cast<uintptr_t>(hwnd);
    // An empty title withdraws the window, which is how NoteSharedWindowGone works. Removing one
    // that was not listed does not rewrite the file.
    if (entry.title.empty())
    {
        if (!s.windows.erase(key))
            return;
    }
    else
    {
        auto it = s.windows.find(key);
        if (it != s.windows.end() && it->second.className == entry.className &&
            it->second.title == entry.title && it->second.visible == entry.visible &&
            it->second.toolWindow == entry.toolWindow && it->second.zOrder == entry.zOrder)
            return; // nothing the others see has changed
        s.windows[key] = entry;
    }
    if (s.enabled)
        WriteListLocked();
}

void NoteSharedWindowGone(HWND hwnd)
{
    NoteSharedWindow(hwnd, SharedEntry());
}

namespace
{
// One line of a program's list: handle, class, title and, from programs that list them, flags
// and z-order. False for a line that is none.
bool ParseListLine(const std::string& line, uint64_t& handle, SharedEntry& entry)
{
    std::vector<std::string> fields;
    for (size_t at = 0;;)
    {
        const size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? tab : tab - at));
        if (tab == std::string::npos)
            break;
        at = tab + 1;
    }
    // Four fields would mean flags without a z-order, which neither form of the list has.
    if (fields.size() != 3 && fields.size() != 5)
        return false;
    char* end = nullptr;
    handle = std::strtoull(fields[0].c_str(), &end, 16);
    // The handle takes the low 32 bits of a foreign handle; a larger one would run into the
    // process id.
    if (fields[0].empty() || *end || handle == 0 || handle > 0xFFFFFFFFu)
        return false;
    entry.className = Unescape(fields[1]);
    entry.title = Unescape(fields[2]);
    // A program that lists no more than the title: a window seen as shown, at the bottom.
    entry.visible = true;
    entry.toolWindow = false;
    entry.zOrder = 0;
    if (fields.size() == 5)
    {
        const unsigned long flags = std::strtoul(fields[3].c_str(), &end, 16);
        if (fields[3].empty() || *end)
            return false;
        entry.zOrder = std::strtoull(fields[4].c_str(), &end, 16);
        if (fields[4].empty() || *end)
            return false;
        entry.visible = flags & kListedVisible;
        entry.toolWindow = flags & kListedToolWindow;
    }
    return true;
}

// Calls fn(handle, entry) for every window the user's other programs list, program by program
// in the order of their ids, until it returns false. Lists of programs that ended go.
template <class Fn> void ForEachForeignWindow(Fn fn)
{
    const std::string folder = RuntimeFolder();
    if (folder.empty())
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<pid_t> pids;
    while (dirent* e = ::readdir(dir))
    {
        const std::string name = e->d_name;
        const std::string suffix = ".windows";
        // The suffix must end the name, so the temporary files ending in .tmp are passed over.
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str(), &end, 10);
        // The number must reach exactly to the suffix: "12a.windows" stops at the letter and is
        // skipped. This program's own list is left out too.
        if (end != name.c_str() + name.size() - suffix.size() || pid <= 0 ||
            uint64_t(pid) > kPidMask || pid == getpid())
            continue;
        pids.push_back(pid_t(pid));
    }
    ::closedir(dir);
    std::sort(pids.begin(), pids.end());
    for (pid_t pid : pids)
    {
        // Signal 0 only tests whether the process exists. Errors other than ESRCH do not show that
        // it has ended, so its files stay.
        if (::kill(pid, 0) != 0 && errno == ESRCH)
        {
            RemoveStale(folder, pid);
            continue;
        }
        std::ifstream in(ListPath(folder, pid));
        std::string line;
        std::streamsize read = 0;
        // The added 1 counts the line end. Reading of this list stops once the total passes
        // 1048576 bytes.
        while (std::getline(in, line) &&
               (read += std::streamsize(line.size()) + 1) <= kMaxListBytes)
        {
            uint64_t handle = 0;
            SharedEntry entry;
            if (!ParseListLine(line, handle, entry))
                continue;
            HWND found = reinterpret_cast<HWND>(
                static_cast<uintptr_t>(kForeignBit | (uint64_t(pid) << 32) | handle));
            if (!fn(found, entry))
                return;
        }
    }
}
} // namespace

HWND FindForeignWindow(LPCSTR lpClassName, LPCSTR lpWindowName)
{
    // A title is required and must match exactly. The class ignores case, and a null or empty one
    // matches any.
    if (!lpWindowName)
        return nullptr;
    const std::string wantedClass = lpClassName ? lpClassName : "";
    auto sameClass = [&](const std::string& cls)
    {
        return wantedClass.empty() ||
               std::equal(cls.begin(), cls.end(), wantedClass.begin(), wantedClass.end(),
                          [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    };
    // The alive check costs a connection, so it comes last, after title and class have matched.
    HWND result = nullptr;
    ForEachForeignWindow(
        [&](HWND hwnd, const SharedEntry& entry)
        {
            // A list left behind by a program whose id was reused: nobody answers for it.
            if (entry.title == lpWindowName && sameClass(entry.className) &&
                IsForeignWindowAlive(hwnd))
                result = hwnd;
            return !result;
        });
    return result;
}

std::vector<ListedWindow> ListForeignWindows()
{
    std::vector<ListedWindow> listed;
    ForEachForeignWindow(
        [&](HWND hwnd, const SharedEntry& entry)
        {
            listed.push_back({hwnd, entry.zOrder});
            return true;
        });
    return listed;
}

// Answers from the list file without asking the owning program. When the window is not listed,
// info is left unchanged.
bool GetSharedWindowInfo(HWND hwnd, SharedWindowInfo& info)
{
    if (!IsForeignWindow(hwnd))
        return false;
    bool found = false;
    ForEachForeignWindow(
        [&](HWND listed, const SharedEntry& entry)
        {
            if (listed == hwnd)
            {
                info = {entry.title, entry.visible, entry.toolWindow, entry.zOrder};
                found = true;
            }
            return !found;
        });
    return found;
}

bool GetSharedWindowTitle(HWND hwnd, std::string& title)
{
    SharedWindowInfo info;
    if (!GetSharedWindowInfo(hwnd, info))
        return false;
    title = info.title;
    return true;
}

// One message to a window of another program; a message that cannot travel, a program that
// cannot be reached or a window it no longer has is an invalid window handle.
static bool AskForeign(uint32_t kind, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                       Reply& reply)
{
    // A message that may not travel is turned down before a connection is made.
    if (MessageTravels(message) &&
        Ask(PidOf(hwnd), {kind, message, RemoteHandle(hwnd), uint64_t(wParam), uint64_t(lParam)},
            &reply) &&
        reply.ok)
        return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

BOOL PostForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Reply reply{};
    return AskForeign(kPost, hwnd, message, wParam, lParam, reply) ? TRUE : FALSE;
}

// Waits until the other program has handled the message. On failure *result is 0, so only the
// return value tells that from a real result of 0.
bool SendForeign(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    Reply reply{};
    const bool ok = AskForeign(kSend, hwnd, message, wParam, lParam, reply);
    *result = ok ? LRESULT(reply.result) : 0;
    return ok;
}

bool IsForeignWindowAlive(HWND hwnd)
{
    Reply reply{};
    return Ask(PidOf(hwnd), {kAlive, 0, RemoteHandle(hwnd), 0, 0}, &reply) && reply.ok;
}

// Reads the id out of the handle's bits, without checking that the program still runs.
DWORD ForeignProcessId(HWND hwnd)
{
    return DWORD(PidOf(hwnd));
}

} // namespace win
