// Video compressors in the Video for Windows shape: the installed compressors are FFmpeg's
// encoders that write into AVI files (listed by FOURCC, described by their long names), and an
// AVI file writer over FFmpeg's AVI muxer. FFmpeg is loaded when first used; without it no
// compressor is listed.
#pragma once

#include "afx/WinGdi.h"
#include "win/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

struct AVFrame;

#ifndef mmioFOURCC
#define mmioFOURCC(a, b, c, d)                                                                     \
    (DWORD(BYTE(a)) | (DWORD(BYTE(b)) << 8) | (DWORD(BYTE(c)) << 16) | (DWORD(BYTE(d)) << 24))
#endif

constexpr DWORD ICTYPE_VIDEO = mmioFOURCC('v', 'i', 'd', 'c');
constexpr UINT ICMODE_COMPRESS = 1;

// Messages of ICSendMessage.
constexpr UINT ICM_COMPRESS_GET_FORMAT = 0x4004;
constexpr UINT ICM_COMPRESS_QUERY = 0x4006;
constexpr UINT ICM_GETSTATE = 0x5000;
constexpr UINT ICM_SETSTATE = 0x5001;

constexpr LRESULT ICERR_OK = 0;
constexpr LRESULT ICERR_UNSUPPORTED = -1;
constexpr LRESULT ICERR_BADFORMAT = -2;
constexpr LRESULT ICERR_BADPARAM = -5;

#pragma pack(push, 1)
struct ICINFO
{
    DWORD dwSize;
    DWORD fccType;
    DWORD fccHandler;
    DWORD dwFlags;
    DWORD dwVersion;
    DWORD dwVersionICM;
    WCHAR szName[16];
    WCHAR szDescription[128];
    WCHAR szDriver[128];
};
#pragma pack(pop)
static_assert(sizeof(ICINFO) == 568);

struct IcCompressor;
typedef IcCompressor* HIC;

// Any thread. The compressor at an index (fccHandler below 256) or of a FOURCC: FALSE when
// there is none.
BOOL ICInfo(DWORD fccType, DWORD fccHandler, ICINFO* pInfo);
// Any thread. Null when the compressor is not installed or the mode is not compression.
HIC ICOpen(DWORD fccType, DWORD fccHandler, UINT wMode);
// The bytes of ICINFO written, 0 for a null handle.
LRESULT ICGetInfo(HIC hic, ICINFO* pInfo, DWORD cb);
// ICM_COMPRESS_QUERY (dw1: the input BITMAPINFOHEADER, dw2: an output form or 0): ICERR_OK for
// 24- or 32-bit RGB and even sizes up to 4096 x 4096. ICM_GETSTATE (dw1: buffer or 0, dw2: its
// size): the state's size; ICM_SETSTATE (dw1, dw2): the size taken, 0 for a state not of this
// compressor.
LRESULT ICSendMessage(HIC hic, UINT msg, DWORD_PTR dw1, DWORD_PTR dw2);
LRESULT ICClose(HIC hic);

// The encoder behind a compressor and its settings, for the AVI writer.
struct IcEncoderChoice
{
    DWORD fccHandler = 0;
    std::string encoder; // FFmpeg's encoder name
    int nQuality = 0;    // 1 (small files) to 100 (best pictures); 0 the default
};
// The choice of an open compressor (its state included); FALSE for a null handle.
BOOL ICGetEncoderChoice(HIC hic, IcEncoderChoice* pChoice);

// A planar 4:2:0 picture in the video range ('I420'): the luma plane, then the blue and red
// chroma planes of (width + 1) / 2 x (height + 1) / 2 samples, each with its row pitch.
struct IcPlanarPicture
{
    const BYTE* apPlane[3] = {nullptr, nullptr, nullptr};
    int anPitch[3] = {0, 0, 0};
    int nWidth = 0;
    int nHeight = 0;
};

// Writes one AVI file: video streams of fixed sizes and one frame rate, fed packed YUY2 or
// planar I420 pictures, which are scaled to the stream's size. One thread at a time.
class CAviFileWriter
{
public:
    CAviFileWriter();
    ~CAviFileWriter(); // closes a file still open (and keeps what was written)
    CAviFileWriter(const CAviFileWriter&) = delete;
    CAviFileWriter& operator=(const CAviFileWriter&) = delete;

    // Creates the file (Linux path) with a stream per size. FALSE with GetLastError's text when
    // FFmpeg, the encoder or the file is missing.
    BOOL Create(const std::string& path, const IcEncoderChoice& choice, int nFps,
                const std::vector<std::pair<int, int>>& streamSizes);
    // The next frame of a stream: a YUY2 picture of any size (pitch = width x 2), or null for
    // a black one.
    BOOL WriteFrame(int nStream, const BYTE* pYuy2, int nWidth, int nHeight);
    // The same from a planar picture, or null for a black one; FALSE also for planes that are
    // missing or whose pitches are narrower than their rows.
    BOOL WriteFrame(int nStream, const IcPlanarPicture* pPicture);
    // The same from an FFmpeg frame of planar 4:2:0 (AV_PIX_FMT_YUV420P) with buffers of its
    // own, or null for a black one. One of the stream's size goes to the encoder as it is: the
    // encoder keeps a reference rather than a copy, so its planes must stay as they are (other
    // sizes are scaled). FALSE also for another pixel format or a frame without buffers.
    BOOL WriteSharedFrame(int nStream, const AVFrame* pFrame);
    // Finishes the file and waits until it is on its medium (a removable disk may be taken out
    // then); FALSE when the last writes failed.
    BOOL Close();
    // Drops the file being written: nothing of it is left.
    void Abandon();
    const std::string& GetLastError() const { return m_error; }

private:
    struct Impl;
    // Encodes the stream's filled frame as its next one.
    BOOL EncodeNext(int nStream);
    std::unique_ptr<Impl> m_pImpl;
    std::string m_error;
};
