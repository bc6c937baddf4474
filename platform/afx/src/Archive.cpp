/*
 * Moves binary data between a CFile and its user through one buffer whose meaning depends on the
 * mode. While storing, the bytes from 0 to m_nEnd wait to be written; while loading, those from
 * m_nCur to m_nEnd have been read from the file but not yet handed out. Counts and strings carry
 * length prefixes that grow with the value, so small ones stay short. Pending output reaches the
 * file through Flush, which Write calls when the buffer is full and Close calls at the end; Abort
 * drops it. Misuse and truncated data end in a CArchiveException.
 */
#include "afx/Archive.h"

#include "afx/File.h"

#include <algorithm>
#include <climits>
#include <cstring>

// A size of 0 or below becomes 128, so the cast never meets a negative number and the buffer is
// never empty. FillBuffer relies on this: an empty buffer would look like the end of the file.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void*)
    : m_pFile(pFile), m_nMode(nMode), m_buf(static_cast<size_t>(std::max(nBufSize, 128)))
{
}

CArchive::~CArchive()
{
    // With bNoFlushOnDelete set, pending output is dropped and a loading file is not moved back
    // over what was read ahead.
    if (m_pFile && !(m_nMode & bNoFlushOnDelete))
    {
        // A destructor must not throw: a failed final write is lost as with Abort.
        try
        {
            Close();
        }
        catch (CException* e)
        {
            e->Delete();
        }
    }
    Abort();
}

void CArchive::Close()
{
    if (!m_pFile)
        return;
    // If Flush throws, m_pFile stays set, so the archive is still attached and the caller can try
    // again or call Abort.
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    // Only the pointer is dropped: the CFile stays open and remains its owner's to close.
    m_pFile = nullptr;
    m_nCur = m_nEnd = 0;
}

// Empties the buffer in the way the mode requires. While loading with m_nCur at 100 and m_nEnd at
// 4096, the file moves back 3996 bytes.
void CArchive::Flush()
{
    if (!m_pFile)
        return;
    if (IsStoring())
    {
        if (m_nEnd)
            m_pFile->Write(m_buf.data(), static_cast<UINT>(m_nEnd));
        // Reset only after the write has returned: if it throws, the bytes still count as pending.
        m_nEnd = 0;
    }
    else if (m_nCur < m_nEnd)
    {
        // Give back what was read ahead, so the file stands just after the archive's data.
        m_pFile->Seek(-static_cast<LONGLONG>(m_nEnd - m_nCur), CFile::current);
        m_nCur = m_nEnd = 0;
    }
}

// Never returns, because AfxThrowArchiveException always throws. The checks in Read and Write
// depend on that, having no return of their own.
void CArchive::Throw(int cause) const
{
    AfxThrowArchiveException(cause, m_pFile ? m_pFile->GetFilePath().GetString() : nullptr);
}

// Overwrites the buffer, so it may run only once everything in it has been handed out. Afterwards
// m_nEnd at 0 means that the file had nothing more to give.
void CArchive::FillBuffer()
{
    m_nCur = 0;
    m_nEnd = m_pFile->Read(m_buf.data(), static_cast<UINT>(m_buf.size()));
}

// Returns the number of bytes delivered, which is below nMax when the file runs out; ReadRaw turns
// such a short count into an exception.
UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!IsLoading())
        Throw(CArchiveException::writeOnly);
    if (!m_pFile)
        Throw(CArchiveException::genericException);
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    while (done < nMax)
    {
        // The file is touched only when the buffer is used up, which keeps the bytes in order.
        // With a 4096-byte buffer holding 96 unread bytes, a request for 10000 copies those 96 and
        // reads the other 9904 directly.
        if (m_nCur == m_nEnd)
        {
            // Large reads go straight to the caller's memory.
            if (nMax - done >= m_buf.size())
            {
                done += m_pFile->Read(out + done, nMax - done);
                break;
            }
            FillBuffer();
            if (m_nEnd == 0)
                break;
        }
        size_t n = std::min<size_t>(nMax - done, m_nEnd - m_nCur);
        std::memcpy(out + done, m_buf.data() + m_nCur, n);
        m_nCur += n;
        done += static_cast<UINT>(n);
    }
    return done;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (!IsStoring())
        Throw(CArchiveException::readOnly);
    if (!m_pFile)
        Throw(CArchiveException::genericException);
    // Pending bytes must go out first to keep the order. With 4000 of 4096 bytes used, 96 more
    // still fit, 200 cause a flush and are then buffered, and 5000 cause a flush and go straight
    // to the file.
    if (m_nEnd + nMax > m_buf.size())
    {
        Flush();
        if (nMax >= m_buf.size())
        {
            m_pFile->Write(lpBuf, nMax);
            return;
        }
    }
    std::memcpy(m_buf.data() + m_nEnd, lpBuf, nMax);
    m_nEnd += nMax;
}

CArchive& CArchive::WriteRaw(const void* p, UINT n)
{
    Write(p, n);
    return *this;
}

CArchive& CArchive::ReadRaw(void* p, UINT n)
{
    // All or nothing for the caller: on a short read the bytes that did arrive are consumed and
    // lie in p, but the call ends in an exception.
    if (Read(p, n) != n)
        Throw(CArchiveException::endOfFile);
    return *this;
}

CArchive& CArchive::operator>>(bool& b)
{
    BYTE by;
    *this >> by;
    b = by != 0;
    return *this;
}

// The largest value of each width announces the next wider one. So 0xFFFE takes 2 bytes, 0xFFFF
// takes 6 (the marker and a DWORD), and 0xFFFFFFFF or more takes 14. ReadCount must follow the
// same steps.
void CArchive::WriteCount(DWORD_PTR dwCount)
{
    if (dwCount < 0xFFFF)
    {
        *this << static_cast<WORD>(dwCount);
        return;
    }
    *this << static_cast<WORD>(0xFFFF);
    if (dwCount < 0xFFFFFFFF)
    {
        *this << static_cast<DWORD>(dwCount);
        return;
    }
    *this << static_cast<DWORD>(0xFFFFFFFF) << static_cast<ULONGLONG>(dwCount);
}

DWORD_PTR CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD dw;
    *this >> dw;
    if (dw != 0xFFFFFFFF)
        return dw;
    ULONGLONG q;
    *this >> q;
    return static_cast<DWORD_PTR>(q);
}

// Writes the length, then the characters without a terminator. A length of 254 takes one byte and
// 255 takes 0xFF and a WORD. From 65534 on a DWORD is used, because the WORD 0xFFFE is what
// operator>> takes as the mark of wide text.
CArchive& CArchive::operator<<(const CString& s)
{
    DWORD len = static_cast<DWORD>(s.GetLength());
    if (len < 0xFF)
    {
        *this << static_cast<BYTE>(len);
    }
    else if (len < 0xFFFE)
    {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(len);
    }
    else
    {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << len;
    }
    Write(s.GetString(), len);
    return *this;
}

// The target is assigned only at the end, so an exception on the way leaves s as it was.
CArchive& CArchive::operator>>(CString& s)
{
    // Length prefix; 0xFF 0xFFFE marks text of 16-bit characters written by a wide-character build.
    bool wide = false;
    ULONGLONG len;
    BYTE by;
    *this >> by;
    len = by;
    if (by == 0xFF)
    {
        WORD w;
        *this >> w;
        if (w == 0xFFFE)
        {
            // After the mark the length starts afresh with its own byte: 0xFF, 0xFFFE, 5 announces
            // five characters, that is 10 bytes of text.
            wide = true;
            *this >> by;
            len = by;
            if (by == 0xFF)
            {
                *this >> w;
                len = w;
            }
        }
        else
        {
            len = w;
        }
        // Only a WORD can have given this value, since a single byte ends at 0xFF. It leads on to
        // a DWORD, and a DWORD of all ones to a 64-bit length.
        if (len == 0xFFFF)
        {
            DWORD dw;
            *this >> dw;
            len = dw;
            if (dw == 0xFFFFFFFF)
                *this >> len;
        }
    }
    // The count is bounded before it is doubled: a 64-bit count would otherwise wrap around.
    const ULONGLONG charSize = wide ? 2 : 1;
    if (len > static_cast<ULONGLONG>(INT_MAX) / charSize)
        Throw(CArchiveException::badIndex);
    const ULONGLONG bytes = len * charSize;

    // Read in chunks so a bogus length runs into the end of the data rather than into memory.
    std::string data;
    char chunk[4096];
    while (data.size() < bytes)
    {
        // A length of 10000 is read as 4096, 4096 and 1808 bytes, and ReadRaw throws as soon as
        // one of these comes up short.
        UINT n = static_cast<UINT>(std::min<ULONGLONG>(sizeof chunk, bytes - data.size()));
        ReadRaw(chunk, n);
        data.append(chunk, n);
    }
    if (wide)
    {
        std::u16string text(len, u'\0');
        // The bytes are copied as they are, so the stored characters must be in this machine's
        // byte order.
        std::memcpy(text.data(), data.data(), data.size());
        s = CString(text.c_str());
    }
    else
    {
        s = CString(std::string_view(data));
    }
    return *this;
}

// Adds neither a length nor a line end: text meant for ReadString needs its '\n' from the caller.
// A null pointer writes nothing.
void CArchive::WriteString(LPCTSTR lpsz)
{
    if (lpsz)
        Write(lpsz, static_cast<UINT>(std::strlen(lpsz)));
}

// FALSE means that not a single byte was left. An empty line gives TRUE with an empty string, and
// a last line without '\n' is still delivered. One '\r' before the end is removed, so "a\r\n"
// gives "a".
BOOL CArchive::ReadString(CString& rString)
{
    rString.Empty();
    std::string line;
    char ch;
    bool any = false;
    // A single byte is always smaller than the buffer, so it is served from there and not by a
    // file read of its own.
    while (Read(&ch, 1) == 1)
    {
        any = true;
        if (ch == '\n')
            break;
        line += ch;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    rString = CString(std::string_view(line));
    return any;
}
