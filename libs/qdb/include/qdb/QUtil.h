// Small helpers of the recorded-data library, all static.
#pragma once

#include "afx/String.h"
#include "win/WinTypes.h"

class CQUtil
{
public:
    // The text of a registry value; empty when the key or the value is missing.
    static CString GetRegValueString(HKEY hRoot, LPCSTR pszKey, LPCSTR pszValue);
    // Writes a text value, creating the key; FALSE on failure.
    static BOOL SetRegValue(HKEY hRoot, LPCSTR pszKey, LPCSTR pszValue, LPCSTR pszText);

    // A site's unique id as text, "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper-case hex);
    // it names the site's folders.
    static CString SUIDToString(const GUID& suid);
    // The reverse, also taking lower case and surrounding braces. FALSE for anything else.
    static BOOL StringToSUID(LPCSTR pszText, GUID* pSUID);
};
