/*
 * Offers a compressor when its description contains one of four names, matched case-sensitively
 * anywhere in the text; a null description is refused.
 */
#include "playback/BackupCompressors.h"

#include <cstring>

BOOL IsOfferedCompressor(const char* pszDescription)
{
    if (!pszDescription)
        return FALSE;
    for (const char* kind : {"MPEG", "MPG", "Microsoft", "DivX"})
        if (std::strstr(pszDescription, kind))
            return TRUE;
    return FALSE;
}

std::vector<CBackupDlg::CompressorEntry> InstalledCompressors()
{
    return {};
}

BOOL CompressorState(DWORD, std::vector<BYTE>& state)
{
    state.clear();
    return FALSE;
}
