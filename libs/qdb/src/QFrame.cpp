#include "qdb/QFrame.h"

#include "QdbTrace.h"

#include <cstring>

namespace
{
// Length of the record its index describes, or 0 when the index cannot be right.
size_t ClaimedLength(const BYTE* pData)
{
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
    Clear();
    BOOL bValid = pData && dwLength >= sizeof(tagBOX_INDEX);
    if (!bValid)
        QdbTrace("older frame refused: %u bytes, shorter than its index", dwLength);
    else if (ClaimedLength(pData) != dwLength)
    {
        QdbTrace("older frame refused: %u bytes, its index says otherwise", dwLength);
        bValid = FALSE;
    }
    if (!nCopy)
    {
        m_pBuffer = pData;
        m_dwLength = dwLength;
        m_bValid = bValid;
        return bValid;
    }
    if (!bValid)
        return FALSE;
    m_pBuffer = new BYTE[dwLength];
    memcpy(m_pBuffer, pData, dwLength);
    m_dwLength = dwLength;
    m_bValid = TRUE;
    return TRUE;
}

BOOL CQFrame::SetBuffer(BYTE* pData, int nCopy)
{
    if (!pData)
        return SetBuffer(pData, 0, nCopy);
    const size_t nLength = ClaimedLength(pData);
    return SetBuffer(pData, DWORD(nLength), nCopy);
}

void CQFrame::Clear()
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_dwLength = 0;
    m_bValid = FALSE;
}

const tagBOX_INDEX* CQFrame::GetIndex() const
{
    return m_bValid ? reinterpret_cast<const tagBOX_INDEX*>(m_pBuffer) : nullptr;
}

BOOL CQFrame::GetVideoBuffer(BYTE** ppData, DWORD* pdwLength) const
{
    const tagBOX_INDEX* pIndex = GetIndex();
    if (!pIndex || !ppData || !pdwLength)
        return FALSE;
    *ppData = m_pBuffer + sizeof(tagBOX_INDEX);
    *pdwLength = pIndex->dwVideoLength;
    return TRUE;
}

BOOL CQFrame::GetAudioBuffer(BYTE** ppData, DWORD* pdwLength) const
{
    const tagBOX_INDEX* pIndex = GetIndex();
    if (!pIndex || !ppData || !pdwLength)
        return FALSE;
    *ppData = m_pBuffer + sizeof(tagBOX_INDEX) + pIndex->dwVideoLength;
    *pdwLength = pIndex->dwAudioLength;
    return TRUE;
}
