// Plain decoding speed, one thread: frames per second and CPU seconds per frame for each stream,
// with bare libavcodec ("plain") and through CDecodeManager with its YUY2 picture ("yuy2").
// Usage: bench_decode [loops]   (each loop decodes a 60-picture clip)

#include "DecodeBench.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    const int nLoops = argc > 1 ? atoi(argv[1]) : 10;
    for (const BenchStream& stream : g_aBenchStream)
    {
        // One camera's 60-picture clip, a key frame every second.
        const auto records = MakeBenchFrames(stream, {0}, 60, 30);
        if (records.empty())
        {
            fprintf(stderr, "%s: no frames\n", stream.pszName);
            return 1;
        }
        const DecodeFigures plain = PlainDecode(stream, records, nLoops);
        const DecodeFigures managed = ManagerDecode(stream, records, nLoops);
        printf("%s_plain_fps: %.1f\n", stream.pszName, plain.Fps());
        printf("%s_plain_cpu_s_per_frame: %.6f\n", stream.pszName, plain.CpuPerFrame());
        printf("%s_yuy2_fps: %.1f\n", stream.pszName, managed.Fps());
        printf("%s_yuy2_cpu_s_per_frame: %.6f\n", stream.pszName, managed.CpuPerFrame());
        printf("%s_frames: %d\n", stream.pszName, managed.nFrames);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    printf("peak_rss_kb: %ld\n", usage.ru_maxrss);
    return 0;
}
