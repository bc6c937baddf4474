#include "afx/File.h"

#include "FileErrors.h"

#include "win/Path.h"
#include "win/WinError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CFile, CObject)

namespace
{
LPCSTR LastComponent(const CString& path)
{
    return path.GetString() + std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1;
}

void FillStatus(const struct stat& st, const std::string& native, CFileStatus& rStatus)
{
    rStatus.m_ctime = CTime(st.st_ctime);
    rStatus.m_mtime = CTime(st.st_mtime);
    rStatus.m_atime = CTime(st.st_atime);
    rStatus.m_size = static_cast<ULONGLONG>(st.st_size);
    rStatus.m_attribute = S_ISDIR(st.st_mode) ? CFile::directory : CFile::normal;
    if (!(st.st_mode & S_IWUSR))
        rStatus.m_attribute |= CFile::readOnly;
    std::snprintf(rStatus.m_szFullName, sizeof rStatus.m_szFullName, "%s", native.c_str());
}
} // namespace

CFile::CFile() = default;

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    auto fail = [&](int err)
    {
        LONG os = OsErrorOfErrno(err);
        SetLastError(static_cast<DWORD>(os));
        if (pError)
        {
            pError->m_cause = CFileException::OsErrorToException(os);
            pError->m_lOsError = os;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    };
    Abort();
    std::string native = win::NativePath(lpszFileName);
    if (native.empty())
        return fail(ENOENT);

    int flags = O_CLOEXEC;
    switch (nOpenFlags & 3)
    {
        case modeRead:
            flags |= O_RDONLY;
            break;
        case modeWrite:
            flags |= O_WRONLY;
            break;
        default:
            flags |= O_RDWR;
            break;
    }
    if (nOpenFlags & modeCreate)
    {
        flags |= O_CREAT;
        if (!(nOpenFlags & modeNoTruncate))
            flags |= O_TRUNC;
    }
    int fd = ::open(native.c_str(), flags, 0666);
    if (fd < 0)
        return fail(errno);
    // A folder opens on Linux but is no file to read or write.
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))
    {
        int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return fail(err);
    }
    m_fd = fd;
    m_strFileName = lpszFileName;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    if (m_fd < 0)
        ThrowErrno(EBADF, m_strFileName);
    UINT done = 0;
    while (done < nCount)
    {
        ssize_t n = ::read(m_fd, static_cast<char*>(lpBuf) + done, nCount - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowErrno(errno, m_strFileName);
        if (n == 0)
            break;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (m_fd < 0)
        ThrowErrno(EBADF, m_strFileName);
    UINT done = 0;
    while (done < nCount)
    {
        ssize_t n = ::write(m_fd, static_cast<const char*>(lpBuf) + done, nCount - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ThrowErrno(n < 0 ? errno : ENOSPC, m_strFileName);
        done += static_cast<UINT>(n);
    }
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (m_fd < 0)
        ThrowErrno(EBADF, m_strFileName);
    int whence = nFrom == begin ? SEEK_SET : (nFrom == current ? SEEK_CUR : SEEK_END);
    off_t pos = ::lseek(m_fd, static_cast<off_t>(lOff), whence);
    if (pos < 0)
        ThrowErrno(errno, m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetPosition() const
{
    if (m_fd < 0)
        ThrowErrno(EBADF, m_strFileName);
    off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    if (pos < 0)
        ThrowErrno(errno, m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CFile::GetLength() const
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        ThrowErrno(m_fd < 0 ? EBADF : errno, m_strFileName);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    if (m_fd < 0)
        ThrowErrno(EBADF, m_strFileName);
    if (dwNewLen > static_cast<ULONGLONG>(LLONG_MAX) ||
        ::ftruncate(m_fd, static_cast<off_t>(dwNewLen)) != 0)
        ThrowErrno(dwNewLen > static_cast<ULONGLONG>(LLONG_MAX) ? EINVAL : errno, m_strFileName);
}

void CFile::Flush()
{
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL)
        ThrowErrno(errno, m_strFileName);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno, m_strFileName);
}

void CFile::Abort()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

CString CFile::GetFileName() const
{
    return CString(LastComponent(m_strFileName));
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return FALSE;
    FillStatus(st, win::NativePath(m_strFileName.GetString()), rStatus);
    return TRUE;
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    std::string from = win::NativePath(lpszOldName);
    std::string to = win::NativePath(lpszNewName);
    if (from.empty() || to.empty())
        ThrowErrno(ENOENT, lpszOldName);
    // Windows refuses to rename onto an existing file; keep that rather than replace silently.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
        ThrowErrno(errno, errno == EEXIST ? lpszNewName : lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    std::string native = win::NativePath(lpszFileName);
    if (native.empty() || ::unlink(native.c_str()) != 0)
        ThrowErrno(native.empty() ? ENOENT : errno, lpszFileName);
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    std::string native = win::NativePath(lpszFileName);
    struct stat st;
    if (native.empty() || ::stat(native.c_str(), &st) != 0)
        return FALSE;
    FillStatus(st, native, rStatus);
    return TRUE;
}
