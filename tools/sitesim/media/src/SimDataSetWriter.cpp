/*
 * Builds recorded boxes in memory and saves each as a data file, holding the frame records end to
 * end, and an index file that locates them. Open comes first, since the later calls use its folder
 * and site code. After that a box takes BeginBox, then AddFrame or AddUnused, then EndBox, which
 * saves it and drops it from memory.
 */
#include "simmedia/SimDataSetWriter.h"

#include "qdb/SIBoxIndex.h"
#include "win/AtomicFileWriter.h"

#include <cstring>
#include <filesystem>

bool CSimDataSetWriter::Open(const std::string& folder, const tagQDBSITEINFORMATION_3& info)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    m_folder = folder;
    // The code may fill its whole array without a terminator, so the array size bounds the length.
    m_siteCode.assign(info.szSiteCode, strnlen(info.szSiteCode, sizeof info.szSiteCode));
    CQIFManager writer;
    return !error && writer.WriteQIF((folder + "/qsinfo.qif").c_str(), &info);
}

void CSimDataSetWriter::BeginBox(const std::string& name, DWORD dwVersion, DWORD dwBoxNumber,
                                 LONG nSortValue)
{
    m_boxName = name;
    m_pIndex =
        std::make_unique<CBoxIndexWriter>(dwVersion, dwBoxNumber, nSortValue, m_siteCode.c_str());
    m_data.clear();
}

bool CSimDataSetWriter::AddFrame(const std::vector<BYTE>& record)
{
    if (!m_pIndex || record.size() < sizeof(CSIBoxIndex) ||
        m_data.size() + record.size() > QBIX_MAX_DATA_BYTES)
        return false;
    CSIBoxIndex index;
    memcpy(&index, record.data(), sizeof index);
    const DWORD dwOffset = DWORD(m_data.size());
    // The record carries its own position too: after records of 500 and 300 bytes, the third gets
    // 800 in its header and its index entry.
    index.dwBoxPos = dwOffset;
    m_data.insert(m_data.end(), record.begin(), record.end());
    memcpy(m_data.data() + dwOffset, &index, sizeof index);
    m_pIndex->Add(index, dwOffset, DWORD(record.size()));
    return true;
}

void CSimDataSetWriter::AddUnused()
{
    if (m_pIndex)
        m_pIndex->AddUnused();
}

bool CSimDataSetWriter::EndBox()
{
    if (!m_pIndex)
        return false;
    const std::string stem = m_folder + "/" + m_boxName;
    // The data first: an index is never found without its frames.
    const bool bSaved = win::SaveFileAtomic(stem + QBIX_DATA_EXT, m_data.data(), m_data.size()) &&
                        m_pIndex->Save(stem + QBIX_INDEX_EXT);
    m_pIndex.reset();
    m_data.clear();
    return bSaved;
}
