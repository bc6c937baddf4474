// Wave output in the WinMM shape. A device plays the blocks written to it (WAVEHDR) in order;
// each block, once heard, is marked done and MM_WOM_DONE (wParam = device, lParam = header) is
// posted to the window given to waveOutOpen with CALLBACK_WINDOW; MM_WOM_OPEN and MM_WOM_CLOSE
// are posted as the device opens and closes. Only PCM formats are taken: callers decode first.
//
// The sound goes out through SDL2's audio queue; a pacing thread per open device watches how
// much of it has been heard and marks the blocks done. Without a sound device waveOutOpen fails
// with MMSYSERR_NODRIVER. Tests put a recording device in place of SDL's.
#pragma once

#include "wmm/Mixer.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

DECLARE_HANDLE(HWAVEOUT);
typedef HWAVEOUT* LPHWAVEOUT;

#define WAVE_MAPPER ((UINT)-1)
#define WAVE_FORMAT_PCM 1

#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34

#define MM_WOM_OPEN 0x3BB
#define MM_WOM_CLOSE 0x3BC
#define MM_WOM_DONE 0x3BD

#define WHDR_DONE 0x00000001
#define WHDR_PREPARED 0x00000002
#define WHDR_BEGINLOOP 0x00000004
#define WHDR_ENDLOOP 0x00000008
#define WHDR_INQUEUE 0x00000010

#pragma pack(push, 2)
typedef struct tWAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
} WAVEFORMATEX, *LPWAVEFORMATEX;
typedef const WAVEFORMATEX* LPCWAVEFORMATEX;
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

typedef struct wavehdr_tag
{
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    struct wavehdr_tag* lpNext; // free for the caller's own use
    DWORD_PTR reserved;
} WAVEHDR, *LPWAVEHDR;

// uDeviceID 0 or WAVE_MAPPER; fdwOpen CALLBACK_NULL or CALLBACK_WINDOW (dwCallback the HWND).
// Any thread; the notices go to the window's thread.
MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                     DWORD_PTR dwInstance, DWORD fdwOpen);
// WAVERR_STILLPLAYING while blocks are queued (reset first).
MMRESULT waveOutClose(HWAVEOUT hwo);
MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
// WAVERR_STILLPLAYING while the block is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
// The block must be prepared and stay untouched until it is done.
MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
// Stops and marks every queued block done (each is still posted MM_WOM_DONE).
MMRESULT waveOutReset(HWAVEOUT hwo);
MMRESULT waveOutPause(HWAVEOUT hwo);
MMRESULT waveOutRestart(HWAVEOUT hwo);

namespace wmm
{

// One open output as the calls above drive it. Calls are serialised per device.
class WaveDevice
{
public:
    virtual ~WaveDevice() = default;
    virtual void Queue(const BYTE* pData, DWORD dwLength) = 0;
    // Bytes written and not heard yet.
    virtual DWORD QueuedBytes() = 0;
    // Drops what is not heard yet.
    virtual void Clear() = 0;
    virtual void Pause(bool bPause) = 0;
};

// Opens a device for the format; null when there is none.
using WaveDeviceMaker = std::function<std::unique_ptr<WaveDevice>(const WAVEFORMATEX&)>;

// Puts a maker in place of SDL's (an empty one gives SDL's back); returns the previous one.
WaveDeviceMaker SetWaveDeviceMakerForTest(WaveDeviceMaker maker);

class RecordingWaveDevice;

// What a recording device heard, shared by the devices a test opens one after another.
class WaveRecording
{
public:
    std::vector<BYTE> Heard() const;
    int Opens() const;
    // Bytes the clock has played so far (what the listener has heard by now).
    ULONGLONG PlayedBytes() const;
    // Times the sound ran dry while more was still to come (a gap the listener hears).
    int Underruns() const;
    WAVEFORMATEX LastFormat() const;

private:
    friend class RecordingWaveDevice;
    mutable std::mutex m_lock;
    std::vector<BYTE> m_heard;
    int m_nOpens = 0;
    int m_nUnderruns = 0;
    ULONGLONG m_qwPlayed = 0;
    RecordingWaveDevice* m_pActive = nullptr; // the device open now, which counts m_qwPlayed
    WAVEFORMATEX m_format{};
};

// A device without sound hardware: it "plays" at the format's byte rate by the clock and keeps
// what it played.
WaveDeviceMaker MakeRecordingWaveDevices(std::shared_ptr<WaveRecording> recording);

} // namespace wmm
