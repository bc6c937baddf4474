#include "afx/StdioFile.h"

#include "FileErrors.h"
#include "win/WinError.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    Abort();
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    Abort();
    if (!CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError))
        return FALSE;
    const char* mode =
        (nOpenFlags & 3) == modeRead ? "r" : ((nOpenFlags & 3) == modeWrite ? "w" : "r+");
    m_pStream = fdopen(m_fd, mode);
    if (!m_pStream)
    {
        LONG os = OsErrorOfErrno(errno);
        CFile::Abort();
        SetLastError(static_cast<DWORD>(os));
        if (pError)
        {
            pError->m_cause = CFileException::OsErrorToException(os);
            pError->m_lOsError = os;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_bText = !(nOpenFlags & typeBinary);
    return TRUE;
}

void CStdioFile::ThrowStreamError() const
{
    ThrowErrno(errno ? errno : EIO, m_strFileName);
}

int CStdioFile::GetByte()
{
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    int ch = std::fgetc(m_pStream);
    if (ch == EOF && std::ferror(m_pStream))
        ThrowStreamError();
    return ch;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (!lpsz)
        AfxThrowInvalidArgException();
    if (!m_bText)
    {
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
        return;
    }
    std::string out;
    for (const char* p = lpsz; *p; ++p)
    {
        if (*p == '\n' && (p == lpsz || p[-1] != '\r'))
            out += '\r';
        out += *p;
    }
    Write(out.data(), static_cast<UINT>(out.size()));
}

BOOL CStdioFile::ReadString(CString& rString)
{
    std::string line;
    int ch = GetByte();
    if (ch == EOF)
    {
        rString.Empty();
        return FALSE;
    }
    for (; ch != EOF && ch != '\n'; ch = GetByte())
        line += static_cast<char>(ch);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(std::string_view(line));
    return TRUE;
}

LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        AfxThrowInvalidArgException();
    UINT n = 0;
    while (n + 1 < nMax)
    {
        int ch = GetByte();
        if (ch == EOF)
            break;
        lpsz[n++] = static_cast<char>(ch);
        if (ch == '\n')
            break;
    }
    lpsz[n] = '\0';
    if (n == 0)
        return nullptr;
    if (m_bText && n >= 2 && lpsz[n - 1] == '\n' && lpsz[n - 2] == '\r')
    {
        lpsz[n - 2] = '\n';
        lpsz[n - 1] = '\0';
    }
    return lpsz;
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    size_t n = std::fread(lpBuf, 1, nCount, m_pStream);
    if (n < nCount && std::ferror(m_pStream))
        ThrowStreamError();
    return static_cast<UINT>(n);
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    if (std::fwrite(lpBuf, 1, nCount, m_pStream) != nCount)
        ThrowStreamError();
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    int whence = nFrom == begin ? SEEK_SET : (nFrom == current ? SEEK_CUR : SEEK_END);
    if (fseeko(m_pStream, static_cast<off_t>(lOff), whence) != 0)
        ThrowErrno(errno, m_strFileName);
    return GetPosition();
}

ULONGLONG CStdioFile::GetPosition() const
{
    off_t pos = m_pStream ? ftello(m_pStream) : -1;
    if (pos < 0)
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CStdioFile::GetLength() const
{
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    std::fflush(m_pStream);
    return CFile::GetLength();
}

void CStdioFile::SetLength(ULONGLONG dwNewLen)
{
    if (!m_pStream)
        AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    if (std::fflush(m_pStream) != 0)
        ThrowStreamError();
    CFile::SetLength(dwNewLen);
}

void CStdioFile::Flush()
{
    if (m_pStream && std::fflush(m_pStream) != 0)
        ThrowStreamError();
}

void CStdioFile::Close()
{
    if (!m_pStream)
        return;
    FILE* stream = m_pStream;
    m_pStream = nullptr;
    m_fd = -1; // closed with the stream
    if (std::fclose(stream) != 0)
        ThrowStreamError();
}

void CStdioFile::Abort()
{
    if (m_pStream)
        std::fclose(m_pStream);
    m_pStream = nullptr;
    m_fd = -1;
}
