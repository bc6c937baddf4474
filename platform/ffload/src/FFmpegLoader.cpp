/*
 * Turns the function lists of the header into filled tables of pointers. The first request for a
 * table opens its libraries and resolves each listed name into the slot of the same name; later
 * requests reuse that outcome, be it a table or an error text. The core and format tables load
 * independently, each under its own once flag.
 */
#include "ffload/FFmpegLoader.h"

extern "C"
{
#include <libavutil/macros.h>
}

#include "win/SharedLibrary.h"

namespace
{
// The names the libraries' maintainers give each major version: the ones built against.
constexpr const char kAvutil[] = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
// AV_STRINGIFY expands the macro before quoting it, so a major version of 60 gives
// "libavcodec.so.60".
constexpr const char kAvcodec[] = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char kSwscale[] = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
constexpr const char kAvformat[] = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

std::string& TestFolder()
{
    static std::string folder;
    return folder;
}
} // namespace

CFFmpegLoader::CFFmpegLoader(const char* pszFolder) : m_folder(pszFolder ? pszFolder : "") {}

void* CFFmpegLoader::Open(const char* pszSoname, std::string* pError) const
{
    // With folder "/opt/ff" this opens "/opt/ff/" plus the name; an empty folder passes the bare
    // name.
    return win::OpenSharedLibrary(m_folder.empty() ? pszSoname : m_folder + "/" + pszSoname,
                                  "FFmpeg", pError);
}

// Expects g and a handle variable named like lib in the calling function, and returns from that
// function at the first failure, leaving bLoaded false.
#define NORVALE_FFMPEG_RESOLVE(lib, name)                                                          \
    if (!win::ResolveFunction(lib, "lib" #lib, #name, &g.api.name, &g.error))                      \
        return;

void CFFmpegLoader::LoadCore()
{
    Group<FFmpegApi>& g = m_core;
    void* const avutil = Open(kAvutil, &g.error);
    // Each open depends on the one before, so g.error keeps the first failure and a non-null
    // swscale means all three are open.
    void* const avcodec = avutil ? Open(kAvcodec, &g.error) : nullptr;
    void* const swscale = avcodec ? Open(kSwscale, &g.error) : nullptr;
    if (!swscale)
        return;
    NORVALE_FFMPEG_CORE_FUNCTIONS(NORVALE_FFMPEG_RESOLVE)
    g.bLoaded = true;
}

void CFFmpegLoader::LoadFormat()
{
    Group<FFmpegFormatApi>& g = m_format;
    void* const avformat = Open(kAvformat, &g.error);
    if (!avformat)
        return;
    NORVALE_FFMPEG_FORMAT_FUNCTIONS(NORVALE_FFMPEG_RESOLVE)
    g.bLoaded = true;
}

#undef NORVALE_FFMPEG_RESOLVE

const FFmpegApi* CFFmpegLoader::Core(const char** ppszError)
{
    // A load that returns after a failure also uses up the flag, so it is not retried.
    std::call_once(m_core.once, [this] { LoadCore(); });
    if (!m_core.bLoaded && ppszError)
        *ppszError = m_core.error.c_str();
    return m_core.bLoaded ? &m_core.api : nullptr;
}

const FFmpegFormatApi* CFFmpegLoader::Format(const char** ppszError)
{
    std::call_once(m_format.once, [this] { LoadFormat(); });
    if (!m_format.bLoaded && ppszError)
        *ppszError = m_format.error.c_str();
    return m_format.bLoaded ? &m_format.api : nullptr;
}

namespace
{
// The test folder is read just once, when the first call creates the loader; changing it later has
// no effect.
CFFmpegLoader& ProcessLoader()
{
    // Never destroyed: objects destroyed at exit may still free FFmpeg's objects through it.
    static CFFmpegLoader* const pLoader =
        new CFFmpegLoader(TestFolder().empty() ? nullptr : TestFolder().c_str());
    return *pLoader;
}
} // namespace

const FFmpegApi* LoadFFmpeg(const char** ppszError)
{
    return ProcessLoader().Core(ppszError);
}

const FFmpegFormatApi* LoadFFmpegFormat(const char** ppszError)
{
    return ProcessLoader().Format(ppszError);
}

void SetFFmpegFolderForTest(const char* pszFolder)
{
    TestFolder() = pszFolder ? pszFolder : "";
}
