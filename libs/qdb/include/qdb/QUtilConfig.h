// Writing a site information file from the session's own values.
#pragma once

#include "win/WinTypes.h"

class CQUtilConfig
{
public:
    // Writes folder + "\qsInfo.qif" with the site's id, code and version and the station
    // program's version (no time zone, no camera names). The two pointers and the last value
    // are unused and given as null, null, 0.
    static BOOL WriteQDBSiteInfo(LPCSTR pszFolder, const GUID& suid, LPCSTR pszSiteCode,
                                 LPCSTR pszSiteVersion, LPCSTR pszProgramVersion,
                                 const void* pReserved1, const void* pReserved2, int nReserved);

    // The wave format tag of a frame's audio format code (index byte 48); 0 for a code that
    // names no coding (11 among them).
    static WORD GetQWaveFormat(int nAudioFormat);
};
