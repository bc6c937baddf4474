/*
 * Gets an unreadable file out of the way of the next save by renaming it, for example "a.dat" to
 * "a.dat.damaged", and reports the outcome on stderr.
 */
#include "sites/DamagedFile.h"

#include "win/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool KeepDamagedFile(const std::string& designPath)
{
    const std::string path = win::NativePath(designPath);
    const std::string aside = path + ".damaged";
    if (std::rename(path.c_str(), aside.c_str()) == 0)
    {
        std::fprintf(stderr, "norvale: %s could not be read; kept as %s\n", path.c_str(),
                     aside.c_str());
        return true;
    }
    // A file that does not exist has nothing to lose, so the caller may write.
    if (errno == ENOENT)
        return true;
    std::fprintf(stderr, "norvale: %s could not be read and cannot be kept aside: %s\n",
                 path.c_str(), std::strerror(errno));
    return false;
}
