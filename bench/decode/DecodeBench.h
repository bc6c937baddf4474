// Decoding figures of the simulated cameras' frames: libavcodec alone, and through
// CDecodeManager (which adds the YUY2 picture the tiles get).
#pragma once

#include "qdb/DecodedPicture.h"
#include "win/WinTypes.h"

#include <cstddef>
#include <vector>

struct DecodeFigures
{
    int nFrames = 0;
    double dSeconds = 0;    // wall clock
    double dCpuSeconds = 0; // this thread's CPU time
    double Fps() const { return dSeconds > 0 ? nFrames / dSeconds : 0; }
    double CpuPerFrame() const { return nFrames ? dCpuSeconds / nFrames : 0; }
};

struct BenchStream
{
    const char* pszName; // e.g. "h264_cif"
    BYTE byCodec;
    int nWidth;
    int nHeight;
};

// The streams every decode figure is given for.
extern const BenchStream g_aBenchStream[3];

// One frame record and the tile whose decoder takes it.
struct BenchFrame
{
    int nTile;
    std::vector<BYTE> record;
};

// The frames of several tiles, tile by tile in turn as the sites stream them: tile t shows camera
// anCamera[t], whose clip holds nFrames pictures with a key frame every nGop.
std::vector<BenchFrame> MakeBenchFrames(const BenchStream& stream, const std::vector<int>& anCamera,
                                        int nFrames, int nGop);

// Decodes every frame nLoops times with bare libavcodec decoders, one per tile. With a
// conversion size, each picture is then converted by plain libswscale to 32-bit RGB of that
// size (one context per tile, made once), as a screen needs it.
DecodeFigures PlainDecode(const BenchStream& stream, const std::vector<BenchFrame>& frames,
                          int nLoops, int nConvertWidth = 0, int nConvertHeight = 0);

// The same split among nThreads threads decoding at once, tile t on thread t mod nThreads, as the
// live decode threads share the tiles out: their CPU summed, the wall clock of the slowest.
DecodeFigures PlainDecodeParallel(const BenchStream& stream, const std::vector<BenchFrame>& frames,
                                  int nLoops, int nThreads, int nConvertWidth = 0,
                                  int nConvertHeight = 0);

// The same through a CDecodeManager per tile, touching each picture as drawing it would (the
// live display of the benchmark does the same). With nPaceFps, each
// round of one frame per tile starts 1/nPaceFps s after the one before, as the sites send them:
// the decoder then sleeps between rounds like a live consumer does.
DecodeFigures ManagerDecode(const BenchStream& stream, const std::vector<BenchFrame>& frames,
                            int nLoops, int nPaceFps = 0);

// Reads one byte of every cache line of a picture, as drawing it would; a sum of them.
unsigned TouchPicture(const BYTE* pPicture, size_t nBytes);
// The same over a decoded picture's planes (rows of every plane; chroma rows halved for the
// 4:2:0 formats), as drawing them straight from the decoder would.
unsigned TouchPlanes(const QPICTUREPLANES& planes);

// CPU time of the calling thread, in seconds.
double ThreadCpuSeconds();
