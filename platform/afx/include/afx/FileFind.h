// CFileFind: lists the entries of a folder that match a name with wildcards ("*" and "?",
// letters in either case, "*.*" for everything), as in "C:\QDB\*.dat". Entries come in name
// order; "." and ".." are listed like any entry (IsDots tells them). FindNextFile must be
// called before the first entry is read, and returns FALSE when the entry it moved to is the
// last one.
#pragma once

#include "afx/Object.h"
#include "afx/String.h"
#include "afx/Time.h"

#include <vector>

class CFileFind : public CObject
{
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind() = default;
    ~CFileFind() override = default;

    // A null name lists everything in the current folder ("*.*").
    virtual BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
    virtual BOOL FindNextFile();
    void Close();

    // The entry's name, its path (the folder as given, a backslash, the name) and its name
    // without the extension.
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;
    virtual CString GetFileTitle() const;
    // The folder as given to FindFile, without the wildcard part.
    virtual CString GetRoot() const;
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(CTime& refTime) const;
    BOOL GetLastAccessTime(CTime& refTime) const;
    BOOL GetCreationTime(CTime& refTime) const;

    BOOL IsDots() const;
    BOOL IsDirectory() const;
    BOOL IsReadOnly() const;
    BOOL IsHidden() const;
    BOOL IsNormal() const;
    BOOL IsArchived() const { return FALSE; }
    BOOL IsSystem() const { return FALSE; }
    BOOL IsTemporary() const { return FALSE; }
    BOOL IsCompressed() const { return FALSE; }

    // Wildcard match of one name, letters in either case.
    static BOOL MatchesWildcard(LPCSTR pattern, LPCSTR name);

private:
    struct Entry
    {
        CString name;
        ULONGLONG size;
        time_t mtime, atime, ctime;
        bool directory, readOnly;
    };
    const Entry* Current() const;

    CString m_strRoot;
    std::vector<Entry> m_entries;
    size_t m_nNext = 0; // index of the entry FindNextFile moves to
    bool m_bStarted = false;
};
