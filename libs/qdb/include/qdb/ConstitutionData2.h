// What a local data set is made of: its folder, its site and its boxes in play order. Filled
// once by the read controller that opens the data set and read-only afterwards.
#pragma once

#include "qdb/BoxFileList.h"
#include "qdb/QIFManager.h"

#include <string>
#include <vector>

class CConstitutionData2
{
public:
    struct Box
    {
        std::string path; // a Linux path without the extension
        int nVersion = 0;
        int nSortValue = 0;
        int nRecordCount = 0;
        CQTime first;
        CQTime last;
    };

    void Reset(const std::string& folder, const GUID& suid, const CQIFManager& siteInfo);
    void AddBox(const tagBOXFILEENTRY& entry);

    const std::string& GetFolder() const { return m_folder; }
    const GUID& GetSiteSUID() const { return m_suid; }
    const CQIFManager& GetSiteInformation() const { return m_siteInfo; }
    int GetBoxCount() const { return int(m_boxes.size()); }
    const Box& GetBox(int nIndex) const { return m_boxes[size_t(nIndex)]; }

private:
    std::string m_folder;
    GUID m_suid{};
    CQIFManager m_siteInfo;
    std::vector<Box> m_boxes;
};
