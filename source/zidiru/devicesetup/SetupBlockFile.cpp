/*
 * Reads, writes and deletes the small binary files that remote setup keeps on the station. The
 * plain block functions leave length checks to the caller, while ReadSiteFile takes only files
 * within given bounds and deletes the others, and ReadRightsFile builds on it. Writes go to a
 * temporary-free caller interface: both write functions end in WriteBlockFile, which picks the
 * private way for password and rights files. Two deletion functions remove those files, for one
 * site or for every site.
 */
#include "devicesetup/SetupBlockFile.h"

#include "session/SiteFileTransfer.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"
#include "win/RegularFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

const char* const SITE_PASSWORD_FILE = "DPassword.ini";
const char* const SITE_PASSWORD_DATA = "DPassword.dat";
const char* const SITE_LEVEL2_RIGHTS = "PSUser1.Dat";
const char* const SITE_LEVEL3_RIGHTS = "PSUser2.Dat";

namespace
{
// The folder of the sites' own folders, below the station's working folder.
const char kRemoteFolder[] = ".\\remote";
} // namespace

namespace
{
struct FileCloser
{
    void operator()(FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File OpenForReading(const std::string& path)
{
    return File(std::fopen(win::NativePath(path).c_str(), "rb"));
}

// The name of a file of the remote folder, as the operator's log shows it.
std::string FileName(const std::string& path)
{
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name.
    return path.substr(path.find_last_of("\\/") + 1);
}

void ReportRefused(const std::string& path, bool opened, unsigned long long size, DWORD dwLeast,
                   DWORD dwMost)
{
    const std::string name = FileName(path);
    if (!opened)
        std::fprintf(stderr, "setup: the site's \"%s\" cannot be read; it is not used\n",
                     name.c_str());
    else if (dwLeast == dwMost)
        std::fprintf(stderr, "setup: the site's \"%s\" is %llu bytes, not %u; it is not used\n",
                     name.c_str(), size, unsigned(dwLeast));
    else
        std::fprintf(stderr,
                     "setup: the site's \"%s\" is %llu bytes, not %u to %u; it is not used\n",
                     name.c_str(), size, unsigned(dwLeast), unsigned(dwMost));
}
} // namespace

// TRUE says only that the file could be opened. A shorter file fills just the start of the buffer
// and the rest keeps its earlier content, so callers clear it first if that matters.
BOOL ReadBlockFile(std::string strPath, void* pBuffer, DWORD dwLength)
{
    File file = OpenForReading(strPath);
    if (!file)
        return FALSE;
    (void)std::fread(pBuffer, 1, dwLength, file.get());
    return TRUE;
}

BOOL ReadTwoBlocksFile(std::string strPath, void* pBuffer1, DWORD dwLength1, void* pBuffer2,
                       DWORD dwLength2)
{
    File file = OpenForReading(strPath);
    if (!file)
        return FALSE;
    // The second block starts where the first ends, so it is read only when the first came in
    // full; otherwise pBuffer2 is left as it was.
    if (std::fread(pBuffer1, 1, dwLength1, file.get()) == dwLength1)
        (void)std::fread(pBuffer2, 1, dwLength2, file.get());
    return TRUE;
}

BOOL WriteBlockFile(std::string strPath, const void* pBuffer, DWORD dwLength)
{
    const std::string native = win::NativePath(strPath);
    const std::string name = native.substr(native.find_last_of('/') + 1);
    // The file's name alone decides, not its folder: private names are opened with OpenPrivate,
    // and the new content counts only once Commit succeeds.
    if (!IsPrivateSiteFile(name.c_str()))
        return win::SaveFileAtomic(native, pBuffer, dwLength);
    win::AtomicFileWriter file;
    return file.OpenPrivate(native) && file.Write(pBuffer, dwLength) && file.Commit();
}

BOOL WriteTwoBlocksFile(std::string strPath, const void* pBuffer1, DWORD dwLength1,
                        const void* pBuffer2, DWORD dwLength2)
{
    // Joined first so that both blocks are written as one file in one step. Reading them back
    // needs the same dwLength1, as no lengths are stored.
    std::string bytes(static_cast<const char*>(pBuffer1), dwLength1);
    bytes.append(static_cast<const char*>(pBuffer2), dwLength2);
    return WriteBlockFile(std::move(strPath), bytes.data(), DWORD(bytes.size()));
}

void ZeroBuffer(void* pBuffer, DWORD dwLength)
{
    std::memset(pBuffer, 0, dwLength);
}

void CopyBuffer(void* pDestination, const void* pSource, DWORD dwLength)
{
    // memmove, so the two ranges may overlap.
    std::memmove(pDestination, pSource, dwLength);
}

// On TRUE bytes holds the whole file; on FALSE it is empty, the reason is on stderr and the file
// is deleted. Both bounds are allowed sizes: with 10 and 20, a file of 20 bytes is read and one of
// 21 is refused.
BOOL ReadSiteFile(const std::string& strPath, DWORD dwLeast, DWORD dwMost, std::vector<BYTE>& bytes)
{
    bytes.clear();
    const std::string native = win::NativePath(strPath);
    unsigned long long size = 0;
    bool opened = false;
    {
        // The inner block closes the file before it is discarded below.
        const win::RegularFile file(native);
        opened = file.IsOpen();
        size = file.GetSize();
        if (opened && size >= dwLeast && size <= dwMost)
        {
            bytes.resize(size_t(size));
            if (file.ReadAt(bytes.data(), bytes.size(), 0))
                return TRUE;
            bytes.clear();
        }
    }
    ReportRefused(strPath, opened, size, dwLeast, dwMost);
    DiscardSiteFile(strPath);
    return FALSE;
}

void DiscardSiteFile(const std::string& strPath)
{
    std::remove(win::NativePath(strPath).c_str());
}

BOOL ReadRightsFile(const std::string& strPath, BYTE (&abRights)[RIGHTS_SIZE])
{
    // Cleared before the read, so a missing or wrongly sized file leaves all rights bytes zero and
    // not the caller's old ones.
    std::memset(abRights, 0, sizeof abRights);
    std::vector<BYTE> bytes;
    if (!ReadSiteFile(strPath, RIGHTS_SIZE, RIGHTS_SIZE, bytes))
        return FALSE;
    std::memcpy(abRights, bytes.data(), RIGHTS_SIZE);
    return TRUE;
}

// The names are appended as they are, so the folder must end with a separator. A file that does
// not exist is passed over.
void DeleteLocalPasswordFiles(const std::string& strRemoteFolder)
{
    for (const char* name :
         {SITE_PASSWORD_FILE, SITE_PASSWORD_DATA, SITE_LEVEL2_RIGHTS, SITE_LEVEL3_RIGHTS})
        std::remove(win::NativePath(strRemoteFolder + name).c_str());
}

void DeleteStationPasswordCopies()
{
    // Every site's folder under the station's "remote" folder, whatever the case of the names.
    std::error_code ec;
    const std::filesystem::path remote = win::NativePath(kRemoteFolder);
    // Errors go to ec: without a remote folder the loop has nothing to visit. Only files directly
    // in a site's folder are looked at, not deeper ones.
    for (const auto& site : std::filesystem::directory_iterator(remote, ec))
    {
        if (!site.is_directory(ec))
            continue;
        for (const auto& file : std::filesystem::directory_iterator(site.path(), ec))
            if (IsPrivateSiteFile(file.path().filename().c_str()))
                std::filesystem::remove(file.path(), ec);
    }
}
