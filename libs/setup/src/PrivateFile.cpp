#include "setup/PrivateFile.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"
#include "win/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Mostly a site's file: a pipe or a device under its name is refused, never waited on.
    return win::ReadRegularFile(win::NativePath(path), maxSize, data);
}

} // namespace setup
