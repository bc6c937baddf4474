/*
 * Looks up modems in ten numbered registry slots and turns their stored settings into names,
 * ports, speeds and command strings. Queries by model text go through FindModem to get a slot,
 * then build that slot's key path and read the values under it. A missing key or value comes back
 * as empty text or 0, which the callers take as not there. A separate table at the end gives
 * preset counts by PTZ protocol.
 */
#include "session/ModemEnumerator.h"

#include "RegistryEx/RegistryEx.h"

#include "win/Message.h"
#include "win/Registry.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{

constexpr const char* EXCLUDED_MODEM = "IP Virtual Modem";

// Combo and list box messages the lists are filled with.
constexpr UINT COMBO_RESETCONTENT = 0x014B;
constexpr UINT COMBO_ADDSTRING = 0x0143;
constexpr UINT LIST_RESETCONTENT = 0x0184;
constexpr UINT LIST_ADDSTRING = 0x0180;

void ReplaceAll(std::string& str, const std::string& from, const std::string& to)
{
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not replaced again. The pattern must not be empty, or the loop would not end.
    for (size_t at = 0; (at = str.find(from, at)) != std::string::npos; at += to.size())
        str.replace(at, from.size(), to);
}

} // namespace

std::string CModemEnumerator::GetModemClassGuid()
{
    // The Windows device setup class of modems, the same on each installation.
    return "{4D36E96D-E325-11CE-BFC1-08002BE10318}";
}

std::string CModemEnumerator::FormatKeyNumber(int nNumber)
{
    std::string strDigits = std::to_string(nNumber);
    // Pads to four digits, as the class subkeys are named: 7 gives "0007", while 12345 stays as it
    // is. The -1 of a failed FindModem gives "00-1", which matches no such subkey, so lookups
    // built on it find nothing.
    return std::string("0000").substr(0, strDigits.size() < 4 ? 4 - strDigits.size() : 0) +
           strDigits;
}

std::string CModemEnumerator::GetModemKeyPath(int nSlot)
{
    return "SYSTEM\\CurrentControlSet\\Control\\Class\\" + GetModemClassGuid() + "\\" +
           FormatKeyNumber(nSlot);
}

std::string CModemEnumerator::ReadRegistryText(HKEY hRoot, const char* pszKeyPath,
                                               const char* pszValue, const char* pszDefault)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(hRoot, pszKeyPath, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return pszDefault ? pszDefault : "";
    char szText[1024];
    DWORD dwType = 0;
    // One byte is held back for the terminator, since registry text may be stored without one. A
    // value longer than 1023 bytes fails the query and yields the default.
    DWORD dwSize = sizeof(szText) - 1;
    LONG lStatus =
        RegQueryValueEx(hKey, pszValue, nullptr, &dwType, reinterpret_cast<BYTE*>(szText), &dwSize);
    RegCloseKey(hKey);
    // REG_EXPAND_SZ text is returned with its environment variables unexpanded.
    if (lStatus != ERROR_SUCCESS || (dwType != REG_SZ && dwType != REG_EXPAND_SZ))
        return pszDefault ? pszDefault : "";
    szText[dwSize] = 0;
    return szText;
}

std::string CModemEnumerator::GetFirstSubKeyName(HKEY hRoot, const char* pszKeyPath)
{
    RegistryEx reg(hRoot);
    CStringArray names;
    reg.EnumSubKeys(pszKeyPath, names);
    return names.GetSize() > 0 ? std::string(names[0].GetString()) : std::string();
}

std::string CModemEnumerator::GetModemModel(int nSlot)
{
    return ReadRegistryText(HKEY_LOCAL_MACHINE, GetModemKeyPath(nSlot).c_str(), "Model", "");
}

bool CModemEnumerator::IsListed(const std::string& strModel) const
{
    // The excluded name may stand anywhere in the model text, but its case must match. An empty
    // text means the slot holds no readable model.
    return !strModel.empty() && strModel.find(EXCLUDED_MODEM) == std::string::npos;
}

int CModemEnumerator::GetModemCount()
{
    int nCount = 0;
    // Slots can have gaps, so the scan goes on past an empty one; the count is therefore no upper
    // bound for slot numbers.
    for (int i = 0; i < MAX_MODEMS; ++i)
        if (IsListed(GetModemModel(i)))
            ++nCount;
    return nCount;
}

std::string CModemEnumerator::GetFirstModemName()
{
    for (int i = 0; i < MAX_MODEMS; ++i)
    {
        std::string strModel = GetModemModel(i);
        if (IsListed(strModel))
            return strModel;
    }
    return std::string();
}

int CModemEnumerator::FindModem(const char* pszModel)
{
    if (!pszModel || !*pszModel)
        return -1;
    // The model matches in any case, but its slot must also have a port number above 0. Of several
    // slots with the same model, the first with a port wins. The port is looked up only after the
    // text matches, which spares the other slots the slower search in GetModemPort. IsListed is
    // not asked, so an excluded modem can be found here.
    for (int i = 0; i < MAX_MODEMS; ++i)
        if (strcasecmp(GetModemModel(i).c_str(), pszModel) == 0 && GetModemPortNumber(i) > 0)
            return i;
    return -1;
}

BOOL CModemEnumerator::IsModemInstalled(const char* pszModel)
{
    return FindModem(pszModel) != -1;
}

std::string CModemEnumerator::GetModemPort(int nSlot)
{
    std::string strPort =
        ReadRegistryText(HKEY_LOCAL_MACHINE, GetModemKeyPath(nSlot).c_str(), "AttachedTo", "");
    if (!strPort.empty())
        return strPort;
    RegistryEx reg(HKEY_LOCAL_MACHINE);
    if (!reg.Open(HKEY_LOCAL_MACHINE, "", KEY_READ))
        return std::string();
    // Without an AttachedTo value, the port is taken from the device entry whose Driver value
    // names this slot, such as "Modem\0002" for slot 2.
    std::string strDriver = "Modem\\" + FormatKeyNumber(nSlot);
    CString strDevice = reg.FindSubKeyByValue("Enum", "Driver", strDriver.c_str());
    if (strDevice.IsEmpty())
        return std::string();
    return ReadRegistryText(HKEY_LOCAL_MACHINE, strDevice.GetString(), "PORTNAME", "");
}

int CModemEnumerator::GetModemPortNumber(int nSlot)
{
    std::string strPort = GetModemPort(nSlot);
    // The three characters before the number are skipped: "COM12" gives 12. Shorter text, or text
    // without digits there, gives 0, which FindModem takes as no port.
    if (strPort.size() <= 3)
        return 0;
    return std::atoi(strPort.c_str() + 3);
}

int CModemEnumerator::GetModemPortNumber(const char* pszModel)
{
    int nSlot = FindModem(pszModel);
    return nSlot < 0 ? 0 : GetModemPortNumber(nSlot);
}

int CModemEnumerator::GetMaxBaudRate(const char* pszModel)
{
    RegistryEx reg(HKEY_LOCAL_MACHINE);
    if (!reg.Open(HKEY_LOCAL_MACHINE, GetModemKeyPath(FindModem(pszModel)).c_str(), KEY_READ))
        return 0;
    BYTE abDcb[255] = {};
    if (!reg.GetValue("DCB", abDcb, sizeof(abDcb)))
        return 0;
    // In a Win32 DCB the baud rate is the little-endian DWORD at offset 4: bytes 00 C2 01 00 give
    // 115200. The top byte is widened to DWORD first so that its shift cannot overflow an int.
    DWORD dwRate = abDcb[4] | (abDcb[5] << 8) | (abDcb[6] << 16) | (DWORD(abDcb[7]) << 24);
    static const DWORD adwRates[] = {230400, 115200, 57600, 38400, 19200, 9600,
                                     4800,   2400,   1200,  300,   110};
    // A rate outside the table, such as 14400, counts as unknown and gives 0.
    for (DWORD r : adwRates)
        if (r == dwRate)
            return static_cast<int>(dwRate);
    return 0;
}

std::string CModemEnumerator::GetResetString(const char* pszModel)
{
    std::string strReset = ReadRegistryText(
        HKEY_LOCAL_MACHINE, GetModemKeyPath(FindModem(pszModel)).c_str(), "Reset", "");
    return strcasecmp(strReset.c_str(), "NONE") == 0 ? std::string() : strReset;
}

std::string CModemEnumerator::Setting(const char* pszModel, const char* pszValue)
{
    // An absent setting reads as empty text, so BuildInitString can append it without a check.
    std::string strKey = GetModemKeyPath(FindModem(pszModel)) + "\\Settings";
    return ReadRegistryText(HKEY_LOCAL_MACHINE, strKey.c_str(), pszValue, "");
}

BOOL CModemEnumerator::HasSpeakerControl(const char* pszModel)
{
    return !Setting(pszModel, "SpeakerMode_Dial").empty() &&
           !Setting(pszModel, "SpeakerMode_OFF").empty();
}

int CModemEnumerator::CountSpeakerVolumes(const char* pszModel)
{
    int n = 0;
    for (const char* pszValue : {"SpeakerVolume_Low", "SpeakerVolume_Med", "SpeakerVolume_High"})
        if (!Setting(pszModel, pszValue).empty())
            ++n;
    return n;
}

std::string CModemEnumerator::BuildInitString(const char* pszModel, int nSpeakerMode)
{
    std::string strInit = "AT";
    std::string strPart = Setting(pszModel, "CallSetupFailTimer");
    // The placeholder takes the value in place: "S7=<#>" becomes "S7=60". The inactivity timeout
    // below gets 0 in the same way.
    ReplaceAll(strPart, "<#>", "60");
    strInit += strPart;
    strPart = Setting(pszModel, "InactivityTimeout");
    ReplaceAll(strPart, "<#>", "0");
    strInit += strPart;
    // Speaker commands are added only for a modem that has both the dial and the off setting.
    if (nSpeakerMode != -1 && HasSpeakerControl(pszModel))
    {
        std::string strDial = Setting(pszModel, "SpeakerMode_Dial");
        int nVolumes = CountSpeakerVolumes(pszModel);
        switch (nSpeakerMode)
        {
            case 0:
                strInit += Setting(pszModel, "SpeakerMode_OFF");
                break;
            case 1:
                // The volume command precedes the one that turns the speaker on for dialling. A
                // modem without volume settings gets the dial command alone in this mode.
                strInit += nVolumes ? Setting(pszModel, "SpeakerVolume_Low") + strDial : strDial;
                break;
            case 2:
                if (nVolumes)
                    strInit += Setting(pszModel, "SpeakerVolume_Med") + strDial;
                break;
            case 3:
                if (nVolumes)
                    strInit += Setting(pszModel, "SpeakerVolume_High") + strDial;
                break;
            default:
                break;
        }
    }
    for (const char* pszValue :
         {"ErrorControl_On", "Compression_On", "FlowControl_Hard", "Modulation_CCITT", "Blind_Off"})
        strInit += Setting(pszModel, pszValue);
    // The ending is the literal four-character text, not a carriage return.
    return strInit + "<cr>";
}

void CModemEnumerator::Fill(HWND hWnd, UINT nReset, UINT nAdd)
{
    SendMessage(hWnd, nReset, 0, 0);
    for (int i = 0; i < MAX_MODEMS; ++i)
    {
        std::string strModel = GetModemModel(i);
        // SendMessage returns only after the control has handled the text, so the local string
        // lives long enough. Skipped slots make list positions differ from slot numbers; go back
        // from a text with FindModem.
        if (IsListed(strModel))
            SendMessage(hWnd, nAdd, 0, reinterpret_cast<LPARAM>(strModel.c_str()));
    }
}

void CModemEnumerator::FillComboBox(HWND hCombo)
{
    Fill(hCombo, COMBO_RESETCONTENT, COMBO_ADDSTRING);
}

void CModemEnumerator::FillListBox(HWND hList)
{
    Fill(hList, LIST_RESETCONTENT, LIST_ADDSTRING);
}

int GetPtzPresetCountEntry(int nProtocol)
{
    if (nProtocol < 0 || nProtocol > 91)
        return -1;
    static const int anNone[] = {0,  1,  2,  3,  6,  7,  9,  10, 11, 14, 15, 16,
                                 17, 21, 24, 28, 31, 32, 34, 37, 42, 43, 44, 47,
                                 51, 53, 57, 59, 60, 61, 62, 63, 77, 79, 84, 89};
    // Protocols without presets are sorted out first, because the default below would give them
    // 10. So 0 returns -1, 27 returns 7 and 4 returns 10.
    for (int n : anNone)
        if (n == nProtocol)
            return -1;
    switch (nProtocol)
    {
        case 27:
        case 68:
            return 7;
        case 45:
            return 8;
        case 22:
        case 83:
            return 9;
        default:
            return 10;
    }
}
