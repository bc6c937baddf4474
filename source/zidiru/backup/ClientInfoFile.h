// The client information file "CfgClientInfo.cfq": a 44-byte record that a program outside the
// station writes; the backup dialog sends its first 8 bytes with a network backup. The file lies
// in the folder "ConfigQFT" of the Windows folder, which is the station root's own (its drive C
// folder "WINDOWS"), never a folder of the system.
#pragma once

#include "afx/String.h"
#include "win/WinTypes.h"

class CClientInfoFile
{
public:
    static constexpr size_t RECORD_SIZE = 44;

    CClientInfoFile() = default;

    // The file's path: "<Windows folder>\ConfigQFT\<name>.cfq". Makes the folder "ConfigQFT"
    // there when it is missing, where the outside program puts the file.
    static CString GetPath(LPCSTR pszName = "CfgClientInfo");
    // Reads up to 44 bytes of the file into the record; a missing file leaves it zero. TRUE
    // when the file was read.
    BOOL Read();
    const BYTE* GetRecord() const { return m_abyRecord; }

    // Makes every folder level of a path up to its last backslash (nFlag nonzero: the whole
    // path too). TRUE when the folder exists afterwards.
    static BOOL MakeFolderPath(LPCSTR pszPath, int nFlag);

private:
    BYTE m_abyRecord[RECORD_SIZE] = {};
};
