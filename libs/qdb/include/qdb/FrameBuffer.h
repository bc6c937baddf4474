// The bytes of one frame record: an index of type `Index` followed by the picture and then the
// sound. Older records (tagBOX_INDEX) and newer ones (CSIBoxIndex) are held alike; only their
// index and how a record is checked differ, which their classes (CQFrame, CQFrame2) decide.
#pragma once

#include "win/WinTypes.h"

#include <cstring>

template <class Index> class CFrameBuffer
{
public:
    CFrameBuffer() = default;
    CFrameBuffer(const CFrameBuffer&) = delete;
    CFrameBuffer& operator=(const CFrameBuffer&) = delete;
    ~CFrameBuffer() { Clear(); }

    // Holds a record the caller has checked (`bValid`). nCopy 1 copies the bytes of a valid
    // record and refuses an invalid one; 0 adopts the block (new BYTE[]) either way, so its
    // owner frees it the same way on every path.
    BOOL Take(BYTE* pData, DWORD dwLength, int nCopy, BOOL bValid)
    {
        Clear();
        if (nCopy)
        {
            if (!bValid)
                return FALSE;
            BYTE* pCopy = new BYTE[dwLength];
            memcpy(pCopy, pData, dwLength);
            pData = pCopy;
        }
        m_pBuffer = pData;
        m_dwLength = dwLength;
        m_bValid = bValid;
        return bValid;
    }

    void Clear()
    {
        delete[] m_pBuffer;
        m_pBuffer = nullptr;
        m_dwLength = 0;
        m_bValid = FALSE;
    }

    BOOL IsValid() const { return m_bValid; }
    // Null when no valid record is held.
    Index* GetIndex() const { return m_bValid ? reinterpret_cast<Index*>(m_pBuffer) : nullptr; }

    BOOL GetVideoBuffer(BYTE** ppData, DWORD* pdwLength) const
    {
        const Index* pIndex = GetIndex();
        if (!pIndex || !ppData || !pdwLength)
            return FALSE;
        *ppData = m_pBuffer + sizeof(Index);
        *pdwLength = pIndex->dwVideoLength;
        return TRUE;
    }

    BOOL GetAudioBuffer(BYTE** ppData, DWORD* pdwLength) const
    {
        const Index* pIndex = GetIndex();
        if (!pIndex || !ppData || !pdwLength)
            return FALSE;
        *ppData = m_pBuffer + sizeof(Index) + pIndex->dwVideoLength;
        *pdwLength = pIndex->dwAudioLength;
        return TRUE;
    }

    BOOL GetBuffer(BYTE** ppData, DWORD* pdwLength) const
    {
        if (!m_bValid || !ppData || !pdwLength)
            return FALSE;
        *ppData = m_pBuffer;
        *pdwLength = m_dwLength;
        return TRUE;
    }

private:
    BYTE* m_pBuffer = nullptr;
    DWORD m_dwLength = 0;
    BOOL m_bValid = FALSE;
};
