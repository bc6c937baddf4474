/*
 * Checks how FFmpeg's function tables are loaded on demand, with and without the libraries
 * present. The loader tests build their own loader and ask it for the core and format tables. The
 * last test goes through the decoder instead, in a child process, because its folder override is
 * set through a free function rather than on a loader object.
 */
#include "ffload/FFmpegLoader.h"

#include "qdb/DecodeManager.h"
#include "qdb/QCodecTable.h"
#include "qdb/QDBFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{
TEST(FFmpegLoader, EveryThreadGetsTheOneTableWithEveryFunction)
{
    CFFmpegLoader loader;
    constexpr int kThreads = 6;
    // One slot per thread, sized before any thread starts, so the threads write without a lock and
    // the vectors never reallocate under them.
    std::vector<const FFmpegApi*> core(kThreads);
    std::vector<const FFmpegFormatApi*> format(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(
            [&, i]
            {
                core[size_t(i)] = loader.Core();
                format[size_t(i)] = loader.Format();
            });
    for (std::thread& t : threads)
        t.join();
    // Slot 0 is the reference for the rest, so it must be non-null or six equal nulls would pass.
    ASSERT_NE(core[0], nullptr);
    ASSERT_NE(format[0], nullptr);
    for (int i = 1; i < kThreads; ++i)
    {
        EXPECT_EQ(core[size_t(i)], core[0]);
        EXPECT_EQ(format[size_t(i)], format[0]);
    }
    // The table works: a decoder every station needs is there.
    EXPECT_NE(core[0]->avcodec_find_decoder(AV_CODEC_ID_H264), nullptr);
    EXPECT_NE(format[0]->av_find_input_format("avi"), nullptr);
}

TEST(FFmpegLoader, MissingLibrariesGiveTheirNameInsteadOfATable)
{
    CFFmpegLoader loader("/nonexistent-ffmpeg");
    const char* why = nullptr;
    EXPECT_EQ(loader.Core(&why), nullptr);
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("libavutil.so."), std::string::npos) << why;
    // Cleared so that the next check proves Format sets the reason itself, not that Core's is left
    // over.
    why = nullptr;
    EXPECT_EQ(loader.Format(&why), nullptr);
    ASSERT_NE(why, nullptr);
    EXPECT_NE(std::string(why).find("libavformat.so."), std::string::npos) << why;
    // Asking again answers the same without trying again.
    EXPECT_EQ(loader.Core(), nullptr);
}

// What a station whose FFmpeg cannot be loaded gets from its decoder: a refusal, never a crash.
int DecodeWithoutFFmpeg()
{
    SetFFmpegFolderForTest("/nonexistent-ffmpeg");
    CDecodeManager decoder;
    const BOOL created = decoder.Create(QCODEC_H264, QDECODE_OUTPUT_YUY2);
    BYTE* picture = nullptr;
    DWORD length = 0;
    const BYTE data[4] = {0, 0, 0, 1};
    const long decoded = decoder.SetFrame(data, sizeof data, &picture, &length);
    return !created && !decoder.IsCreated() && decoded == QDECODE_NOT_CREATED ? 0 : 1;
}

TEST(FFmpegLoader, WithoutFFmpegTheDecoderRefusesWithAReason)
{
    // This style re-executes the test binary for the child, so it doesn't inherit state from
    // threads of earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(DecodeWithoutFFmpeg()), ::testing::ExitedWithCode(0),
                "decoder not created: FFmpeg cannot be loaded");
}
} // namespace
