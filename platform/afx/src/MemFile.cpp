/*
 * Keeps a file's bytes in one memory block, with reads, writes and seeks moving a position through
 * it. Write and SetLength enlarge the block through GrowFile when it is too small, and clear bytes
 * that were skipped over. The block belongs to the caller after Attach and to the object once
 * GrowFile has made one; m_bAutoDelete records which, and Free releases the block just in the
 * second case.
 */
#include "afx/MemFile.h"

#include "afx/Exception.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace
{
// A memory file keeps to 32-bit sizes, as the reads and writes that feed it do.
constexpr ULONGLONG kMaxMemFileSize = 0xFFFFFFFFull;
} // namespace

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    Free();
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    Free();
    m_lpBuffer = lpBuffer;
    m_nBufferSize = lpBuffer ? nBufferSize : 0;
    // A fixed buffer holds data to read; a growable one starts empty, as the framework does.
    m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
    m_nPosition = 0;
    m_nGrowBytes = nGrowBytes;
    m_bAutoDelete = FALSE;
}

// Gives up the block and leaves an empty file. A block made by GrowFile came from malloc or
// realloc, so its new owner must release it with free.
BYTE* CMemFile::Detach()
{
    BYTE* p = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return p;
}

BOOL CMemFile::Open(LPCTSTR, UINT, CFileException* pError)
{
    // A memory file has no name to open.
    if (pError)
    {
        pError->m_cause = CFileException::genericException;
        pError->m_lOsError = -1;
    }
    return FALSE;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (m_nPosition >= m_nFileSize || nCount == 0)
        return 0;
    UINT n = static_cast<UINT>(std::min<ULONGLONG>(nCount, m_nFileSize - m_nPosition));
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    ULONGLONG endPos = m_nPosition + nCount;
    if (endPos > kMaxMemFileSize)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
    if (endPos > m_nBufferSize)
        GrowFile(endPos);
    // Seek may have left the position past the end. With size 10 and position 15, bytes 10 to 14
    // are cleared before the copy, so old block contents cannot be read back.
    if (m_nPosition > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = endPos;
    m_nFileSize = std::max(m_nFileSize, endPos);
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = nFrom == begin     ? 0
                    : nFrom == current ? static_cast<LONGLONG>(m_nPosition)
                                       : static_cast<LONGLONG>(m_nFileSize);
    LONGLONG pos = base + lOff;
    if (pos < 0 || static_cast<ULONGLONG>(pos) > kMaxMemFileSize)
        AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    m_nPosition = static_cast<ULONGLONG>(pos);
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > kMaxMemFileSize)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
    if (dwNewLen > m_nBufferSize)
        GrowFile(dwNewLen);
    if (dwNewLen > m_nFileSize)
        std::memset(m_lpBuffer + m_nFileSize, 0, dwNewLen - m_nFileSize);
    m_nFileSize = dwNewLen;
    // Seek allows a position past the end, but shortening the file pulls the position back to the
    // new end.
    m_nPosition = std::min(m_nPosition, m_nFileSize);
}

void CMemFile::Close()
{
    Free();
    m_nBufferSize = m_nFileSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
}

void CMemFile::GrowFile(ULONGLONG dwNewLen)
{
    // A growth step of 0 marks a block of fixed size, so running out of room is reported as a full
    // disk.
    if (m_nGrowBytes == 0)
        AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
    ULONGLONG size = m_nBufferSize;
    // Grows by half, or by the step if that is larger, to keep repeated small writes from
    // reallocating often. From 0 with a step of 1024, a need of 3000 goes 1024, 2048, 3072.
    while (size < dwNewLen)
        size += std::max<ULONGLONG>(m_nGrowBytes, size / 2);
    size = std::min(size, kMaxMemFileSize);
    BYTE* p;
    if (m_bAutoDelete)
    {
        p = static_cast<BYTE*>(std::realloc(m_lpBuffer, size));
    }
    else
    {
        // A caller's buffer that may grow is copied into one of ours.
        p = static_cast<BYTE*>(std::malloc(size));
        if (p && m_nFileSize)
            std::memcpy(p, m_lpBuffer, m_nFileSize);
    }
    // No field has changed yet, so a failed allocation leaves the old block and its data in place.
    if (!p)
        AfxThrowMemoryException();
    m_lpBuffer = p;
    m_nBufferSize = size;
    m_bAutoDelete = TRUE;
}

// Leaves the sizes and the position as they are; Attach and Close reset them.
void CMemFile::Free()
{
    if (m_bAutoDelete)
        std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
}
