#include "devicesetup/SetupBlockFile.h"

#include "session/SiteFileTransfer.h"
#include "win/AtomicFileWriter.h"
#include "win/Path.h"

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
} // namespace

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
    if (std::fread(pBuffer1, 1, dwLength1, file.get()) == dwLength1)
        (void)std::fread(pBuffer2, 1, dwLength2, file.get());
    return TRUE;
}

BOOL WriteBlockFile(std::string strPath, const void* pBuffer, DWORD dwLength)
{
    const std::string native = win::NativePath(strPath);
    const std::string name = native.substr(native.find_last_of('/') + 1);
    if (!IsPrivateSiteFile(name.c_str()))
        return win::SaveFileAtomic(native, pBuffer, dwLength);
    win::AtomicFileWriter file;
    return file.OpenPrivate(native) && file.Write(pBuffer, dwLength) && file.Commit();
}

BOOL WriteTwoBlocksFile(std::string strPath, const void* pBuffer1, DWORD dwLength1,
                        const void* pBuffer2, DWORD dwLength2)
{
    std::string bytes(static_cast<const char*>(pBuffer1), dwLength1);
    bytes.append(static_cast<const char*>(pBuffer2), dwLength2);
    return win::SaveFileAtomic(win::NativePath(strPath), bytes);
}

void ZeroBuffer(void* pBuffer, DWORD dwLength)
{
    std::memset(pBuffer, 0, dwLength);
}

void CopyBuffer(void* pDestination, const void* pSource, DWORD dwLength)
{
    std::memmove(pDestination, pSource, dwLength);
}

BOOL ReadRightsFile(const std::string& strPath, BYTE (&abRights)[RIGHTS_SIZE])
{
    std::memset(abRights, 0, sizeof abRights);
    File file = OpenForReading(strPath);
    if (!file)
        return FALSE;
    BYTE bytes[RIGHTS_SIZE + 1];
    // One byte more than a record: a longer file is no rights record either.
    if (std::fread(bytes, 1, sizeof bytes, file.get()) != RIGHTS_SIZE)
        return FALSE;
    std::memcpy(abRights, bytes, RIGHTS_SIZE);
    return TRUE;
}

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
    for (const auto& site : std::filesystem::directory_iterator(remote, ec))
    {
        if (!site.is_directory(ec))
            continue;
        for (const auto& file : std::filesystem::directory_iterator(site.path(), ec))
            if (IsPrivateSiteFile(file.path().filename().c_str()))
                std::filesystem::remove(file.path(), ec);
    }
}
