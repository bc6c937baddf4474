// Frames of one period read from the box files of a data set's folder ("NS<n>.qbx": a box header
// followed by frame records), as a backup reads them: boxes that touch the period in time order,
// the frames of the chosen cameras inside it.
#pragma once

#include "qdb/QDBFormat.h"
#include "qdb/QThreadBackup.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CBackupBoxSource : public IBackupFrameSource
{
public:
    // Lists the boxes of the folder (Linux path) that touch the period; a box whose header is
    // damaged is left out with a trace. FALSE when the folder cannot be read.
    BOOL Open(const std::string& folder, const CQTime& start, const CQTime& end, DWORD dwMask);

    int ReadNext(CQFrame2& frame) override;
    std::vector<std::string> GetFiles() override;

    // Reads and checks a box header. FALSE for a file that holds none.
    static BOOL ReadHeader(FILE* pFile, tagBOX_FILE_INDEXHDR2& header);

    // A record at most this long is read: the largest picture and sound a record may hold.
    static constexpr DWORD MAX_RECORD = sizeof(tagBOX_INDEX2) + QFRAME_MAX_VIDEO + QFRAME_MAX_AUDIO;

private:
    struct Box
    {
        std::string path;
        CQTime start;
        DWORD dwDataSize;
    };
    // Next record of the current box; BACKUP_SOURCE_END when it has no more.
    int ReadRecord(CQFrame2& frame);

    std::vector<Box> m_boxes;
    size_t m_nextBox = 0;
    struct FileCloser
    {
        void operator()(FILE* f) const { fclose(f); }
    };
    std::unique_ptr<FILE, FileCloser> m_pFile;
    DWORD m_dwLeft = 0; // data bytes left in the current box
    CQTime m_start, m_end;
    DWORD m_dwMask = 0;
};
