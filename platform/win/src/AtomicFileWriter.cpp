#include "win/AtomicFileWriter.h"
#include "win/Path.h"
#include "win/WinError.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace win
{

namespace
{

// Temporary names are tried in turn until one is free; a stale one left by a crash is skipped.
constexpr int kMaxTempTries = 100;

std::string FolderOf(const std::string& native)
{
    size_t slash = native.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

std::string NameOf(const std::string& native)
{
    size_t slash = native.find_last_of('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

// Saving through a symbolic link replaces the file it points at, not the link.
std::string FollowLink(const std::string& native)
{
    struct stat st;
    if (lstat(native.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return native;
    char resolved[PATH_MAX];
    return realpath(native.c_str(), resolved) ? std::string(resolved) : native;
}

} // namespace

AtomicFileWriter::~AtomicFileWriter()
{
    Abandon();
}

bool AtomicFileWriter::Fail(int err, const char* what)
{
    std::fprintf(stderr, "could not save %s (%s: %s); the previous file is kept\n",
                 m_target.c_str(), what, std::strerror(err));
    Abandon();
    errno = err;
    SetLastErrorFromErrno();
    return false;
}

bool AtomicFileWriter::OpenPrivate(const std::string& path)
{
    m_bPrivate = true;
    const bool ok = Open(path);
    m_bPrivate = false;
    return ok;
}

bool AtomicFileWriter::Open(const std::string& path)
{
    Abandon();
    m_target = FollowLink(NativePath(path));
    if (m_target.empty() || m_target.back() == '/')
    {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // A file we may not write keeps its protection: the rename alone would replace it.
    if (access(m_target.c_str(), F_OK) == 0 && access(m_target.c_str(), W_OK) != 0)
    {
        int err = errno;
        std::fprintf(stderr, "could not save %s (%s); the previous file is kept\n",
                     m_target.c_str(), std::strerror(err));
        errno = err;
        SetLastErrorFromErrno();
        return false;
    }
    static std::atomic<unsigned> s_serial{0};
    const std::string stem =
        FolderOf(m_target) + "/." + NameOf(m_target) + ".save-" + std::to_string(getpid()) + "-";
    for (int i = 0; i < kMaxTempTries && m_fd < 0; ++i)
    {
        m_temp = stem + std::to_string(s_serial++);
        // 0666 lets the umask decide, as for any new file; a private one is its owner's alone
        // from the first byte.
        m_fd = open(m_temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    m_bPrivate ? kPrivateMode : 0666);
        if (m_fd < 0 && errno != EEXIST)
            break;
    }
    if (m_fd < 0)
    {
        int err = errno;
        m_temp.clear();
        Fail(err, "temporary file");
        // The temporary file is new: a missing entry is a missing folder.
        if (err == ENOENT)
            SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    struct stat old;
    if (m_bPrivate)
        fchmod(m_fd, kPrivateMode); // whatever the old file allowed
    else if (stat(m_target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        fchmod(m_fd, old.st_mode & 07777);
    m_failed = false;
    return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size)
{
    if (m_fd < 0 || m_failed)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0)
    {
        ssize_t w = write(m_fd, p, size);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
        {
            // A short write of zero bytes is a full disk too.
            int err = w < 0 ? errno : ENOSPC;
            m_failed = true;
            std::fprintf(stderr, "could not save %s (write: %s); the previous file is kept\n",
                         m_target.c_str(), std::strerror(err));
            errno = err;
            SetLastErrorFromErrno();
            return false;
        }
        p += w;
        size -= static_cast<size_t>(w);
    }
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (m_fd < 0 || m_failed)
    {
        Abandon();
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (fsync(m_fd) != 0)
        return Fail(errno, "flush");
    int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0)
        return Fail(errno, "close");
    if (rename(m_temp.c_str(), m_target.c_str()) != 0)
        return Fail(errno, "rename");
    m_temp.clear();
    // The rename itself reaches the disk with the folder's entry.
    int dir = open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0)
    {
        fsync(dir);
        close(dir);
    }
    return true;
}

void AtomicFileWriter::Abandon()
{
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
    if (!m_temp.empty())
        unlink(m_temp.c_str());
    m_temp.clear();
    m_failed = false;
}

BOOL SaveFileAtomic(const char* path, const void* data, size_t size)
{
    AtomicFileWriter writer;
    if (!path || (!data && size))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return writer.Open(path) && writer.Write(data, size) && writer.Commit() ? TRUE : FALSE;
}

} // namespace win
