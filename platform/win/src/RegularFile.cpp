/*
 * Opens files for reading and accepts only regular ones, then reads them at given offsets. The
 * constructor opens and checks the file, and ReadWhole builds on it to load a complete file into a
 * string or byte vector.
 */
#include "win/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win
{

RegularFile::RegularFile(const std::string& nativePath) : RegularFile(AT_FDCWD, nativePath.c_str())
{
}

RegularFile::RegularFile(int nFolderFd, const char* pszName, bool bListedRegular)
    // Never blocks: a pipe under the name would otherwise hold the open until someone writes.
    : m_fd(::openat(nFolderFd, pszName, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY))
{
    // A caller that already knows the name as a regular file saves the fstat here.
    if (m_fd >= 0 && !bListedRegular && !TakeSize())
    {
        ::close(m_fd);
        m_fd = -1;
    }
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool RegularFile::TakeSize() const
{
    struct stat st;
    // Set before the check, so it records the attempt even when no size could be taken.
    m_bSized = true;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    m_nSize = uint64_t(st.st_size);
    return true;
}

size_t RegularFile::ReadSome(void* pData, size_t nLength, uint64_t nOffset) const
{
    size_t nDone = 0;
    while (m_fd >= 0 && nDone < nLength)
    {
        const ssize_t n = ::pread(m_fd, static_cast<char*>(pData) + nDone, nLength - nDone,
                                  off_t(nOffset + nDone));
        // An error or the end of the file stops the loop, so the result may be less than nLength.
        if (n <= 0)
            break;
        nDone += size_t(n);
    }
    return nDone;
}

namespace
{
template <class Bytes> bool ReadWhole(const std::string& nativePath, size_t nMaxBytes, Bytes& data)
{
    data.clear();
    const RegularFile file(nativePath);
    // The limit is checked before the buffer grows to the file's size.
    if (!file.IsOpen() || file.GetSize() > nMaxBytes)
        return false;
    data.resize(size_t(file.GetSize()));
    if (file.ReadAt(data.data(), data.size(), 0))
        return true;
    data.clear();
    return false;
}
} // namespace

bool ReadRegularFile(const std::string& nativePath, size_t nMaxBytes, std::string& data)
{
    return ReadWhole(nativePath, nMaxBytes, data);
}

bool ReadRegularFile(const std::string& nativePath, size_t nMaxBytes, std::vector<uint8_t>& data)
{
    return ReadWhole(nativePath, nMaxBytes, data);
}

} // namespace win
