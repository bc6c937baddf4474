/*
 * Wraps one open registry key: reads and writes its values, lists subkeys and values, and searches
 * a tree for a value. The object owns the handle in m_hKey; opening or creating another key swaps
 * it through Replace only after success, so a failed open keeps the former key in use.
 * Collections, rectangles and points are kept as serialised archives in binary values, written by
 * WriteArchive and read back by ReadArchive.
 */
#include "RegistryEx/RegistryEx.h"

#include "afx/WinUser.h"

#include <cstdio>
#include <cstring>

namespace
{
// The listings read names into buffers of this many characters.
constexpr DWORD kNameChars = 200;
// GetString fails on longer data; 199 characters and their terminator still fit.
constexpr DWORD kStringBytes = 200;
constexpr DWORD kBinaryBytes = 4096;
// A search does not descend further than Win32 lets keys nest.
constexpr int kMaxSearchDepth = 512;

int TraceMessageBox(HWND, LPCSTR lpszText, LPCSTR lpszCaption, UINT)
{
    fprintf(stderr, "%s: %s\n", lpszCaption ? lpszCaption : "", lpszText ? lpszText : "");
    return 1; // IDOK
}
} // namespace

PFN_REGISTRY_MESSAGEBOX g_pfnRegistryMessageBox = TraceMessageBox;

// The system's text for lStatus becomes the caption, which stays empty if there is none. Status 5
// from RegEnumKeyEx gives a text starting "5 RegEnumKeyEx".
void ReportRegistryError(LONG lStatus, LPCTSTR lpszCall, LPCTSTR lpszFile, int nLine)
{
    char caption[256];
    if (!FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(lStatus), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                       caption, sizeof(caption), nullptr))
        caption[0] = '\0';
    CString text;
    text.Format("%u %s\n%s %u", static_cast<unsigned>(lStatus), lpszCall, lpszFile,
                static_cast<unsigned>(nLine));
    g_pfnRegistryMessageBox(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
}

RegistryEx::RegistryEx(HKEY hKey) : m_hKey(hKey) {}

RegistryEx::~RegistryEx()
{
    Close();
}

// The comparison keeps a key handed in twice from being closed and then stored as a dead handle.
void RegistryEx::Replace(HKEY hKey)
{
    // The key held before has no other owner: left open it would leak.
    if (m_hKey && m_hKey != hKey)
        RegCloseKey(m_hKey);
    m_hKey = hKey;
}

BOOL RegistryEx::Open(HKEY hParent, LPCTSTR lpszSubKey, REGSAM samDesired)
{
    m_strPath = lpszSubKey;
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(hParent, lpszSubKey, 0, samDesired, &hKey) != ERROR_SUCCESS)
        return FALSE;
    Replace(hKey);
    return TRUE;
}

BOOL RegistryEx::OpenAllAccess(HKEY hParent, LPCTSTR lpszSubKey)
{
    return Open(hParent, lpszSubKey, KEY_ALL_ACCESS);
}

// The path is relative to the key now held, so the child is opened before Replace closes its
// parent.
BOOL RegistryEx::OpenSubKey(LPCTSTR lpszSubKey)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(m_hKey, lpszSubKey, 0, KEY_ALL_ACCESS, &hKey) != ERROR_SUCCESS)
        return FALSE;
    Replace(hKey);
    return TRUE;
}

// An existing key is opened as it is and counts as success too; a newly made one does not outlast
// a restart.
BOOL RegistryEx::CreateVolatileKey(HKEY hParent, LPCTSTR lpszSubKey)
{
    HKEY hKey = nullptr;
    DWORD dwDisposition = 0;
    if (RegCreateKeyEx(hParent, lpszSubKey, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                       nullptr, &hKey, &dwDisposition) != ERROR_SUCCESS)
        return FALSE;
    Replace(hKey);
    return TRUE;
}

void RegistryEx::Close()
{
    if (m_hKey)
    {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
}

BOOL RegistryEx::ValueExists(LPCTSTR lpszName)
{
    return RegQueryValueEx(m_hKey, lpszName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

BOOL RegistryEx::GetValue(LPCTSTR lpszName, void* pBuffer, int nCapacity)
{
    // A negative capacity would become a huge size in the cast below: -1 turns into 4294967295.
    if (!pBuffer || nCapacity < 0)
        return FALSE;
    DWORD dwSize = static_cast<DWORD>(nCapacity);
    return RegQueryValueEx(m_hKey, lpszName, nullptr, nullptr, static_cast<BYTE*>(pBuffer),
                           &dwSize) == ERROR_SUCCESS;
}

LONG RegistryEx::WriteDword(LPCTSTR lpszName, DWORD dwValue)
{
    return RegSetValueEx(m_hKey, lpszName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwValue),
                         sizeof(dwValue));
}

BOOL RegistryEx::SetDword(LPCTSTR lpszName, DWORD dwValue)
{
    return WriteDword(lpszName, dwValue) == ERROR_SUCCESS;
}

BOOL RegistryEx::SetString(LPCTSTR lpszName, LPCTSTR lpszValue)
{
    if (!lpszValue)
        lpszValue = "";
    // The terminator is stored as well: "abc" takes 4 bytes, an empty or null text 1.
    return RegSetValueEx(m_hKey, lpszName, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                         static_cast<DWORD>(strlen(lpszValue) + 1)) == ERROR_SUCCESS;
}

BOOL RegistryEx::WriteArchive(LPCTSTR lpszName, CObject& collection)
{
    CMemFile file;
    DWORD dwLength = 0;
    BYTE* pData = nullptr;
    try
    {
        CArchive ar(&file, CArchive::store);
        collection.Serialize(ar);
        // Flushes the archive into the file, so that the length and buffer taken next are
        // complete.
        ar.Close();
        dwLength = static_cast<DWORD>(file.GetLength());
        // Detach hands over the buffer, which the file no longer frees; the free below does.
        pData = file.Detach();
    }
    catch (CException* e)
    {
        e->Delete();
        return FALSE;
    }
    LONG lStatus = RegSetValueEx(m_hKey, lpszName, 0, REG_BINARY, pData, dwLength);
    free(pData);
    return lStatus == ERROR_SUCCESS;
}

// Neither this nor the overloads below store the collection's type, so a value has to be read back
// with the GetBinary of the same type.
BOOL RegistryEx::SetBinary(LPCTSTR lpszName, CStringList& list)
{
    return WriteArchive(lpszName, list);
}
BOOL RegistryEx::SetBinary(LPCTSTR lpszName, CByteArray& array)
{
    return WriteArchive(lpszName, array);
}
BOOL RegistryEx::SetBinary(LPCTSTR lpszName, CDWordArray& array)
{
    return WriteArchive(lpszName, array);
}
BOOL RegistryEx::SetBinary(LPCTSTR lpszName, CWordArray& array)
{
    return WriteArchive(lpszName, array);
}
BOOL RegistryEx::SetBinary(LPCTSTR lpszName, CStringArray& array)
{
    return WriteArchive(lpszName, array);
}

// GetRect relies on this order. Left 10, top 20, right 110, bottom 70 is stored as 20, 70, 10,
// 110, 0. Negative coordinates survive the casts to DWORD and back.
BOOL RegistryEx::SetRect(LPCTSTR lpszName, const RECT& rect)
{
    CDWordArray array;
    array.SetSize(5);
    array[0] = static_cast<DWORD>(rect.top);
    array[1] = static_cast<DWORD>(rect.bottom);
    array[2] = static_cast<DWORD>(rect.left);
    array[3] = static_cast<DWORD>(rect.right);
    array[4] = 0;
    return SetBinary(lpszName, array);
}

BOOL RegistryEx::SetPoint(LPCTSTR lpszName, const POINT& point)
{
    CDWordArray array;
    array.SetSize(5);
    array[0] = static_cast<DWORD>(point.x);
    array[1] = static_cast<DWORD>(point.y);
    return SetBinary(lpszName, array);
}

BOOL RegistryEx::GetDword(LPCTSTR lpszName, DWORD& dwValue)
{
    DWORD dwSize = sizeof(dwValue);
    return RegQueryValueEx(m_hKey, lpszName, nullptr, nullptr, reinterpret_cast<BYTE*>(&dwValue),
                           &dwSize) == ERROR_SUCCESS;
}

BOOL RegistryEx::GetDword(LPCTSTR lpszName, int& nValue)
{
    DWORD dwSize = sizeof(nValue);
    return RegQueryValueEx(m_hKey, lpszName, nullptr, nullptr, reinterpret_cast<BYTE*>(&nValue),
                           &dwSize) == ERROR_SUCCESS;
}

BOOL RegistryEx::GetString(LPCTSTR lpszName, CString& strValue)
{
    char buffer[kStringBytes];
    DWORD dwSize = sizeof(buffer);
    if (RegQueryValueEx(m_hKey, lpszName, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer),
                        &dwSize) != ERROR_SUCCESS)
        return FALSE;
    // A value stored without its terminator ends where its data ends.
    strValue = CString(buffer, static_cast<int>(strnlen(buffer, dwSize)));
    return TRUE;
}

// Returns FALSE when the value cannot be read or its bytes are damaged, and TRUE with bLoaded
// FALSE when it is not binary. A failure may leave the collection partly filled, which is why the
// callers pass a local one.
BOOL RegistryEx::ReadArchive(LPCTSTR lpszName, CObject& collection, BOOL& bLoaded)
{
    bLoaded = FALSE;
    BYTE buffer[kBinaryBytes];
    DWORD dwType = REG_NONE;
    DWORD dwSize = sizeof(buffer);
    if (RegQueryValueEx(m_hKey, lpszName, nullptr, &dwType, buffer, &dwSize) != ERROR_SUCCESS)
        return FALSE;
    if (dwType != REG_BINARY)
        return TRUE;
    try
    {
        CMemFile file(buffer, dwSize);
        CArchive ar(&file, CArchive::load);
        collection.Serialize(ar);
        ar.Close();
    }
    catch (CException* e)
    {
        // Damaged bytes: nothing is loaded and the caller learns of the failure.
        e->Delete();
        return FALSE;
    }
    bLoaded = TRUE;
    return TRUE;
}

// The caller's array size decides how many elements come back: with size 8, five stored elements
// are followed by three default ones, and ten are cut to eight. An empty array stays empty, so it
// has to be sized beforehand.
template <class ARRAY> BOOL RegistryEx::ReadArray(LPCTSTR lpszName, ARRAY& array)
{
    INT_PTR nCount = array.GetSize();
    ARRAY loaded;
    BOOL bLoaded = FALSE;
    BOOL bRead = ReadArchive(lpszName, loaded, bLoaded);
    if (bLoaded)
    {
        array.RemoveAll();
        array.Append(loaded);
        array.SetSize(nCount);
    }
    return bRead;
}

// Unlike the arrays, the list takes on the stored length; it keeps its old strings if nothing was
// loaded.
BOOL RegistryEx::GetBinary(LPCTSTR lpszName, CStringList& list)
{
    CStringList loaded;
    BOOL bLoaded = FALSE;
    BOOL bRead = ReadArchive(lpszName, loaded, bLoaded);
    if (bLoaded)
    {
        list.RemoveAll();
        list.AddTail(&loaded);
    }
    return bRead;
}

BOOL RegistryEx::GetBinary(LPCTSTR lpszName, CByteArray& array)
{
    return ReadArray(lpszName, array);
}
BOOL RegistryEx::GetBinary(LPCTSTR lpszName, CDWordArray& array)
{
    return ReadArray(lpszName, array);
}
BOOL RegistryEx::GetBinary(LPCTSTR lpszName, CWordArray& array)
{
    return ReadArray(lpszName, array);
}
BOOL RegistryEx::GetBinary(LPCTSTR lpszName, CStringArray& array)
{
    return ReadArray(lpszName, array);
}

BOOL RegistryEx::GetRect(LPCTSTR lpszName, RECT& rect)
{
    CDWordArray array;
    BOOL bLoaded = FALSE;
    if (!ReadArchive(lpszName, array, bLoaded))
        return FALSE;
    if (bLoaded)
    {
        // Fills up a shorter stored array with zeros, so the four indexes below exist.
        array.SetSize(5);
        rect.top = static_cast<LONG>(array[0]);
        rect.bottom = static_cast<LONG>(array[1]);
        rect.left = static_cast<LONG>(array[2]);
        rect.right = static_cast<LONG>(array[3]);
    }
    return TRUE;
}

BOOL RegistryEx::GetPoint(LPCTSTR lpszName, POINT& point)
{
    CDWordArray array;
    BOOL bLoaded = FALSE;
    if (!ReadArchive(lpszName, array, bLoaded))
        return FALSE;
    if (bLoaded)
    {
        array.SetSize(5);
        point.x = static_cast<LONG>(array[0]);
        point.y = static_cast<LONG>(array[1]);
    }
    return TRUE;
}

BOOL RegistryEx::DeleteValue(LPCTSTR lpszName)
{
    return RegDeleteValue(m_hKey, lpszName) == ERROR_SUCCESS;
}

// Works under hParent, not the key held, and fails while the key still has subkeys.
BOOL RegistryEx::DeleteKey(HKEY hParent, LPCTSTR lpszSubKey)
{
    return RegDeleteKey(hParent, lpszSubKey) == ERROR_SUCCESS;
}

// Uses a handle of its own, so the key held stays as it is. If the key cannot be opened or
// queried, names keeps its old contents; a failure in the loop leaves the names read so far.
BOOL RegistryEx::Enumerate(LPCTSTR lpszSubKey, CStringArray& names, BOOL bValues)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyEx(m_hKey, lpszSubKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS)
        return FALSE;
    DWORD dwSubKeys = 0, dwValues = 0;
    if (RegQueryInfoKey(hKey, nullptr, nullptr, nullptr, &dwSubKeys, nullptr, nullptr, &dwValues,
                        nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    {
        RegCloseKey(hKey);
        return FALSE;
    }
    names.RemoveAll();
    BOOL bResult = TRUE;
    DWORD dwCount = bValues ? dwValues : dwSubKeys;
    for (DWORD i = 0; i < dwCount; ++i)
    {
        char name[kNameChars];
        // Set anew for each name, since the call overwrites it with the name's length. It includes
        // the terminator, so names of up to 199 characters fit.
        DWORD cchName = kNameChars;
        LONG lStatus =
            bValues ? RegEnumValue(hKey, i, name, &cchName, nullptr, nullptr, nullptr, nullptr)
                    : RegEnumKeyEx(hKey, i, name, &cchName, nullptr, nullptr, nullptr, nullptr);
        if (lStatus != ERROR_SUCCESS)
        {
            ReportRegistryError(lStatus, bValues ? "RegEnumValue" : "RegEnumKeyEx", __FILE__,
                                __LINE__);
            bResult = FALSE;
            break;
        }
        names.Add(CString(name));
    }
    RegCloseKey(hKey);
    return bResult;
}

BOOL RegistryEx::EnumSubKeys(LPCTSTR lpszSubKey, CStringArray& names)
{
    return Enumerate(lpszSubKey, names, FALSE);
}

BOOL RegistryEx::EnumValues(LPCTSTR lpszSubKey, CStringArray& names)
{
    return Enumerate(lpszSubKey, names, TRUE);
}

// The comparison ignores case, and a null or empty lpszWanted also matches a key without the
// value. Values are read under HKEY_LOCAL_MACHINE but subkeys are listed under the key held, so
// the object has to hold HKEY_LOCAL_MACHINE.
CString RegistryEx::FindSubKeyByValue(LPCTSTR lpszKeyPath, LPCTSTR lpszValueName,
                                      LPCTSTR lpszWanted)
{
    CString strWanted = lpszWanted ? lpszWanted : "";
    strWanted.MakeUpper();
    return FindBelow(lpszKeyPath ? lpszKeyPath : "", lpszValueName, strWanted, 0);
}

// Tests the key itself, then its subkeys depth first, and returns the path of the first match or
// an empty string.
CString RegistryEx::FindBelow(const CString& strPath, LPCTSTR lpszValueName,
                              const CString& strWanted, int nDepth)
{
    CString strResult;
    {
        // The inner block closes the probe's key before the descent, so open handles do not pile
        // up with the depth.
        RegistryEx probe(HKEY_LOCAL_MACHINE);
        if (!probe.Open(HKEY_LOCAL_MACHINE, strPath, KEY_READ))
            return strResult;
        CString strValue;
        if (!probe.GetString(lpszValueName, strValue))
            strValue.Empty();
        strValue.MakeUpper();
        if (strValue == strWanted)
            return strPath;
    }
    if (nDepth >= kMaxSearchDepth)
        return strResult;
    CStringArray subKeys;
    if (!EnumSubKeys(strPath, subKeys))
        return strResult;
    for (INT_PTR i = 0; i < subKeys.GetSize() && strResult.IsEmpty(); ++i)
    {
        CString strChild = strPath + "\\" + subKeys[i];
        CStringArray grandChildren;
        // A child that cannot be listed is passed over and the search goes on with the next.
        if (EnumSubKeys(strChild, grandChildren))
            strResult = FindBelow(strChild, lpszValueName, strWanted, nDepth + 1);
    }
    return strResult;
}
