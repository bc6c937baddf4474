/*
 * Plays audio frames through the Windows wave output and tracks which frame is being heard.
 * PutAudioFrame decodes a frame to PCM and buffers it; once enough are buffered the device is
 * opened and its blocks are filled. From then on done notices refill the free blocks until the
 * sound runs dry and the device is closed. Frame ids run through a queue beside the sound, so each
 * block change can name the frame now heard. m_csDevice is taken before m_csMember where both are
 * held. The mixer's mute state is carried into the console's audio options.
 */
#include "live/WaveOut.h"

#include "afx/SingleLock.h"
#include "qdb/QUtilConfig.h"
#include "session/AudioPlayConfig.h"
#include "win/Time.h"

namespace
{
constexpr LPCTSTR kClassName = "AudioPlayConfig";
constexpr LPCTSTR kCaption = "Audio Play Config";
// Posted to itself when a device opened on the play thread: the mixer state is applied on the
// window's own thread.
constexpr UINT WM_APPLY_MIXER_STATE = WM_APP + 0x3B0;
// The speakers destination and its wave-output lines, in stereo, carry the volume and mute.
constexpr DWORD kMixerChannels = 2;

// Opening the device is decided and done by one thread at a time, whichever wave output asks.
CCriticalSection& IntakeLock()
{
    static CCriticalSection lock;
    return lock;
}
} // namespace

BEGIN_MESSAGE_MAP(CWaveOut, CWnd)
ON_MESSAGE(MM_WOM_OPEN, OnMMWomOpenNotice)
ON_MESSAGE(MM_WOM_DONE, OnMMWomDone)
ON_MESSAGE(MM_WOM_CLOSE, OnMMWomClose)
ON_MESSAGE(MM_MIXM_CONTROL_CHANGE, OnMixerControlChange)
ON_MESSAGE(WM_APPLY_MIXER_STATE, OnApplyMixerState)
ON_MESSAGE(CWaveOut::WM_AUDIO_FIRST_INIT_PLAY, AudioFistInitPlay)
END_MESSAGE_MAP()

CWaveOut::CWaveOut(CWnd* pParent, CWaveOutConsole* pConsole) : m_pConsole(pConsole)
{
    // The headers form a ring: the modulo links the last block back to the first.
    for (int i = 0; i < HEADER_COUNT; ++i)
        m_aBlock[i].header.lpNext = &m_aBlock[(i + 1) % HEADER_COUNT].header;
    // The mixer is optional: if Initiate fails, the pointer is reset and ApplyMixerState returns
    // at once.
    m_pMixer = std::make_unique<CWndMixer>();
    if (m_pMixer->Initiate(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                           MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, int(kMixerChannels)))
    {
        m_pMixer->ShowWindow(SW_HIDE);
        for (int i = 0; i < m_pMixer->GetCountMixerVolume() && !m_pVolume; ++i)
            m_pVolume = m_pMixer->GetMixerVolume(i);
        for (int i = 0; i < m_pMixer->GetCountMixerMute() && !m_pMute; ++i)
            m_pMute = m_pMixer->GetMixerMute(i);
    }
    else
        m_pMixer.reset();
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    // The class is registered only when the lookup fails, so a further wave output in the process
    // reuses it.
    if (!::GetClassInfoEx(nullptr, kClassName, &wc))
    {
        wc.lpfnWndProc = &CWnd::AfxWndProc;
        wc.lpszClassName = kClassName;
        ::RegisterClassEx(&wc);
    }
    // Never shown: it receives the device's and the mixer's notices.
    CreateEx(0, kClassName, kCaption, WS_POPUP, 0, 0, 0, 0,
             pParent ? pParent->GetSafeHwnd() : nullptr, nullptr);
    // The mixer can be given its callback window only now that CreateEx has made one.
    if (m_pMixer)
        m_pMixer->SetHwndCallback(m_hWnd);
    if (m_hWnd)
    {
        m_pChannelSelector = std::make_unique<CChannelSelectorDlg>(
            CChannelSelectorDlg::SELECT_SINGLE, CChannelSelectorDlg::CHANNELS, this);
        m_pChannelSelector->ShowWindow(SW_SHOW);
    }
    _InitMember();
}

CWaveOut::~CWaveOut()
{
    // The device goes first, while the window that receives its notices still exists. The channel
    // selector was created with this window as its parent and is destroyed before it.
    CloseDevice();
    _InitMember();
    if (m_pChannelSelector && m_pChannelSelector->m_hWnd)
        m_pChannelSelector->DestroyWindow();
    m_pChannelSelector.reset();
    if (m_hWnd)
        DestroyWindow();
    m_pMixer.reset();
}

void CWaveOut::BindPlayerState(std::atomic<int>* pState, HANDLE hProgress)
{
    CSingleLock guard(&m_csDevice, TRUE);
    m_pPlayerState = pState;
    m_hProgress = hProgress;
}

void CWaveOut::SetPlayerState(int nState)
{
    // The state is stored before the event is set, so a thread woken by the event reads the new
    // value. Both the state and the event are optional.
    if (m_pPlayerState)
        *m_pPlayerState = nState;
    NotifyProgress();
}

void CWaveOut::NotifyProgress()
{
    if (m_hProgress)
        SetEvent(m_hProgress);
}

// Returns a new PCM frame with the index of the source, or null if there is no index, no sound, no
// known wave format or the decoding fails. The caller's frame is left unchanged and remains the
// caller's.
std::unique_ptr<CQFrame2> CWaveOut::DecodedCopy(CQFrame2* pFrame)
{
    const CSIBoxIndex* pIndex = pFrame ? pFrame->GetIndex() : nullptr;
    BYTE* pSound = nullptr;
    DWORD dwSound = 0;
    if (!pIndex || !pFrame->GetAudioBuffer(&pSound, &dwSound) || !dwSound)
        return nullptr;
    const WORD wTag = CQUtilConfig::GetQWaveFormat(pIndex->GetAudioFormat());
    std::vector<BYTE> pcm;
    if (!wTag || !m_decoder.Decode(wTag, pSound, dwSound, &pcm))
        return nullptr;
    CSIBoxIndex index = *pIndex;
    index.byAudioFormat = QAUDIO_FORMAT_PCM;
    auto copy = std::make_unique<CQFrame2>();
    if (!copy->Build(index, nullptr, 0, pcm.data(), DWORD(pcm.size())))
        return nullptr;
    return copy;
}

// Returns 1 if the frame was taken into the buffer and 0 if it was not. The decoding comes before
// the locks, so it does not hold up the done notices, which need m_csDevice.
int CWaveOut::PutAudioFrame(CQFrame2* pFrame)
{
    const CSIBoxIndex* pIndex = pFrame ? pFrame->GetIndex() : nullptr;
    if (!pIndex || pIndex->GetAudioFormat() == QAUDIO_FORMAT_REFUSED)
        return 0;
    std::unique_ptr<CQFrame2> copy = DecodedCopy(pFrame);
    if (!copy)
        return 0;
    CSingleLock intake(&IntakeLock(), TRUE);
    CSingleLock guard(&m_csDevice, TRUE);
    if (!m_pFrameBuffer)
    {
        m_pFrameBuffer = std::make_unique<CBufferPlay2>();
        m_pFrameBuffer->Create(8, 8, MAX_BUFFERED_FRAMES);
        m_bPrebuffering = 1;
    }
    if (m_pFrameBuffer->PutFrame(copy.get(), 1, 1) != 0)
        return 0; // far ahead of the sound: this frame is not kept
    // From here the buffer owns the frame; on the refusal above, the unique_ptr still deletes it.
    copy.release();
    const int nState = m_pPlayerState ? m_pPlayerState->load() : CPlayAudio2::AUDIO_STOPPED;
    int nBuffered = 0;
    m_pFrameBuffer->GetBufferStatus(CBufferPlay2::STATUS_ITEM_COUNT, &nBuffered);
    // The order of the tests matters: OpenDevice runs only when nothing plays and at least
    // PREBUFFER_FRAMES frames wait, so the sound starts with a reserve.
    if (nState != CPlayAudio2::AUDIO_PLAYING && nState != CPlayAudio2::AUDIO_OPENED &&
        nBuffered >= PREBUFFER_FRAMES && !OpenDevice(WAVE_FORMAT_PCM))
    {
        // The next frame tries again; one goes so that the buffer does not only grow.
        CQFrame2* pDropped = nullptr;
        if (m_pFrameBuffer && m_pFrameBuffer->GetFrame(&pDropped) == 0)
            delete pDropped;
    }
    return 1;
}

// Expects m_csDevice to be held, as PutAudioFrame does. A done notice for the first blocks then
// waits in OnMMWomDone until m_bStop is cleared below, and is not mistaken for the end of playing.
BOOL CWaveOut::OpenDevice(WORD wFormatTag)
{
    m_pFormat.reset(CAudEngineACM::GetDriverFormat(wFormatTag));
    if (!m_pFormat || waveOutOpen(&m_hWaveOut, WAVE_MAPPER, m_pFormat.get(), DWORD_PTR(m_hWnd), 0,
                                  CALLBACK_WINDOW) != MMSYSERR_NOERROR)
    {
        m_hWaveOut = nullptr;
        SetPlayerState(CPlayAudio2::AUDIO_STOPPED);
        m_bPrebuffering = 0;
        m_bStop = true;
        return FALSE;
    }
    if (!OnMMWomOpen())
    {
        waveOutClose(m_hWaveOut);
        m_hWaveOut = nullptr;
        return FALSE;
    }
    m_bStop = false;
    // Applying the mixer state may call CloseDevice, which needs m_csDevice and so cannot cut into
    // this opening.
    if (m_hWnd)
        PostMessage(WM_APPLY_MIXER_STATE);
    return TRUE;
}

// Called directly by OpenDevice, not by the message map, to fill and write all the blocks before
// the state becomes playing.
BOOL CWaveOut::OnMMWomOpen()
{
    if (!m_hWaveOut || !m_pFrameBuffer)
        return FALSE;
    if (!m_pFrameIds)
    {
        m_pFrameIds = std::make_unique<CBufferBase>();
        m_pFrameIds->Create(11, sizeof(tagBOX_FRAMEID2), nullptr);
    }
    for (int i = 0; i < HEADER_COUNT; ++i)
    {
        FetchNextBuffer(m_aBlock[i]);
        // The first block is heard at once, so its id becomes current. With frames A and B
        // fetched, A is current now and B's id waits in m_pFrameIds until A's done notice.
        if (i == 0)
            AdvanceCurrentItem();
        WriteBlock(m_aBlock[i]);
    }
    SetPlayerState(CPlayAudio2::AUDIO_PLAYING);
    m_bPrebuffering = 0;
    return TRUE;
}

// Moves the oldest buffered frame's sound into the block and its id to the end of m_pFrameIds.
// With nothing buffered it returns FALSE and leaves the block as it was, so a caller refilling a
// used block must empty it.
BOOL CWaveOut::FetchNextBuffer(Block& block)
{
    int nBuffered = 0;
    if (!m_pFrameBuffer ||
        !m_pFrameBuffer->GetBufferStatus(CBufferPlay2::STATUS_ITEM_COUNT, &nBuffered) ||
        nBuffered <= 0)
        return FALSE;
    CQFrame2* pFrame = nullptr;
    if (m_pFrameBuffer->GetFrame(&pFrame) != 0)
    {
        ReleaseBlock(block);
        return FALSE;
    }
    std::unique_ptr<CQFrame2> frame(pFrame);
    if (m_pFrameIds)
        m_pFrameIds->AddLast(&frame->GetIndex()->id);
    BYTE* pSound = nullptr;
    DWORD dwSound = 0;
    frame->GetAudioBuffer(&pSound, &dwSound);
    // The storage only grows here, and dwLength holds the valid part: after 1000 bytes, a frame of
    // 400 leaves the size at 1000 and sets dwLength to 400.
    if (block.data.size() < dwSound)
        block.data.resize(dwSound);
    std::copy(pSound, pSound + dwSound, block.data.begin());
    block.dwLength = dwSound;
    if (!dwSound)
        ReleaseBlock(block);
    return TRUE;
}

void CWaveOut::WriteBlock(Block& block)
{
    WAVEHDR& h = block.header;
    h.lpData = reinterpret_cast<LPSTR>(block.data.data());
    h.dwBufferLength = block.dwLength;
    h.dwBytesRecorded = 0;
    h.dwUser = 0;
    // This overwrites the flags the driver keeps in the header, so the block must not be queued at
    // this point. Loop begin and end on the same block with a count of 1 play it once.
    h.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    h.dwLoops = 1;
    h.reserved = 0;
    if (!block.dwLength)
        return; // a block that received no sound is not written
    waveOutPrepareHeader(m_hWaveOut, &h, sizeof h);
    // A refused write leaves bQueued false, so the next done notice treats the block as free.
    block.bQueued = waveOutWrite(m_hWaveOut, &h, sizeof h) == MMSYSERR_NOERROR;
}

// A zero dwLength marks the block as empty, and WriteBlock skips it. The memory goes too, so the
// device must be done with the block.
void CWaveOut::ReleaseBlock(Block& block)
{
    block.data.clear();
    block.data.shrink_to_fit();
    block.dwLength = 0;
}

void CWaveOut::AdvanceCurrentItem()
{
    CSingleLock guard(&m_csMember, TRUE);
    tagBOX_FRAMEID2 next{};
    // If no id is waiting, m_bCurrentItem becomes false while m_currentItem and m_currentId keep
    // their last values.
    m_bCurrentItem = m_pFrameIds && m_pFrameIds->RemoveFirst(&next);
    if (m_bCurrentItem)
        m_currentItem = m_currentId = next;
    m_dwCurrentStart = GetTickCount();
}

LRESULT CWaveOut::OnMMWomDone(WPARAM wParam, LPARAM lParam)
{
    CSingleLock guard(&m_csDevice, TRUE);
    // A notice of a device closed since (its reset's late notices) concerns no block of now.
    if (!m_hWaveOut || HWAVEOUT(wParam) != m_hWaveOut)
        return 0;
    auto* pHeader = reinterpret_cast<LPWAVEHDR>(lParam);
    for (Block& block : m_aBlock)
        if (&block.header == pHeader)
            block.bQueued = false;
    // The header must be unprepared before WriteBlock fills it in and prepares it again.
    waveOutUnprepareHeader(m_hWaveOut, pHeader, sizeof(WAVEHDR));
    const int nState = m_pPlayerState ? m_pPlayerState->load() : CPlayAudio2::AUDIO_PLAYING;
    if (m_bStop || nState != CPlayAudio2::AUDIO_PLAYING)
    {
        // m_csDevice is already held here; a critical section lets the same thread enter it again.
        CloseDevice();
        return 0;
    }
    // The next block is heard now.
    AdvanceCurrentItem();
    NotifyProgress();
    // Every block not queued takes the next sound: the device plays them in the order they are
    // filled, which is the order of the frame ids.
    bool bQueued = false;
    // The loop visits every block, not just the finished one, so a block left empty when the
    // buffer was short gets sound again once frames have arrived.
    for (Block& block : m_aBlock)
    {
        if (!block.bQueued)
        {
            // Without the release, WriteBlock would play the block's previous sound again.
            if (!FetchNextBuffer(block))
                ReleaseBlock(block);
            WriteBlock(block);
        }
        bQueued = bQueued || block.bQueued;
    }
    // Closed only once nothing is left to hear: the sound ran dry.
    if (!bQueued)
        CloseDevice();
    return 0;
}

LRESULT CWaveOut::OnMMWomClose(WPARAM, LPARAM)
{
    CSingleLock guard(&m_csDevice, TRUE);
    // The close reset everything already; a device opened since keeps its buffers.
    if (!m_hWaveOut)
        SetPlayerState(CPlayAudio2::AUDIO_STOPPED);
    return 0;
}

// Stops the sound, drops everything buffered and returns the result of waveOutClose, or
// CLOSE_NO_DEVICE if none was open.
MMRESULT CWaveOut::CloseDevice()
{
    CSingleLock guard(&m_csDevice, TRUE);
    m_bStop = true;
    if (!m_hWaveOut)
    {
        // Still filling before the device opens: what was buffered is not heard later.
        _InitMember();
        NotifyProgress();
        return CLOSE_NO_DEVICE;
    }
    // The reset hands back all queued blocks. Without it waveOutClose would fail with blocks still
    // playing, and _InitMember below would free memory the driver still reads.
    waveOutReset(m_hWaveOut);
    for (Block& block : m_aBlock)
    {
        waveOutUnprepareHeader(m_hWaveOut, &block.header, sizeof(WAVEHDR));
        block.bQueued = false;
    }
    const MMRESULT r = waveOutClose(m_hWaveOut);
    // Clearing the handle makes OnMMWomDone ignore the late notices of the reset. If the close
    // fails, the handle and the player state stay as they are.
    if (r == MMSYSERR_NOERROR)
        m_hWaveOut = nullptr;
    _InitMember();
    if (r == MMSYSERR_NOERROR)
        SetPlayerState(CPlayAudio2::AUDIO_STOPPED);
    NotifyProgress();
    return r;
}

MMRESULT CWaveOut::Pause()
{
    CSingleLock guard(&m_csDevice, TRUE);
    return m_hWaveOut ? waveOutPause(m_hWaveOut) : CLOSE_NO_DEVICE;
}

MMRESULT CWaveOut::Restart()
{
    CSingleLock guard(&m_csDevice, TRUE);
    return m_hWaveOut ? waveOutRestart(m_hWaveOut) : CLOSE_NO_DEVICE;
}

int CWaveOut::GetQueuedFrameCount()
{
    CSingleLock guard(&m_csDevice, TRUE);
    // Counts the frames still waiting in the buffer, not those already copied into blocks.
    return m_pFrameBuffer ? m_pFrameBuffer->GetItemCount() : 0;
}

BOOL CWaveOut::GetCurrentFrameIDItem(tagBOX_FRAMEID2* pId, DWORD* pdwStartTick)
{
    // Takes only m_csMember, so a caller does not wait for the waveOut calls made under
    // m_csDevice. Without a current item it returns FALSE and writes to neither argument.
    CSingleLock guard(&m_csMember, TRUE);
    if (m_bCurrentItem && pId)
        *pId = m_currentItem;
    if (m_bCurrentItem && pdwStartTick)
        *pdwStartTick = m_dwCurrentStart;
    return m_bCurrentItem;
}

tagBOX_FRAMEID2 CWaveOut::GetCurrentFrameIDCopy()
{
    CSingleLock guard(&m_csMember, TRUE);
    return m_currentId;
}

// Drops the buffered sound, the ids and the format but touches neither the device handle nor the
// player state. CloseDevice calls it only after the reset, because it frees the blocks' memory.
void CWaveOut::_InitMember()
{
    CSingleLock guard(&m_csMember, TRUE);
    m_currentId = {};
    m_bPrebuffering = 0;
    for (Block& block : m_aBlock)
        ReleaseBlock(block);
    m_pFrameBuffer.reset(); // deletes the frames it holds
    if (m_pFrameIds)
        m_pFrameIds->RemoveAll(nullptr);
    m_pFrameIds.reset();
    m_pFormat.reset();
    m_bCurrentItem = FALSE;
}

void CWaveOut::ApplyMixerState()
{
    if (!m_pMixer)
        return;
    // A line without a mute control cannot be muted: it plays.
    const bool bMuted = m_pMute && m_pMute->GetVolumeCurrent() != 0;
    m_nEnableCheck = bMuted ? 0 : 1;
    if (!m_pConsole)
        return;
    tagAUDIOPLAYCONFIG* pConfig = m_pConsole->GetAudioOptions().GetRecord();
    // Only a change counts: a repeated notice with the same mute state does not close the device
    // here.
    if (pConfig->nAudioEnabled != m_nEnableCheck)
    {
        pConfig->nAudioEnabled = m_nEnableCheck;
        if (!m_nEnableCheck)
            CloseDevice();
    }
    // Tiles count from 1 and cameras from 0: enlarged tile 5 selects camera 4. If another camera
    // was playing, closing the device drops its buffered sound before the switch; if camera 4 was,
    // its sound goes on.
    const int nTile = m_pConsole->GetPlaybackEnlargedTile();
    if (nTile > 0)
    {
        // The enlarged tile's number is taken as the camera's.
        if (m_pConsole->GetAudioPlayingCamera() != nTile - 1)
            CloseDevice();
        m_pConsole->SetAudioPlayback(pConfig->nAudioEnabled, nTile - 1);
    }
}

void CWaveOut::ShowMixerWindow(int nCmdShow)
{
    if (m_pMixer && m_pMixer->GetSafeHwnd())
    {
        const CPoint at = m_pConsole ? m_pConsole->GetMixerPosition() : CPoint(0, 0);
        // SWP_NOSIZE makes the two zero sizes ignored, so only the position changes.
        m_pMixer->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_pMixer->ShowWindow(nCmdShow);
        m_pMixer->SetForegroundWindow();
    }
    ApplyMixerState();
    if (m_hWnd)
        ShowWindow(SW_HIDE);
}

LRESULT CWaveOut::OnMixerControlChange(WPARAM, LPARAM)
{
    ApplyMixerState();
    return 0;
}

LRESULT CWaveOut::OnApplyMixerState(WPARAM, LPARAM)
{
    ApplyMixerState();
    return 0;
}

// Opens the default device for PCM and closes it again without writing any sound. The thread runs
// at normal priority meanwhile and gets its former priority back afterwards.
LRESULT CWaveOut::AudioFistInitPlay(WPARAM, LPARAM)
{
    {
        CSingleLock guard(&m_csDevice, TRUE);
        // Playing sound keeps its device and blocks.
        if (m_hWaveOut)
            return 0;
    }
    HANDLE thread = GetCurrentThread();
    const int priority = GetThreadPriority(thread);
    SetThreadPriority(thread, THREAD_PRIORITY_NORMAL);
    std::unique_ptr<WAVEFORMATEX, FreeFormat> format(
        CAudEngineACM::GetDriverFormat(WAVE_FORMAT_PCM));
    // The handle stays local and is never stored in m_hWaveOut, so playback does not take this
    // device for its own.
    HWAVEOUT device = nullptr;
    const bool opened = format && waveOutOpen(&device, WAVE_MAPPER, format.get(), DWORD_PTR(m_hWnd),
                                              0, CALLBACK_WINDOW) == MMSYSERR_NOERROR;
    format.reset();
    SetThreadPriority(thread, priority);
    if (opened)
    {
        waveOutReset(device);
        waveOutClose(device);
    }
    _InitMember();
    return 0;
}
