// One open registry key with typed reads and writes, listings and a search by value.
// The wrapper owns its current key: opening another key closes the one held before, and the
// destructor closes the last one. Predefined roots (HKEY_LOCAL_MACHINE...) are never really closed.
#pragma once

#include "afx/Afx.h"
#include "win/Registry.h"

// The message box that reports a failed listing; the shell points it at the platform's message
// box. By default the report goes to the standard error stream.
typedef int (*PFN_REGISTRY_MESSAGEBOX)(HWND hOwner, LPCSTR lpszText, LPCSTR lpszCaption,
                                       UINT uType);
extern PFN_REGISTRY_MESSAGEBOX g_pfnRegistryMessageBox;

// Shows "<status> <call>\n<file> <line>" under the system's text for the status.
void ReportRegistryError(LONG lStatus, LPCTSTR lpszCall, LPCTSTR lpszFile, int nLine);

class RegistryEx : public CObject
{
public:
    explicit RegistryEx(HKEY hKey);
    ~RegistryEx() override;

    BOOL Open(HKEY hParent, LPCTSTR lpszSubKey, REGSAM samDesired);
    BOOL OpenAllAccess(HKEY hParent, LPCTSTR lpszSubKey);
    BOOL OpenSubKey(LPCTSTR lpszSubKey);
    BOOL CreateVolatileKey(HKEY hParent, LPCTSTR lpszSubKey);
    void Close();

    BOOL ValueExists(LPCTSTR lpszName);
    // Reads a value of any type; a value longer than nCapacity bytes fails.
    BOOL GetValue(LPCTSTR lpszName, void* pBuffer, int nCapacity);

    BOOL SetDword(LPCTSTR lpszName, DWORD dwValue);
    LONG WriteDword(LPCTSTR lpszName, DWORD dwValue);
    BOOL SetString(LPCTSTR lpszName, LPCTSTR lpszValue);
    BOOL SetBinary(LPCTSTR lpszName, CStringList& list);
    BOOL SetBinary(LPCTSTR lpszName, CByteArray& array);
    BOOL SetBinary(LPCTSTR lpszName, CDWordArray& array);
    BOOL SetBinary(LPCTSTR lpszName, CWordArray& array);
    BOOL SetBinary(LPCTSTR lpszName, CStringArray& array);
    BOOL SetRect(LPCTSTR lpszName, const RECT& rect);
    BOOL SetPoint(LPCTSTR lpszName, const POINT& point);

    BOOL GetDword(LPCTSTR lpszName, DWORD& dwValue);
    BOOL GetDword(LPCTSTR lpszName, int& nValue);
    // Reads up to 200 bytes, terminator included.
    BOOL GetString(LPCTSTR lpszName, CString& strValue);
    // Read up to 4096 bytes; only a REG_BINARY value is loaded. An array keeps the number of
    // elements it had on entry. TRUE whenever the value could be read.
    BOOL GetBinary(LPCTSTR lpszName, CStringList& list);
    BOOL GetBinary(LPCTSTR lpszName, CByteArray& array);
    BOOL GetBinary(LPCTSTR lpszName, CDWordArray& array);
    BOOL GetBinary(LPCTSTR lpszName, CWordArray& array);
    BOOL GetBinary(LPCTSTR lpszName, CStringArray& array);
    BOOL GetRect(LPCTSTR lpszName, RECT& rect);
    BOOL GetPoint(LPCTSTR lpszName, POINT& point);

    BOOL DeleteValue(LPCTSTR lpszName);
    BOOL DeleteKey(HKEY hParent, LPCTSTR lpszSubKey);

    // Lists the names below a path relative to the current key.
    BOOL EnumSubKeys(LPCTSTR lpszSubKey, CStringArray& names);
    BOOL EnumValues(LPCTSTR lpszSubKey, CStringArray& names);

    // The first key, depth first in listing order, at or below lpszKeyPath (relative to
    // HKEY_LOCAL_MACHINE) whose text value lpszValueName equals lpszWanted ignoring case;
    // empty when none does.
    CString FindSubKeyByValue(LPCTSTR lpszKeyPath, LPCTSTR lpszValueName, LPCTSTR lpszWanted);

private:
    // Makes hKey the current key, closing the one held before.
    void Replace(HKEY hKey);
    BOOL WriteArchive(LPCTSTR lpszName, CObject& collection);
    // Reads a binary value into the collection through the archive; bLoaded tells whether it
    // was a REG_BINARY value and was loaded.
    BOOL ReadArchive(LPCTSTR lpszName, CObject& collection, BOOL& bLoaded);
    template <class ARRAY> BOOL ReadArray(LPCTSTR lpszName, ARRAY& array);
    BOOL Enumerate(LPCTSTR lpszSubKey, CStringArray& names, BOOL bValues);
    CString FindBelow(const CString& strPath, LPCTSTR lpszValueName, const CString& strWanted,
                      int nDepth);

    HKEY m_hKey;
    CString m_strPath;
};
