// CFileFind: the entries of a folder that match a name with wildcards, as in "C:\QDB\*.dat"
// (see FindFirstFile for the matching, the order and the "." and ".." entries). FindNextFile
// must be called before the first entry is read, and returns FALSE when the entry it moved to
// is the last one.
#pragma once

#include "afx/Object.h"
#include "afx/String.h"
#include "afx/Time.h"
#include "win/File.h"

class CFileFind : public CObject
{
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind() = default;
    ~CFileFind() override;

    // A null name lists everything in the current folder ("*.*").
    virtual BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
    virtual BOOL FindNextFile();
    void Close();

    // The entry's name, its path (the folder as given, a backslash, the name) and its name
    // without the extension.
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;
    virtual CString GetFileTitle() const;
    // The folder as given to FindFile, without the name with wildcards.
    virtual CString GetRoot() const { return m_strRoot; }
    ULONGLONG GetLength() const;
    BOOL GetLastWriteTime(CTime& refTime) const;
    BOOL GetLastAccessTime(CTime& refTime) const;
    BOOL GetCreationTime(CTime& refTime) const;

    BOOL IsDots() const;
    // TRUE when the entry has every FILE_ATTRIBUTE_* bit of the mask.
    virtual BOOL MatchesMask(DWORD dwMask) const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
    BOOL IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
    BOOL IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
    BOOL IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }

private:
    // The entry FindNextFile moved to, or null before it.
    const WIN32_FIND_DATA* Found() const { return m_bFound ? &m_found : nullptr; }

    HANDLE m_hContext = nullptr;
    CString m_strRoot;
    WIN32_FIND_DATA m_found = {};
    WIN32_FIND_DATA m_next = {};
    bool m_bFound = false;
    bool m_bHaveNext = false;
};
