// Builds the index box file ("<name>.bix") of one box from the frames put in its data file:
// the now-screen store writes one beside each of its boxes, the data-set tools write whole
// data sets with it. The file is saved whole (temporary file, then renamed).
#pragma once

#include "qdb/BoxIndexFormat.h"
#include "qdb/SIBoxIndex.h"

#include <string>
#include <vector>

class CBoxIndexWriter
{
public:
    // nVersion: QBIX_VERSION_40, QBIX_VERSION_60 or QBIX_VERSION_60B (others act as the last).
    CBoxIndexWriter(DWORD dwVersion, DWORD dwBoxNumber, LONG nSortValue, const char* pszSiteCode);

    // A record for the frame whose record lies at dwOffset in the data file, dwLength bytes.
    void Add(const CSIBoxIndex& index, DWORD dwOffset, DWORD dwLength);
    // A record not in use (a place the recorder left empty).
    void AddUnused();
    int GetCount() const { return m_nCount; }
    void Clear();

    // The file's bytes: header and records.
    std::vector<BYTE> Build() const;
    // Saves them under the path (of the program's code or Linux); FALSE on failure.
    BOOL Save(const std::string& path) const;

private:
    DWORD m_dwVersion;
    DWORD m_dwBoxNumber;
    LONG m_nSortValue;
    char m_szSiteCode[32] = {};
    DWORD m_dwCameraMask = 0;
    tagBOX_FRAMEID2 m_firstId{};
    tagBOX_FRAMEID2 m_lastId{};
    int m_nCount = 0;
    std::vector<BYTE> m_records;
};
