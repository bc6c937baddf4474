// Decoding figures of the simulated cameras' frames: libavcodec alone, and through
// CDecodeManager (which adds the YUY2 picture the tiles get).
#pragma once

#include "win/WinTypes.h"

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

// Frame records of one camera's clip (nFrames pictures, a key frame every second at 30 fps).
std::vector<std::vector<BYTE>> MakeBenchRecords(const BenchStream& stream, int nFrames);

// Decodes every record nLoops times with a bare libavcodec decoder (no conversion).
DecodeFigures PlainDecode(const BenchStream& stream, const std::vector<std::vector<BYTE>>& records,
                          int nLoops);

// The same through CDecodeManager, touching each picture once.
DecodeFigures ManagerDecode(const BenchStream& stream,
                            const std::vector<std::vector<BYTE>>& records, int nLoops);

// CPU time of the calling thread, in seconds.
double ThreadCpuSeconds();
