// The station's line setting, a fixed 100-byte record in "Data\ModemA.cfg": which kind of line
// connects the station to its sites (3 = LAN or routed line, the default without the file).
#pragma once

#include "win/WinTypes.h"

class CModemConfig
{
public:
    enum
    {
        LINE_PSTN = 0,
        LINE_ISDN = 1,
        LINE_LEASED = 2,
        LINE_LAN = 3,
        RECORD_SIZE = 100,
    };
    static constexpr const char* FILE_NAME = "Data\\ModemA.cfg";

    CModemConfig();
    virtual ~CModemConfig() = default;

    // Reads up to 100 bytes; FALSE (record unchanged) when the file cannot be opened.
    BOOL Load();
    BOOL Save();

    int GetLineType() const { return m_record.nLineType; }
    void SetLineType(int nType) { m_record.nLineType = nType; }
    int GetModemValue1() const { return m_record.nModem1; }
    int GetModemValue2() const { return m_record.nModem2; }
    int GetModemValue3() const { return m_record.nModem3; }

    // The rule every caller follows: LAN mode with connection options on the command line, with
    // line type 3, or when the file cannot be loaded.
    static BOOL IsLanMode(BOOL bCommandLineConnect);

private:
#pragma pack(push, 1)
    struct Record
    {
        int32_t nLineType;
        int32_t nModem1;
        int32_t nModem2;
        int32_t nModem3;
        int32_t nReserved;
        BYTE abReserved[80];
    };
#pragma pack(pop)
    static_assert(sizeof(Record) == RECORD_SIZE, "the file holds exactly 100 bytes");

    Record m_record;
};
