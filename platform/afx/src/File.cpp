/*
 * Wraps a Win32 file handle together with the name it was opened by. Open reports failure by its
 * return value and an optional error object, while the constructor and the reading, writing and
 * positioning calls throw a CFileException carrying the system error and the stored name. A handle
 * equal to hFileNull means that no file is open. The static functions work on names alone.
 */
#include "afx/File.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace
{
// ReverseFind gives -1 when there is no separator, so adding 1 yields the whole name; "a\b/c"
// yields "c". The result points into path and lasts only as long as that string is unchanged.
LPCSTR LastComponent(const CString& path)
{
    return path.GetString() + std::max(path.ReverseFind('\\'), path.ReverseFind('/')) + 1;
}
} // namespace

CFile::CFile() = default;

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException error;
    // The local error object can't be thrown itself, as handlers expect a heap pointer; its values
    // are copied into a new one.
    if (!Open(lpszFileName, nOpenFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // A failed close is ignored here, because a destructor must not throw.
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    // A file that is already open is closed first, and stays closed even if the new open fails.
    Abort();
    DWORD access = 0;
    // The low two bits choose the access; anything but plain read or plain write asks for both.
    switch (nOpenFlags & 3)
    {
        case modeRead:
            access = GENERIC_READ;
            break;
        case modeWrite:
            access = GENERIC_WRITE;
            break;
        default:
            access = GENERIC_READ | GENERIC_WRITE;
            break;
    }
    DWORD share = 0;
    // The flags say what others are denied, while Win32 wants what they are allowed, so denying
    // writes leaves reads shared. Other values share nothing.
    switch (nOpenFlags & 0x70)
    {
        case shareDenyWrite:
            share = FILE_SHARE_READ;
            break;
        case shareDenyRead:
            share = FILE_SHARE_WRITE;
            break;
        case shareDenyNone:
            share = FILE_SHARE_READ | FILE_SHARE_WRITE;
            break;
        default:
            break;
    }
    DWORD disposition = OPEN_EXISTING;
    // Creating empties an existing file unless modeNoTruncate is given too, which opens it with
    // its contents kept.
    if (nOpenFlags & modeCreate)
        disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    HANDLE h = lpszFileName ? CreateFile(lpszFileName, access, share, nullptr, disposition,
                                         FILE_ATTRIBUTE_NORMAL, nullptr)
                            : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE)
    {
        // The error code is taken before anything else can call the system and replace it. A null
        // name never reached the system, so it gets a code of its own.
        LONG os = lpszFileName ? static_cast<LONG>(GetLastError()) : ERROR_INVALID_NAME;
        if (pError)
        {
            pError->m_cause = CFileException::OsErrorToException(os);
            pError->m_lOsError = os;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_hFile = h;
    m_strFileName = lpszFileName;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    DWORD done = 0;
    // Getting fewer bytes than asked for is not an error: the count is returned, and 0 means the
    // end of the file.
    if (!ReadFile(m_hFile, lpBuf, nCount, &done, nullptr))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return done;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    DWORD done = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &done, nullptr))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    // A write that succeeds but stores only part of the data is reported as a full disk.
    if (done != nCount)
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER distance;
    distance.QuadPart = lOff;
    LARGE_INTEGER pos;
    // Any origin other than begin or current counts from the end.
    DWORD method = nFrom == begin ? FILE_BEGIN : (nFrom == current ? FILE_CURRENT : FILE_END);
    if (!SetFilePointerEx(m_hFile, distance, &pos, method))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero;
    // Moving by zero from the current position changes nothing but returns where the file stands.
    zero.QuadPart = 0;
    LARGE_INTEGER pos;
    if (!SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    // A larger length would turn negative in the cast to Seek's signed offset.
    if (dwNewLen > static_cast<ULONGLONG>(LLONG_MAX))
        AfxThrowFileException(CFileException::badSeek, ERROR_NEGATIVE_SEEK, m_strFileName);
    // SetEndOfFile cuts or extends at the current position, so the seek must come first. The file
    // is left positioned at its new end.
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

void CFile::Flush()
{
    if (m_hFile != hFileNull && !FlushFileBuffers(m_hFile))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

void CFile::Close()
{
    if (m_hFile == hFileNull)
        return;
    HANDLE h = m_hFile;
    // Cleared before closing, so that if the close fails and throws, the destructor doesn't close
    // the handle a second time.
    m_hFile = hFileNull;
    if (!CloseHandle(h))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), m_strFileName);
}

void CFile::Abort()
{
    // Unlike Close, this ignores a failed close and never throws.
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
}

CString CFile::GetFileName() const
{
    return CString(LastComponent(m_strFileName));
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // Only the last extension goes: "a.tar.gz" becomes "a.tar". A leading dot is kept, so
    // ".profile" stays whole.
    return dot > 0 ? name.Left(dot) : name;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    // The name outlives Close, so the handle is tested to answer only for an open file.
    return m_hFile != hFileNull && GetStatus(m_strFileName, rStatus);
}

void CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    // Like Windows, an existing target is not replaced.
    if (!MoveFile(lpszOldName, lpszNewName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszOldName);
}

void CFile::Remove(LPCTSTR lpszFileName)
{
    if (!DeleteFile(lpszFileName))
        CFileException::ThrowOsError(static_cast<LONG>(GetLastError()), lpszFileName);
}

BOOL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    // The name must not hold wildcards: the search below would match other files.
    if (!lpszFileName || std::strpbrk(lpszFileName, "*?"))
        return FALSE;
    WIN32_FIND_DATA fd;
    HANDLE h = FindFirstFile(lpszFileName, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    // One match is enough; the data is already in fd, so the search handle can go at once.
    FindClose(h);
    rStatus.m_ctime = CTime(fd.ftCreationTime);
    rStatus.m_mtime = CTime(fd.ftLastWriteTime);
    rStatus.m_atime = CTime(fd.ftLastAccessTime);
    // The size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
    rStatus.m_size = (static_cast<ULONGLONG>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
    rStatus.m_attribute = static_cast<BYTE>(fd.dwFileAttributes & 0x3F);
    // A path too long for the field is cut, and still terminated.
    std::snprintf(rStatus.m_szFullName, sizeof rStatus.m_szFullName, "%s",
                  win::NativePath(lpszFileName).c_str());
    return TRUE;
}
