/*
 * Adds line reading and writing to CFile by way of a read-ahead buffer. GetByte fills the buffer,
 * and both ReadString forms take their bytes from it, so the underlying file position runs ahead
 * of the caller's by the unread bytes. Operations that depend on the position must allow for this:
 * Write, Seek and SetLength call DropReadAhead first, Read empties the buffer before reading on,
 * and GetPosition subtracts what is unread.
 */
#include "afx/StdioFile.h"

#include <algorithm>
#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace
{
constexpr UINT kReadAhead = 4096;
} // namespace

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    CFileException error;
    // The local error object ends with this scope, so its values are copied into one on the heap,
    // thrown by pointer as the framework does.
    if (!Open(lpszFileName, nOpenFlags, &error))
        throw new CFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    m_readAhead.clear();
    m_nNext = 0;
    m_bText = !(nOpenFlags & typeBinary);
    // The text flags are removed because line ends are handled in this class; the base class sees
    // plain bytes.
    return CFile::Open(lpszFileName, nOpenFlags & ~(typeText | typeBinary), pError);
}

void CStdioFile::DropReadAhead()
{
    size_t unread = m_readAhead.size() - m_nNext;
    m_readAhead.clear();
    m_nNext = 0;
    // Moves the file back to where the caller believes it is. After 4096 bytes read ahead and 100
    // used, it steps back 3996.
    if (unread)
        CFile::Seek(-static_cast<LONGLONG>(unread), current);
}

int CStdioFile::GetByte()
{
    if (m_nNext == m_readAhead.size())
    {
        m_readAhead.resize(kReadAhead);
        m_nNext = 0;
        // Shrunk to what was really read. At the end of the file the buffer is left empty, so a
        // later call tries the file again.
        m_readAhead.resize(CFile::Read(m_readAhead.data(), kReadAhead));
        if (m_readAhead.empty())
            return -1;
    }
    return static_cast<unsigned char>(m_readAhead[m_nNext++]);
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
        // A newline that already follows a carriage return is left alone: "a\nb\r\n" is written as
        // "a\r\nb\r\n". No newline is added at the end.
        if (*p == '\n' && (p == lpsz || p[-1] != '\r'))
            out += '\r';
        out += *p;
    }
    Write(out.data(), static_cast<UINT>(out.size()));
}

// Returns the line without its ending. An empty line gives TRUE with an empty string, and FALSE
// means that no byte was left; a last line without a newline still counts.
BOOL CStdioFile::ReadString(CString& rString)
{
    int ch = GetByte();
    if (ch < 0)
    {
        rString.Empty();
        return FALSE;
    }
    std::string line;
    for (; ch >= 0 && ch != '\n'; ch = GetByte())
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
    // Keeps one place for the terminator, so at most nMax - 1 bytes are stored. Unlike the CString
    // form, the newline stays in the result.
    while (n + 1 < nMax)
    {
        int ch = GetByte();
        if (ch < 0)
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
    char* out = static_cast<char*>(lpBuf);
    // Takes buffered bytes first and the rest straight from the file: with 10 unread and 50
    // wanted, 10 are copied and 40 read. Line ends are not changed.
    UINT n = static_cast<UINT>(std::min<size_t>(nCount, m_readAhead.size() - m_nNext));
    std::memcpy(out, m_readAhead.data() + m_nNext, n);
    m_nNext += n;
    return n + (n < nCount ? CFile::Read(out + n, nCount - n) : 0);
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    DropReadAhead();
    CFile::Write(lpBuf, nCount);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    DropReadAhead();
    return CFile::Seek(lOff, nFrom);
}

ULONGLONG CStdioFile::GetPosition() const
{
    // With the file at 4096 and 3996 bytes unread, the caller's position is 100.
    return CFile::GetPosition() - (m_readAhead.size() - m_nNext);
}

void CStdioFile::SetLength(ULONGLONG dwNewLen)
{
    DropReadAhead();
    CFile::SetLength(dwNewLen);
}

void CStdioFile::Close()
{
    m_readAhead.clear();
    m_nNext = 0;
    CFile::Close();
}

void CStdioFile::Abort()
{
    m_readAhead.clear();
    m_nNext = 0;
    CFile::Abort();
}
