// Wave output through the recording device: blocks are heard in order and told done in order to
// the callback window, reset drops what was not heard, pause holds the sound, and the calls
// refuse what a device cannot take.
#include "wmm/WaveOut.h"

#include "WaitUntil.h"

#include "win/Message.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// 8 kHz, 16-bit mono: 16 bytes a millisecond.
WAVEFORMATEX Pcm8k()
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 8000;
    f.wBitsPerSample = 16;
    // One channel of 16 bits makes 2 bytes a sample, and 8000 samples a second make 16000 bytes.
    // The open refuses a format whose fields disagree, so these must change together.
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = 16000;
    return f;
}

// Puts the recording device in place of the real one and gives each test a window for the notices.
// The test and the device share the recording, so what was heard can still be read after the
// close.
struct WaveOut : ::testing::Test
{
    std::shared_ptr<wmm::WaveRecording> recording = std::make_shared<wmm::WaveRecording>();
    wmm::WaveDeviceMaker previous;
    HWND hwnd = nullptr;
    std::vector<MSG> notices;

    void SetUp() override
    {
        // The former maker is kept and put back in TearDown, so later tests such as the SDL one do
        // not get the recording device.
        previous = wmm::SetWaveDeviceMakerForTest(wmm::MakeRecordingWaveDevices(recording));
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "WaveOutTest";
        RegisterClass(&wc);
        hwnd =
            CreateWindowEx(0, "WaveOutTest", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(hwnd);
        wmm::SetWaveDeviceMakerForTest(previous);
    }
    // Collects the notices posted so far.
    void Collect()
    {
        // The open, close and done messages have consecutive numbers, so this one range takes all
        // three. They are removed from the queue and kept in the order they were posted.
        MSG msg{};
        while (PeekMessage(&msg, hwnd, MM_WOM_OPEN, MM_WOM_DONE, PM_REMOVE))
            notices.push_back(msg);
    }
    // Counts over everything collected since the test began, not just the new messages, so it can
    // be polled repeatedly inside WaitUntil.
    size_t CountOf(UINT message)
    {
        Collect();
        size_t n = 0;
        for (const MSG& m : notices)
            n += m.message == message;
        return n;
    }
    HWAVEOUT Open()
    {
        const WAVEFORMATEX f = Pcm8k();
        HWAVEOUT h = nullptr;
        EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, DWORD_PTR(hwnd), 0, CALLBACK_WINDOW),
                  MMSYSERR_NOERROR);
        return h;
    }
};

TEST_F(WaveOut, BlocksAreHeardInOrderAndToldDoneInOrder)
{
    HWAVEOUT h = Open();
    ASSERT_NE(h, nullptr);
    // At 16 bytes a millisecond these last 20, 10 and 30 ms. The different lengths and letters
    // make a swapped or lost block show in the recording.
    std::vector<std::vector<char>> data = {std::vector<char>(320, 'a'), std::vector<char>(160, 'b'),
                                           std::vector<char>(480, 'c')};
    WAVEHDR headers[3]{};
    for (int i = 0; i < 3; ++i)
    {
        headers[i].lpData = data[i].data();
        headers[i].dwBufferLength = DWORD(data[i].size());
        ASSERT_EQ(waveOutPrepareHeader(h, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveOutWrite(h, &headers[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    // The last block has 30 ms of sound queued ahead of it, so it is still in the queue and its
    // header must not be released yet.
    EXPECT_EQ(waveOutUnprepareHeader(h, &headers[2], sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    ASSERT_TRUE(WaitUntil([&] { return CountOf(MM_WOM_DONE) == 3; }));
    std::vector<LPARAM> done;
    for (const MSG& m : notices)
        if (m.message == MM_WOM_DONE)
        {
            // A done notice names the device in wParam and the finished header in lParam, which is
            // how the order of the blocks is checked.
            EXPECT_EQ(m.wParam, WPARAM(h));
            done.push_back(m.lParam);
        }
    EXPECT_EQ(done,
              (std::vector<LPARAM>{LPARAM(&headers[0]), LPARAM(&headers[1]), LPARAM(&headers[2])}));
    for (WAVEHDR& header : headers)
    {
        // A finished block has the done flag set and the queue flag cleared; only then can its
        // header be unprepared.
        EXPECT_EQ(header.dwFlags & (WHDR_DONE | WHDR_INQUEUE), DWORD(WHDR_DONE));
        EXPECT_EQ(waveOutUnprepareHeader(h, &header, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    std::vector<BYTE> expected;
    for (auto& d : data)
        expected.insert(expected.end(), d.begin(), d.end());
    EXPECT_EQ(recording->Heard(), expected);
    EXPECT_EQ(recording->Underruns(), 0);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    // CountOf also collects the close notice just posted, so it has to run before front and back
    // are looked at.
    EXPECT_EQ(CountOf(MM_WOM_OPEN), 1u);
    EXPECT_EQ(CountOf(MM_WOM_CLOSE), 1u);
    EXPECT_EQ(notices.front().message, UINT(MM_WOM_OPEN));
    EXPECT_EQ(notices.back().message, UINT(MM_WOM_CLOSE));
}

TEST_F(WaveOut, ResetDropsWhatWasNotHeardAndPauseHoldsTheSound)
{
    HWAVEOUT h = Open();
    ASSERT_NE(h, nullptr);
    // 480000 bytes, far longer than the test runs, so the block cannot finish by itself before the
    // reset.
    std::vector<char> longBlock(16000 * 30, 'x'); // thirty seconds
    WAVEHDR header{};
    header.lpData = longBlock.data();
    header.dwBufferLength = DWORD(longBlock.size());
    waveOutPrepareHeader(h, &header, sizeof header);
    // Paused before the write, so the block stays queued and neither finishes nor sends a notice.
    ASSERT_EQ(waveOutPause(h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(h, &header, sizeof header), MMSYSERR_NOERROR);
    // A close with a block still queued is refused and leaves the handle usable, as the calls
    // below rely on.
    EXPECT_EQ(waveOutClose(h), WAVERR_STILLPLAYING);
    EXPECT_EQ(CountOf(MM_WOM_DONE), 0u);
    ASSERT_EQ(waveOutRestart(h), MMSYSERR_NOERROR);
    // The reset gives the block back as done although most of it was not heard, so its header can
    // be unprepared and the device closed.
    ASSERT_EQ(waveOutReset(h), MMSYSERR_NOERROR);
    ASSERT_TRUE(WaitUntil([&] { return CountOf(MM_WOM_DONE) == 1; }));
    EXPECT_LT(recording->Heard().size(), longBlock.size());
    EXPECT_EQ(waveOutUnprepareHeader(h, &header, sizeof header), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutWrite(h, &header, sizeof header), MMSYSERR_INVALHANDLE);
}

TEST_F(WaveOut, WhatADeviceCannotTakeIsRefused)
{
    HWAVEOUT h = nullptr;
    WAVEFORMATEX f = Pcm8k();
    f.wFormatTag = 7; // mu-law: callers decode first
    EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
    f = Pcm8k();
    f.nAvgBytesPerSec = 1; // does not agree with the rest
    EXPECT_EQ(waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
    f = Pcm8k();
    // Device 3 does not exist here, while number 0 and WAVE_MAPPER both open.
    EXPECT_EQ(waveOutOpen(&h, 3, &f, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
    ASSERT_EQ(waveOutOpen(&h, 0, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    WAVEHDR header{};
    char sample[2] = {};
    header.lpData = sample;
    header.dwBufferLength = 2;
    // The header is filled in but was not prepared, and that alone makes the write fail. The next
    // call fails because 4 bytes is less than the size of a WAVEHDR.
    EXPECT_EQ(waveOutWrite(h, &header, sizeof header), WAVERR_UNPREPARED);
    EXPECT_EQ(waveOutPrepareHeader(h, &header, 4), MMSYSERR_INVALPARAM);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
    // Without a sound card SDL's own device may be missing: then the open says so.
    wmm::SetWaveDeviceMakerForTest([](const WAVEFORMATEX&) { return nullptr; });
    EXPECT_EQ(waveOutOpen(&h, 0, &f, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
}

} // namespace

namespace
{
// SDL's own output (its silent driver under the tests) takes the blocks and tells them done.
TEST(WaveOutSdl, SdlsQueueTellsBlocksDone)
{
    const WAVEFORMATEX f = Pcm8k();
    HWAVEOUT h = nullptr;
    const MMRESULT r = waveOutOpen(&h, WAVE_MAPPER, &f, 0, 0, CALLBACK_NULL);
    if (r == MMSYSERR_NODRIVER)
        GTEST_SKIP() << "no SDL audio driver";
    ASSERT_EQ(r, MMSYSERR_NOERROR);
    // 1600 bytes are 100 ms of silence. The data and header must outlive the playing, as the
    // device works on them until the block is done.
    std::vector<char> data(1600, 0);
    WAVEHDR header{};
    header.lpData = data.data();
    header.dwBufferLength = DWORD(data.size());
    waveOutPrepareHeader(h, &header, sizeof header);
    ASSERT_EQ(waveOutWrite(h, &header, sizeof header), MMSYSERR_NOERROR);
    // There is no callback here, so the done flag in the header is the sign to wait for.
    EXPECT_TRUE(WaitUntil([&] { return (header.dwFlags & WHDR_DONE) != 0; }));
    waveOutReset(h);
    EXPECT_EQ(waveOutClose(h), MMSYSERR_NOERROR);
}
} // namespace
