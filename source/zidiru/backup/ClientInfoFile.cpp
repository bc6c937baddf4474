/*
 * Builds a record file's path under the Windows folder and reads the record from there. Asking for
 * the path also makes its folder, so Read does so even when the file is missing.
 */
#include "backup/ClientInfoFile.h"

#include "win/File.h"
#include "win/Path.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr char kFolder[] = "ConfigQFT";
constexpr char kExtension[] = "cfq";
} // namespace

CString CClientInfoFile::GetPath(LPCSTR pszName)
{
    char windows[MAX_PATH + 1] = {};
    const UINT length = ::GetWindowsDirectory(windows, sizeof windows);
    // A too small buffer makes the call return the size needed, hence the upper check.
    if (length == 0 || length >= sizeof windows)
        windows[0] = 0;
    const std::string path =
        std::string(windows) + "\\" + kFolder + "\\" + (pszName ? pszName : "") + "." + kExtension;
    MakeFolderPath(path.c_str(), 0);
    return CString(path.c_str());
}

BOOL CClientInfoFile::MakeFolderPath(LPCSTR pszPath, int nFlag)
{
    if (!pszPath)
        return FALSE;
    std::string folder(pszPath);
    if (!nFlag)
    {
        const size_t nLast = folder.find_last_of('\\');
        if (nLast == std::string::npos)
            return TRUE; // no folder level to make
        // "C:\A\b.cfq" becomes "C:\A".
        folder.resize(nLast);
    }
    return folder.empty() || win::MakeFolders(win::NativePath(folder));
}

BOOL CClientInfoFile::Read()
{
    memset(m_abyRecord, 0, sizeof m_abyRecord);
    FILE* pFile = fopen(win::NativePath(GetPath().GetString()).c_str(), "rb");
    if (!pFile)
        return FALSE;
    const size_t n = fread(m_abyRecord, 1, sizeof m_abyRecord, pFile);
    fclose(pFile);
    // A short file still counts as read, its remaining bytes zero.
    return n > 0;
}
