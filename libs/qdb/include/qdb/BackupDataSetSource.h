// The recorded data a backup reads from a local data set: the boxes (index box file and data
// file) that touch the period, and the frames of the chosen cameras inside it in time order,
// through the data set's read controller. When a camera's first picture of the period depends
// on a key frame before the start, the frames are read from that key frame on, so the picture
// can be decoded.
#pragma once

#include "qdb/QThreadBackup.h"
#include "qdb/ReadController2.h"

#include <string>
#include <vector>

class CBackupDataSetSource : public IBackupFrameSource
{
public:
    // Opens the data set of the source's folder. FALSE when it holds no readable box.
    BOOL Open(const tagBACKUP_SOURCE& source, const CQIFManager* pSiteInfo);

    int ReadNext(std::unique_ptr<CQFrame2>& frame) override;
    std::vector<tagBACKUP_FILE> GetFiles() override;

private:
    // The earliest key frame before the start that a chosen camera's first picture needs, or
    // the start.
    CQTime KeyFrameStart();

    CReadController2 m_reader;
    std::vector<tagBACKUP_FILE> m_files;
    CQTime m_start, m_end;
    CQTime m_from; // where the frames are read from
    bool m_bStarted = false;
};
