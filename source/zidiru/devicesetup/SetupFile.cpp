#include "devicesetup/SetupFile.h"

#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupSite.h"
#include "win/Path.h"

#include <cstdio>
#include <sys/stat.h>

namespace
{
// The size of a local file, -1 when it is not a regular file.
long long LocalFileSize(const std::string& strPath)
{
    struct stat st;
    if (stat(win::NativePath(strPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return st.st_size;
}
} // namespace

CSetupFile::CSetupFile(LPCSTR pszName, DWORD dwSize, int nSizeClass)
    : CSetupItem(dwSize), m_strName(pszName), m_nSizeClass(nSizeClass)
{
}

BOOL CSetupFile::Fetch(CSetupSite& site, BYTE* pBuffer)
{
    const std::string folder = site.GetRemoteFolder();
    if (folder.empty())
        return FALSE;
    const std::string path = folder + m_strName.GetString();
    // Only what the site sends now is read: a copy from an earlier run is no answer.
    std::remove(win::NativePath(path).c_str());
    if (!site.DownloadFile(m_strName, m_nSizeClass))
        return FALSE;
    if (LocalFileSize(path) != static_cast<long long>(GetSize()))
    {
        std::fprintf(stderr, "setup: the site's \"%s\" is not %u bytes; it is not used\n",
                     m_strName.GetString(), unsigned(GetSize()));
        return FALSE;
    }
    return ReadBlockFile(path, pBuffer, GetSize());
}

BOOL CSetupFile::Store(CSetupSite& site, const BYTE* pData)
{
    const std::string folder = site.GetRemoteFolder();
    return !folder.empty() && WriteBlockFile(folder + m_strName.GetString(), pData, GetSize()) &&
           site.UploadFile(m_strName, m_nSizeClass);
}
