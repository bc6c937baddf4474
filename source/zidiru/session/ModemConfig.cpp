#include "session/ModemConfig.h"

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
    std::memcpy(&m_record, abData, nRead);
    return TRUE;
}

BOOL CModemConfig::Save()
{
    std::string strPath = win::NativePath(FILE_NAME);
    FILE* pFile = std::fopen(strPath.c_str(), "wb");
    if (!pFile)
        return FALSE;
    bool bOk = std::fwrite(&m_record, 1, sizeof(m_record), pFile) == sizeof(m_record);
    bOk = std::fclose(pFile) == 0 && bOk;
    return bOk ? TRUE : FALSE;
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
