#include "setup/PrivateFile.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace setup
{

BOOL PreparePrivateFile(const std::string& path)
{
    const std::string native = win::NativePath(path);
    const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return FALSE;
    const bool ok = fchmod(fd, 0600) == 0;
    close(fd);
    return ok;
}

BOOL SavePrivateFile(const std::string& path, const void* data, size_t size)
{
    return PreparePrivateFile(path) && win::SaveFileAtomic(path, data, size);
}

BOOL ReadSmallFile(const std::string& path, size_t maxSize, std::vector<BYTE>& data)
{
    data.clear();
    FILE* fp = fopen(win::NativePath(path).c_str(), "rb");
    if (!fp)
        return FALSE;
    // One byte more than allowed tells a file that is too large.
    data.resize(maxSize + 1);
    const size_t got = fread(data.data(), 1, data.size(), fp);
    const bool ok = !ferror(fp) && got <= maxSize;
    fclose(fp);
    data.resize(ok ? got : 0);
    return ok;
}

} // namespace setup
