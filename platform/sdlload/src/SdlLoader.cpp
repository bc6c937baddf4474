/*
 * Turns a shared library into a table of function pointers: the first LoadSdl call runs Load, and
 * later calls return that same table, or null with the same stored error text.
 */
#include "sdlload/SdlLoader.h"

#include "win/SharedLibrary.h"

#include <mutex>
#include <string>

namespace
{
// SDL2's name for every 2.x release.
constexpr const char kSdl[] = "libSDL2-2.0.so.0";

struct Loaded
{
    SdlApi api;
    bool bLoaded = false;
    std::string error;
};

void Load(Loaded& l)
{
    void* const sdl = win::OpenSharedLibrary(kSdl, "SDL2", &l.error);
    if (!sdl)
        return;
// The first function that cannot be resolved ends Load with bLoaded still false, so callers get
// null and never a half-filled table.
#define NORVALE_SDL_RESOLVE(name)                                                                  \
    if (!win::ResolveFunction(sdl, kSdl, #name, &l.api.name, &l.error))                            \
        return;
    NORVALE_SDL_FUNCTIONS(NORVALE_SDL_RESOLVE)
#undef NORVALE_SDL_RESOLVE
    l.bLoaded = true;
}
} // namespace

const SdlApi* LoadSdl(const char** ppszError)
{
    static std::once_flag once;
    // Never destroyed: SDL is still shut down by objects destroyed at exit.
    static Loaded* const pLoaded = new Loaded;
    std::call_once(once, [] { Load(*pLoaded); });
    if (!pLoaded->bLoaded && ppszError)
        *ppszError = pLoaded->error.c_str();
    return pLoaded->bLoaded ? &pLoaded->api : nullptr;
}
