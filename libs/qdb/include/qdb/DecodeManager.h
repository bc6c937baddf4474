// One picture decoder (one per tile): compressed frames in, packed YUY2 pictures out. Low delay:
// every packet that completes a picture gives that picture at once.
#pragma once

#include "win/WinTypes.h"

struct AVCodecContext;
struct FFmpegApi;
struct AVFrame;
struct AVPacket;
struct SwsContext;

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

    BOOL IsMatchCurrentDecompress(BYTE byCodec) const;
    // Starts over with a codec byte; pOutputForm points to the output form, or null for YUY2.
    BOOL RestartDecompress(BYTE byCodec, const int* pOutputForm);
    // Size of the last picture; FALSE before the first one.
    BOOL GetDecompressedImageRes(int* pnWidth, int* pnHeight) const;

private:
    long ConvertPicture(BYTE** ppPicture, DWORD* pdwPictureLength);

    const FFmpegApi* m_pFF = nullptr; // set once FFmpeg is loaded
    AVCodecContext* m_pContext = nullptr;
    AVFrame* m_pFrame = nullptr;
    AVPacket* m_pPacket = nullptr;
    SwsContext* m_pScaler = nullptr;
    BYTE m_byCodec = 0;
    BYTE* m_pPicture = nullptr;
    size_t m_nPictureCapacity = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
