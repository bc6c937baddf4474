// One box file open for reading at given offsets; closed with the object.
#pragma once

#include "win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class CBoxFileIo
{
public:
    // A Linux path.
    explicit CBoxFileIo(const char* pszPath) : CBoxFileIo(AT_FDCWD, pszPath) {}
    // A name in an open folder (a scan opens thousands: no path is looked up again). A file
    // other than a regular one is not open. bRegular: the folder listing already told it is a
    // regular file, so its size is asked only when needed.
    CBoxFileIo(int nFolderFd, const char* pszName, bool bRegular = false)
        // Never blocks: a pipe named as a box file would stall the opener until written.
        : m_fd(::openat(nFolderFd, pszName, O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
        if (m_fd >= 0 && !bRegular && !StatSize())
        {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~CBoxFileIo()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CBoxFileIo(const CBoxFileIo&) = delete;
    CBoxFileIo& operator=(const CBoxFileIo&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The size when first asked (or at open).
    uint64_t GetSize() const
    {
        if (!m_bSized)
            StatSize();
        return m_nSize;
    }
    bool HasBytes(uint64_t n) const { return GetSize() >= n; }
    // The bytes read, fewer at the end of the file or on an error.
    size_t ReadSome(void* pData, size_t nLength, uint64_t nOffset) const
    {
        size_t nDone = 0;
        while (nDone < nLength)
        {
            const ssize_t n = ::pread(m_fd, static_cast<char*>(pData) + nDone, nLength - nDone,
                                      off_t(nOffset + nDone));
            if (n <= 0)
                break;
            nDone += size_t(n);
        }
        return nDone;
    }
    // The whole range or false.
    bool ReadAt(void* pData, size_t nLength, uint64_t nOffset) const
    {
        return ReadSome(pData, nLength, nOffset) == nLength;
    }
    // A header's record count bounded by the records the file can hold after the header: a
    // damaged count never asks for more than the file has.
    LONG BoundCount(size_t nHeader, size_t nRecord, LONG nCount) const
    {
        const uint64_t nSize = GetSize();
        if (nCount < 1 || nSize <= nHeader)
            return nCount < 1 ? nCount : 0;
        const uint64_t nFits = (nSize - nHeader) / nRecord;
        return nFits < uint64_t(nCount) ? LONG(nFits) : nCount;
    }

private:
    // Takes the size of a regular file; false (size 0) for anything else.
    bool StatSize() const
    {
        struct stat st;
        m_bSized = true;
        if (m_fd < 0 || fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
            return false;
        m_nSize = uint64_t(st.st_size);
        return true;
    }

    int m_fd;
    mutable uint64_t m_nSize = 0;
    mutable bool m_bSized = false;
};
