/*
 * Answers Win32 file, folder, search, profile, drive, temporary-name and file-mapping calls with
 * POSIX system calls. Callers' paths are turned into native ones by win::NativePath, where an
 * empty result means a path that cannot be resolved, and open descriptors live in
 * reference-counted objects behind handles. Failures leave a code for GetLastError, mostly through
 * the small Fail helpers, and errno has to reach them before another system call changes it.
 * Profile calls read the INI file afresh each time under a lock on the file, and a write replaces
 * it while still holding that lock. Mapped views are kept in one mutex-guarded table, because
 * unmapping receives an address without its length.
 */
#include "win/File.h"
#include "win/AtomicFileWriter.h"
#include "win/ProfileText.h"
#include "win/Sync.h"
#include "win/Time.h"
#include "win/TextCase.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace
{

// An open file; the descriptor closes with the last reference to the object.
class FileObject : public win::KernelObject
{
public:
    // Takes ownership of fd. The path is the native one, kept because the destructor needs a name
    // to unlink.
    FileObject(int fd, std::string path, bool deleteOnClose)
        : m_fd(fd), m_path(std::move(path)), m_deleteOnClose(deleteOnClose)
    {
    }
    // Runs when the last reference goes, not at CloseHandle: a FileMappingObject made from the
    // file holds a reference too, so it delays both the close and a delete-on-close.
    ~FileObject() override
    {
        close(m_fd);
        if (m_deleteOnClose)
            unlink(m_path.c_str());
    }
    int Fd() const { return m_fd; }

private:
    int m_fd;
    std::string m_path;
    bool m_deleteOnClose;
};

// A file mapping: the file stays open while the mapping lives; views cover at most m_size bytes.
class FileMappingObject : public win::KernelObject
{
public:
    // CreateFileMapping has already checked that size is above zero and within the file's length
    // at that moment; MapViewOfFile relies on this when it bounds a view.
    FileMappingObject(std::shared_ptr<FileObject> file, uint64_t size)
        : m_file(std::move(file)), m_size(size)
    {
    }
    int Fd() const { return m_file->Fd(); }
    uint64_t Size() const { return m_size; }

private:
    // This reference lets a program close its file handle right after making the mapping and still
    // map views later.
    std::shared_ptr<FileObject> m_file;
    uint64_t m_size;
};

// The views now mapped, by base address, with their lengths (munmap needs them).
struct MappedViews
{
    // Guards lengths; hold it for each lookup or change, since views may be mapped and unmapped
    // from several threads.
    std::mutex lock;
    // The keys are the exact addresses mmap returned, so an address in the middle of a view is not
    // found.
    std::map<const void*, size_t> lengths;
};

// The table is built on first use, which C++ makes safe against two threads arriving together.
MappedViews& Views()
{
    static MappedViews views;
    return views;
}

// The listing of a FindFirstFile search, taken at once.
class FindObject : public win::KernelObject
{
public:
    // Complete and sorted before the handle is given out, so files created or deleted during the
    // search do not change what FindNextFile returns.
    std::vector<WIN32_FIND_DATA> m_entries;
    // Index of the entry FindNextFile gives next; FindFirstFile sets it to 1 after handing out
    // entry 0.
    size_t m_next = 0;
};

// Returns FALSE so that a caller can set the error and leave in one statement; functions that
// return a number use the same value as their 0.
BOOL Fail(DWORD code)
{
    SetLastError(code);
    return FALSE;
}

// Translates the current errno, so it must run before a close or another call can overwrite it.
// Callers that clean up first save errno and put it back.
BOOL FailErrno()
{
    win::SetLastErrorFromErrno();
    return FALSE;
}

// The two empty handle values are refused here with ERROR_INVALID_HANDLE; others go to HandleAs,
// and callers treat a null from it as failure.
std::shared_ptr<FileObject> FileOf(HANDLE h)
{
    if (h == INVALID_HANDLE_VALUE || !h)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return win::HandleAs<FileObject>(h);
}

// Works on the text alone: "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives "." for the
// current folder.
std::string ParentOf(const std::string& native)
{
    size_t slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

// stat follows symbolic links, so a link to a folder counts as one. A path that cannot be examined
// counts as no folder.
bool IsFolder(const std::string& native)
{
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ENOENT means a missing file when its folder exists, else a missing path.
void SetNotFound(const std::string& native)
{
    SetLastError(IsFolder(ParentOf(native)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
}

// Call it straight after the failing system call, while errno still belongs to it. ENOENT alone is
// refined, because Win32 programs tell a missing file from a missing folder.
BOOL FailPath(const std::string& native)
{
    if (errno == ENOENT)
        SetNotFound(native);
    else
        win::SetLastErrorFromErrno();
    return FALSE;
}

// FILETIME counts 100-nanosecond steps from 1601 while Unix counts seconds from 1970, hence the
// added seconds and the two scalings. Unix time 0 becomes 116444736000000000, which is then split
// into low and high 32-bit halves.
FILETIME ToFileTime(const timespec& ts)
{
    uint64_t t = (static_cast<uint64_t>(ts.tv_sec) + 11644473600ULL) * 10000000ULL +
                 static_cast<uint64_t>(ts.tv_nsec) / 100;
    return {static_cast<DWORD>(t), static_cast<DWORD>(t >> 32)};
}

// The owner's write bit alone decides read-only; group and other bits play no part.
// SetFileAttributes changes the same bit, so the two agree.
DWORD AttributesOf(const struct stat& st)
{
    if (S_ISDIR(st.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    return (st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

// Copies text into a caller's buffer of `size` bytes; returns the length copied, or the size
// needed (terminator included) when it does not fit, as the folder queries do.
DWORD CopyOut(const std::string& s, LPSTR buf, DWORD size)
{
    // Callers tell the outcomes apart by comparing with size. "C:\WINDOWS" has 10 characters: a
    // size of 11 copies it and returns 10, a size of 10 copies nothing and returns 11.
    if (!buf || size < s.size() + 1)
        return static_cast<DWORD>(s.size() + 1);
    memcpy(buf, s.c_str(), s.size() + 1);
    return static_cast<DWORD>(s.size());
}

// write may take fewer bytes than offered, so the loop goes on with the rest. A signal just
// repeats the call, and a result of 0 counts as failure so the loop cannot spin.
bool WriteAll(int fd, const char* p, size_t n)
{
    while (n)
    {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Copies from the present positions of both descriptors until read reports the end, so a source
// that changes length meanwhile is followed as it is read.
bool CopyContents(int from, int to)
{
    char buf[65536];
    for (;;)
    {
        ssize_t r = read(from, buf, sizeof(buf));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            return true;
        if (!WriteAll(to, buf, static_cast<size_t>(r)))
            return false;
    }
}

// Copies a regular file; with failIfExists an existing target is an error. A partly written
// target is removed so a failed copy leaves nothing half-done behind.
BOOL CopyNative(const std::string& from, const std::string& to, bool failIfExists)
{
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return FailPath(from);
    struct stat src;
    fstat(in, &src);
    // Opening a folder read-only succeeds on Linux, so it has to be turned away here rather than
    // by open.
    if (S_ISDIR(src.st_mode))
    {
        close(in);
        return Fail(ERROR_ACCESS_DENIED);
    }
    // O_TRUNC is left out on purpose: the target may turn out to be the source itself, and
    // truncating at open would lose the data before the check below. Emptying waits for ftruncate.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : 0),
                   src.st_mode & 0777);
    if (out < 0)
    {
        // close may change errno, so the reason open failed is kept across it.
        int err = errno;
        close(in);
        if (err == EEXIST)
            return Fail(ERROR_FILE_EXISTS);
        errno = err;
        return FailPath(to);
    }
    struct stat dst;
    fstat(out, &dst);
    // Device and inode together identify a file, so this also catches a hard link or a symbolic
    // link to the source, which comparing path names would miss.
    if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
    {
        close(in);
        close(out);
        return Fail(ERROR_SHARING_VIOLATION); // copying a file over itself would empty it
    }
    bool ok = ftruncate(out, 0) == 0 && CopyContents(in, out);
    int err = errno;
    close(in);
    if (close(out) != 0)
        ok = false;
    if (!ok)
    {
        unlink(to.c_str());
        errno = err;
        return FailErrno();
    }
    return TRUE;
}

// Matches in one pass, remembering just the latest star. With "*.dat" and "a.b.dat", the first dot
// matches but "b" is not "d", so the star widens and matching resumes until ".dat" fits at the
// end. The star is tested before literals so that a '*' in a name cannot match it as plain text.
bool MatchIgnoringCase(const char* pattern, const char* name)
{
    const char* star = nullptr;
    const char* retry = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            star = pattern++;
            retry = name;
        }
        else if (*pattern == '?' || (*pattern && tolower(static_cast<unsigned char>(*pattern)) ==
                                                     tolower(static_cast<unsigned char>(*name))))
        {
            ++pattern;
            ++name;
        }
        else if (star)
        {
            // Let the latest star swallow one more character and try the rest of the pattern again
            // from there.
            pattern = star + 1;
            name = ++retry;
        }
        else
            return false;
    }
    // The name is used up; stars left over match nothing at all, so "abc*" accepts "abc".
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// Trailing separators are dropped first, so "C:", "C:\" and "C:/" qualify while "C:\DATA\" and an
// empty string do not.
bool IsDriveLetterRoot(const std::string& folder)
{
    std::string f = folder;
    while (!f.empty() && (f.back() == '\\' || f.back() == '/'))
        f.pop_back();
    return f.size() == 2 && isalpha(static_cast<unsigned char>(f[0])) && f[1] == ':';
}

// Gives the capital letter for "c:", "c:\" or "c:/", and 0 for null or a longer path such as
// "C:\DATA". The tests stop at the first mismatch, so they do not read past the terminating zero.
char DriveLetterOf(LPCSTR root)
{
    if (root && isalpha(static_cast<unsigned char>(root[0])) && root[1] == ':' &&
        (root[2] == '\0' || ((root[2] == '\\' || root[2] == '/') && root[3] == '\0')))
        return static_cast<char>(toupper(static_cast<unsigned char>(root[0])));
    return 0;
}

// ---- profile (INI) files ----

constexpr size_t kMaxProfileSize = 16 * 1024 * 1024;

// As in Win32, a bare name such as "APP.INI" lives in the Windows folder, and one with a separator
// or a colon is taken as given. fileName must not be null. An empty result means the Windows
// folder could not be named.
std::string ProfilePath(LPCSTR fileName)
{
    if (!strpbrk(fileName, "\\/:"))
    {
        char dir[MAX_PATH * 4];
        UINT n = GetWindowsDirectory(dir, sizeof(dir));
        if (n == 0 || n >= sizeof(dir))
            return std::string();
        return win::NativePath(std::string(dir) + "\\" + fileName);
    }
    return win::NativePath(fileName);
}

// Reads from the descriptor's present position, so callers pass one just opened. On false, errno
// holds the reason, set by hand where no system call failed.
bool ReadWhole(int fd, std::string& text)
{
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    // A profile is a regular file: a pipe or a device under its name is not read.
    if (!S_ISREG(st.st_mode))
    {
        errno = EACCES;
        return false;
    }
    if (static_cast<size_t>(st.st_size) > kMaxProfileSize)
    {
        errno = EFBIG;
        return false;
    }
    text.clear();
    char buf[8192];
    for (;;)
    {
        ssize_t r = read(fd, buf, sizeof(buf));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return false;
        if (r == 0)
            return true;
        text.append(buf, static_cast<size_t>(r));
        // The size is checked again while reading, because the file can grow after fstat and the
        // limit has to hold for what is kept in memory.
        if (text.size() > kMaxProfileSize)
        {
            errno = EFBIG;
            return false;
        }
    }
}

// Reads a profile under a shared lock; false (with the last error set) when it cannot be read.
bool LoadProfile(LPCSTR fileName, win::ProfileText& profile)
{
    if (!fileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string path = ProfilePath(fileName);
    // Never blocks: a site's or a disk's profile may be a pipe nobody writes.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
    {
        FailPath(path);
        return false;
    }
    // Waits while WritePrivateProfileString holds its exclusive lock on this file; closing the
    // descriptor releases the shared one.
    flock(fd, LOCK_SH);
    std::string text;
    bool ok = ReadWhole(fd, text);
    int err = errno;
    close(fd);
    if (!ok)
    {
        errno = err;
        FailErrno();
        return false;
    }
    // Assigned on success alone, so after a failure the caller's profile is as it was;
    // GetPrivateProfileString counts on its empty one.
    profile = win::ProfileText(text);
    return true;
}

} // namespace

HANDLE CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                  LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                  DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    std::string path = win::NativePath(lpFileName);
    if (path.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // GENERIC_ALL counts as both read and write. Access 0, used to query a file, ends up as
    // O_RDONLY and therefore still needs read permission.
    bool rd = dwDesiredAccess & (GENERIC_READ | GENERIC_ALL);
    bool wr = dwDesiredAccess & (GENERIC_WRITE | GENERIC_ALL);
    int flags = O_CLOEXEC | (rd && wr ? O_RDWR : wr ? O_WRONLY : O_RDONLY);
    switch (dwCreationDisposition)
    {
        case CREATE_NEW:
            flags |= O_CREAT | O_EXCL;
            break;
        case CREATE_ALWAYS:
            flags |= O_CREAT | O_TRUNC;
            break;
        case OPEN_EXISTING:
            break;
        case OPEN_ALWAYS:
            flags |= O_CREAT;
            break;
        // Truncating changes the file, so it is refused without write access.
        case TRUNCATE_EXISTING:
            if (!wr)
            {
                SetLastError(ERROR_INVALID_PARAMETER);
                return INVALID_HANDLE_VALUE;
            }
            flags |= O_TRUNC;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
    }
    if (dwFlagsAndAttributes & FILE_FLAG_WRITE_THROUGH)
        flags |= O_DSYNC;
    // Looked up before open, because afterwards a file just created cannot be told from one that
    // was there. The answer serves the folder check and the last error at the end.
    struct stat before;
    bool existed = stat(path.c_str(), &before) == 0;
    // A folder can be opened just for reading and just with FILE_FLAG_BACKUP_SEMANTICS, as Win32
    // programs do to get a folder handle.
    if (existed && S_ISDIR(before.st_mode) &&
        (wr || !(dwFlagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS)))
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // Takes effect when open creates the file, less the process umask. A new 0444 file can still
    // be written through this descriptor, since permissions are checked at open.
    mode_t mode = (dwFlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    int fd = open(path.c_str(), flags, mode);
    if (fd < 0)
    {
        // EEXIST comes from O_EXCL, thus from CREATE_NEW.
        if (errno == EEXIST)
            SetLastError(ERROR_FILE_EXISTS);
        else
            FailPath(path);
        return INVALID_HANDLE_VALUE;
    }
    // From here the object owns the descriptor, and it is closed with the last reference.
    HANDLE h = win::NewHandle(std::make_shared<FileObject>(
        fd, path, (dwFlagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0));
    // The last error carries news on success too: the handle is good, and ERROR_ALREADY_EXISTS
    // tells the caller that the file was there before.
    bool reopened =
        existed && (dwCreationDisposition == CREATE_ALWAYS || dwCreationDisposition == OPEN_ALWAYS);
    SetLastError(reopened ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

// Reads and writes are synchronous: an OVERLAPPED only gives the offset and the event to set.
static bool SeekToOverlapped(int fd, const OVERLAPPED* pOverlapped)
{
    // The two halves form one 64-bit offset: OffsetHigh 1 with Offset 0 is byte 4294967296. The
    // seek moves the file's own position, so a later call without an OVERLAPPED goes on from where
    // this transfer ends.
    return !pOverlapped || lseek(fd,
                                 static_cast<off_t>((uint64_t(pOverlapped->OffsetHigh) << 32) |
                                                    pOverlapped->Offset),
                                 SEEK_SET) >= 0;
}

// The count is stored before the event is set, so a thread woken by the event finds it in place.
static void CompleteOverlapped(OVERLAPPED* pOverlapped, DWORD dwDone)
{
    if (!pOverlapped)
        return;
    pOverlapped->InternalHigh = dwDone;
    if (pOverlapped->hEvent)
        SetEvent(pOverlapped->hEvent);
}

// What ReadFile and WriteFile do before moving any bytes: the count reported starts at 0, the
// handle must be a file, a count needs a buffer, and an overlapped call moves to its position.
// Null (with the error set) when the call cannot go on.
static std::shared_ptr<FileObject> StartTransfer(HANDLE hFile, LPCVOID lpBuffer, DWORD nBytes,
                                                 LPDWORD lpDone, const OVERLAPPED* pOverlapped)
{
    // Cleared before the first check, so that a refused call does not leave an old count for the
    // caller to trust.
    if (lpDone)
        *lpDone = 0;
    auto file = FileOf(hFile);
    if (!file)
        return nullptr;
    // A null buffer is accepted when no bytes are asked for.
    if (!lpBuffer && nBytes)
    {
        Fail(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!SeekToOverlapped(file->Fd(), pOverlapped))
    {
        FailErrno();
        return nullptr;
    }
    return file;
}

// Reports the count moved by a call that succeeded and signals its overlapped event.
static void EndTransfer(DWORD dwDone, LPDWORD lpDone, OVERLAPPED* pOverlapped)
{
    // Both places for the count are filled before the event is signalled.
    if (lpDone)
        *lpDone = dwDone;
    CompleteOverlapped(pOverlapped, dwDone);
}

// Keeps reading until the buffer is full or the file ends. The end is a success with a smaller
// count: asking for 100 bytes with 30 left returns TRUE and 30, and the next call returns TRUE and
// 0.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped)
{
    auto file =
        StartTransfer(hFile, lpBuffer, nNumberOfBytesToRead, lpNumberOfBytesRead, lpOverlapped);
    if (!file)
        return FALSE;
    char* p = static_cast<char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToRead)
    {
        ssize_t r = read(file->Fd(), p + done, nNumberOfBytesToRead - done);
        if (r < 0 && errno == EINTR)
            continue;
        // The descriptor is kept open by the reference held here, so EBADF means it was not opened
        // for reading. The reported count stays at the 0 set by StartTransfer.
        if (r < 0)
            return Fail(errno == EBADF ? ERROR_ACCESS_DENIED : win::ErrorFromErrno(errno));
        if (r == 0)
            break;
        done += static_cast<DWORD>(r);
    }
    EndTransfer(done, lpNumberOfBytesRead, lpOverlapped);
    return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped)
{
    auto file =
        StartTransfer(hFile, lpBuffer, nNumberOfBytesToWrite, lpNumberOfBytesWritten, lpOverlapped);
    if (!file)
        return FALSE;
    const char* p = static_cast<const char*>(lpBuffer);
    DWORD done = 0;
    while (done < nNumberOfBytesToWrite)
    {
        ssize_t w = write(file->Fd(), p + done, nNumberOfBytesToWrite - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
        {
            // Bytes already accepted stay in the file, so the caller is told how many. EndTransfer
            // is skipped, and a failed write leaves the event unsignalled.
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = done;
            return Fail(errno == EBADF ? ERROR_ACCESS_DENIED : win::ErrorFromErrno(errno));
        }
        done += static_cast<DWORD>(w);
    }
    EndTransfer(done, lpNumberOfBytesWritten, lpOverlapped);
    return TRUE;
}

// Turns the request into an absolute position first, so a target before the start gets its own
// error instead of lseek's general one. With a file of 100 bytes, FILE_END and -120 give 100 - 120
// = -20, hence ERROR_NEGATIVE_SEEK.
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    int whence = dwMoveMethod == FILE_BEGIN     ? SEEK_SET
                 : dwMoveMethod == FILE_CURRENT ? SEEK_CUR
                 : dwMoveMethod == FILE_END     ? SEEK_END
                                                : -1;
    if (whence < 0)
        return Fail(ERROR_INVALID_PARAMETER);
    off_t base = whence == SEEK_SET ? 0 : lseek(file->Fd(), 0, whence);
    if (base < 0)
        return FailErrno();
    if (liDistanceToMove.QuadPart < 0 && base + liDistanceToMove.QuadPart < 0)
        return Fail(ERROR_NEGATIVE_SEEK);
    off_t pos = lseek(file->Fd(), static_cast<off_t>(base + liDistanceToMove.QuadPart), SEEK_SET);
    if (pos < 0)
        return FailErrno();
    if (lpNewFilePointer)
        lpNewFilePointer->QuadPart = pos;
    return TRUE;
}

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh,
                     DWORD dwMoveMethod)
{
    LARGE_INTEGER move, pos;
    // With a high part, the low part is plain bits of a 64-bit distance; without one, it is a
    // signed number and gets sign-extended. So -10 is passed either as low 0xFFFFFFF6 with high
    // -1, or as -10 with a null pointer.
    if (lpDistanceToMoveHigh)
    {
        move.LowPart = static_cast<DWORD>(lDistanceToMove);
        move.HighPart = *lpDistanceToMoveHigh;
    }
    else
        move.QuadPart = lDistanceToMove;
    if (!SetFilePointerEx(hFile, move, &pos, dwMoveMethod))
        return INVALID_SET_FILE_POINTER;
    if (lpDistanceToMoveHigh)
        *lpDistanceToMoveHigh = pos.HighPart;
    else if (pos.HighPart != 0)
    {
        SetLastError(ERROR_INVALID_PARAMETER); // the position does not fit the 32-bit result
        return INVALID_SET_FILE_POINTER;
    }
    // A valid low half can equal INVALID_SET_FILE_POINTER, so callers must ask GetLastError to
    // tell it from failure; clearing the error makes that test work.
    SetLastError(NO_ERROR);
    return pos.LowPart;
}

BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    struct stat st;
    if (fstat(file->Fd(), &st) != 0)
        return FailErrno();
    if (lpFileSize)
        lpFileSize->QuadPart = st.st_size;
    return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(hFile, &size))
        return INVALID_FILE_SIZE;
    if (lpFileSizeHigh)
        *lpFileSizeHigh = static_cast<DWORD>(size.HighPart);
    // INVALID_FILE_SIZE is also a possible low half of a real size, so the cleared error marks
    // this as success.
    SetLastError(NO_ERROR);
    return size.LowPart;
}

// Makes the current position the file's end. Past the old end the file grows, and the added part
// reads as zeros.
BOOL SetEndOfFile(HANDLE hFile)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    off_t pos = lseek(file->Fd(), 0, SEEK_CUR);
    // EINVAL and EBADF are what ftruncate gives for a descriptor not open for writing, which Win32
    // calls access denied.
    if (pos < 0 || ftruncate(file->Fd(), pos) != 0)
        return Fail(errno == EINVAL || errno == EBADF ? ERROR_ACCESS_DENIED
                                                      : win::ErrorFromErrno(errno));
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile)
{
    auto file = FileOf(hFile);
    if (!file)
        return FALSE;
    return fsync(file->Fd()) == 0 ? TRUE : FailErrno();
}

BOOL DeleteFile(LPCSTR lpFileName)
{
    std::string path = win::NativePath(lpFileName);
    if (path.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    // Refused before unlink, whose errno for a folder differs between systems, so the caller gets
    // the same code everywhere.
    if (IsFolder(path))
        return Fail(ERROR_ACCESS_DENIED);
    return unlink(path.c_str()) == 0 ? TRUE : FailPath(path);
}

BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    std::string from = win::NativePath(lpExistingFileName);
    std::string to = win::NativePath(lpNewFileName);
    if (from.empty() || to.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    return CopyNative(from, to, bFailIfExists);
}

BOOL MoveFileEx(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    std::string from = win::NativePath(lpExistingFileName);
    std::string to = win::NativePath(lpNewFileName);
    if (from.empty() || to.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    struct stat src, dst;
    // lstat looks at a symbolic link itself, as rename does, so moving a link is not judged by
    // what it points to.
    if (lstat(from.c_str(), &src) != 0)
        return FailPath(from);
    if (lstat(to.c_str(), &dst) == 0)
    {
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
        {
            // The target names the same file in another case: rename to the case given.
            const char* given = lpNewFileName + strlen(lpNewFileName);
            // Step back to just after the last separator, to keep the spelling the caller typed:
            // "DATA\README.TXT" leaves "README.TXT". Renaming to the resolved path could name the
            // existing entry again and change nothing.
            while (given > lpNewFileName && given[-1] != '\\' && given[-1] != '/')
                --given;
            to = ParentOf(to) + "/" + given;
        }
        else if (!(dwFlags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(dst.st_mode))
            return Fail(ERROR_ALREADY_EXISTS);
    }
    if (rename(from.c_str(), to.c_str()) == 0)
        return TRUE;
    // EXDEV means the two paths are on different file systems, which rename cannot cross; what
    // follows moves by copying instead.
    if (errno != EXDEV)
        return FailPath(to);
    if (S_ISDIR(src.st_mode) || !(dwFlags & MOVEFILE_COPY_ALLOWED))
        return Fail(ERROR_NOT_SAME_DEVICE);
    // Replacing an existing target was already allowed or refused above, so the copy may
    // overwrite. The source is removed after the copy has succeeded, so a failure keeps it.
    if (!CopyNative(from, to, false))
        return FALSE;
    unlink(from.c_str());
    return TRUE;
}

BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    // MOVEFILE_REPLACE_EXISTING is not passed, so an existing target makes the move fail.
    return MoveFileEx(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes)
{
    std::string path = win::NativePath(lpPathName);
    if (path.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    if (mkdir(path.c_str(), 0777) == 0)
        return TRUE;
    // mkdir makes one level, so ENOENT points at a missing parent, and that is a path error rather
    // than a missing file.
    if (errno == ENOENT)
        return Fail(ERROR_PATH_NOT_FOUND);
    return FailErrno();
}

BOOL RemoveDirectory(LPCSTR lpPathName)
{
    std::string path = win::NativePath(lpPathName);
    if (path.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    if (rmdir(path.c_str()) == 0)
        return TRUE;
    // The path names something that is not a folder, or runs through one; rmdir also fails on a
    // folder that still has entries.
    if (errno == ENOTDIR)
        return Fail(ERROR_DIRECTORY);
    return FailPath(path);
}

DWORD GetFileAttributes(LPCSTR lpFileName)
{
    std::string path = win::NativePath(lpFileName);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
    {
        if (path.empty())
            SetLastError(ERROR_PATH_NOT_FOUND);
        else
            FailPath(path);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(st);
}

BOOL SetFileAttributes(LPCSTR lpFileName, DWORD dwFileAttributes)
{
    std::string path = win::NativePath(lpFileName);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return path.empty() ? Fail(ERROR_PATH_NOT_FOUND) : FailPath(path);
    if (S_ISDIR(st.st_mode))
        return TRUE; // Win32 ignores read-only on folders
    mode_t mode = st.st_mode & 07777;
    // Setting read-only takes the write bit from everyone, and clearing it gives it back to the
    // owner alone: 0664 becomes 0444 and then 0644.
    mode = (dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
    return chmod(path.c_str(), mode) == 0 ? TRUE : FailErrno();
}

// Splits the argument into folder and pattern, collects the matching names, sorts them and reads
// each one's details. All the disk work is done here; the handle then just walks the stored list.
HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATA lpFindFileData)
{
    if (!lpFileName || !lpFindFileData)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const char* sep = strrchr(lpFileName, '\\');
    if (const char* slash = strrchr(lpFileName, '/'); slash > sep)
        sep = slash;
    // The separator stays with the folder, so the pattern begins right after it: "C:\DATA\*.TXT"
    // splits into "C:\DATA\" and "*.TXT".
    std::string designFolder = sep ? std::string(lpFileName, sep - lpFileName + 1) : std::string();
    if (!sep && isalpha(static_cast<unsigned char>(lpFileName[0])) && lpFileName[1] == ':')
        designFolder = std::string(lpFileName, 2); // "C:*.dat"
    std::string pattern = lpFileName + designFolder.size();
    if (pattern.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // In Windows "*.*" also finds names without a dot, whereas MatchIgnoringCase would insist on
    // one.
    if (pattern == "*.*")
        pattern = "*";
    std::string folder = designFolder.empty() ? std::string(".") : win::NativePath(designFolder);
    // A drive's root lists no "." and ".." entries in Windows, though the native folder behind it
    // has them.
    bool atDriveRoot = IsDriveLetterRoot(designFolder);

    DIR* dir = opendir(folder.c_str());
    if (!dir)
    {
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                         : win::ErrorFromErrno(errno));
        return INVALID_HANDLE_VALUE;
    }
    auto find = std::make_shared<FindObject>();
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
    {
        bool dots = strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0;
        // Skipping names of MAX_PATH bytes or more also keeps the copy into cFileName below, with
        // its zero, within MAX_PATH bytes.
        if ((dots && atDriveRoot) || strlen(e->d_name) >= MAX_PATH ||
            !MatchIgnoringCase(pattern.c_str(), e->d_name))
            continue;
        names.push_back(e->d_name);
    }
    closedir(dir);
    // readdir gives names in no set order; sorting makes repeated searches list alike.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b)
              { return win::LessIgnoringCase(a, b); });
    for (const auto& name : names)
    {
        WIN32_FIND_DATA fd = {};
        struct stat st;
        std::string full = folder + "/" + name;
        // stat fails on a link whose target is gone; lstat then describes the link itself, so it
        // is still listed.
        if (stat(full.c_str(), &st) != 0 && lstat(full.c_str(), &st) != 0)
            continue; // vanished meanwhile
        fd.dwFileAttributes = AttributesOf(st);
        fd.ftCreationTime = ToFileTime(st.st_ctim);
        fd.ftLastAccessTime = ToFileTime(st.st_atim);
        fd.ftLastWriteTime = ToFileTime(st.st_mtim);
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        fd.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        fd.nFileSizeLow = static_cast<DWORD>(size);
        memcpy(fd.cFileName, name.c_str(), name.size() + 1);
        find->m_entries.push_back(fd);
    }
    // Reached when nothing matched or the matches had all vanished; no handle is made, so there is
    // nothing to close.
    if (find->m_entries.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *lpFindFileData = find->m_entries[0];
    find->m_next = 1;
    return win::NewHandle(find);
}

BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData)
{
    auto find = win::HandleAs<FindObject>(hFindFile);
    if (!find)
        return FALSE;
    if (!lpFindFileData)
        return Fail(ERROR_INVALID_PARAMETER);
    // The index stays at the end, so further calls give ERROR_NO_MORE_FILES again.
    if (find->m_next >= find->m_entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    *lpFindFileData = find->m_entries[find->m_next++];
    return TRUE;
}

BOOL FindClose(HANDLE hFindFile)
{
    // Checks the kind first, so that a file or event handle passed by mistake is not closed by
    // this call.
    if (!win::HandleAs<FindObject>(hFindFile))
        return FALSE;
    return CloseHandle(hFindFile);
}

DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer)
{
    // With a null buffer glibc allocates one of the right length, which must be freed here.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
    {
        win::SetLastErrorFromErrno();
        return 0;
    }
    std::string dir = cwd;
    free(cwd);
    return CopyOut(dir, lpBuffer, nBufferLength);
}

BOOL SetCurrentDirectory(LPCSTR lpPathName)
{
    std::string path = win::NativePath(lpPathName);
    if (path.empty())
        return Fail(ERROR_PATH_NOT_FOUND);
    if (chdir(path.c_str()) == 0)
        return TRUE;
    return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : win::ErrorFromErrno(errno));
}

DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    char exe[4096];
    // readlink adds no terminating zero, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    std::string name = "norvale";
    if (n > 0)
    {
        exe[n] = '\0';
        const char* base = strrchr(exe, '/');
        name = base ? base + 1 : exe;
    }
    // The program appears to sit in the station's root whatever folder it really runs from; its
    // own file name is the part taken from the system.
    std::string path = win::StationRoot() + "\\" + name;
    if (!lpFilename || nSize == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // A path that does not fit is cut and still terminated, and returning nSize marks the cut:
    // with nSize 8 the caller gets 7 characters and a zero, and the result 8. A full copy returns
    // less than nSize.
    if (path.size() + 1 > nSize)
    {
        memcpy(lpFilename, path.data(), nSize - 1);
        lpFilename[nSize - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    memcpy(lpFilename, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

namespace
{
// Hands out a folder of drive C by its Windows-style path, creating it when missing.
UINT SystemFolder(const char* designPath, LPSTR lpBuffer, UINT uSize)
{
    // The folder is made before its name is given out, so a caller can create files in it at once.
    // The caller sees the Windows-style path, not the native one.
    if (!win::MakeFolders(win::NativePath(designPath)))
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    return CopyOut(designPath, lpBuffer, uSize);
}
} // namespace

UINT GetWindowsDirectory(LPSTR lpBuffer, UINT uSize)
{
    return SystemFolder("C:\\WINDOWS", lpBuffer, uSize);
}

UINT GetSystemDirectory(LPSTR lpBuffer, UINT uSize)
{
    return SystemFolder("C:\\WINDOWS\\system32", lpBuffer, uSize);
}

DWORD GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                              LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    // A file that cannot be read answers as an empty one: empty lists and the default.
    win::ProfileText profile;
    LoadProfile(lpFileName, profile);
    return profile.GetString(lpAppName, lpKeyName, lpDefault, lpReturnedString, nSize);
}

UINT GetPrivateProfileInt(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName)
{
    win::ProfileText profile;
    // Missing names are tested first, so the file is then not opened. A negative default comes
    // back as its unsigned bits: -1 as 0xFFFFFFFF.
    if (!lpAppName || !lpKeyName || !LoadProfile(lpFileName, profile))
        return static_cast<UINT>(nDefault);
    return profile.GetInt(lpAppName, lpKeyName, nDefault);
}

BOOL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                               LPCSTR lpFileName)
{
    if (!lpFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!lpAppName)
        return lpKeyName || lpString ? Fail(ERROR_INVALID_PARAMETER)
                                     : TRUE; // a flush: nothing cached
    // Checked before the file is opened, so a refused write leaves no new file behind.
    if (!win::ProfileText::IsWritable(lpAppName, lpKeyName, lpString))
        return Fail(ERROR_INVALID_PARAMETER);
    std::string path = ProfilePath(lpFileName);
    // Programs sharing a profile take turns by a lock on the file itself. The new text replaces
    // the file by a rename, so a writer that got the lock on a file since replaced opens the new
    // one and waits again.
    int fd = -1;
    for (;;)
    {
        // O_CREAT supplies an empty file when there is none yet, since the lock needs a file to
        // sit on.
        fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return errno == ENOENT ? Fail(ERROR_PATH_NOT_FOUND) : FailErrno();
        flock(fd, LOCK_EX);
        struct stat locked, current;
        // The lock counts if the path still leads to the locked file. A different inode, or a path
        // now gone, means it was replaced while this call waited, and saving from the old text
        // would lose the other writer's change.
        if (fstat(fd, &locked) == 0 && stat(path.c_str(), &current) == 0 &&
            locked.st_ino == current.st_ino && locked.st_dev == current.st_dev)
            break;
        close(fd);
    }
    std::string text;
    if (!ReadWhole(fd, text))
    {
        int err = errno;
        close(fd);
        errno = err;
        return FailErrno();
    }
    win::ProfileText profile(text);
    profile.Write(lpAppName, lpKeyName, lpString);
    std::string out = profile.Text();
    // Saved before the lock goes, so the next writer reads this text.
    BOOL saved = win::SaveFileAtomic(path, out);
    // Closing the descriptor releases the exclusive lock.
    close(fd);
    return saved;
}

BOOL GetDiskFreeSpaceEx(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                        PULARGE_INTEGER lpTotalNumberOfBytes,
                        PULARGE_INTEGER lpTotalNumberOfFreeBytes)
{
    std::string path = lpDirectoryName ? win::NativePath(lpDirectoryName) : std::string(".");
    struct statvfs vfs;
    if (path.empty() || statvfs(path.c_str(), &vfs) != 0)
        return Fail(ERROR_PATH_NOT_FOUND);
    // f_bavail leaves out blocks reserved for the superuser and f_bfree includes them, so this
    // figure can be below the free total. All the counts are in units of f_frsize.
    if (lpFreeBytesAvailableToCaller)
        lpFreeBytesAvailableToCaller->QuadPart =
            static_cast<ULONGLONG>(vfs.f_bavail) * vfs.f_frsize;
    if (lpTotalNumberOfBytes)
        lpTotalNumberOfBytes->QuadPart = static_cast<ULONGLONG>(vfs.f_blocks) * vfs.f_frsize;
    if (lpTotalNumberOfFreeBytes)
        lpTotalNumberOfFreeBytes->QuadPart = static_cast<ULONGLONG>(vfs.f_bfree) * vfs.f_frsize;
    return TRUE;
}

BOOL GetDiskFreeSpace(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                      LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters)
{
    ULARGE_INTEGER avail, total;
    if (!GetDiskFreeSpaceEx(lpRootPathName, &avail, &total, nullptr))
        return FALSE;
    // Space is reported in made-up clusters of 8 x 512 = 4096 bytes whatever the real block size,
    // so 1 GiB free gives 262144. Counts that do not fit 32 bits are held at 0xFFFFFFFF rather
    // than wrapping to a small number.
    constexpr ULONGLONG kCluster = 8 * 512;
    if (lpSectorsPerCluster)
        *lpSectorsPerCluster = 8;
    if (lpBytesPerSector)
        *lpBytesPerSector = 512;
    if (lpNumberOfFreeClusters)
        *lpNumberOfFreeClusters =
            static_cast<DWORD>(std::min<ULONGLONG>(avail.QuadPart / kCluster, 0xFFFFFFFF));
    if (lpTotalNumberOfClusters)
        *lpTotalNumberOfClusters =
            static_cast<DWORD>(std::min<ULONGLONG>(total.QuadPart / kCluster, 0xFFFFFFFF));
    return TRUE;
}

DWORD GetLogicalDrives()
{
    // Bit 0 stands for A, so C is bit 2, and it is reported even without a look at the disk. With
    // C and D the mask is 4 + 8 = 12.
    DWORD mask = 1u << ('C' - 'A');
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (IsFolder(win::DriveRoot(letter)))
            mask |= 1u << (letter - 'A');
    return mask;
}

DWORD GetLogicalDriveStrings(DWORD nBufferLength, LPSTR lpBuffer)
{
    std::string all;
    DWORD mask = GetLogicalDrives();
    // Each drive adds four bytes, such as "C:\" with its own zero, and one more zero ends the
    // list. For C and D the text is 8 bytes: a buffer of 9 is needed, and the call then returns 8.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (mask & (1u << (letter - 'A')))
            all += std::string(1, letter) + ":\\" + std::string(1, '\0');
    if (!lpBuffer || nBufferLength < all.size() + 1)
        return static_cast<DWORD>(all.size() + 1);
    memcpy(lpBuffer, all.data(), all.size());
    lpBuffer[all.size()] = '\0';
    return static_cast<DWORD>(all.size());
}

UINT GetDriveType(LPCSTR lpRootPathName)
{
    if (!lpRootPathName)
        return DRIVE_FIXED; // the drive of the current folder
    // A result of 0 means the argument is not a bare drive root; an ordinary folder path then
    // counts as fixed if the folder exists.
    char letter = DriveLetterOf(lpRootPathName);
    if (!letter)
        return IsFolder(win::NativePath(lpRootPathName)) ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
    if (!(GetLogicalDrives() & (1u << (letter - 'A'))))
        return DRIVE_NO_ROOT_DIR;
    switch (win::DriveKindOf(letter))
    {
        case win::DriveKind::Removable:
            return DRIVE_REMOVABLE;
        case win::DriveKind::CdRom:
            return DRIVE_CDROM;
        default:
            return DRIVE_FIXED;
    }
}

int _mkdir(const char* dirname)
{
    // A C runtime call, so failure is reported through errno and -1 rather than the last error; an
    // unresolved path has to set errno itself.
    std::string path = win::NativePath(dirname);
    if (path.empty())
    {
        errno = ENOENT;
        return -1;
    }
    return mkdir(path.c_str(), 0777);
}

// Cuts the text without looking at the disk. "C:\DATA\LOG.OLD.TXT" gives "C:", "\DATA\", "LOG.OLD"
// and ".TXT"; joined again, the parts make the original. Parts that are absent come back as empty
// strings, and a null output is skipped.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext)
{
    auto put = [](char* out, const char* from, size_t n, size_t max)
    {
        if (!out)
            return;
        // Too long a part is cut to leave room for its zero; max is the size the caller's buffer
        // must have.
        n = std::min(n, max - 1);
        memcpy(out, from, n);
        out[n] = '\0';
    };
    if (!path)
        path = "";
    const char* p = path;
    if (isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':')
    {
        put(drive, p, 2, _MAX_DRIVE);
        p += 2;
    }
    else
        put(drive, p, 0, _MAX_DRIVE);
    const char* lastSep = nullptr;
    for (const char* q = p; *q; ++q)
        if (*q == '\\' || *q == '/')
            lastSep = q;
    const char* name = lastSep ? lastSep + 1 : p;
    put(dir, p, static_cast<size_t>(name - p), _MAX_DIR);
    // Searched in the last component alone, so a dot in a folder name is not taken for an
    // extension. A name such as ".INI" is all extension.
    const char* dot = strrchr(name, '.');
    const char* end = name + strlen(name);
    if (!dot)
        dot = end;
    put(fname, name, static_cast<size_t>(dot - name), _MAX_FNAME);
    put(ext, dot, static_cast<size_t>(end - dot), _MAX_EXT);
}

// With a nonzero uUnique it just composes the name and touches no file. With 0 it searches for an
// unused name and creates an empty file under it. Either way it returns the number used in the
// name, or 0 on failure.
UINT GetTempFileName(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName)
{
    // Win32 names carry four hex digits: 0xFFFF names, the number 0 never used.
    constexpr UINT kNames = 0xFFFF;
    constexpr size_t kPrefixChars = 3;
    if (!lpPathName || !lpTempFileName)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string folder = lpPathName;
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    const std::string prefix =
        std::string(lpPrefixString ? lpPrefixString : "").substr(0, kPrefixChars);
    auto format = [&](UINT number)
    {
        char digits[8];
        // The low 16 bits are used, so 0x12345 is written as "2345"; the number returned to the
        // caller is masked alike.
        snprintf(digits, sizeof digits, "%04X", number & kNames);
        return folder + prefix + digits + ".TMP";
    };
    auto give = [&](const std::string& path, UINT number) -> UINT
    {
        if (path.size() >= MAX_PATH)
        {
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
            return 0;
        }
        memcpy(lpTempFileName, path.c_str(), path.size() + 1);
        return number;
    };
    if (uUnique != 0)
        return give(format(uUnique), uUnique & kNames);
    // The 8 covers four digits and ".TMP". Checking the length before the loop avoids creating a
    // file whose name could not then be returned.
    if (folder.size() + prefix.size() + 8 >= MAX_PATH)
    {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    // Start from a changing number so that successive calls rarely collide.
    const UINT start = (static_cast<UINT>(GetTickCount()) + static_cast<UINT>(getpid())) % kNames;
    for (UINT i = 0; i < kNames; ++i)
    {
        // The remainder runs from 0 to 0xFFFE and the added 1 shifts it to 1 to 0xFFFF, so the
        // loop tries each number once. Starting at 0xFFFE, the first try is 0xFFFF and the second
        // wraps to 1.
        const UINT number = (start + i) % kNames + 1;
        const std::string path = format(number);
        const std::string native = win::NativePath(path);
        if (native.empty())
            return Fail(ERROR_PATH_NOT_FOUND);
        // O_EXCL tests and creates in one step, so two programs cannot both be given the same
        // name. The empty file stays behind to hold the name for the caller.
        const int fd = open(native.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0)
        {
            close(fd);
            return give(path, number);
        }
        if (errno == ENOENT)
            return Fail(ERROR_PATH_NOT_FOUND); // the name is new: the folder is missing
        if (errno != EEXIST)
            return FailErrno();
    }
    return Fail(ERROR_FILE_EXISTS);
}

HANDLE CreateFileMapping(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect,
                         DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName)
{
    // Named mappings and those that write back to the file are turned down; what remains is
    // reading and private copies.
    if (lpName || (flProtect != PAGE_READONLY && flProtect != PAGE_WRITECOPY))
    {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto file = FileOf(hFile);
    if (!file)
        return nullptr;
    const int mode = fcntl(file->Fd(), F_GETFL);
    // mmap needs a readable descriptor even for a private copy, so a write-only file is refused
    // here instead of at the first view.
    if (mode < 0 || (mode & O_ACCMODE) == O_WRONLY)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    struct stat st;
    if (fstat(file->Fd(), &st) != 0)
    {
        FailErrno();
        return nullptr;
    }
    const uint64_t fileSize = uint64_t(st.st_size);
    uint64_t size = (uint64_t(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    // A size of 0 asks for the file as long as it is now; an empty file still has 0 after this and
    // is refused next, as in Win32.
    if (size == 0)
        size = fileSize;
    if (size == 0 || !S_ISREG(st.st_mode))
    {
        SetLastError(ERROR_FILE_INVALID);
        return nullptr;
    }
    if (size > fileSize)
    {
        SetLastError(ERROR_INVALID_PARAMETER); // a mapping that writes nothing cannot grow its file
        return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return win::NewHandle(std::make_shared<FileMappingObject>(std::move(file), size));
}

LPVOID MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                     DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap)
{
    auto mapping = win::HandleAs<FileMappingObject>(hFileMappingObject);
    if (!mapping)
        return nullptr;
    int share = MAP_SHARED;
    int protect = PROT_READ;
    if (dwDesiredAccess & FILE_MAP_WRITE)
    {
        SetLastError(ERROR_ACCESS_DENIED); // the mapping never writes its file
        return nullptr;
    }
    // A private mapping lets the program write to its view while the changes stay in memory, so a
    // file opened for reading is enough.
    if (dwDesiredAccess & FILE_MAP_COPY)
    {
        share = MAP_PRIVATE;
        protect = PROT_READ | PROT_WRITE;
    }
    else if (!(dwDesiredAccess & FILE_MAP_READ))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const uint64_t offset = (uint64_t(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    // mmap accepts offsets at page boundaries alone; checking here gives the caller the matching
    // Win32 code.
    if (offset % uint64_t(sysconf(_SC_PAGESIZE)) != 0)
    {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // A view past the mapping's end would touch pages the file does not have.
    if (offset >= mapping->Size() || dwNumberOfBytesToMap > mapping->Size() - offset)
    {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // A length of 0 means up to the end of the mapping: size 10000 and offset 4096 give 5904
    // bytes. The subtraction cannot wrap, because offset was just found to be below the size.
    const size_t length =
        dwNumberOfBytesToMap ? dwNumberOfBytesToMap : size_t(mapping->Size() - offset);
    void* view = mmap(nullptr, length, protect, share, mapping->Fd(), off_t(offset));
    if (view == MAP_FAILED)
    {
        FailErrno();
        return nullptr;
    }
    MappedViews& views = Views();
    std::lock_guard<std::mutex> guard(views.lock);
    // Recorded so that UnmapViewOfFile can find the length. The view outlives the mapping handle
    // and the descriptor, as mmap keeps its own hold on the file.
    views.lengths[view] = length;
    return view;
}

BOOL UnmapViewOfFile(LPCVOID lpBaseAddress)
{
    MappedViews& views = Views();
    size_t length = 0;
    {
        std::lock_guard<std::mutex> guard(views.lock);
        auto it = views.lengths.find(lpBaseAddress);
        // Covers an address that was not mapped here and one already unmapped, so a second call
        // fails instead of unmapping whatever now occupies those pages.
        if (it == views.lengths.end())
            return Fail(ERROR_INVALID_ADDRESS);
        length = it->second;
        // The entry goes before munmap. In the other order, another thread could be given the same
        // address by mmap and record its view, and this erase would then remove that new entry.
        views.lengths.erase(it);
    }
    munmap(const_cast<void*>(lpBaseAddress), length);
    return TRUE;
}
