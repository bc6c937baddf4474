/*
 * Queues frame pointers under a lock and owns them until GetFrame hands the oldest to the caller,
 * who must then delete it. RemoveAll deletes those still waiting.
 */
#include "qdb/BufferPlay2.h"

#include "afx/SingleLock.h"
#include "qdb/QUtil.h"

BOOL CBufferPlay2::Create(int /*nBlockFrames*/, int /*nGrow*/, int nMaxFrames)
{
    CSingleLock guard(&m_lock, TRUE);
    // Zero means no limit, and a negative limit counts as zero.
    m_nMaxFrames = nMaxFrames < 0 ? 0 : nMaxFrames;
    return TRUE;
}

int CBufferPlay2::PutFrame(CQFrame2* pFrame, int nTakeOver, int /*nReserved*/)
{
    if (!pFrame)
        return RC_EMPTY;
    CSingleLock guard(&m_lock, TRUE);
    if (m_nMaxFrames && int(m_frames.size()) >= m_nMaxFrames)
        return RC_FULL;
    // With nTakeOver set the queue keeps the caller's own pointer, otherwise a copy. A nonzero
    // return queues nothing, so the frame remains the caller's.
    CQFrame2* pHeld = pFrame;
    if (!nTakeOver && !CQUtil::CopyQFrame(&pHeld, pFrame))
        return RC_EMPTY;
    m_frames.push_back(pHeld);
    return 0;
}

int CBufferPlay2::GetFrame(CQFrame2** ppFrame)
{
    CSingleLock guard(&m_lock, TRUE);
    if (!ppFrame || m_frames.empty())
        return RC_EMPTY;
    *ppFrame = m_frames.front();
    m_frames.pop_front();
    return 0;
}

int CBufferPlay2::GetItemCount()
{
    CSingleLock guard(&m_lock, TRUE);
    return int(m_frames.size());
}

BOOL CBufferPlay2::GetBufferStatus(int nWhat, int* pnValue)
{
    if (nWhat != STATUS_ITEM_COUNT || !pnValue)
        return FALSE;
    *pnValue = GetItemCount();
    return TRUE;
}

void CBufferPlay2::RemoveAll()
{
    CSingleLock guard(&m_lock, TRUE);
    for (CQFrame2* pFrame : m_frames)
        delete pFrame;
    m_frames.clear();
}
