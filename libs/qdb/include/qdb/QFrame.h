// One frame record of a site older than "4.030": its index (tagBOX_INDEX) followed by the
// picture and the sound. CQFrame2::Convert turns it into the newer form.
#pragma once

#include "qdb/FrameBuffer.h"
#include "qdb/QDBFormat.h"

class CQFrame
{
public:
    CQFrame() = default;
    CQFrame(const CQFrame&) = delete;
    CQFrame& operator=(const CQFrame&) = delete;
    virtual ~CQFrame();

    // nCopy 1 copies the bytes; 0 adopts the block (new BYTE[]), which Clear releases, even when
    // the record is refused. FALSE (with a trace) when the index disagrees with the length.
    BOOL SetBuffer(BYTE* pData, DWORD dwLength, int nCopy);
    // The length taken from the record's own index, for a block already known to hold a whole
    // record; the lengths it claims are still held to their limits.
    BOOL SetBuffer(BYTE* pData, int nCopy);
    void Clear();

    // Null when no valid record is held.
    const tagBOX_INDEX* GetIndex() const;
    BOOL GetVideoBuffer(BYTE** ppData, DWORD* pdwLength) const;
    BOOL GetAudioBuffer(BYTE** ppData, DWORD* pdwLength) const;

private:
    CFrameBuffer<tagBOX_INDEX> m_buffer;
};
