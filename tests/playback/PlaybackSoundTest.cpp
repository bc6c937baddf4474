// The sound of playback: the wave output buffers, opens on the fifth frame, plays every frame's
// sound in order and closes once it ran dry; the audio player's states; the volume window's
// mute; a play thread that shows each picture only once the sound has reached it; and a data
// set's play thread bringing its pictures back to the sound as the cameras change. The device
// is the recording one (no sound card here): what it heard is compared byte for byte.
#include "live/ChannelSelectorDlg.h"
#include "live/PlayAudioWaveOut.h"
#include "live/WaveOut.h"
#include "playthreads/PlayThreadBoxUnit.h"
#include "playthreads/WaveOutAttach.h"
#include "FramePlayThread.h"
#include "session/AudioPlayConfig.h"
#include "simmedia/SimDataSets.h"
#include "simmedia/SimStamp.h"
#include "simmedia/SimVideoClip.h"

#include "PlaybackConsoleStub.h"
#include "TempFolder.h"
#include "WaitUntil.h"
#include "WaveOutConsoleStub.h"

#include "afx/AfxQt.h"
#include "win/Message.h"
#include "wmm/WaveOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
const LONG kDay = CQTime::DAY_OF_1970 + 20423;
constexpr DWORD kStartCSec = 3600000;   // 10:00
constexpr DWORD kPcmBytesPerCSec = 160; // 8 kHz, 16-bit mono

// A sound frame of a camera: PCM whose bytes name the frame (its centisecond's low byte).
std::unique_ptr<CQFrame2> SoundFrame(DWORD dwCamera, DWORD dwCSec, DWORD dwLengthCSec,
                                     BYTE byFormat = QAUDIO_FORMAT_PCM)
{
    CSIBoxIndex index{};
    index.id = index.keyId = QMakeFrameId(dwCamera, kDay, dwCSec);
    index.dwPicture = 1;
    index.dwFlags = QINDEX_FLAG_AUDIO;
    index.byFrameType = QFRAME_TYPE_KEY;
    index.byAudioFormat = byFormat;
    const std::vector<BYTE> sound(dwLengthCSec * kPcmBytesPerCSec, BYTE(dwCSec));
    auto frame = std::make_unique<CQFrame2>();
    EXPECT_TRUE(frame->Build(index, nullptr, 0, sound.data(), DWORD(sound.size())));
    return frame;
}

std::vector<BYTE> SoundOf(CQFrame2& frame)
{
    BYTE* p = nullptr;
    DWORD n = 0;
    frame.GetAudioBuffer(&p, &n);
    return std::vector<BYTE>(p, p + n);
}

using ConsoleStub = WaveOutConsoleStub;

struct Sound : ::testing::Test
{
    std::shared_ptr<wmm::WaveRecording> recording = std::make_shared<wmm::WaveRecording>();
    wmm::WaveDeviceMaker previous;
    ConsoleStub console;
    std::unique_ptr<CWaveOut> wave;
    CPlayAudioWaveOut player;

    void SetUp() override
    {
        AfxEnsureApplication();
        previous = wmm::SetWaveDeviceMakerForTest(wmm::MakeRecordingWaveDevices(recording));
        wave = std::make_unique<CWaveOut>(nullptr, &console);
        player.SetWaveOut(wave.get());
    }
    void TearDown() override
    {
        player.SetWaveOut(nullptr); // the player goes before its wave output, as in the console
        wave.reset();
        win::DispatchPending();
        wmm::SetWaveDeviceMakerForTest(previous);
        wmm::SetMixerBackendForTest(nullptr);
    }
    // Waits while the window's notices are handled on this thread.
    template <class Done> bool PumpUntil(Done done)
    {
        return WaitUntil(
            [&]
            {
                win::DispatchPending();
                return done();
            });
    }
};

TEST_F(Sound, TheFifthFrameOpensAndEverySoundIsHeardInOrderBeforeTheDeviceCloses)
{
    std::vector<BYTE> expected;
    // Lengths grow and shrink: a block takes a longer sound without cutting it.
    const DWORD lengths[] = {2, 3, 1, 5, 2, 4, 1};
    DWORD cs = kStartCSec;
    for (int i = 0; i < 7; ++i)
    {
        auto frame = SoundFrame(0, cs, lengths[i]);
        const std::vector<BYTE> sound = SoundOf(*frame);
        expected.insert(expected.end(), sound.begin(), sound.end());
        EXPECT_EQ(player.QueueAudioFrame(frame.get()), 0);
        cs += lengths[i];
        if (i < 3)
        {
            EXPECT_EQ(recording->Opens(), 0);
            EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_STOPPED);
            EXPECT_TRUE(player.IsPrebuffering());
        }
        if (i == 4)
        {
            EXPECT_EQ(recording->Opens(), 1);
            EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_PLAYING);
            EXPECT_FALSE(player.IsPrebuffering());
            ASSERT_NE(player.GetCurrentAudioFrameID(), nullptr);
            EXPECT_EQ(QFrameIdCSec(*player.GetCurrentAudioFrameID()), kStartCSec);
        }
    }
    // A refused coding is not buffered.
    auto refused = SoundFrame(0, cs, 2, QAUDIO_FORMAT_REFUSED);
    EXPECT_EQ(wave->PutAudioFrame(refused.get()), 0);
    ASSERT_TRUE(PumpUntil([&] { return player.GetAudioState() == CPlayAudio2::AUDIO_STOPPED; }));
    EXPECT_EQ(recording->Heard(), expected);
    EXPECT_EQ(player.GetCurrentAudioFrameID(), nullptr);
    // The next five frames open it again.
    for (int i = 0; i < 5; ++i)
        player.QueueAudioFrame(SoundFrame(0, cs + DWORD(i), 1).get());
    EXPECT_EQ(recording->Opens(), 2);
    EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_PLAYING);
    player.StopAndReset();
    EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_STOPPED);
}

// A sound frame laid out byte by byte as a site sends it: frame ids in words 1 to 4, the audio
// bit in word 9, codec byte 49 none, frame type byte 50, the audio format code in byte 48 and the
// site's sequence value in byte 51 (the tile text's, nothing to do with the sound); the lengths,
// the record size and the magic where this station keeps them.
std::vector<BYTE> SiteSoundRecord(DWORD dwCSec, BYTE byFormat, BYTE bySequence,
                                  const std::vector<BYTE>& sound)
{
    std::vector<BYTE> record(64 + sound.size(), 0);
    const auto word = [&](size_t n, DWORD value) { std::memcpy(&record[4 * n], &value, 4); };
    const tagBOX_FRAMEID2 id = QMakeFrameId(0, kDay, dwCSec);
    word(1, id.dwID1);
    word(2, id.dwID2);
    word(3, id.dwID1);
    word(4, id.dwID2);
    word(6, DWORD(sound.size()));
    word(9, 0x10);
    word(10, DWORD(record.size()));
    record[48] = byFormat;
    record[49] = 0;
    record[50] = 1;
    record[51] = bySequence;
    word(13, 0x32524651); // "QFR2"
    std::copy(sound.begin(), sound.end(), record.begin() + 64);
    return record;
}

TEST_F(Sound, TheAudioFormatCodeIsByte48OfTheSitesIndexRecord)
{
    // Code 11 in byte 48 is refused; 11 in byte 51 is only the sequence value.
    const std::vector<BYTE> pcm(2 * kPcmBytesPerCSec, 0x21);
    CQFrame2 refused, taken;
    std::vector<BYTE> bytes = SiteSoundRecord(kStartCSec, QAUDIO_FORMAT_REFUSED, 0, pcm);
    ASSERT_TRUE(refused.Create(bytes.data(), DWORD(bytes.size()), 1));
    EXPECT_EQ(wave->PutAudioFrame(&refused), 0);
    bytes = SiteSoundRecord(kStartCSec, QAUDIO_FORMAT_PCM, QAUDIO_FORMAT_REFUSED, pcm);
    ASSERT_TRUE(taken.Create(bytes.data(), DWORD(bytes.size()), 1));
    EXPECT_EQ(wave->PutAudioFrame(&taken), 1);
    player.StopAndReset();

    // G.711 mu-law silence (0xFF) named in byte 48 is heard as 16-bit PCM silence, twice as long.
    const std::vector<BYTE> mulaw(kPcmBytesPerCSec / 2, 0xFF);
    for (int i = 0; i < 6; ++i)
    {
        bytes = SiteSoundRecord(kStartCSec + DWORD(i), QAUDIO_FORMAT_MULAW, 0, mulaw);
        CQFrame2 frame;
        ASSERT_TRUE(frame.Create(bytes.data(), DWORD(bytes.size()), 1));
        EXPECT_EQ(player.QueueAudioFrame(&frame), 0);
    }
    ASSERT_TRUE(PumpUntil([&] { return player.GetAudioState() == CPlayAudio2::AUDIO_STOPPED; }));
    EXPECT_EQ(recording->Heard(), std::vector<BYTE>(6 * kPcmBytesPerCSec, 0));
}

// The wave output's channel selector: channel 1 at first; a click selects its channel alone; a
// mask sets every button; a selector without selection logic keeps its buttons, and one of four
// or eight channels hides the buttons after them.
TEST_F(Sound, TheChannelSelectorSelectsOneChannelAtATime)
{
    CChannelSelectorDlg* selector = wave->GetChannelSelector();
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(selector->m_hWnd);
    const auto click = [](CChannelSelectorDlg& dlg, int channel)
    {
        const int id = CChannelSelectorDlg::IDC_CHANNEL_FIRST + channel - 1;
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                        LPARAM(dlg.GetDlgItem(id)->GetSafeHwnd()));
    };
    const auto checked = [](CChannelSelectorDlg& dlg)
    {
        std::vector<int> channels;
        for (int c = 1; c <= CChannelSelectorDlg::CHANNELS; ++c)
        {
            EXPECT_EQ(dlg.IsDlgButtonChecked(CChannelSelectorDlg::IDC_CHANNEL_FIRST + c - 1) != 0,
                      dlg.IsChannelChecked(c) != FALSE)
                << c;
            if (dlg.IsChannelChecked(c))
                channels.push_back(c);
        }
        return channels;
    };
    EXPECT_EQ(selector->GetMask(), 0x0001);
    EXPECT_EQ(checked(*selector), std::vector<int>{1});
    click(*selector, 6);
    EXPECT_EQ(selector->GetMask(), 0x0020);
    EXPECT_EQ(checked(*selector), std::vector<int>{6});
    click(*selector, 16);
    EXPECT_EQ(selector->GetMask(), 0x8000);
    selector->SetMask(0x8005);
    EXPECT_EQ(checked(*selector), (std::vector<int>{1, 3, 16}));

    for (int channels : {4, 8})
    {
        CChannelSelectorDlg plain(CChannelSelectorDlg::SELECT_NONE, channels, wave.get());
        plain.ShowWindow(SW_SHOW);
        click(plain, 2);
        EXPECT_EQ(plain.GetMask(), 0x0001);
        EXPECT_EQ(checked(plain), std::vector<int>{1});
        for (int c = 1; c <= CChannelSelectorDlg::CHANNELS; ++c)
            EXPECT_EQ(plain.GetDlgItem(CChannelSelectorDlg::IDC_CHANNEL_FIRST + c - 1)->GetStyle() &
                          WS_VISIBLE,
                      c <= channels ? DWORD(WS_VISIBLE) : 0u)
                << channels << " channels, button " << c;
        plain.DestroyWindow();
    }
}

// Message 0xFBA opens the device with PCM and closes it again; while sound plays it leaves the
// device alone.
TEST_F(Sound, TheFirstPlayMessageOpensTheDeviceOnceAndClosesItUnlessSoundPlays)
{
    wave->SendMessage(CWaveOut::WM_AUDIO_FIRST_INIT_PLAY);
    EXPECT_EQ(recording->Opens(), 1);
    EXPECT_EQ(recording->LastFormat().wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_TRUE(recording->Heard().empty());
    EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_STOPPED);

    for (int i = 0; i < 5; ++i)
        player.QueueAudioFrame(SoundFrame(0, kStartCSec + DWORD(i), 1).get());
    ASSERT_EQ(recording->Opens(), 2);
    ASSERT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_PLAYING);
    wave->SendMessage(CWaveOut::WM_AUDIO_FIRST_INIT_PLAY);
    EXPECT_EQ(recording->Opens(), 2);
    EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_PLAYING);
    ASSERT_TRUE(PumpUntil([&] { return player.GetAudioState() == CPlayAudio2::AUDIO_STOPPED; }));
    EXPECT_EQ(recording->Heard().size(), 5 * kPcmBytesPerCSec);
}

// Sound still filling before the device opens belongs to the play position it was read at: a
// stop or a reset drops it, so that the next play does not begin with it.
TEST_F(Sound, AStopDropsTheSoundBufferedBeforeTheDeviceOpens)
{
    const std::function<void()> stops[] = {[&] { player.StopAndReset(); },
                                           [&] { player.AudioStop(); }};
    for (const auto& stop : stops)
    {
        for (DWORD i = 0; i < CWaveOut::PREBUFFER_FRAMES - 1; ++i)
            player.QueueAudioFrame(SoundFrame(0, kStartCSec + i, 1).get());
        ASSERT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_STOPPED);
        EXPECT_EQ(player.GetQueuedFrameCount(), CWaveOut::PREBUFFER_FRAMES - 1);
        stop();
        EXPECT_EQ(player.GetQueuedFrameCount(), 0);
        EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_STOPPED);
    }
    // The sound of the new position opens the device and is the first heard.
    auto first = SoundFrame(0, kStartCSec + 500, 1);
    const std::vector<BYTE> heard = SoundOf(*first);
    player.QueueAudioFrame(first.get());
    for (DWORD i = 1; i < CWaveOut::PREBUFFER_FRAMES; ++i)
        player.QueueAudioFrame(SoundFrame(0, kStartCSec + 500 + i, 1).get());
    EXPECT_EQ(recording->Opens(), 1);
    ASSERT_NE(player.GetCurrentAudioFrameID(), nullptr);
    EXPECT_EQ(QFrameIdCSec(*player.GetCurrentAudioFrameID()), kStartCSec + 500);
    ASSERT_TRUE(PumpUntil([&] { return player.GetAudioState() == CPlayAudio2::AUDIO_STOPPED; }));
    ASSERT_GE(recording->Heard().size(), heard.size());
    EXPECT_TRUE(std::equal(heard.begin(), heard.end(), recording->Heard().begin()));
}

TEST_F(Sound, PlayerStatesChangeOnlyWhereTheyMay)
{
    // Without a device: a close answers "no device" and changes nothing.
    EXPECT_EQ(wave->CloseDevice(), CWaveOut::CLOSE_NO_DEVICE);
    EXPECT_EQ(player.CompareAudioPosition(nullptr), CPlayAudio2::POSITION_NONE);
    const tagBOX_FRAMEID2 id = QMakeFrameId(0, kDay, kStartCSec);
    EXPECT_EQ(player.CompareAudioPosition(&id), CPlayAudio2::POSITION_NONE);
    EXPECT_EQ(player.IsAudioPositionReached(&id), 0); // nothing heard since the reset
    int nDiff = 12345;
    EXPECT_EQ(player.IsAudioFrameIDOver(&id, &nDiff), 1);
    // Stopped: pause and resume change nothing.
    player.AudioPause();
    player.AudioResume();
    EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_STOPPED);
    // Playing: resume changes nothing, pause pauses once, resume plays again; a later day is
    // "over" whatever its time of day.
    for (int i = 0; i < 5; ++i)
        player.QueueAudioFrame(SoundFrame(0, kStartCSec + DWORD(i) * 100, 100).get());
    player.AudioResume();
    EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_PLAYING);
    player.AudioPause();
    player.AudioPause();
    EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_PAUSED);
    player.AudioResume();
    EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_PLAYING);
    const tagBOX_FRAMEID2 nextDayEarlier = QMakeFrameId(0, kDay + 1, 100);
    EXPECT_EQ(player.IsAudioFrameIDOver(&nextDayEarlier, &nDiff), 1);
    const tagBOX_FRAMEID2 earlier = QMakeFrameId(0, kDay, kStartCSec - 50);
    EXPECT_EQ(player.IsAudioFrameIDOver(&earlier, &nDiff), 0);
    EXPECT_EQ(nDiff, -50);
    EXPECT_EQ(player.CompareAudioPosition(&earlier), CPlayTimeSyncManager2::RANGE_BEFORE);
    EXPECT_EQ(player.IsAudioPositionReached(&earlier), 0);
    EXPECT_EQ(player.IsAudioPositionReached(&nextDayEarlier), 1);
    player.AudioStop();
    EXPECT_EQ(player.GetAudioState(), CPlayAudio2::AUDIO_STOPPED);
}

// The sound's clock counts milliseconds: a picture is due when the sound frame heard has played
// up to it, not up to the next whole centisecond after (a wait up to 9 ms too long).
TEST(SoundClock, APictureIsDueWhenTheSoundHasPlayedUpToIt)
{
    CPlayTimeSyncManager2 clock;
    const tagBOX_FRAMEID2 sound = QMakeFrameId(0, kDay, kStartCSec);
    const DWORD dwBefore = GetTickCount();
    // The sound frame began 15 ms ago; pictures 10, 40 and 2000 ms into it.
    clock.SetCurrentStart(sound, dwBefore - 15);
    const DWORD dwLeft40 = clock.TimeUntil(QMakeFrameId(1, kDay, kStartCSec + 4), sound);
    const DWORD dwLeft2000 = clock.TimeUntil(QMakeFrameId(1, kDay, kStartCSec + 200), sound);
    const DWORD dwPassed = GetTickCount() - dwBefore;
    EXPECT_LE(dwLeft40, 25u);
    EXPECT_GE(dwLeft40 + dwPassed, 25u);
    EXPECT_LE(dwLeft2000, 1985u);
    EXPECT_GE(dwLeft2000 + dwPassed, 1985u);
    EXPECT_EQ(clock.TimeUntil(QMakeFrameId(1, kDay, kStartCSec + 1), sound), 0u);
    EXPECT_EQ(clock.FrameRangeCompare(QMakeFrameId(1, kDay, kStartCSec + 1), sound),
              CPlayTimeSyncManager2::RANGE_WITHIN);
    EXPECT_EQ(clock.FrameRangeCompare(QMakeFrameId(1, kDay, kStartCSec + 200), sound),
              CPlayTimeSyncManager2::RANGE_AFTER);
    EXPECT_EQ(clock.FrameRangeCompare(QMakeFrameId(1, kDay, kStartCSec - 1), sound),
              CPlayTimeSyncManager2::RANGE_BEFORE);
}

// The output tells each sound frame's start when it gets to (on the user-interface thread): a
// late notice must not hold the pictures back while the sound plays on, but a break in the sound
// and a restart move the clock.
TEST(SoundClock, ALateNoticeKeepsTheSoundsPaceAndABreakMovesIt)
{
    CPlayTimeSyncManager2 clock;
    const auto sound = [](DWORD dwCSec) { return QMakeFrameId(0, kDay, kStartCSec + dwCSec); };
    const auto picture = [](DWORD dwCSec) { return QMakeFrameId(1, kDay, kStartCSec + dwCSec); };
    // Quarter-second frames from 2 s ago; the third one told 60 ms late.
    const DWORD dwBefore = GetTickCount();
    const DWORD dwOrigin = dwBefore - 2000;
    clock.SetCurrentStart(sound(0), dwOrigin);
    clock.SetCurrentStart(sound(25), dwOrigin + 250);
    clock.SetCurrentStart(sound(50), dwOrigin + 560);
    // Due 2.1 s after the origin: in 100 ms, not in 160.
    const DWORD dwLeft = clock.TimeUntil(picture(210), sound(50));
    EXPECT_LE(dwLeft, 100u);
    EXPECT_GE(dwLeft + (GetTickCount() - dwBefore), 100u);

    // Told 500 ms after its pace: the sound broke off; its frame is heard from the notice on.
    clock.SetCurrentStart(sound(75), dwOrigin + 1250);
    const DWORD dwAfterBreak = clock.TimeUntil(picture(75 + 80), sound(75));
    EXPECT_LE(dwAfterBreak, 50u);
    EXPECT_GE(dwAfterBreak + (GetTickCount() - dwBefore), 50u);
    // A restart (the sound resumed) counts from now.
    const DWORD dwRestart = GetTickCount();
    clock.UpdateStartTickCount();
    const DWORD dwAfterRestart = clock.TimeUntil(picture(75 + 10), sound(75));
    EXPECT_LE(dwAfterRestart, 100u);
    EXPECT_GE(dwAfterRestart + (GetTickCount() - dwRestart), 100u);
}

// The play thread puts sound in while the user-interface thread closes the device and handles
// its notices: one lock keeps the frame buffer alive under both.
TEST_F(Sound, IntakeAndClosesOnTwoThreadsShareTheBufferSafely)
{
    std::atomic<bool> done{false};
    std::thread intake(
        [&]
        {
            // Closes that come faster than the sound fills drop it before the device opens: go
            // on (within a bound) until it has opened once, so both threads met at the device.
            constexpr DWORD kFrames = 400, kMaxFrames = 100000;
            for (DWORD i = 0; i < kFrames || (recording->Opens() == 0 && i < kMaxFrames); ++i)
                player.QueueAudioFrame(SoundFrame(0, kStartCSec + i, 1).get());
            done = true;
        });
    while (!done)
    {
        win::DispatchPending();
        wave->CloseDevice();
        std::this_thread::yield();
    }
    intake.join();
    EXPECT_GT(recording->Opens(), 0);
    player.StopAndReset();
    EXPECT_EQ(wave->GetQueuedFrameCount(), 0);
}

TEST_F(Sound, AMixerWithoutMuteControlPlaysAndTheMuteSwitchesTheSoundOff)
{
    auto mixer = std::make_shared<wmm::FakeMixer>();
    mixer->AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, "Master");
    mixer->AddSource(0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, "PCM", false);
    wmm::SetMixerBackendForTest(mixer);
    {
        CWaveOut volumeOnly(nullptr, &console);
        ASSERT_NE(volumeOnly.GetMixerWindow(), nullptr);
        volumeOnly.ApplyMixerState();
        EXPECT_EQ(console.config.GetRecord()->nAudioEnabled, 1);
    }
    auto muted = std::make_shared<wmm::FakeMixer>();
    muted->AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, "Master");
    const auto ids = muted->AddSource(0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, "PCM");
    wmm::SetMixerBackendForTest(muted);
    auto out = std::make_unique<CWaveOut>(nullptr, &console);
    CPlayAudioWaveOut mutedPlayer;
    mutedPlayer.SetWaveOut(out.get());
    for (int i = 0; i < 5; ++i)
        mutedPlayer.QueueAudioFrame(SoundFrame(0, kStartCSec + DWORD(i) * 100, 100).get());
    ASSERT_EQ(mutedPlayer.GetAudioState(), CPlayAudio2::AUDIO_PLAYING);
    muted->ChangeFromOutside(ids.second, 1);
    ASSERT_TRUE(PumpUntil([&] { return console.config.GetRecord()->nAudioEnabled == 0; }));
    EXPECT_EQ(mutedPlayer.GetAudioState(), CPlayAudio2::AUDIO_STOPPED);
    // Enlarging tile 3 while camera 0 is heard: the sound stops and camera 2's is asked for.
    console.nEnlargedTile = 3;
    muted->ChangeFromOutside(ids.second, 0);
    ASSERT_TRUE(PumpUntil([&] { return console.config.GetRecord()->nAudioEnabled == 1; }));
    ASSERT_FALSE(console.playbackCalls.empty());
    EXPECT_EQ(console.playbackCalls.back(), std::make_pair(1, 2));
    mutedPlayer.SetWaveOut(nullptr);
    out.reset();
}

TEST_F(Sound, PicturesAreShownInOrderOnceTheSoundHasReachedThem)
{
    // Quarter-second sound frames, as sites record them: the five that open the device hold
    // enough sound that a slow play thread still feeds it in time.
    constexpr int kSteps = 6;
    constexpr DWORD kStepCSec = 25;
    CSimVideoClip clip;
    ASSERT_TRUE(clip.Open(0, QCODEC_H264, kSimCifWidth, kSimCifHeight, 10, 10, 10));
    std::vector<std::unique_ptr<CQFrame2>> frames;
    std::vector<BYTE> expected;
    for (int i = 0; i < kSteps; ++i)
    {
        const DWORD cs = kStartCSec + DWORD(i) * kStepCSec;
        frames.push_back(SoundFrame(0, cs, kStepCSec));
        const std::vector<BYTE> sound = SoundOf(*frames.back());
        expected.insert(expected.end(), sound.begin(), sound.end());
        std::vector<BYTE> record;
        const DWORD keyCs = kStartCSec + DWORD(i - i % 10) * kStepCSec;
        ASSERT_TRUE(
            clip.MakeRecordWithKey(DWORD(i), kDay, cs, QMakeFrameId(0, kDay, keyCs), record));
        auto picture = std::make_unique<CQFrame2>();
        ASSERT_TRUE(picture->Create(record.data(), DWORD(record.size()), 1));
        frames.push_back(std::move(picture));
    }
    size_t next = 0;
    CFramePlayThread thread(
        [&](CQFrame2** ppFrame)
        {
            if (next >= frames.size())
                return 1;
            *ppFrame = frames[next++].release();
            return 0;
        },
        [&](const CQTime&) { return double(recording->PlayedBytes()); });
    EXPECT_EQ(AttachWaveOut(thread, nullptr), CQThreadPlay::RESULT_NO_WAVE_OUT);
    EXPECT_EQ(thread.GetAudioPlayer(), nullptr);
    ASSERT_EQ(AttachWaveOut(thread, wave.get()), 0);
    thread.StartWithSound(0);
    ASSERT_TRUE(PumpUntil([&] { return thread.GetShown().size() == size_t(kSteps); }));
    ASSERT_TRUE(PumpUntil([&] { return recording->Heard().size() == expected.size(); }));
    EXPECT_EQ(recording->Heard(), expected);
    const auto shown = thread.GetShown();
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const DWORD cs = kStartCSec + DWORD(i) * kStepCSec;
        EXPECT_EQ(DWORD(shown[i].time.GetCSecPDay()), cs);
        // The first picture comes before any sound; every later one only once the sound of
        // its time has been heard (a centisecond of the clock's rounding allowed).
        if (i > 0)
        {
            EXPECT_GE(shown[i].stamp + kPcmBytesPerCSec, double(cs - kStartCSec) * kPcmBytesPerCSec)
                << i << ", underruns " << recording->Underruns() << ", opens "
                << recording->Opens();
        }
    }
    thread.SetPlayStatus(CQThreadPlay::STATUS_STOPPED, nullptr);
}

// A data set's pictures as the console is handed them: the camera and the frame its stamp names.
class StampConsole : public CPlaybackConsoleStub
{
public:
    using Picture = std::pair<int, DWORD>;
    BOOL ShowPlayFrame(const BYTE* pPicture, int nWidth, int nHeight, int nCamera,
                       const CQTime&) override
    {
        DWORD dwCamera = 0, dwFrame = 0xFFFFFF;
        ReadSimStamp(pPicture, nWidth, nHeight, &dwCamera, &dwFrame);
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.emplace_back(nCamera, dwFrame);
        return TRUE;
    }
    std::vector<Picture> GetShown()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_shown;
    }

private:
    std::mutex m_lock;
    std::vector<Picture> m_shown;
};

// Cameras chosen anew while a backup set's sound plays: the sound stops, the picture last shown
// with it (its camera still chosen) is shown again, read from the data set, and the play goes on
// from there, every later picture once and in order: none of those the player held comes twice.
TEST_F(Sound, AChangeOfCamerasBringsThePictureBackToTheSoundAndPlaysOnFromThere)
{
    TempFolder drive("sound-resync");
    SimDataSetOptions options;
    options.nMonths = 1;
    options.nDaysPerMonth = 1;
    options.nSeconds = 4;
    std::string error;
    ASSERT_TRUE(WriteSimDataSet("BACKUP", drive.String(), options, &error)) << error;
    const std::string folder = SimDataSetFolder("BACKUP", drive.String());
    CQIFManager site;
    ASSERT_TRUE(site.ReadQIF((folder + "/qsinfo.qif").c_str(), 0));
    const DWORD dwPictures = DWORD(options.nSeconds * options.nFps);

    StampConsole console;
    CPlayThreadBoxUnit thread(&console, folder.c_str(), site.GetSiteInformation()->siteSUID, &site);
    ASSERT_TRUE(thread.IsReadControllerCreate());
    ASSERT_EQ(thread.AttachWaveOut(wave.get()), 0);
    CPlayAudio2* pPlayer = thread.GetAudioPlayer();
    thread.EnableAudio(true);
    thread.SetAudioPlayback(1, 0);
    thread.SelectCameras(0x3); // camera 2 records a minute later: camera 1 plays alone
    ASSERT_TRUE(thread.CreateQThread(nullptr, 0));
    // The set's first day begins at 00:00 UTC.
    CQTime start;
    const TIME_ZONE_INFORMATION utc{};
    ASSERT_TRUE(
        start.SetLocalTime(options.nStartYear, options.nStartMonth, 1, 0, 0, 0, 0, &utc, 0));
    thread.SetPlayFirst();
    thread.SetPlayStartTime(start);
    thread.SetPlayStatus(CQThreadPlay::STATUS_PLAY, nullptr);
    ASSERT_TRUE(
        PumpUntil([&] { return console.GetShown().size() >= 4 && thread.IsAudioPlaying(); }));
    thread.SetPlayStatus(CQThreadPlay::STATUS_PAUSE, nullptr);
    // A job of the play thread runs between its steps: the step under way has ended by then.
    const auto onPlayThread = [&](const std::function<void()>& job)
    {
        thread.RunOnPlayThread(
            [&]
            {
                job();
                return 0;
            },
            [&](HANDLE hDone)
            { PumpUntil([&] { return WaitForSingleObject(hDone, 0) == WAIT_OBJECT_0; }); });
    };
    bool bSoundPosition = false;
    onPlayThread([&] { bSoundPosition = pPlayer->GetCurVideoPlayBoxFrameID() != nullptr; });
    ASSERT_TRUE(bSoundPosition);
    const std::vector<StampConsole::Picture> before = console.GetShown();
    ASSERT_EQ(before.back().first, 0);

    thread.SelectCameras(0x1);
    ASSERT_TRUE(PumpUntil([&] { return console.GetShown().size() == before.size() + 1; }));
    EXPECT_EQ(console.GetShown().back(), before.back());
    int nState = 0, nHeld = -1;
    onPlayThread(
        [&]
        {
            nState = pPlayer->GetAudioState();
            nHeld = pPlayer->GetHeldPictureCount();
            bSoundPosition = pPlayer->GetCurVideoPlayBoxFrameID() != nullptr;
        });
    EXPECT_EQ(nState, CPlayAudio2::AUDIO_STOPPED);
    EXPECT_FALSE(thread.IsAudioPlaying());
    EXPECT_EQ(nHeld, 0);
    EXPECT_FALSE(bSoundPosition);

    thread.SetPlayStatus(CQThreadPlay::STATUS_PLAY, nullptr);
    ASSERT_TRUE(PumpUntil(
        [&]
        {
            return thread.GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED &&
                   thread.GetNextPlayStatus() == 0;
        }));
    std::vector<StampConsole::Picture> expected;
    for (DWORD f = before.back().second + 1; f < dwPictures; ++f)
        expected.emplace_back(0, f);
    const std::vector<StampConsole::Picture> shown = console.GetShown();
    EXPECT_EQ(
        std::vector<StampConsole::Picture>(shown.begin() + long(before.size()) + 1, shown.end()),
        expected);
    thread.Exit();
    ASSERT_TRUE(
        PumpUntil([&] { return WaitForSingleObject(thread.GetEndEvent(), 0) == WAIT_OBJECT_0; }));
}

} // namespace
