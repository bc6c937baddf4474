/*
 * Translates between the protocol codes and the model texts of pan/tilt receivers. A code is the
 * index into one constant table, so finding a name is a range check and a lookup, while finding a
 * code is a linear search of that table and then of a short list of texts accepted as input only.
 * The tables are constant and the functions keep no state between calls; a miss is reported
 * through the result code.
 */
#include "devicesetup/PtzModelTable.h"

#include "session/ModemEnumerator.h"

#include <iterator>

namespace
{
// Model texts by protocol code, the codes sites store; nullptr where a code has no model.
const char* const kModelByCode[] = {
    "QRA-410 RX",      // 0
    nullptr,           // 1
    "KALATEL RX",      // 2
    "QRB-5100 RX",     // 3
    "NK-97 SD",        // 4
    "D7720 SD",        // 5
    "VICON RX",        // 6
    "SUNGJIN RX",      // 7
    "SPD_1600 SD",     // 8
    "VRX-2101 RX",     // 9
    "GRU1604A RX",     // 10
    nullptr,           // 11
    "LILIN SD",        // 12
    "WV-CS854 SD",     // 13
    "TMPTC-010 RX",    // 14
    "ORIENTAL RX",     // 15
    "COMEX RX",        // 16
    "UNITEC RX",       // 17
    "TOYANI SD",       // 18
    "VICON SD",        // 19
    "PELCO-D SD",      // 20
    "ASSY-707 RX",     // 21
    "Canon VC-C4",     // 22
    "SCC-641 SD",      // 23
    "MH-209 RX",       // 24
    "GC-755",          // 25
    "DMP-22 SD",       // 26
    "RAS-716LS",       // 27
    "QRB-4300 RX",     // 28
    "LTC-0828/20",     // 29
    "C1489M-D",        // 30
    "DY-255RXB",       // 31
    "DENNARD-2050",    // 32
    "ERNA SD",         // 33
    "GAC-PT1",         // 34
    "DV DC-128A",      // 35
    "SOTEK 280",       // 36
    "RG PT-101",       // 37
    "PROFLY 320",      // 38
    "PROFLY SD",       // 39
    "ISCO-RX",         // 40
    "C-CC554 SD",      // 41
    "WV-CSR650 SD",    // 42
    "PIH-1016 RX",     // 43
    "DRX-500",         // 44
    "HSD-251",         // 45
    "WV-CS564 SD",     // 46
    "DMP-23 SD",       // 47
    "InterM-VSD64",    // 48
    "DSC-230",         // 49
    "ITA-MPC1",        // 50
    "ITA-MPC2",        // 51
    "MP-1000",         // 52
    "PIH-820 RX",      // 53
    "NetworkKorea SD", // 54
    "SCANDOME2",       // 55
    "Yaan5901xsd",     // 56
    "WS-EVAW79RP",     // 57
    "CNB-PTZ202",      // 58
    "SEGYO-RX",        // 59
    "HRX-2000(1000)",  // 60
    "SK-1172 CCD",     // 61
    "QRA-420 RX",      // 62
    "RTS902 RX",       // 63
    "SCC-C421",        // 64
    "SCC-C4201",       // 65
    "MRX-1000",        // 66
    "GC-655",          // 67
    "SensormaticU7",   // 68
    "FINESYSTEM RX",   // 69
    "SunInTC SD",      // 70
    "HD-0670 SD",      // 71
    "QTP-7000 SD",     // 72
    "CNB-AN202",       // 73
    "SCC-931T",        // 74
    "V1305R-DC1",      // 75
    "Yaan5801ysd",     // 76
    "LGLPTA100L",      // 77
    "DY-SPS360D",      // 78
    "CRX-1401 RX",     // 79
    "SJ3000 Rx",       // 80
    "SANYO SD",        // 81
    "LGPTSD163",       // 82
    "Canon VC-C5iR",   // 83
    "VRX-2201 RX",     // 84
    "COHUSD-iView",    // 85
    "PELCO-P",         // 86
    "ADS",             // 87
    "CoVi EVQ-1000",   // 88
};
// A row added or removed in the middle would shift the codes of all rows after it and so change
// what stored codes mean. The check catches a changed row count, but not two rows swapped.
static_assert(std::size(kModelByCode) == 89);

// Texts accepted as input only: older names of receivers whose codes show their current names.
struct ExtraText
{
    const char* text;
    int code;
};
// A text here leads to its code but is not shown for it: "TRV-512 RX" finds 0, and 0 is shown as
// "QRA-410 RX".
const ExtraText kInputOnly[] = {{"TRV-512 RX", 0}, {"PNB530WD-T RX", 0}, {"SB-762M-Q RX", 1}};
} // namespace

int GetPtzModelName(unsigned int nCode, CString& strText)
{
    // The code is unsigned, so a negative value passed in becomes very large and fails the range
    // check, which must come before the table is read.
    if (nCode < std::size(kModelByCode) && kModelByCode[nCode])
    {
        strText = kModelByCode[nCode];
        return ptzmodel::RESULT_OK;
    }
    strText.Empty();
    return ptzmodel::RESULT_NOT_FOUND;
}

int GetPtzModelCode(CString strText, int* pnCode)
{
    int code = -1;
    // Slots without a text are skipped before the comparison, and the loop ends at the first
    // match.
    for (size_t i = 0; i < std::size(kModelByCode) && code < 0; ++i)
        if (kModelByCode[i] && strText == kModelByCode[i])
            code = int(i);
    // Counts only after a miss above, so a current name wins over an input-only one.
    for (const ExtraText& extra : kInputOnly)
        if (code < 0 && strText == extra.text)
            code = extra.code;
    // A null pointer is allowed for a caller that needs only the result; after a miss the caller
    // gets -1.
    if (pnCode)
        *pnCode = code;
    return code < 0 ? ptzmodel::RESULT_NOT_FOUND : ptzmodel::RESULT_OK;
}

int GetPtzModelCount(int* pnCount)
{
    if (pnCount)
        *pnCount = ptzmodel::COUNT;
    return ptzmodel::RESULT_OK;
}

BOOL HasPtzPresets(int nCode)
{
    // A preset count of 0 still answers TRUE.
    return GetPtzPresetCountEntry(nCode) != -1;
}
