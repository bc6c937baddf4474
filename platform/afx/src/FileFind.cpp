#include "afx/FileFind.h"

#include "win/Path.h"
#include "win/WinError.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

namespace
{
char Fold(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}
} // namespace

BOOL CFileFind::MatchesWildcard(LPCSTR pattern, LPCSTR name)
{
    if (!pattern || !name)
        return FALSE;
    if (std::strcmp(pattern, "*.*") == 0)
        return TRUE;
    // Iterative match with one back-tracking point per "*": linear in practice, never recursive.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name)
    {
        if (*pattern == '*')
        {
            star = pattern++;
            resume = name;
        }
        else if (*pattern == '?' || (*pattern && Fold(*pattern) == Fold(*name)))
        {
            ++pattern;
            ++name;
        }
        else if (star)
        {
            pattern = star + 1;
            name = ++resume;
        }
        else
        {
            return FALSE;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    Close();
    CString spec(pstrName && *pstrName ? pstrName : "*.*");
    int cut = std::max(spec.ReverseFind('\\'), spec.ReverseFind('/'));
    CString pattern = spec.Mid(cut + 1);
    m_strRoot = cut >= 0 ? spec.Left(cut) : CString();
    // "C:\" keeps its separator; "\" alone is the station root.
    std::string folder = win::NativePath(cut >= 0 ? spec.Left(cut + 1).GetString() : ".");
    DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str());
    if (!dir)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    while (struct dirent* e = readdir(dir))
    {
        if (!MatchesWildcard(pattern, e->d_name))
            continue;
        struct stat st;
        std::string full = folder + "/" + e->d_name;
        if (::stat(full.c_str(), &st) != 0)
            continue; // a dangling link or an entry removed meanwhile
        m_entries.push_back({CString(e->d_name), static_cast<ULONGLONG>(st.st_size), st.st_mtime,
                             st.st_atime, st.st_ctime, S_ISDIR(st.st_mode),
                             (st.st_mode & S_IWUSR) == 0});
    }
    closedir(dir);
    if (m_entries.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    std::sort(m_entries.begin(), m_entries.end(),
              [](const Entry& a, const Entry& b)
              {
                  int c = a.name.CompareNoCase(b.name);
                  return c != 0 ? c < 0 : a.name < b.name;
              });
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (m_nNext < m_entries.size())
        ++m_nNext;
    m_bStarted = true;
    return m_nNext < m_entries.size();
}

void CFileFind::Close()
{
    m_entries.clear();
    m_strRoot.Empty();
    m_nNext = 0;
    m_bStarted = false;
}

const CFileFind::Entry* CFileFind::Current() const
{
    if (!m_bStarted || m_nNext == 0 || m_nNext > m_entries.size())
        return nullptr;
    return &m_entries[m_nNext - 1];
}

CString CFileFind::GetFileName() const
{
    const Entry* e = Current();
    return e ? e->name : CString();
}

CString CFileFind::GetFilePath() const
{
    const Entry* e = Current();
    if (!e)
        return CString();
    return m_strRoot.IsEmpty() ? e->name : m_strRoot + "\\" + e->name;
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetRoot() const
{
    return m_strRoot;
}

ULONGLONG CFileFind::GetLength() const
{
    const Entry* e = Current();
    return e ? e->size : 0;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    const Entry* e = Current();
    if (e)
        refTime = CTime(e->mtime);
    return e != nullptr;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    const Entry* e = Current();
    if (e)
        refTime = CTime(e->atime);
    return e != nullptr;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    const Entry* e = Current();
    if (e)
        refTime = CTime(e->ctime);
    return e != nullptr;
}

BOOL CFileFind::IsDots() const
{
    const Entry* e = Current();
    return e && e->directory && (e->name == "." || e->name == "..");
}

BOOL CFileFind::IsDirectory() const
{
    const Entry* e = Current();
    return e && e->directory;
}

BOOL CFileFind::IsReadOnly() const
{
    const Entry* e = Current();
    return e && e->readOnly;
}

BOOL CFileFind::IsHidden() const
{
    // Linux hides names that start with a dot; the dots entries themselves are not hidden.
    const Entry* e = Current();
    return e && e->name.GetAt(0) == '.' && !IsDots();
}

BOOL CFileFind::IsNormal() const
{
    const Entry* e = Current();
    return e && !e->directory && !e->readOnly && !IsHidden();
}
