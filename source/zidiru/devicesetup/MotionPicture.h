// CMotionPicture: the current picture of a camera as the motion page shows it under its areas: a
// site's frame record (the reply to a current-picture request) checked, decoded by the decoder of
// its codec (made again when the codec changes), turned into a 24-bit picture and composed.
// User-interface thread.
#pragma once

#include "afx/Geometry.h"
#include "image/DibEx.h"
#include "win/WinTypes.h"

#include <memory>
#include <vector>

class CDecodeManager;

class CMotionPicture
{
public:
    // No picture edge beyond this is shown: a site's picture is at most D1.
    static constexpr int MAX_EDGE = 2048;

    CMotionPicture();
    ~CMotionPicture();
    CMotionPicture(const CMotionPicture&) = delete;
    CMotionPicture& operator=(const CMotionPicture&) = delete;

    enum Result
    {
        PICTURE_NEW,     // a new picture replaced the one held
        PICTURE_KEPT,    // the frame did not decode: the one held stays
        PICTURE_REFUSED, // the block is no frame record (or claims a picture out of range)
    };
    // A frame record in the newer (bNewIndex) or older form.
    Result Take(const BYTE* pBlock, DWORD dwLength, BOOL bNewIndex);
    void Clear() { m_pPicture.reset(); }

    const CDibEx* GetPicture() const { return m_pPicture.get(); }
    CDibEx* GetPicture() { return m_pPicture.get(); }
    CSize GetSize() const;
    BOOL HasDecoder() const { return m_pDecoder != nullptr; }
    BYTE GetCodec() const { return m_byCodec; }

private:
    // The video bytes and codec of a record; FALSE when the record is damaged.
    static BOOL ParseFrame(const BYTE* pBlock, DWORD dwLength, BOOL bNewIndex,
                           std::vector<BYTE>& video, BYTE& codec);
    BOOL DecoderFor(BYTE byCodec);
    Result Compose(const BYTE* pYuy2, DWORD dwLength);

    std::unique_ptr<CDecodeManager> m_pDecoder;
    BYTE m_byCodec = 0;
    std::unique_ptr<CDibEx> m_pPicture;
};
