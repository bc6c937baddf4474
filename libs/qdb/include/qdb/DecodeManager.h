// One picture decoder (one per tile): compressed frames in, pictures out, as the decoder's own
// planes or packed YUY2. Low delay: every packet that completes a picture gives that picture at
// once. A decoder given threads
// (SetDecodeThreads) trades that for speed: its pictures come some frames later, each with the
// tag of its frame (SendFrame, ReceivePicture).
#pragma once

#include "qdb/DecodedPicture.h"
#include "win/WinTypes.h"

#include <cstdint>

struct AVCodecContext;
struct FFmpegApi;
struct AVFrame;
struct AVPacket;
struct AVBufferPool;

// Results of CDecodeManager::SetFrame besides 0 (a picture is ready).
enum : long
{
    QDECODE_NO_PICTURE = 1,   // the packet was taken but completed no picture yet
    QDECODE_NOT_CREATED = -1, // Create has not succeeded
    QDECODE_BAD_FRAME = -2,   // the data was refused; the decoder stays usable
};

class CDecodeManager
{
public:
    CDecodeManager() = default;
    CDecodeManager(const CDecodeManager&) = delete;
    CDecodeManager& operator=(const CDecodeManager&) = delete;
    virtual ~CDecodeManager();

    // Opens the decoder of a codec byte (QCODEC_*) giving the output form nOutputForm
    // (QDECODE_OUTPUT_YUY2). FALSE, with a trace, for an unknown codec or output form, or when
    // FFmpeg cannot be loaded.
    BOOL Create(BYTE byCodec, int nOutputForm);
    void Destroy();
    BOOL IsCreated() const { return m_pContext != nullptr; }

    // Decodes one compressed picture. 0 when a picture is ready: *ppPicture then points to
    // width * height * 2 bytes of YUY2, which the decoder owns until its next call.
    long SetFrame(const BYTE* pData, DWORD dwLength, BYTE** ppPicture, DWORD* pdwPictureLength);
    // The same without the YUY2 form: 0 when a picture is ready, which GetPicture then holds in
    // the decoder's planes until the next call (a reader that keeps it takes a reference).
    long Decode(const BYTE* pData, DWORD dwLength);
    const CDecodedPicture& GetPicture() const { return m_picture; }
    // The decoding thread, once every reader of GetPicture holds its own reference: lets the
    // picture go now rather than at the next call, while its buffer is still in the cache.
    void ReleasePicture() { m_picture.Release(); }
    // The picture Decode or ReceivePicture just gave, packed as SetFrame gives it: 0 with
    // *ppPicture owned by the decoder until its next call, or QDECODE_BAD_FRAME.
    long PackPicture(BYTE** ppPicture, DWORD* pdwPictureLength);

    // The calling thread, before Create: decode on this many threads of FFmpeg's (0: as many as
    // the processors the process may use; 1, the default: low delay). Kept by later Creates.
    // Such a decoder takes frames by SendFrame, not SetFrame.
    void SetDecodeThreads(int nThreads) { m_nThreads = nThreads < 0 ? 1 : nThreads; }
    // Queues a compressed picture whose picture ReceivePicture gives back with nTag. 0, or
    // QDECODE_NOT_CREATED / QDECODE_BAD_FRAME (also when pictures were left untaken).
    long SendFrame(const BYTE* pData, DWORD dwLength, int64_t nTag);
    // No frames follow: the decoder gives out the pictures it still holds. A Create starts over.
    void SendEnd();
    // 0 with the next picture (as SetFrame gives it) and its frame's tag; QDECODE_NO_PICTURE
    // when none is ready; QDECODE_BAD_FRAME for a picture that could not be converted (its tag
    // is still given).
    long ReceivePicture(BYTE** ppPicture, DWORD* pdwPictureLength, int64_t* pnTag);
    // The same without the YUY2 form: the picture is GetPicture's, in the decoder's planes.
    long ReceivePicture(int64_t* pnTag);

    BOOL IsMatchCurrentDecompress(BYTE byCodec) const;
    // Starts over with a codec byte; pOutputForm points to the output form, or null for YUY2.
    BOOL RestartDecompress(BYTE byCodec, const int* pOutputForm);
    // Size of the last picture; FALSE before the first one.
    BOOL GetDecompressedImageRes(int* pnWidth, int* pnHeight) const;

private:
    // The picture just received becomes the last picture (its size checked); 0 or
    // QDECODE_BAD_FRAME.
    long TakePicture();
    // Fills the packet with a copy of the data (with the padding the decoder reads past it), in
    // a buffer of the packet pool.
    bool FillPacket(const BYTE* pData, DWORD dwLength);
    // Makes the packet pool's buffers hold nBytes at least; false when no memory is left.
    bool FitPacketPool(size_t nBytes);

    const FFmpegApi* m_pFF = nullptr; // set once FFmpeg is loaded
    AVCodecContext* m_pContext = nullptr;
    AVFrame* m_pFrame = nullptr;
    AVPacket* m_pPacket = nullptr;
    // The packets' buffers, used again once the decoder lets them go: a buffer of a frame's size
    // made and freed per frame churned the heap of every decode thread. Their size only grows.
    AVBufferPool* m_pPacketPool = nullptr;
    size_t m_nPacketBufferSize = 0;
    // The last picture, in the decoder's planes.
    CDecodedPicture m_picture;
    BYTE m_byCodec = 0;
    BYTE* m_pPicture = nullptr;
    size_t m_nPictureCapacity = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nThreads = 1;
};
