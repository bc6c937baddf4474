// FFmpeg's libraries are opened when first used instead of at start: with what they pull in they
// are well over a hundred shared libraries, which every start of a program would otherwise pay
// for, decoding or not. Users call FFmpeg through the tables below, never directly; the
// libraries stay loaded for the life of the process.
#pragma once

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <mutex>
#include <string>

// The functions of libavutil, libavcodec and libswscale in use, by lib and name.
#define NORVALE_FFMPEG_CORE_FUNCTIONS(X)                                                           \
    X(avutil, av_log_get_level)                                                                    \
    X(avutil, av_log_set_level)                                                                    \
    X(avutil, av_strerror)                                                                         \
    X(avutil, av_malloc)                                                                           \
    X(avutil, av_free)                                                                             \
    X(avutil, av_dict_set)                                                                         \
    X(avutil, av_dict_free)                                                                        \
    X(avutil, av_opt_set)                                                                          \
    X(avutil, av_frame_alloc)                                                                      \
    X(avutil, av_frame_free)                                                                       \
    X(avutil, av_frame_unref)                                                                      \
    X(avutil, av_frame_ref)                                                                        \
    X(avutil, av_frame_move_ref)                                                                   \
    X(avutil, av_frame_get_buffer)                                                                 \
    X(avutil, av_frame_make_writable)                                                              \
    X(avutil, av_buffer_pool_init)                                                                 \
    X(avutil, av_buffer_pool_get)                                                                  \
    X(avutil, av_buffer_pool_uninit)                                                               \
    X(avcodec, avcodec_find_decoder)                                                               \
    X(avcodec, avcodec_find_encoder)                                                               \
    X(avcodec, avcodec_find_encoder_by_name)                                                       \
    X(avcodec, avcodec_parameters_from_context)                                                    \
    X(avcodec, av_packet_rescale_ts)                                                               \
    X(avcodec, avcodec_alloc_context3)                                                             \
    X(avcodec, avcodec_free_context)                                                               \
    X(avcodec, avcodec_parameters_to_context)                                                      \
    X(avcodec, avcodec_open2)                                                                      \
    X(avcodec, avcodec_send_packet)                                                                \
    X(avcodec, avcodec_receive_frame)                                                              \
    X(avcodec, avcodec_send_frame)                                                                 \
    X(avcodec, avcodec_receive_packet)                                                             \
    X(avcodec, av_packet_alloc)                                                                    \
    X(avcodec, av_packet_free)                                                                     \
    X(avcodec, av_packet_unref)                                                                    \
    X(avcodec, av_new_packet)                                                                      \
    X(swscale, sws_isSupportedInput)                                                               \
    X(swscale, sws_getCachedContext)                                                               \
    X(swscale, sws_scale)                                                                          \
    X(swscale, sws_freeContext)

// The functions of libavformat in use: the animation control and the tests read files, AVI
// backups write them.
#define NORVALE_FFMPEG_FORMAT_FUNCTIONS(X)                                                         \
    X(avformat, avformat_open_input)                                                               \
    X(avformat, avformat_close_input)                                                              \
    X(avformat, avformat_find_stream_info)                                                         \
    X(avformat, av_find_input_format)                                                              \
    X(avformat, av_find_best_stream)                                                               \
    X(avformat, av_read_frame)                                                                     \
    X(avformat, avformat_alloc_output_context2)                                                    \
    X(avformat, avformat_new_stream)                                                               \
    X(avformat, avformat_free_context)                                                             \
    X(avformat, avformat_write_header)                                                             \
    X(avformat, av_interleaved_write_frame)                                                        \
    X(avformat, av_write_trailer)                                                                  \
    X(avformat, avio_alloc_context)                                                                \
    X(avformat, avio_context_free)                                                                 \
    X(avformat, avio_flush)

#define NORVALE_FFMPEG_SLOT(lib, name) decltype(&::name) name = nullptr;

// Each member is the FFmpeg function of the same name.
struct FFmpegApi
{
    NORVALE_FFMPEG_CORE_FUNCTIONS(NORVALE_FFMPEG_SLOT)
};

struct FFmpegFormatApi
{
    NORVALE_FFMPEG_FORMAT_FUNCTIONS(NORVALE_FFMPEG_SLOT)
};

#undef NORVALE_FFMPEG_SLOT

// Opens the libraries once, by the names of the major versions the program was built against.
// Any thread; the first caller opens, callers meanwhile wait for it.
class CFFmpegLoader
{
public:
    // pszFolder: where the libraries are looked for; null for the dynamic loader's search path.
    explicit CFFmpegLoader(const char* pszFolder = nullptr);
    CFFmpegLoader(const CFFmpegLoader&) = delete;
    CFFmpegLoader& operator=(const CFFmpegLoader&) = delete;

    // The table, or null when a library or a function is missing; then *ppszError (when given)
    // tells which, for as long as the loader lives.
    const FFmpegApi* Core(const char** ppszError = nullptr);
    const FFmpegFormatApi* Format(const char** ppszError = nullptr);

private:
    template <typename Api> struct Group
    {
        std::once_flag once;
        Api api;
        bool bLoaded = false;
        std::string error;
    };

    void LoadCore();
    void LoadFormat();
    // The library's handle, or null with *pError set.
    void* Open(const char* pszSoname, std::string* pError) const;

    std::string m_folder;
    Group<FFmpegApi> m_core;
    Group<FFmpegFormatApi> m_format;
};

// The process's loader: what the program and its libraries decode with.
const FFmpegApi* LoadFFmpeg(const char** ppszError = nullptr);
const FFmpegFormatApi* LoadFFmpegFormat(const char** ppszError = nullptr);

// Tests: the process's loader looks in this folder instead; before its first use.
void SetFFmpegFolderForTest(const char* pszFolder);
