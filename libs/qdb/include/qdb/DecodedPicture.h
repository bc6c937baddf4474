// A decoded picture as the decoder laid it out: its planes are held by reference, not copied, so
// a picture can travel from the decoder to the screen without a pass over its pixels. The packed
// YUY2 form that enhancement, still images and motion pictures read is made from it on demand.
#pragma once

#include "win/WinTypes.h"

struct AVFrame;
struct SwsContext;

// The planes of a picture: up to three planes with their row pitches, in a libav pixel format
// (AVPixelFormat). A packed YUY2 picture is one plane of AV_PIX_FMT_YUYV422.
struct QPICTUREPLANES
{
    const BYTE* apPlane[3] = {nullptr, nullptr, nullptr};
    int anPitch[3] = {0, 0, 0};
    int nFormat = -1;
    int nWidth = 0;
    int nHeight = 0;
};

class CDecodedPicture
{
public:
    CDecodedPicture() = default;
    CDecodedPicture(const CDecodedPicture&) = delete;
    CDecodedPicture& operator=(const CDecodedPicture&) = delete;
    ~CDecodedPicture();

    // Any thread, one at a time per object. Holding a picture keeps its decoder's buffer: the
    // decoder writes its next pictures elsewhere, whichever thread lets this one go.
    BOOL IsValid() const;
    int GetWidth() const;
    int GetHeight() const;
    // The planes while a picture is held (FALSE: none).
    BOOL GetPlanes(QPICTUREPLANES* pPlanes) const;
    // Holds the same picture as another (a second reference, no copy); FALSE, holding nothing,
    // when the other holds none or no memory is left.
    BOOL Reference(const CDecodedPicture& other);
    // Takes over the picture of a decoder's frame, leaving the frame empty.
    BOOL Take(AVFrame* pFrame);
    void Release();
    // Packs the top-left nWidth x nHeight pixels into pDest as YUY2 (rows of nWidth * 2 bytes), in
    // the video range whatever the decoder's range. FALSE when nothing is held, the size reaches
    // beyond the picture or the format cannot be converted.
    BOOL PackYUY2(BYTE* pDest, int nWidth, int nHeight);
    // Copies the whole picture as planar 4:2:0 in the video range (I420): the luma plane, then
    // the blue and red chroma planes of (width + 1) / 2 x (height + 1) / 2 samples, each with its
    // pitch. FALSE when nothing is held or the format cannot be converted.
    BOOL CopyI420(BYTE* const apDest[3], const int anDestPitch[3]) const;

private:
    BOOL EnsureFrame();

    AVFrame* m_pFrame = nullptr;
    // Only for formats other than planar 4:2:0 and 4:2:2, made on first need (a cache, kept
    // also by the const copy).
    mutable SwsContext* m_pPacker = nullptr;
};
