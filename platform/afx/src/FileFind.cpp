/*
 * Lists the files that match a pattern, staying one entry ahead of the caller. FindFile fetches
 * the first match into m_next, and FindNextFile moves it to m_found, which the getters read,
 * before fetching another. FindNextFile must therefore be called once before any getter has data.
 */
#include "afx/FileFind.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::~CFileFind()
{
    Close();
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    Close();
    // A null or empty pattern lists the current directory.
    CString spec(pstrName && *pstrName ? pstrName : "*.*");
    HANDLE h = FindFirstFile(spec, &m_next);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hContext = h;
    m_bHaveNext = true;
    int cut = std::max(spec.ReverseFind('\\'), spec.ReverseFind('/'));
    // The folder part is kept for GetFilePath, as matches carry bare names: "C:\data\*.txt" leaves
    // "C:\data".
    m_strRoot = cut >= 0 ? spec.Left(cut) : CString();
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_hContext || !m_bHaveNext)
        return FALSE;
    m_found = m_next;
    m_bFound = true;
    m_bHaveNext = ::FindNextFile(m_hContext, &m_next) != FALSE;
    // Tells whether another match follows, not whether this one is valid. With two matches the
    // calls return TRUE then FALSE, and the second file is still readable after the FALSE, so
    // callers must handle it before they stop.
    return m_bHaveNext;
}

void CFileFind::Close()
{
    if (m_hContext)
        FindClose(m_hContext);
    m_hContext = nullptr;
    m_strRoot.Empty();
    // Clearing the flags makes the getters answer empty until a new search has advanced.
    m_bFound = m_bHaveNext = false;
}

CString CFileFind::GetFileName() const
{
    return Found() ? CString(m_found.cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    if (!Found())
        return CString();
    return m_strRoot.IsEmpty() ? GetFileName() : m_strRoot + "\\" + m_found.cFileName;
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

ULONGLONG CFileFind::GetLength() const
{
    return Found() ? (static_cast<ULONGLONG>(m_found.nFileSizeHigh) << 32) | m_found.nFileSizeLow
                   : 0;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    // Without a current match refTime keeps its old value and the result is FALSE.
    if (Found())
        refTime = CTime(m_found.ftLastWriteTime);
    return Found() != nullptr;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    if (Found())
        refTime = CTime(m_found.ftLastAccessTime);
    return Found() != nullptr;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    if (Found())
        refTime = CTime(m_found.ftCreationTime);
    return Found() != nullptr;
}

BOOL CFileFind::IsDots() const
{
    return IsDirectory() &&
           (std::strcmp(m_found.cFileName, ".") == 0 || std::strcmp(m_found.cFileName, "..") == 0);
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    // All bits of the mask must be set, so a mask of two attributes needs both, and a zero mask
    // accepts any current match.
    return Found() && (m_found.dwFileAttributes & dwMask) == dwMask;
}
