/*
 * Delivers the frames of a folder of .qbx box files that fall in a time period and a camera mask.
 * Open reads just the headers, keeps the boxes that can matter and sorts them by start time.
 * ReadNext then walks that list with one box open at a time, taking records from ReadRecord until
 * one passes the frame's own time and camera test. The list position, the open file and the bytes
 * left in it carry over between calls, so Open comes first and reading goes only forward.
 */
#include "qdb/BackupBoxSource.h"

#include "QdbTrace.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace
{
constexpr char kBoxSuffix[] = ".qbx";

CQTime TimeOf(const tagBOX_FRAMEID2& id)
{
    return CQTime(LONG(QFrameIdDay(id)), LONG(QFrameIdCSec(id)));
}
} // namespace

BOOL CBackupBoxSource::ReadHeader(FILE* pFile, tagBOX_FILE_INDEXHDR2& header)
{
    return fseek(pFile, 0, SEEK_SET) == 0 && fread(&header, sizeof header, 1, pFile) == 1 &&
           header.dwMagic == QBOXHDR2_MAGIC && header.dwVersion == QBOXHDR2_VERSION;
}

BOOL CBackupBoxSource::Open(const std::string& folder, const CQTime& start, const CQTime& end,
                            DWORD dwMask)
{
    // All state is reset before the folder is tried, so after a failed Open the list is empty and
    // ReadNext reports the end at once.
    m_boxes.clear();
    m_nextBox = 0;
    m_pFile.reset();
    m_dwLeft = 0;
    m_start = start;
    m_end = end;
    m_dwMask = dwMask;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
    {
        QdbTrace("backup source %s not read: %s", folder.c_str(), error.message().c_str());
        return FALSE;
    }
    for (const fs::directory_entry& entry : it)
    {
        if (entry.path().extension() != kBoxSuffix || !entry.is_regular_file(error))
            continue;
        const std::string path = entry.path().string();
        std::unique_ptr<FILE, FileCloser> pFile(fopen(path.c_str(), "rb"));
        tagBOX_FILE_INDEXHDR2 header{};
        if (!pFile || !ReadHeader(pFile.get(), header))
        {
            QdbTrace("backup source: %s holds no box header", path.c_str());
            continue;
        }
        // A box whose size disagrees with its file is read only as far as the file goes.
        const uintmax_t fileSize = entry.file_size(error);
        // With 5000 bytes claimed by the header and 3000 in the file after it, dataSize is 3000. A
        // file no longer than its header gives 0 and is left out below.
        const uintmax_t dataSize =
            fileSize > sizeof header
                ? std::min<uintmax_t>(header.dwDataSize, fileSize - sizeof header)
                : 0;
        // A coarse test of whole boxes, inclusive at both ends: for a period from 10:00 to 11:00,
        // a box ending at 10:00 stays and one ending at 09:59 goes.
        if (!header.dwFrameCount || !dataSize || TimeOf(header.end) < start ||
            TimeOf(header.start) > end || !(header.dwCameraMask & dwMask))
            continue;
        m_boxes.push_back({path, TimeOf(header.start), DWORD(dataSize)});
    }
    std::sort(m_boxes.begin(), m_boxes.end(),
              [](const Box& a, const Box& b) { return a.start < b.start; });
    return TRUE;
}

std::vector<std::string> CBackupBoxSource::GetFiles()
{
    std::vector<std::string> files;
    for (const Box& box : m_boxes)
        files.push_back(box.path);
    return files;
}

int CBackupBoxSource::ReadNext(CQFrame2& frame)
{
    for (;;)
    {
        if (!m_pFile)
        {
            if (m_nextBox >= m_boxes.size())
                return BACKUP_SOURCE_END;
            // The position moves on before the open, so a box that fopen refuses is not tried
            // again: the next call takes the following one.
            const Box& box = m_boxes[m_nextBox++];
            m_pFile.reset(fopen(box.path.c_str(), "rb"));
            if (!m_pFile ||
                fseek(m_pFile.get(), long(sizeof(tagBOX_FILE_INDEXHDR2)), SEEK_SET) != 0)
            {
                QdbTrace("backup source: %s not opened", box.path.c_str());
                return ERROR_READ_FAULT;
            }
            m_dwLeft = box.dwDataSize;
        }
        const int nResult = ReadRecord(frame);
        if (nResult == BACKUP_SOURCE_END)
        {
            m_pFile.reset();
            continue;
        }
        if (nResult != 0)
            return nResult;
        const CSIBoxIndex* pIndex = frame.GetIndex();
        const CQTime time = pIndex->GetFrameTime();
        if (time >= m_start && time <= m_end && (m_dwMask & (1u << pIndex->GetCamera())))
            return 0;
        frame.Destroy();
    }
}

int CBackupBoxSource::ReadRecord(CQFrame2& frame)
{
    if (m_dwLeft < sizeof(tagBOX_INDEX2))
        return BACKUP_SOURCE_END;
    tagBOX_INDEX2 index{};
    if (fread(&index, sizeof index, 1, m_pFile.get()) != 1)
        return ERROR_READ_FAULT;
    // The lower bound keeps the subtraction for nRest from wrapping, MAX_RECORD limits the
    // allocation, and m_dwLeft keeps the record inside its box. Without a believable size the
    // start of the next record is unknown, so the rest of the box is given up and ReadNext goes on
    // to the next box.
    if (index.dwMagic != QFRAME2_MAGIC || index.dwRecordSize < sizeof index ||
        index.dwRecordSize > MAX_RECORD || index.dwRecordSize > m_dwLeft)
    {
        QdbTrace("backup source: a damaged record ends its box");
        return BACKUP_SOURCE_END;
    }
    std::unique_ptr<BYTE[]> pData(new BYTE[index.dwRecordSize]);
    std::memcpy(pData.get(), &index, sizeof index);
    const size_t nRest = index.dwRecordSize - sizeof index;
    if (nRest && fread(pData.get() + sizeof index, nRest, 1, m_pFile.get()) != 1)
        return ERROR_READ_FAULT;
    m_dwLeft -= index.dwRecordSize;
    // The frame adopts the block even when it refuses the record.
    if (!frame.Create(pData.release(), index.dwRecordSize, 0))
    {
        frame.Destroy();
        return BACKUP_SOURCE_END;
    }
    return 0;
}
