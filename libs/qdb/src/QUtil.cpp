#include "qdb/QUtil.h"

#include "win/Registry.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

CString CQUtil::GetRegValueString(HKEY hRoot, LPCSTR pszKey, LPCSTR pszValue)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(hRoot, pszKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return CString();
    CString text;
    DWORD dwType = 0;
    DWORD dwSize = 0;
    if (RegQueryValueEx(hKey, pszValue, nullptr, &dwType, nullptr, &dwSize) == ERROR_SUCCESS &&
        (dwType == REG_SZ || dwType == REG_EXPAND_SZ) && dwSize > 0)
    {
        std::vector<BYTE> data(dwSize + 1, 0);
        if (RegQueryValueEx(hKey, pszValue, nullptr, &dwType, data.data(), &dwSize) ==
            ERROR_SUCCESS)
            text = CString(reinterpret_cast<const char*>(data.data()));
    }
    RegCloseKey(hKey);
    return text;
}

BOOL CQUtil::SetRegValue(HKEY hRoot, LPCSTR pszKey, LPCSTR pszValue, LPCSTR pszText)
{
    HKEY hKey = nullptr;
    if (RegCreateKeyEx(hRoot, pszKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                       &hKey, nullptr) != ERROR_SUCCESS)
        return FALSE;
    const char* pszData = pszText ? pszText : "";
    const LONG lResult =
        RegSetValueEx(hKey, pszValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(pszData),
                      DWORD(strlen(pszData) + 1));
    RegCloseKey(hKey);
    return lResult == ERROR_SUCCESS;
}

CString CQUtil::SUIDToString(const GUID& suid)
{
    CString text;
    text.Format("%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", suid.Data1, suid.Data2,
                suid.Data3, suid.Data4[0], suid.Data4[1], suid.Data4[2], suid.Data4[3],
                suid.Data4[4], suid.Data4[5], suid.Data4[6], suid.Data4[7]);
    return text;
}

BOOL CQUtil::StringToSUID(LPCSTR pszText, GUID* pSUID)
{
    if (!pszText || !pSUID)
        return FALSE;
    std::string text(pszText);
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    if (text.size() != 36)
        return FALSE;
    BYTE abyValue[16];
    size_t nByte = 0;
    for (size_t i = 0; i < text.size();)
    {
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (text[i] != '-')
                return FALSE;
            ++i;
            continue;
        }
        if (!isxdigit(static_cast<unsigned char>(text[i])) ||
            !isxdigit(static_cast<unsigned char>(text[i + 1])))
            return FALSE;
        abyValue[nByte++] = BYTE(std::stoi(text.substr(i, 2), nullptr, 16));
        i += 2;
    }
    pSUID->Data1 =
        DWORD(abyValue[0]) << 24 | DWORD(abyValue[1]) << 16 | DWORD(abyValue[2]) << 8 | abyValue[3];
    pSUID->Data2 = WORD(abyValue[4] << 8 | abyValue[5]);
    pSUID->Data3 = WORD(abyValue[6] << 8 | abyValue[7]);
    memcpy(pSUID->Data4, abyValue + 8, 8);
    return TRUE;
}
