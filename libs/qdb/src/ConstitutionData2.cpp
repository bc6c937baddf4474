/*
 * Gathers a folder, an id and site information with a list of boxes; Reset replaces the former and
 * empties the list that AddBox extends.
 */
#include "qdb/ConstitutionData2.h"

#include <cstring>

void CConstitutionData2::Reset(const std::string& folder, const GUID& suid,
                               const CQIFManager& siteInfo)
{
    m_folder = folder;
    m_suid = suid;
    m_siteInfo = siteInfo;
    m_boxes.clear();
}

void CConstitutionData2::AddBox(const tagBOXFILEENTRY& entry)
{
    Box box;
    // The bound lets a path fill the array without a terminator.
    box.path.assign(entry.szPath, strnlen(entry.szPath, sizeof entry.szPath));
    box.nVersion = entry.nVersion;
    box.nSortValue = entry.nSortValue;
    box.nRecordCount = entry.nRecordCount;
    box.first = entry.first;
    box.last = entry.last;
    m_boxes.push_back(std::move(box));
}
