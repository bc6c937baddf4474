// The station's own recorded data as a peer searches it: box headers read from the box files
// of one folder ("NS<8-digit box number>.qbx", each a box header followed by frame records).
#pragma once

#include "qdb/SIhBoxFileIndex.h"

#include <string>

class CRCSiteRemoteSearch2
{
public:
    CRCSiteRemoteSearch2() = default;
    CRCSiteRemoteSearch2(const CRCSiteRemoteSearch2&) = delete;
    CRCSiteRemoteSearch2& operator=(const CRCSiteRemoteSearch2&) = delete;
    virtual ~CRCSiteRemoteSearch2() = default;

    // 0, or ERROR_PATH_NOT_FOUND when the folder does not exist.
    int Create(LPCSTR pszFolder);
    void Close();
    BOOL IsCreated() const { return !m_folder.empty(); }

    // The header of the box the identifier names. 0, or ERROR_NOT_READY before Create,
    // ERROR_FILE_NOT_FOUND for a box that is not there, ERROR_INVALID_DATA for a file that does
    // not hold that box's header.
    int GetBoxHeader(const tagIDENTIFY& id, CSIhBoxFileIndex& header);

private:
    std::string m_folder; // Linux path
};
