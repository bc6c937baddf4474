// One simulated camera's encoder: draws a moving, stamped picture and encodes it with
// libavcodec (H.264 or MJPEG, chosen by the codec byte through the library's codec table).
#pragma once

#include "qdb/QDBFormat.h"

#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

// Picture sizes the simulated cameras use.
constexpr int kSimCifWidth = 352;
constexpr int kSimCifHeight = 288;
constexpr int kSimD1Width = 720;
constexpr int kSimD1Height = 480;

// One encoded picture.
struct SimEncodedFrame
{
    std::vector<BYTE> data;
    bool bKey = false;
};

class CSimVideoSource
{
public:
    CSimVideoSource() = default;
    CSimVideoSource(const CSimVideoSource&) = delete;
    CSimVideoSource& operator=(const CSimVideoSource&) = delete;
    ~CSimVideoSource();

    // nGop: a key frame every nGop pictures (H.264; every MJPEG picture is a key).
    bool Open(DWORD dwCamera, BYTE byCodec, int nWidth, int nHeight, int nFps, int nGop);
    void Close();

    // Draws picture number dwFrame (stamped with camera and that number) and encodes it. The
    // encoder gives each picture at once (no delay, no reordering).
    bool Encode(DWORD dwFrame, SimEncodedFrame& out);

    BYTE GetCodec() const { return m_byCodec; }
    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }

private:
    void Draw(DWORD dwFrame);

    AVCodecContext* m_pContext = nullptr;
    AVFrame* m_pFrame = nullptr;
    AVPacket* m_pPacket = nullptr;
    DWORD m_dwCamera = 0;
    BYTE m_byCodec = QCODEC_NONE;
    int m_nWidth = 0;
    int m_nHeight = 0;
};
