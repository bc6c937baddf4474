/*
 * Accepts a frame in the older record layout when its length agrees with the lengths its own index
 * claims. Both SetBuffer forms end in one check, whose verdict goes to m_buffer with the data; the
 * getters just read from that buffer.
 */
#include "qdb/QFrame.h"

#include "QdbTrace.h"

#include <cstring>

namespace
{
// Length of the record its index describes, or 0 when the index cannot be right.
size_t ClaimedLength(const BYTE* pData)
{
    // Copied out, since pData need not be aligned for the struct.
    tagBOX_INDEX index;
    memcpy(&index, pData, sizeof(index));
    if (index.dwVideoLength > QFRAME_MAX_VIDEO || index.dwAudioLength > QFRAME_MAX_AUDIO)
    {
        QdbTrace("older frame refused: picture %u or sound %u bytes over the limit",
                 index.dwVideoLength, index.dwAudioLength);
        return 0;
    }
    return sizeof(tagBOX_INDEX) + size_t(index.dwVideoLength) + index.dwAudioLength;
}
} // namespace

CQFrame::~CQFrame()
{
    Clear();
}

BOOL CQFrame::SetBuffer(BYTE* pData, DWORD dwLength, int nCopy)
{
    BOOL bValid = pData && dwLength >= sizeof(tagBOX_INDEX);
    if (!bValid)
        QdbTrace("older frame refused: %u bytes, shorter than its index", dwLength);
    else if (ClaimedLength(pData) != dwLength)
    {
        QdbTrace("older frame refused: %u bytes, its index says otherwise", dwLength);
        bValid = FALSE;
    }
    return m_buffer.Take(pData, dwLength, nCopy, bValid);
}

BOOL CQFrame::SetBuffer(BYTE* pData, int nCopy)
{
    if (!pData)
        return SetBuffer(pData, 0, nCopy);
    // With no length given, the index is the sole witness: pData must hold at least a whole index.
    // A refused index gives length 0, which the other form turns down.
    const size_t nLength = ClaimedLength(pData);
    return SetBuffer(pData, DWORD(nLength), nCopy);
}

void CQFrame::Clear()
{
    m_buffer.Clear();
}

const tagBOX_INDEX* CQFrame::GetIndex() const
{
    return m_buffer.GetIndex();
}

BOOL CQFrame::GetVideoBuffer(BYTE** ppData, DWORD* pdwLength) const
{
    return m_buffer.GetVideoBuffer(ppData, pdwLength);
}

BOOL CQFrame::GetAudioBuffer(BYTE** ppData, DWORD* pdwLength) const
{
    return m_buffer.GetAudioBuffer(ppData, pdwLength);
}
