/*
 * Copies the line setting between a packed record in memory and its file, and decides from it
 * whether the station works over the LAN.
 */
#include "session/ModemConfig.h"

#include "win/AtomicFileWriter.h"
#include "win/Path.h"

#include <cstdio>
#include <cstring>

CModemConfig::CModemConfig()
{
    std::memset(&m_record, 0, sizeof(m_record));
    m_record.nLineType = -1;
    m_record.nModem1 = -1;
    m_record.nModem2 = -1;
    m_record.nModem3 = -1;
}

// The record is little-endian on disk, as it is in memory here.
BOOL CModemConfig::Load()
{
    FILE* pFile = std::fopen(win::NativePath(FILE_NAME).c_str(), "rb");
    if (!pFile)
        return FALSE;
    BYTE abData[RECORD_SIZE];
    size_t nRead = std::fread(abData, 1, sizeof(abData), pFile);
    std::fclose(pFile);
    // Only the bytes read are replaced: a 4-byte file sets the line type and leaves the modem
    // values as they were.
    std::memcpy(&m_record, abData, nRead);
    return TRUE;
}

BOOL CModemConfig::Save()
{
    return win::SaveFileAtomic(FILE_NAME, &m_record, sizeof(m_record));
}

BOOL CModemConfig::IsLanMode(BOOL bCommandLineConnect)
{
    if (bCommandLineConnect)
        return TRUE;
    CModemConfig config;
    if (!config.Load())
        return TRUE;
    return config.GetLineType() == LINE_LAN;
}
