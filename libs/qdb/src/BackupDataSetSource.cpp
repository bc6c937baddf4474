/*
 * Reads the frames of a recorded data set for a period and a camera mask, and lists the box files
 * that overlap the period. Open sets up the reader, collects the files and lets KeyFrameStart move
 * the starting point back where a camera's first picture depends on an earlier key frame. ReadNext
 * seeks to that point on its first call and then reads forward until a frame lies past the end.
 */
#include "qdb/BackupDataSetSource.h"

#include "qdb/BoxFileList.h"
#include "win/Path.h"

#include <algorithm>

namespace
{
// How far into the period the first picture of each camera is looked for, and how far before
// the start its key frame may lie: a recorder puts key frames much closer together.
constexpr LONGLONG kKeyLookCSec = 60 * 100;
} // namespace

BOOL CBackupDataSetSource::Open(const tagBACKUP_SOURCE& source, const CQIFManager* pSiteInfo)
{
    m_start = source.start;
    m_end = source.end;
    m_bStarted = false;
    m_files.clear();
    if (m_reader.Create(source.dataPath.c_str(), source.siteSUID, pSiteInfo) != 0)
        return FALSE;
    m_reader.SetCameraSelect(source.dwCameraMask);
    CBoxFileList boxes;
    if (!boxes.Load(source.dataPath.c_str()))
        return FALSE;
    for (int i = 0; i < boxes.GetCount(); ++i)
    {
        const tagBOXFILEENTRY* pBox = boxes.GetAt(i);
        if (pBox->nSortValue < 0 || pBox->nRecordCount < 1 || pBox->last < m_start ||
            pBox->first > m_end)
            continue;
        // The data file first: a copy cut short never leaves an index without its data.
        const std::string path = win::NativePath(pBox->szPath);
        m_files.push_back({path + QBIX_DATA_EXT, pBox->first});
        m_files.push_back({path + QBIX_INDEX_EXT, pBox->first});
    }
    // This comes after SetCameraSelect, so the search runs under the same camera selection as the
    // later reads. It moves the reader, which is why ReadNext begins with a seek to m_from.
    m_from = KeyFrameStart();
    return TRUE;
}

CQTime CBackupDataSetSource::KeyFrameStart()
{
    CQTime from = m_start;
    CQTime lookEnd = m_start;
    lookEnd.OffsetCSecond(kKeyLookCSec);
    lookEnd = std::min(lookEnd, m_end);
    CQTime earliest = m_start;
    earliest.OffsetCSecond(-kKeyLookCSec);
    DWORD dwSeen = 0;
    for (DWORD dwMode = CReadController2::READ_FORWARD | CReadController2::READ_AT_TIME;;
         dwMode = CReadController2::READ_FORWARD)
    {
        CQFrame2* pFrame = nullptr;
        const int nResult = m_reader.ReadFrame(
            dwMode, (dwMode & CReadController2::READ_AT_TIME) ? &m_start : nullptr, -1, nullptr,
            &pFrame);
        const std::unique_ptr<CQFrame2> frame(pFrame);
        if (nResult != 0 || !frame || frame->GetIndex()->GetFrameTime() > lookEnd)
            break;
        const CSIBoxIndex& index = *frame->GetIndex();
        const DWORD dwBit = 1u << index.GetCamera();
        // The camera's bit is set only by a picture, so leading audio does not use up its one
        // look.
        if ((dwSeen & dwBit) || index.IsAudioFrame() || !index.HasPicture())
            continue;
        dwSeen |= dwBit;
        const CQTime key(LONG(QFrameIdDay(index.keyId)), LONG(QFrameIdCSec(index.keyId)));
        // For a start at 12:00:00, a first picture whose key frame lies at 11:59:58 moves from
        // back two seconds; another camera's key at 11:59:59 then changes nothing, and one at
        // 11:58:30 is beyond the 60 second limit and ignored.
        if (!index.IsKeyFrame() && key < from && key >= earliest)
            from = key;
    }
    return from;
}

int CBackupDataSetSource::ReadNext(std::unique_ptr<CQFrame2>& frame)
{
    const DWORD dwMode =
        CReadController2::READ_FORWARD | (m_bStarted ? 0 : DWORD(CReadController2::READ_AT_TIME));
    CQFrame2* pFrame = nullptr;
    const int nResult =
        m_reader.ReadFrame(dwMode, m_bStarted ? nullptr : &m_from, -1, nullptr, &pFrame);
    // The caller's pointer takes over the frame before the result is looked at, so a frame handed
    // back along with an error is not leaked.
    frame.reset(pFrame);
    m_bStarted = true;
    if (nResult == CReadController2::RC_END_OF_DATA)
        return BACKUP_SOURCE_END;
    if (nResult != 0 || !frame)
        return nResult ? nResult : CReadController2::RC_BAD_RECORD;
    // A frame exactly at m_end is still delivered, as are those between m_from and m_start.
    if (frame->GetIndex()->GetFrameTime() > m_end)
    {
        frame.reset();
        return BACKUP_SOURCE_END;
    }
    return 0;
}

std::vector<tagBACKUP_FILE> CBackupDataSetSource::GetFiles()
{
    return m_files;
}
