// Reading a file that a disk or a site handed over. Whatever stands under the name, the reader
// never waits on it and never takes more than it asked for: only a regular file is opened (a
// named pipe, a device or a socket is refused, and the open itself never blocks, so a pipe with
// no writer cannot hold the caller), and a file larger than the caller's bound is refused whole.
// A symbolic link is followed to what it names, which must be a regular file too.
//
// Paths are Linux paths (see win::NativePath). Any thread; one thread uses an object at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace win
{

class RegularFile
{
public:
    // Opens the file when it is a regular one (see IsOpen).
    explicit RegularFile(const std::string& nativePath);
    // A name in an open folder (a scan of a folder opens thousands: no path is looked up again).
    // bListedRegular: the folder's listing already told a regular file, so the size (and the
    // kind) is asked only when first needed; a name that turns out otherwise then has size 0.
    RegularFile(int nFolderFd, const char* pszName, bool bListedRegular = false);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The size when first asked (or at the open); 0 when not open or no regular file.
    uint64_t GetSize() const
    {
        if (!m_bSized)
            TakeSize();
        return m_nSize;
    }
    // The bytes read from nOffset, fewer at the end of the file or on an error.
    size_t ReadSome(void* pData, size_t nLength, uint64_t nOffset) const;
    // The whole range or false.
    bool ReadAt(void* pData, size_t nLength, uint64_t nOffset) const
    {
        return ReadSome(pData, nLength, nOffset) == nLength;
    }

private:
    // Takes the size of a regular file; false (size 0) for anything else.
    bool TakeSize() const;

    int m_fd = -1;
    mutable uint64_t m_nSize = 0;
    mutable bool m_bSized = false;
};

// The whole file when it is a regular file of at most nMaxBytes bytes that reads whole; false
// (data emptied) otherwise.
bool ReadRegularFile(const std::string& nativePath, size_t nMaxBytes, std::string& data);
bool ReadRegularFile(const std::string& nativePath, size_t nMaxBytes, std::vector<uint8_t>& data);

} // namespace win
