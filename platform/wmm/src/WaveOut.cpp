/*
 * Plays PCM blocks through the WinMM wave-out calls, using SDL's audio queue or a device made by a
 * test. waveOutWrite hands a block's bytes to the device and notes at which running byte count it
 * ends; a pacing thread per open device compares those ends with what the device still holds,
 * marks heard blocks done and posts MM_WOM_DONE. The calls and the pacer share an OpenWave under
 * its own lock, while g_lock guards the handle table and the test maker. Closing needs an empty
 * queue, so a program waits for its blocks or calls waveOutReset first. RecordingWaveDevice
 * imitates a device by the clock.
 */
#include "wmm/WaveOut.h"

#include "win/Message.h"

#include "sdlload/SdlLoader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <thread>

namespace
{
// SDL's device buffer in sample frames: small, so that what is counted as heard is close to
// what the listener hears (8 kHz: 32 ms).
constexpr Uint16 kSdlBufferFrames = 256;
// The pacing thread looks again at least this often while blocks are queued, in case the
// device's clock and the byte rate drift apart.
constexpr int kMaxPaceWaitMs = 50;

using Clock = std::chrono::steady_clock;

// The header belongs to the program and must stay in place until it is marked done. Ends are
// running totals: blocks of 800 and 400 bytes end at 800 and 1200.
struct QueuedBlock
{
    LPWAVEHDR pHeader;
    ULONGLONG qwEnd; // bytes written up to the block's end
};

// One open device and its pacing thread.
struct OpenWave
{
    std::mutex lock; // everything below
    std::condition_variable wake;
    std::unique_ptr<wmm::WaveDevice> device;
    WAVEFORMATEX format{};
    HWND hWnd = nullptr;
    HWAVEOUT handle = nullptr;
    std::deque<QueuedBlock> queued;
    // Bytes given to the device since the open or the last reset; qwEnd is measured on the same
    // scale.
    ULONGLONG qwWritten = 0;
    bool bPaused = false;
    bool bClosing = false;
    // Runs on a plain pointer to this struct, so it must be joined before the struct goes;
    // destroying a thread that is still joinable would end the program.
    std::thread pacer;
};

// Not held together with an OpenWave's lock: each path here lets go of one before it takes the
// other, which rules out a deadlock between the two.
std::mutex g_lock; // the table and the test maker
std::map<HWAVEOUT, std::shared_ptr<OpenWave>> g_open;
// Starts above 0, so a handle is never null, and counts up, so a closed handle's value is not
// given to the next device.
uintptr_t g_nextHandle = 0x5700;
wmm::WaveDeviceMaker g_testMaker;

// Without a callback window nothing is sent. PostMessage only queues, so this can be called with
// the device's lock held.
void Notify(const OpenWave& w, UINT nMessage, LPARAM lParam)
{
    if (w.hWnd)
        ::PostMessage(w.hWnd, nMessage, WPARAM(w.handle), lParam);
}

// Under w.lock: the blocks heard by now are marked done and told.
void CompleteHeard(OpenWave& w)
{
    // Heard is what was written less what the device still holds: 1200 written and 500 held gives
    // 700, so a block ending at 800 waits until 400 or less is held. The min keeps the unsigned
    // subtraction from wrapping if the device reports more than was written.
    const ULONGLONG qwHeard =
        w.qwWritten - std::min<ULONGLONG>(w.qwWritten, w.device->QueuedBytes());
    // Ends never decrease along the queue, so the first block not yet heard stops the search. An
    // empty block shares its end with the one before it and is done together with it.
    while (!w.queued.empty() && w.queued.front().qwEnd <= qwHeard)
    {
        LPWAVEHDR pHeader = w.queued.front().pHeader;
        w.queued.pop_front();
        // The flags are set before the message goes out, so the window finds WHDR_DONE in place.
        // After that the program may reuse the header, so it is not touched again.
        pHeader->dwFlags = (pHeader->dwFlags & ~DWORD(WHDR_INQUEUE)) | WHDR_DONE;
        Notify(w, MM_WOM_DONE, LPARAM(pHeader));
    }
}

// Under w.lock: how long until the first queued block should be heard.
std::chrono::milliseconds UntilNextDone(OpenWave& w)
{
    // The queue must not be empty, as its front is read below.
    const ULONGLONG qwHeard =
        w.qwWritten - std::min<ULONGLONG>(w.qwWritten, w.device->QueuedBytes());
    const ULONGLONG qwLeft = w.queued.front().qwEnd - std::min(qwHeard, w.queued.front().qwEnd);
    const DWORD dwRate = std::max<DWORD>(1, w.format.nAvgBytesPerSec);
    // Time left at the format's byte rate, plus 1 ms so that the rounded-down division does not
    // wake the pacer just too early: 160 bytes at 8000 bytes a second give 21 ms. Longer waits are
    // cut to kMaxPaceWaitMs.
    const auto ms = LONGLONG(qwLeft * 1000 / dwRate) + 1;
    return std::chrono::milliseconds(std::min<LONGLONG>(ms, kMaxPaceWaitMs));
}

// Holds w.lock except while it waits, which is when the wave calls get their turn. waveOutClose
// ends the loop through bClosing.
void Pace(OpenWave* pWave)
{
    OpenWave& w = *pWave;
    std::unique_lock<std::mutex> guard(w.lock);
    while (!w.bClosing)
    {
        CompleteHeard(w);
        // With nothing queued or the sound paused no block can become due, so it sleeps without a
        // limit. That works only because write, pause, restart and close each notify wake after
        // changing the state.
        if (w.queued.empty() || w.bPaused)
            w.wake.wait(guard);
        else
            w.wake.wait_for(guard, UntilNextDone(w));
    }
}

// The shared_ptr keeps the device's state alive for the length of a call, even if another thread
// closes the handle meanwhile.
std::shared_ptr<OpenWave> Find(HWAVEOUT hwo)
{
    std::lock_guard<std::mutex> guard(g_lock);
    const auto it = g_open.find(hwo);
    return it == g_open.end() ? nullptr : it->second;
}

// The derived fields must agree with the basic ones: 16-bit stereo at 44100 Hz needs a block align
// of 4 and 176400 bytes a second. That also makes the block align and the byte rate non-zero, and
// both are divided by later.
bool IsPcm(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && f.nChannels >= 1 && f.nChannels <= 2 &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 1000 &&
           f.nSamplesPerSec <= 192000 && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

// SDL's audio queue: SDL pulls from it on its own thread.
class SdlWaveDevice : public wmm::WaveDevice
{
public:
    SdlWaveDevice(const SdlApi* sdl, SDL_AudioDeviceID device) : m_sdl(sdl), m_device(device) {}
    // Gives back the audio subsystem reference that OpenSdlDevice took. SDL counts these, so other
    // users of its audio are not cut off.
    ~SdlWaveDevice() override
    {
        m_sdl->SDL_CloseAudioDevice(m_device);
        m_sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // SDL copies the bytes into its queue. The header still stays marked as queued until the sound
    // was heard, as wave-out programs expect.
    void Queue(const BYTE* pData, DWORD dwLength) override
    {
        m_sdl->SDL_QueueAudio(m_device, pData, dwLength);
    }
    // Counts only what SDL has not yet passed on, so the buffer already with the device counts as
    // heard.
    DWORD QueuedBytes() override { return m_sdl->SDL_GetQueuedAudioSize(m_device); }
    void Clear() override { m_sdl->SDL_ClearQueuedAudio(m_device); }
    void Pause(bool bPause) override { m_sdl->SDL_PauseAudioDevice(m_device, bPause ? 1 : 0); }

private:
    const SdlApi* m_sdl;
    SDL_AudioDeviceID m_device;
};

std::unique_ptr<wmm::WaveDevice> OpenSdlDevice(const WAVEFORMATEX& format)
{
    const char* pszWhy = "";
    const SdlApi* sdl = LoadSdl(&pszWhy);
    if (!sdl)
    {
        std::fprintf(stderr, "sound: %s\n", pszWhy);
        return nullptr;
    }
    // From here on each failure must give the subsystem back; on success that duty passes to
    // SdlWaveDevice.
    if (sdl->SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return nullptr;
    // The callback stays null through the empty initialiser, which is what puts SDL into the queue
    // mode that SDL_QueueAudio needs.
    SDL_AudioSpec want{};
    want.freq = int(format.nSamplesPerSec);
    // Wave PCM is unsigned with 8 bits and signed little-endian with 16.
    want.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = Uint8(format.nChannels);
    want.samples = kSdlBufferFrames;
    // SDL converts to the device when it differs (no changes allowed here).
    const SDL_AudioDeviceID device = sdl->SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!device)
    {
        sdl->SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // SDL opens a device paused, so it is set going here and sounds as soon as data is queued.
    sdl->SDL_PauseAudioDevice(device, 0);
    return std::make_unique<SdlWaveDevice>(sdl, device);
}

// The maker is copied under the lock and called outside it, so opening a device does not block the
// handle table.
std::unique_ptr<wmm::WaveDevice> OpenDevice(const WAVEFORMATEX& format)
{
    wmm::WaveDeviceMaker maker;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        maker = g_testMaker;
    }
    return maker ? maker(format) : OpenSdlDevice(format);
}

MMRESULT CheckHeader(LPWAVEHDR pwh, UINT cbwh)
{
    return pwh && cbwh >= sizeof(WAVEHDR) ? MMSYSERR_NOERROR : MMSYSERR_INVALPARAM;
}

// Runs the call on the open device under its lock (and with the header checked when one is
// given); MMSYSERR_INVALHANDLE for a device not open.
template <class Call> MMRESULT OnDevice(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh, Call call)
{
    std::shared_ptr<OpenWave> w = Find(hwo);
    if (!w)
        return MMSYSERR_INVALHANDLE;
    if (pwh || cbwh)
        if (const MMRESULT r = CheckHeader(pwh, cbwh))
            return r;
    // The call runs with the lock held and the mutex is not recursive, so the lambdas must not go
    // through OnDevice for the same handle again.
    std::lock_guard<std::mutex> guard(w->lock);
    return call(*w);
}
} // namespace

// Device 0 and WAVE_MAPPER mean the same single device. The result handle is nulled before the
// other checks, so a failed open leaves null behind.
MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR /*dwInstance*/, DWORD fdwOpen)
{
    if (!phwo || !pwfx)
        return MMSYSERR_INVALPARAM;
    *phwo = nullptr;
    if (uDeviceID != 0 && uDeviceID != WAVE_MAPPER)
        return MMSYSERR_BADDEVICEID;
    const DWORD dwKind = fdwOpen & CALLBACK_TYPEMASK;
    if (dwKind != CALLBACK_NULL && dwKind != CALLBACK_WINDOW)
        return MMSYSERR_INVALFLAG;
    if (!IsPcm(*pwfx))
        return WAVERR_BADFORMAT;
    auto w = std::make_shared<OpenWave>();
    w->format = *pwfx;
    w->format.cbSize = 0;
    w->hWnd = dwKind == CALLBACK_WINDOW ? reinterpret_cast<HWND>(dwCallback) : nullptr;
    // Opened before the table entry and the thread exist, so a failure here leaves nothing to
    // undo.
    w->device = OpenDevice(w->format);
    if (!w->device)
        return MMSYSERR_NODRIVER;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        w->handle = reinterpret_cast<HWAVEOUT>(g_nextHandle++);
        g_open[w->handle] = w;
    }
    w->pacer = std::thread(Pace, w.get());
    *phwo = w->handle;
    Notify(*w, MM_WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT hwo)
{
    std::shared_ptr<OpenWave> w = Find(hwo);
    if (!w)
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> guard(w->lock);
        // Blocks still queued refuse the close and leave the device as it was; waveOutReset
        // empties the queue.
        if (!w->queued.empty())
            return WAVERR_STILLPLAYING;
        w->bClosing = true;
        w->wake.notify_all();
    }
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // If two threads close the same handle, erase succeeds for one of them only, so the thread
        // below is joined once.
        if (!g_open.erase(hwo))
            return MMSYSERR_INVALHANDLE; // closed by another thread meanwhile
    }
    // Joined with no lock held, since the pacer needs w->lock to wake up and see bClosing.
    w->pacer.join();
    // The device goes before the message does, so a window that hears MM_WOM_CLOSE finds the sound
    // device already released.
    w->device.reset();
    Notify(*w, MM_WOM_CLOSE, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return OnDevice(hwo, pwh, cbwh,
                    [pwh](OpenWave&)
                    {
                        // Preparing only sets the flag that waveOutWrite insists on; no memory is
                        // locked or copied.
                        pwh->dwFlags |= WHDR_PREPARED;
                        return MMRESULT(MMSYSERR_NOERROR);
                    });
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return OnDevice(hwo, pwh, cbwh,
                    [pwh](OpenWave&)
                    {
                        // A block the device has not finished stays prepared. Unpreparing a header
                        // that was never prepared succeeds.
                        if (pwh->dwFlags & WHDR_INQUEUE)
                            return MMRESULT(WAVERR_STILLPLAYING);
                        pwh->dwFlags &= ~DWORD(WHDR_PREPARED);
                        return MMRESULT(MMSYSERR_NOERROR);
                    });
}

MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh)
{
    return OnDevice(hwo, pwh, cbwh,
                    [pwh](OpenWave& w)
                    {
                        if (!(pwh->dwFlags & WHDR_PREPARED))
                            return MMRESULT(WAVERR_UNPREPARED);
                        if (pwh->dwFlags & WHDR_INQUEUE)
                            return MMRESULT(WAVERR_STILLPLAYING);
                        if (!pwh->lpData && pwh->dwBufferLength)
                            return MMRESULT(MMSYSERR_INVALPARAM);
                        // A block ends on a whole sample frame.
                        const DWORD dwLength =
                            pwh->dwBufferLength - pwh->dwBufferLength % w.format.nBlockAlign;
                        // The lock is held throughout, so the pacer cannot see the block half
                        // entered, with its bytes queued but qwWritten not yet raised. The length
                        // above is cut to whole frames: 1001 bytes at a block align of 4 become
                        // 1000.
                        pwh->dwFlags = (pwh->dwFlags & ~DWORD(WHDR_DONE)) | WHDR_INQUEUE;
                        if (dwLength)
                            w.device->Queue(reinterpret_cast<const BYTE*>(pwh->lpData), dwLength);
                        w.qwWritten += dwLength;
                        // An empty block is queued as well, so the program still gets its
                        // MM_WOM_DONE, in order after the blocks before it.
                        w.queued.push_back({pwh, w.qwWritten});
                        w.wake.notify_all();
                        return MMRESULT(MMSYSERR_NOERROR);
                    });
}

MMRESULT waveOutReset(HWAVEOUT hwo)
{
    return OnDevice(hwo, nullptr, 0,
                    [](OpenWave& w)
                    {
                        // Clearing must come before the CompleteHeard below, and so must the
                        // zeroing: with the count and all ends at 0, heard is 0 and each block
                        // passes the test 0 <= 0. The program gets one MM_WOM_DONE per block
                        // before the call returns.
                        w.device->Clear();
                        // Whatever was not heard is dropped: every queued block counts as done.
                        w.qwWritten = 0;
                        for (QueuedBlock& block : w.queued)
                            block.qwEnd = 0;
                        CompleteHeard(w);
                        return MMRESULT(MMSYSERR_NOERROR);
                    });
}

namespace
{
// Pauses (bPause) or restarts the device's sound.
MMRESULT PauseDevice(HWAVEOUT hwo, bool bPause)
{
    return OnDevice(hwo, nullptr, 0,
                    [bPause](OpenWave& w)
                    {
                        w.device->Pause(bPause);
                        // While this is set the pacer sleeps without a limit, so the notify after
                        // it is what gets blocks completed again on restart.
                        w.bPaused = bPause;
                        w.wake.notify_all();
                        return MMRESULT(MMSYSERR_NOERROR);
                    });
}
} // namespace

MMRESULT waveOutPause(HWAVEOUT hwo)
{
    return PauseDevice(hwo, true);
}

MMRESULT waveOutRestart(HWAVEOUT hwo)
{
    return PauseDevice(hwo, false);
}

namespace wmm
{

// Affects later opens only. The previous maker is returned so that a test can put it back; an
// empty one means SDL.
WaveDeviceMaker SetWaveDeviceMakerForTest(WaveDeviceMaker maker)
{
    std::lock_guard<std::mutex> guard(g_lock);
    WaveDeviceMaker previous = std::move(g_testMaker);
    g_testMaker = std::move(maker);
    return previous;
}

// Holds all that was queued and not cleared, including bytes the clock has not reached yet;
// PlayedBytes tells how far it got.
std::vector<BYTE> WaveRecording::Heard() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_heard;
}

int WaveRecording::Opens() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nOpens;
}

int WaveRecording::Underruns() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_nUnderruns;
}

WAVEFORMATEX WaveRecording::LastFormat() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_format;
}

// Plays by the clock: what is queued is heard at the format's byte rate unless paused.
class RecordingWaveDevice : public WaveDevice
{
public:
    // Makes itself the recording's active device, the one PlayedBytes brings up to date. The
    // recording is shared, so its totals run on across several opens.
    RecordingWaveDevice(std::shared_ptr<WaveRecording> recording, const WAVEFORMATEX& format)
        : m_recording(std::move(recording)), m_dwRate(std::max<DWORD>(1, format.nAvgBytesPerSec))
    {
        std::lock_guard<std::mutex> guard(m_recording->m_lock);
        ++m_recording->m_nOpens;
        m_recording->m_format = format;
        m_recording->m_pActive = this;
    }
    ~RecordingWaveDevice() override
    {
        std::lock_guard<std::mutex> guard(m_recording->m_lock);
        // A device opened later may have taken the place already, and then it must stay.
        if (m_recording->m_pActive == this)
            m_recording->m_pActive = nullptr;
    }

    void Queue(const BYTE* pData, DWORD dwLength) override
    {
        std::lock_guard<std::mutex> guard(m_recording->m_lock);
        Advance();
        // An underrun is a new block arriving after the queue ran empty in mid-play. The first
        // block does not count, nor does one after a Clear, which resets m_bDry.
        if (m_bDry && m_bHeardAny)
            ++m_recording->m_nUnderruns;
        m_bDry = false;
        m_qwPending += dwLength;
        m_recording->m_heard.insert(m_recording->m_heard.end(), pData, pData + dwLength);
    }

    DWORD QueuedBytes() override
    {
        std::lock_guard<std::mutex> guard(m_recording->m_lock);
        Advance();
        return DWORD(m_qwPending);
    }

    void Clear() override
    {
        std::lock_guard<std::mutex> guard(m_recording->m_lock);
        Advance();
        auto& heard = m_recording->m_heard;
        // The bytes not yet played are the tail of the record: with 1000 recorded and 300 pending,
        // the first 700 stay.
        const size_t nDropped = std::min<size_t>(heard.size(), m_qwPending);
        heard.erase(heard.end() - std::ptrdiff_t(nDropped), heard.end());
        m_qwPending = 0;
        m_bDry = false;
    }

    void Pause(bool bPause) override
    {
        std::lock_guard<std::mutex> guard(m_recording->m_lock);
        // Time up to now is settled under the old state before the switch, so neither playing time
        // is lost nor paused time counted.
        Advance();
        m_bPaused = bPause;
    }

    // Under the recording's lock: counts what the clock says was heard since the last look.
    void Advance()
    {
        const Clock::time_point now = Clock::now();
        const double seconds = std::chrono::duration<double>(now - m_last).count();
        // Moved on even when paused or empty, so that idle time is not counted as playing later.
        m_last = now;
        if (m_bPaused || !m_qwPending)
            return;
        // The fraction of a byte is carried over, or frequent calls would lose time: 0.3 ms at
        // 8000 bytes a second is 2.4 bytes, so 2 are heard and 0.4 is kept.
        m_dCarry += seconds * m_dwRate;
        const ULONGLONG qwHeard = std::min<ULONGLONG>(m_qwPending, ULONGLONG(m_dCarry));
        m_dCarry -= double(qwHeard);
        m_qwPending -= qwHeard;
        m_recording->m_qwPlayed += qwHeard;
        m_bHeardAny = m_bHeardAny || qwHeard > 0;
        if (!m_qwPending)
        {
            m_bDry = true;
            // Time left over once the queue is empty is dropped; otherwise the next block would
            // start partly played.
            m_dCarry = 0;
        }
    }

private:
    std::shared_ptr<WaveRecording> m_recording;
    DWORD m_dwRate;
    Clock::time_point m_last = Clock::now();
    double m_dCarry = 0;
    ULONGLONG m_qwPending = 0;
    bool m_bPaused = false;
    bool m_bDry = false;
    bool m_bHeardAny = false;
};

ULONGLONG WaveRecording::PlayedBytes() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Brings the count up to this moment. The device's destructor takes the same lock before it
    // clears m_pActive, so the pointer stays valid here.
    if (m_pActive)
        m_pActive->Advance();
    return m_qwPlayed;
}

WaveDeviceMaker MakeRecordingWaveDevices(std::shared_ptr<WaveRecording> recording)
{
    return [recording](const WAVEFORMATEX& format) -> std::unique_ptr<WaveDevice>
    { return std::make_unique<RecordingWaveDevice>(recording, format); };
}

} // namespace wmm
