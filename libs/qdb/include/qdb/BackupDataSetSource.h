// The recorded data a backup reads from a local data set: the boxes (index box file and data
// file) that touch the period, and the frames of the chosen cameras inside it in time order,
// through the data set's read controller.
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
    CReadController2 m_reader;
    std::vector<tagBACKUP_FILE> m_files;
    CQTime m_start, m_end;
    bool m_bStarted = false;
};
