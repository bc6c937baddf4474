// Writes one local data set (a site's folder as a recorder, a backup or the station leaves it):
// the site information "qsinfo.qif" and boxes of frame records, each a data file "<name>.qbx"
// and its index box file "<name>.bix" of a chosen form. Every file is saved whole (temporary
// file, then renamed). One thread.
#pragma once

#include "qdb/BoxIndexWriter.h"
#include "qdb/QIFManager.h"

#include <memory>
#include <string>
#include <vector>

class CSimDataSetWriter
{
public:
    // Makes the folder (a Linux path) and writes its site information. False on failure.
    bool Open(const std::string& folder, const tagQDBSITEINFORMATION_3& info);
    // Starts box "<name>.qbx"/"<name>.bix" of the form (QBIX_VERSION_*).
    void BeginBox(const std::string& name, DWORD dwVersion, DWORD dwBoxNumber, LONG nSortValue);
    // Appends a frame record (an index and its data, as CQFrame2 holds it) to the box.
    bool AddFrame(const std::vector<BYTE>& record);
    // A record not in use, as a recorder leaves them.
    void AddUnused();
    // Saves the box's two files. False on failure.
    bool EndBox();
    const std::string& GetFolder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_boxName;
    std::string m_siteCode;
    std::unique_ptr<CBoxIndexWriter> m_pIndex;
    std::vector<BYTE> m_data;
};
