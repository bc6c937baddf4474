// One frame record: its index (CSIBoxIndex) followed by the compressed picture and the sound.
#pragma once

#include "qdb/FrameBuffer.h"
#include "qdb/SIBoxIndex.h"

#include <cstddef>

class CDecodedPicture;
class CQFrame;
class CQIFManager;

class CQFrame2
{
public:
    CQFrame2() = default;
    CQFrame2(const CQFrame2&) = delete;
    CQFrame2& operator=(const CQFrame2&) = delete;
    virtual ~CQFrame2();

    // nCopy 1 copies the bytes; 0 adopts the block (allocated with new BYTE[]), which Destroy
    // releases. An adopted block is kept even when the record is refused, so its owner frees it
    // the same way on every path. FALSE (with a trace) when the record is damaged; GetIndex and
    // the buffers then give nothing.
    BOOL Create(BYTE* pData, DWORD dwLength, int nCopy);

    // Builds a record from its parts: the index's lengths, size, version and magic are set here.
    BOOL Build(const CSIBoxIndex& index, const BYTE* pVideo, DWORD dwVideoLength,
               const BYTE* pAudio, DWORD dwAudioLength);

    void Destroy();
    BOOL IsValid() const { return m_buffer.IsValid(); }

    // Null when no valid record is held.
    CSIBoxIndex* GetIndex() const;
    BOOL GetVideoBuffer(BYTE** ppData, DWORD* pdwLength) const;
    BOOL GetAudioBuffer(BYTE** ppData, DWORD* pdwLength) const;
    BOOL GetBuffer(BYTE** ppData, DWORD* pdwLength) const;

    // The picture decoded from this record, in its decoder's planes, while the decoder holds it
    // (not owned; null: none, a reader takes the packed picture it is handed instead).
    void SetPicture(const CDecodedPicture* pPicture) { m_pPicture = pPicture; }
    const CDecodedPicture* GetPicture() const { return m_pPicture; }

    // Converts an older frame record of a site below "4.030" into this form.
    static BOOL Convert(CQFrame& oldFrame, CQFrame2& newFrame, const CQIFManager& siteInfo);

    // Checks a record's index against its length and limits; FALSE with a trace when they
    // disagree.
    static BOOL CheckRecord(const BYTE* pData, size_t nLength);
    // Any thread: records refused so far because their picture was larger than any shown.
    static unsigned long GetRefusedPictureSizes();

private:
    CFrameBuffer<CSIBoxIndex> m_buffer;
    const CDecodedPicture* m_pPicture = nullptr;
};
