/*
 * Holds one frame as a single block: index, then picture, then sound. Records come in ready made
 * through Create, or are put together by Build, which Convert also uses for older frames. Either
 * way CheckRecord judges the block before m_buffer takes it, so the rules for a valid record stand
 * in one place.
 */
#include "qdb/QFrame2.h"

#include "qdb/QCodecTable.h"
#include "qdb/QFrame.h"

#include "QdbTrace.h"

#include <atomic>
#include <cstring>

namespace
{
// One count for the whole process, raised by CheckRecord for oversized picture dimensions alone;
// other refusals leave it as it is.
std::atomic<unsigned long> g_nRefusedPictureSizes{0};
}

unsigned long CQFrame2::GetRefusedPictureSizes()
{
    return g_nRefusedPictureSizes;
}

CQFrame2::~CQFrame2()
{
    Destroy();
}

BOOL CQFrame2::CheckRecord(const BYTE* pData, size_t nLength)
{
    if (!pData || nLength < sizeof(tagBOX_INDEX2))
    {
        QdbTrace("frame refused: %zu bytes, shorter than its index", nLength);
        return FALSE;
    }
    // The length check above makes this copy possible; the fields are judged from the copy, so
    // pData needs no alignment.
    tagBOX_INDEX2 index;
    memcpy(&index, pData, sizeof(index));
    if (index.dwMagic != QFRAME2_MAGIC)
    {
        QdbTrace("frame refused: not a frame record (magic %08x)", index.dwMagic);
        return FALSE;
    }
    if (index.dwVideoLength > QFRAME_MAX_VIDEO || index.dwAudioLength > QFRAME_MAX_AUDIO)
    {
        QdbTrace("frame refused: picture %u or sound %u bytes over the limit", index.dwVideoLength,
                 index.dwAudioLength);
        return FALSE;
    }
    // Three lengths must agree: the bytes given, the sum of the parts and the size in the index. A
    // picture of 1000 and sound of 200 bytes need exactly the index size plus 1200; one byte more
    // or less is refused.
    const size_t nNeed = sizeof(tagBOX_INDEX2) + size_t(index.dwVideoLength) + index.dwAudioLength;
    if (nNeed != nLength || index.dwRecordSize != nLength)
    {
        QdbTrace("frame refused: %zu bytes, its index says %zu (record size %u)", nLength, nNeed,
                 index.dwRecordSize);
        return FALSE;
    }
    if (index.wWidth > QPICTURE_MAX_WIDTH || index.wHeight > QPICTURE_MAX_HEIGHT)
    {
        ++g_nRefusedPictureSizes;
        QdbTrace("frame refused: picture %ux%u larger than any shown", index.wWidth, index.wHeight);
        return FALSE;
    }
    // The codec byte counts only where there is a picture to decode: a frame with sound alone
    // passes with any value here.
    if (index.dwPicture && index.dwVideoLength && !QFindCodec(index.byCodec))
    {
        QdbTrace("frame refused: unknown codec byte %u", index.byCodec);
        return FALSE;
    }
    if (QFrameIdCamera(index.id) >= QDB_MAX_CAMERA)
    {
        QdbTrace("frame refused: camera %u", QFrameIdCamera(index.id));
        return FALSE;
    }
    return TRUE;
}

BOOL CQFrame2::Create(BYTE* pData, DWORD dwLength, int nCopy)
{
    return m_buffer.Take(pData, dwLength, nCopy, CheckRecord(pData, dwLength));
}

BOOL CQFrame2::Build(const CSIBoxIndex& index, const BYTE* pVideo, DWORD dwVideoLength,
                     const BYTE* pAudio, DWORD dwAudioLength)
{
    // Emptied before the arguments are checked, so a refused build leaves no former frame behind.
    // The picture and sound passed in must therefore not lie in this frame's own record.
    Destroy();
    if (dwVideoLength > QFRAME_MAX_VIDEO || dwAudioLength > QFRAME_MAX_AUDIO ||
        (dwVideoLength && !pVideo) || (dwAudioLength && !pAudio))
    {
        QdbTrace("frame not built: picture %u or sound %u bytes", dwVideoLength, dwAudioLength);
        return FALSE;
    }
    // The caller's index gives the descriptive fields; lengths, record size and magic are set
    // here, so they match the block whatever the caller left in them.
    CSIBoxIndex head = index;
    head.dwVideoLength = dwVideoLength;
    head.dwAudioLength = dwAudioLength;
    head.dwRecordSize = DWORD(sizeof(head)) + dwVideoLength + dwAudioLength;
    head.dwMagic = QFRAME2_MAGIC;
    BYTE* pRecord = new BYTE[head.dwRecordSize];
    memcpy(pRecord, &head, sizeof(head));
    if (dwVideoLength)
        memcpy(pRecord + sizeof(head), pVideo, dwVideoLength);
    if (dwAudioLength)
        memcpy(pRecord + sizeof(head) + dwVideoLength, pAudio, dwAudioLength);
    // The record is not freed here after Take, not even when the check fails: it is the buffer's
    // from then on.
    if (m_buffer.Take(pRecord, head.dwRecordSize, 0, CheckRecord(pRecord, head.dwRecordSize)))
        return TRUE;
    Destroy();
    return FALSE;
}

void CQFrame2::Destroy()
{
    m_buffer.Clear();
    m_pPicture = nullptr;
}

CSIBoxIndex* CQFrame2::GetIndex() const
{
    return m_buffer.GetIndex();
}

BOOL CQFrame2::GetVideoBuffer(BYTE** ppData, DWORD* pdwLength) const
{
    return m_buffer.GetVideoBuffer(ppData, pdwLength);
}

BOOL CQFrame2::GetAudioBuffer(BYTE** ppData, DWORD* pdwLength) const
{
    return m_buffer.GetAudioBuffer(ppData, pdwLength);
}

BOOL CQFrame2::GetBuffer(BYTE** ppData, DWORD* pdwLength) const
{
    return m_buffer.GetBuffer(ppData, pdwLength);
}

BOOL CQFrame2::Convert(CQFrame& oldFrame, CQFrame2& newFrame, const CQIFManager& siteInfo)
{
    // Cleared first, so each failure below leaves newFrame empty. On success Build has copied
    // picture and sound, and newFrame does not depend on oldFrame.
    newFrame.Destroy();
    const tagBOX_INDEX* pOldIndex = oldFrame.GetIndex();
    BYTE* pVideo = nullptr;
    BYTE* pAudio = nullptr;
    DWORD dwVideo = 0;
    DWORD dwAudio = 0;
    CSIBoxIndex index;
    if (!pOldIndex || !oldFrame.GetVideoBuffer(&pVideo, &dwVideo) ||
        !oldFrame.GetAudioBuffer(&pAudio, &dwAudio) || !index.Convert(*pOldIndex, siteInfo))
        return FALSE;
    return newFrame.Build(index, pVideo, dwVideo, pAudio, dwAudio);
}
