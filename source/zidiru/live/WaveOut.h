// CWaveOut plays the sound of recorded video in search mode. The play thread puts sound frames
// in (PutAudioFrame): each is decoded into the device's PCM and kept in a frame buffer; the fifth
// buffered frame opens the wave output, which plays them through a ring of three blocks, each
// refilled from the buffer as the device tells it done (on the user-interface thread, where this
// window lives). It keeps the frame id of the sound heard now, which the audio player paces the
// pictures by, and owns the volume window whose mute switches the playback sound off.
//
// One device lock guards the frame buffer for its whole life (creation, intake, refills, reset)
// and the whole done handler, so the play thread never puts into a buffer the user-interface
// thread is freeing, and a refill never races a close.
#pragma once

#include "audioengine/AudEngineACM.h"
#include "live/ChannelSelectorDlg.h"
#include "ctrl/WndMixer.h"
#include "live/WaveOutConsole.h"
#include "qdb/BufferBase.h"
#include "qdb/BufferPlay2.h"
#include "qdb/PlayAudio2.h"

#include "afx/AfxWin.h"
#include "afx/CriticalSection.h"
#include "wmm/WaveOut.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

class CWaveOut : public CWnd
{
public:
    static constexpr int HEADER_COUNT = 3;
    // Frames buffered before the sound starts: they absorb the play thread's jitter.
    static constexpr int PREBUFFER_FRAMES = 5;
    // A frame buffer never holds more (about two minutes of quarter-second frames); more would
    // be a play thread far ahead of the sound, not sound to keep.
    static constexpr int MAX_BUFFERED_FRAMES = 512;
    // The result of CloseDevice without a device.
    static constexpr MMRESULT CLOSE_NO_DEVICE = MMSYSERR_INVALHANDLE;
    // Asks the window to open the device once with PCM and close it again (nothing posts it).
    static constexpr UINT WM_AUDIO_FIRST_INIT_PLAY = 0xFBA;

    // User-interface thread. The console may be null (tests of the device alone).
    CWaveOut(CWnd* pParent, CWaveOutConsole* pConsole);
    ~CWaveOut() override;

    // Play thread: the player's state word and the event set whenever the sound heard moves
    // on or stops.
    void BindPlayerState(std::atomic<int>* pState, HANDLE hProgress);
    // Play thread: 1 taken (a decoded copy is kept), 0 refused.
    int PutAudioFrame(CQFrame2* pFrame);
    // Any thread: the waveOutClose result, CLOSE_NO_DEVICE without a device.
    MMRESULT CloseDevice();
    // Any thread.
    MMRESULT Pause();
    MMRESULT Restart();
    int IsPrebuffering() const { return m_bPrebuffering; }
    int GetQueuedFrameCount();
    // Any thread: the frame id of the sound heard now (FALSE when nothing plays), and the copy
    // kept of it (zero after a reset).
    BOOL GetCurrentFrameIDItem(tagBOX_FRAMEID2* pId, DWORD* pdwStartTick = nullptr);
    tagBOX_FRAMEID2 GetCurrentFrameIDCopy();
    // User-interface thread.
    void ApplyMixerState();
    void ShowMixerWindow(int nCmdShow);
    CWndMixer* GetMixerWindow() { return m_pMixer.get(); }

    // Messages of the window (user-interface thread).
    LRESULT OnMMWomOpenNotice(WPARAM, LPARAM) { return 0; }
    LRESULT OnMMWomDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnMMWomClose(WPARAM wParam, LPARAM lParam);
    LRESULT OnMixerControlChange(WPARAM, LPARAM);
    LRESULT OnApplyMixerState(WPARAM, LPARAM);
    // WM_AUDIO_FIRST_INIT_PLAY: the device opened with PCM at normal priority and closed again,
    // then the buffers reset; nothing while a device is open (its blocks are queued).
    LRESULT AudioFistInitPlay(WPARAM, LPARAM);
    CChannelSelectorDlg* GetChannelSelector() { return m_pChannelSelector.get(); }

protected:
    DECLARE_MESSAGE_MAP()

private:
    struct FreeFormat
    {
        void operator()(WAVEFORMATEX* p) const { std::free(p); }
    };
    struct Block
    {
        WAVEHDR header{};
        std::vector<BYTE> data; // grows only: a shorter sound reuses it
        DWORD dwLength = 0;
        // Written and not yet told done. Kept here: the header's own flags belong to the device
        // while it is queued.
        bool bQueued = false;
    };

    // Play thread: a copy of the frame holding its sound as the device's PCM; null when the
    // sound cannot be played.
    std::unique_ptr<CQFrame2> DecodedCopy(CQFrame2* pFrame);
    // Under the device lock.
    BOOL OpenDevice(WORD wFormatTag);
    // Under the device lock: queues the first blocks on the device just opened (OpenDevice calls
    // it; the MM_WOM_OPEN notice itself does nothing).
    BOOL OnMMWomOpen();
    BOOL FetchNextBuffer(Block& block);
    void WriteBlock(Block& block);
    void ReleaseBlock(Block& block);
    void AdvanceCurrentItem();
    void SetPlayerState(int nState);
    void NotifyProgress();
    // Resets the buffers and the current sound (takes the member lock).
    void _InitMember();

    CWaveOutConsole* m_pConsole;
    HWAVEOUT m_hWaveOut = nullptr;
    Block m_aBlock[HEADER_COUNT];
    std::unique_ptr<WAVEFORMATEX, FreeFormat> m_pFormat;
    std::unique_ptr<CWndMixer> m_pMixer;
    std::unique_ptr<CChannelSelectorDlg> m_pChannelSelector;
    CMixerCtrl* m_pVolume = nullptr;
    CMixerCtrl* m_pMute = nullptr;
    std::unique_ptr<CBufferPlay2> m_pFrameBuffer;
    std::unique_ptr<CBufferBase> m_pFrameIds;
    BOOL m_bCurrentItem = FALSE;
    tagBOX_FRAMEID2 m_currentItem{};
    DWORD m_dwCurrentStart = 0; // tick at which the current sound began to be heard
    tagBOX_FRAMEID2 m_currentId{};
    std::atomic<bool> m_bStop{true};
    std::atomic<int> m_bPrebuffering{0};
    std::atomic<int>* m_pPlayerState = nullptr;
    HANDLE m_hProgress = nullptr;
    CAudEngineACM m_decoder; // play thread
    CCriticalSection m_csMember;
    CCriticalSection m_csDevice;
    int m_nEnableCheck = 1;
};
