/*
 * Moves one small site file between the site and a page's buffer by way of a copy in the site's
 * remote folder. Fetch downloads that copy, checks its length and splits the bytes into the known
 * part, handed to the caller, and a tail kept in m_tail. Store joins the two again before the
 * upload, so it relies on the tail left by the last Fetch.
 */
#include "devicesetup/SetupFile.h"

#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupSite.h"
#include "win/Path.h"

#include <algorithm>
#include <cstdio>

CSetupFile::CSetupFile(LPCSTR pszName, DWORD dwSize, int nSizeClass)
    : CSetupItem(dwSize), m_strName(pszName), m_nSizeClass(nSizeClass)
{
}

void CSetupFile::SetSize(DWORD dwSize)
{
    Resize(dwSize);
    m_tail.clear();
}

void CSetupFile::AllowOtherLengths(const void* pDefaults, DWORD dwLength)
{
    m_bOtherLengths = TRUE;
    const BYTE* defaults = static_cast<const BYTE*>(pDefaults);
    // A null pointer gives an empty vector whatever dwLength says.
    m_defaults.assign(defaults, defaults + (defaults ? dwLength : 0));
}

BOOL CSetupFile::Fetch(CSetupSite& site, BYTE* pBuffer)
{
    m_tail.clear();
    const std::string folder = site.GetRemoteFolder();
    if (folder.empty())
        return FALSE;
    const std::string path = folder + m_strName.GetString();
    // Only what the site sends now is read: a copy from an earlier run is no answer.
    std::remove(win::NativePath(path).c_str());
    if (!site.DownloadFile(m_strName, m_nSizeClass))
        return FALSE;
    const DWORD size = GetSize();
    std::vector<BYTE> bytes;
    if (!ReadSiteFile(path, m_bOtherLengths ? 0 : size,
                      m_bOtherLengths ? std::max(size, MAX_SETUP_FILE_SIZE) : size, bytes))
        return FALSE;
    // Later layers cover earlier ones: zeros, defaults, then the site's bytes. For a 10-byte item
    // with 6 default bytes and a 4-byte file, bytes 0-3 come from the file, 4-5 from the defaults
    // and 6-9 stay zero.
    std::fill_n(pBuffer, size, BYTE(0));
    std::copy_n(m_defaults.begin(), std::min<size_t>(m_defaults.size(), size), pBuffer);
    const size_t known = std::min<size_t>(bytes.size(), size);
    std::copy_n(bytes.begin(), known, pBuffer);
    m_tail.assign(bytes.begin() + std::ptrdiff_t(known), bytes.end());
    return TRUE;
}

BOOL CSetupFile::Store(CSetupSite& site, const BYTE* pData)
{
    const std::string folder = site.GetRemoteFolder();
    if (folder.empty())
        return FALSE;
    const std::string path = folder + m_strName.GetString();
    const BOOL written = m_tail.empty() ? WriteBlockFile(path, pData, GetSize())
                                        : WriteTwoBlocksFile(path, pData, GetSize(), m_tail.data(),
                                                             DWORD(m_tail.size()));
    return written && site.UploadFile(m_strName, m_nSizeClass);
}
