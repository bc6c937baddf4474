// PlaySound in the WinMM shape: plays a wave file while the caller goes on. A new sound cuts
// the one playing; a null sound stops it. The sound goes out through SDL2's audio (its dummy
// driver in tests); without a sound device nothing is heard and PlaySoundA answers FALSE, which
// callers take as "no sound", not as an error. Tests put a recording backend in its place.
#pragma once

#include "win/WinTypes.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#define SND_SYNC 0x0000
#define SND_ASYNC 0x0001
#define SND_NODEFAULT 0x0002
#define SND_MEMORY 0x0004
#define SND_LOOP 0x0008
#define SND_NOSTOP 0x0010
#define SND_FILENAME 0x00020000L
#define SND_RESOURCE 0x00040004L

// pszSound: the path of a wave file (a station path), or null to stop the sound. Every sound is
// played asynchronously; memory images, resources, loops and SND_NOSTOP are not taken (FALSE).
// Any thread.
BOOL PlaySoundA(LPCSTR pszSound, HMODULE hmod, DWORD fdwSound);
#define PlaySound PlaySoundA

namespace wmm
{

// Where the sounds go. Calls are serialised by PlaySoundA.
class SoundBackend
{
public:
    virtual ~SoundBackend() = default;
    // Starts the wave file at the native path, cutting what plays; false when it cannot.
    virtual bool Play(const std::string& nativePath) = 0;
    virtual void Stop() = 0;
};

// SDL2's audio output: one device opened for the sound that plays.
std::unique_ptr<SoundBackend> MakeSdlSoundBackend();

// Puts a backend in place of SDL's (null gives SDL's back); returns the previous one.
std::shared_ptr<SoundBackend> SetSoundBackendForTest(std::shared_ptr<SoundBackend> backend);

// Records what would be played, for tests. Any thread.
class RecordingSoundBackend : public SoundBackend
{
public:
    bool Play(const std::string& nativePath) override;
    void Stop() override;
    // The native paths played so far, in order, and how often the sound was stopped.
    std::vector<std::string> Played() const;
    int Stops() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_played;
    int m_stops = 0;
};

} // namespace wmm
