#include "wmm/PlaySound.h"

#include "win/Path.h"

#include "sdlload/SdlLoader.h"

#include <cstdio>

namespace
{
// Device buffer in sample frames: small, as closing a device (cutting a sound) waits for the
// buffer being played, on the caller's (the user-interface) thread.
constexpr Uint16 kBufferFrames = 512;
// Flags that ask for a kind of sound this layer does not play.
constexpr DWORD kUnsupported = SND_MEMORY | SND_LOOP | SND_NOSTOP | SND_RESOURCE;

class SdlSoundBackend : public wmm::SoundBackend
{
public:
    ~SdlSoundBackend() override
    {
        Stop();
        if (m_bInitialised)
            m_sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Play(const std::string& nativePath) override
    {
        if (!Initialise())
            return false;
        SDL_AudioSpec spec{};
        Uint8* pBuffer = nullptr;
        Uint32 nLength = 0;
        if (!m_sdl->SDL_LoadWAV_RW(m_sdl->SDL_RWFromFile(nativePath.c_str(), "rb"), 1, &spec,
                                   &pBuffer, &nLength))
        {
            std::fprintf(stderr, "sound: cannot play %s: %s\n", nativePath.c_str(),
                         m_sdl->SDL_GetError());
            return false;
        }
        // The new sound cuts the old one: its device goes, one in the new sound's format comes.
        Stop();
        // SDL converts to the device when it differs (no changes allowed here).
        spec.samples = kBufferFrames;
        m_device = m_sdl->SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
        bool bPlaying = false;
        if (m_device && m_sdl->SDL_QueueAudio(m_device, pBuffer, nLength) == 0)
        {
            m_sdl->SDL_PauseAudioDevice(m_device, 0);
            bPlaying = true;
        }
        m_sdl->SDL_FreeWAV(pBuffer);
        return bPlaying;
    }

    void Stop() override
    {
        if (m_device)
            m_sdl->SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }

private:
    // Once: a machine without SDL or a sound device stays silent for the rest of the run.
    bool Initialise()
    {
        if (!m_bTried)
        {
            m_bTried = true;
            const char* pszWhy = "";
            m_sdl = LoadSdl(&pszWhy);
            if (!m_sdl)
                std::fprintf(stderr, "sound: %s\n", pszWhy);
            m_bInitialised = m_sdl && m_sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        }
        return m_bInitialised;
    }

    const SdlApi* m_sdl = nullptr; // once loaded

    bool m_bTried = false;
    bool m_bInitialised = false;
    SDL_AudioDeviceID m_device = 0;
};

std::mutex g_soundMutex;
// The backend in use; SDL's is made at the first sound.
std::shared_ptr<wmm::SoundBackend> g_pSound;

wmm::SoundBackend& Backend()
{
    if (!g_pSound)
        g_pSound = wmm::MakeSdlSoundBackend();
    return *g_pSound;
}
} // namespace

BOOL PlaySoundA(LPCSTR pszSound, HMODULE, DWORD fdwSound)
{
    std::lock_guard<std::mutex> lock(g_soundMutex);
    if (!pszSound)
    {
        Backend().Stop();
        return TRUE;
    }
    if ((fdwSound & kUnsupported) || !*pszSound)
        return FALSE;
    return Backend().Play(win::NativePath(pszSound)) ? TRUE : FALSE;
}

namespace wmm
{

std::unique_ptr<SoundBackend> MakeSdlSoundBackend()
{
    return std::make_unique<SdlSoundBackend>();
}

std::shared_ptr<SoundBackend> SetSoundBackendForTest(std::shared_ptr<SoundBackend> backend)
{
    std::lock_guard<std::mutex> lock(g_soundMutex);
    std::shared_ptr<SoundBackend> previous = std::move(g_pSound);
    g_pSound = std::move(backend);
    return previous;
}

bool RecordingSoundBackend::Play(const std::string& nativePath)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_played.push_back(nativePath);
    return true;
}

void RecordingSoundBackend::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_stops;
}

std::vector<std::string> RecordingSoundBackend::Played() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_played;
}

int RecordingSoundBackend::Stops() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stops;
}

} // namespace wmm
