// CBackupMedia: the station's list of backup media, read from its media list file; media added
// during a run stay in memory. One thread uses an object at a time.
#pragma once

#include "setup/BackupRecords.h"
#include "win/WinTypes.h"

#include <string>
#include <vector>

class CBackupMedia
{
public:
    static constexpr int MAX_MEDIA = 256;

    // Reads the list at path (a design path). FALSE, leaving the list empty, when the file is
    // missing or is not a whole media list.
    BOOL Create(LPCSTR path);
    // An empty list.
    BOOL Create();
    BOOL Parse(const void* pData, size_t size, std::string* error);

    // The first index from nFrom on whose medium is in use, or -1.
    int GetNextActiveItem(int nFrom) const;
    BOOL GetItem(int nIndex, tagBACKUP_MEDIA* pMedia) const;
    // The new medium's index, or -1 when the list is full or the medium has no type.
    int AddMedia(const tagBACKUP_MEDIA& media);
    int GetCount() const { return static_cast<int>(m_items.size()); }
    // The file's bytes.
    std::vector<BYTE> Build() const;

private:
    BOOL TerminateTexts();

    std::vector<tagBACKUP_MEDIA> m_items;
};
