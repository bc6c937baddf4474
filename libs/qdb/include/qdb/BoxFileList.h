// The index box files ("*.bix") of one data-set folder, each with its form, sort value, record
// count and the times of its first and last record, ordered by sort value. Used by the search
// source choice to tell a data set's period before anything plays, and by the local sources to
// find their boxes. Results follow the Win32 convention: FALSE with the last error set.
#pragma once

#include "qdb/BoxIndexFormat.h"
#include "tools/QTime.h"

#include <memory>
#include <vector>

class CQIFManager;

struct tagBOXFILEENTRY
{
    char szPath[260]; // the box file's path without ".bix"
    int nVersion;
    int nSortValue;
    int nRecordCount; // bounded by what the file holds
    CQTime first;
    CQTime last;
};

class CBoxFileList
{
public:
    // A folder lists at most this many boxes (the rest are not looked at).
    static constexpr int MAX_ENTRIES = 32768;
    // Last error when no box file could be read.
    static constexpr DWORD ERROR_NO_BOX_FILES = 1169; // ERROR_NO_MATCH

    CBoxFileList() = default;
    CBoxFileList(const CBoxFileList&) = delete;
    CBoxFileList& operator=(const CBoxFileList&) = delete;
    ~CBoxFileList() = default;

    // Reads the header of every box file of the folder. FALSE with the last error:
    // ERROR_ALREADY_INITIALIZED (loaded before), ERROR_INVALID_PARAMETER (no folder),
    // ERROR_PATH_NOT_FOUND (not a folder), ERROR_NO_BOX_FILES (no readable box file).
    BOOL Load(LPCSTR pszFolder);
    int GetCount() const { return int(m_entries.size()); }
    // Null outside 0..GetCount()-1.
    const tagBOXFILEENTRY* GetAt(int nIndex) const;

    // The entries Load would give first and last among the boxes that hold records (sort value
    // not negative, record count above 0), each as ReadEntry reads it; of the other boxes only
    // the first bytes are read (a drive's scan reads thousands of folders). pSiteInfo: the
    // folder's own site information, null when it has none. FALSE with the last error as Load,
    // ERROR_NO_BOX_FILES also when no box holds records.
    static BOOL FindRecordedEnds(LPCSTR pszFolder, const CQIFManager* pSiteInfo,
                                 tagBOXFILEENTRY* pFirst, tagBOXFILEENTRY* pLast);

    // Reads one box file's header into an entry (its path, times, count and form): 0, or
    // ERROR_INVALID_PARAMETER (short header, unknown form), ERROR_INVALID_DATA (short header of
    // its form, or a version-0x100 box without its folder's site information).
    // pSiteInfo: the folder's site information, null when it has none.
    static DWORD ReadEntry(LPCSTR pszBoxPath, const CQIFManager* pSiteInfo,
                           tagBOXFILEENTRY* pEntry);

private:
    std::vector<std::unique_ptr<tagBOXFILEENTRY>> m_entries;
    bool m_bLoaded = false;
};
