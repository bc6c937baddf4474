/*
 * Reads a file into memory in blocks of 4096 bytes and gives up as soon as the total would pass
 * the caller's limit.
 */
#include "BoundedFile.h"

#include "LittleEndian.h"

#include <cerrno>
#include <cstdio>

namespace xbase
{

bool ReadBoundedFile(const std::string& nativePath, size_t maxSize, std::string& bytes,
                     std::string* pError, bool* pMissing)
{
    bytes.clear();
    if (pMissing)
        *pMissing = false;
    FILE* f = std::fopen(nativePath.c_str(), "rb");
    if (!f)
    {
        // errno still holds the reason fopen failed, so it is read before another call can change
        // it.
        if (pMissing)
            *pMissing = errno == ENOENT;
        return Fail(pError, "the file cannot be opened");
    }
    char buffer[4096];
    size_t n = 0;
    bool tooLarge = false;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
    {
        // Tested before appending, so a file of exactly maxSize bytes still passes.
        if (bytes.size() + n > maxSize)
        {
            tooLarge = true;
            break;
        }
        bytes.append(buffer, n);
    }
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge)
        return Fail(pError, "the file is too large");
    if (readError)
        return Fail(pError, "the file cannot be read");
    return true;
}

} // namespace xbase
