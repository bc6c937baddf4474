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
    // A name in an open folder (a scan opens thousands: no path is looked up again).
    CBoxFileIo(int nFolderFd, const char* pszName)
        : m_fd(::openat(nFolderFd, pszName, O_RDONLY | O_CLOEXEC))
    {
        struct stat st;
        if (m_fd >= 0 && fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode))
            m_nSize = uint64_t(st.st_size);
        else if (m_fd >= 0)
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
    uint64_t GetSize() const { return m_nSize; }
    bool HasBytes(uint64_t n) const { return m_nSize >= n; }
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
        if (nCount < 1 || m_nSize <= nHeader)
            return nCount < 1 ? nCount : 0;
        const uint64_t nFits = (m_nSize - nHeader) / nRecord;
        return nFits < uint64_t(nCount) ? LONG(nFits) : nCount;
    }

private:
    int m_fd;
    uint64_t m_nSize = 0;
};
