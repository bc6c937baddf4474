/*
 * Drives the mixer calls against a fake sound card whose lines and controls each test builds
 * first, and once against whatever the machine itself has. Adding a source hands back the ids of
 * its volume and mute controls, and the tests use these to find, set and watch them through the
 * public calls. The backend is shared by the whole process, so it is set before a mixer is opened
 * and taken out again after each fake test.
 */
#include "wmm/Mixer.h"

#include "win/Message.h"

#include <gtest/gtest.h>

namespace
{

struct FakeDevice : ::testing::Test
{
    std::shared_ptr<wmm::FakeMixer> fake = std::make_shared<wmm::FakeMixer>();
    void SetUp() override { wmm::SetMixerBackendForTest(fake); }
    void TearDown() override { wmm::SetMixerBackendForTest(nullptr); }
};

// Walks from device to line to control to value, as a mixer program does, and then tries the same
// calls with a bad size, a bad id and a closed handle.
TEST_F(FakeDevice, LinesControlsAndValues)
{
    const int speakers = fake->AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, "Master");
    fake->AddSource(speakers, MIXERLINE_COMPONENTTYPE_SRC_LINE, 2, "Line");
    const auto [volume, mute] =
        fake->AddSource(speakers, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, "PCM");
    ASSERT_EQ(mixerGetNumDevs(), 1u);
    HMIXER h = nullptr;
    ASSERT_EQ(mixerOpen(&h, 0, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    MIXERCAPSA caps{};
    // The open handle is passed where a device number could stand, so the call has to accept both.
    ASSERT_EQ(mixerGetDevCapsA(reinterpret_cast<UINT_PTR>(h), &caps, sizeof(caps)),
              MMSYSERR_NOERROR);
    EXPECT_EQ(caps.cDestinations, 1u);

    MIXERLINEA line{};
    line.cbStruct = sizeof(line);
    line.dwDestination = 0;
    ASSERT_EQ(mixerGetLineInfoA(h, &line, MIXER_GETLINEINFOF_DESTINATION), MMSYSERR_NOERROR);
    EXPECT_EQ(line.dwComponentType, DWORD(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS));
    EXPECT_EQ(line.cConnections, 2u);
    // dwDestination is still 0 from the query above; a source is found by destination and source
    // number together. Sources count from 0 in the order added, so 1 is "PCM" and 2 is one past
    // the end.
    line.dwSource = 1;
    ASSERT_EQ(mixerGetLineInfoA(h, &line, MIXER_GETLINEINFOF_SOURCE), MMSYSERR_NOERROR);
    EXPECT_EQ(line.dwComponentType, DWORD(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT));
    EXPECT_STREQ(line.szName, "PCM");
    line.dwSource = 2;
    EXPECT_NE(mixerGetLineInfoA(h, &line, MIXER_GETLINEINFOF_SOURCE), MMSYSERR_NOERROR);

    MIXERCONTROLA control{};
    MIXERLINECONTROLSA query{};
    query.cbStruct = sizeof(query);
    // The low word is the destination and the high word the source number plus one: PCM is source
    // 1 of destination 0, which gives 0x20000.
    query.dwLineID = 0 | (2u << 16);
    query.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
    query.cControls = 1;
    query.cbmxctrl = sizeof(control);
    query.pamxctrl = &control;
    ASSERT_EQ(mixerGetLineControlsA(h, &query, MIXER_GETLINECONTROLSF_ONEBYTYPE), MMSYSERR_NOERROR);
    EXPECT_EQ(control.dwControlID, volume);
    EXPECT_EQ(control.Bounds.lMaximum, 65535);

    MIXERCONTROLDETAILS_UNSIGNED value{40000};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof(details);
    details.dwControlID = volume;
    details.cChannels = 1;
    details.cbDetails = sizeof(value);
    details.paDetails = &value;
    EXPECT_EQ(mixerSetControlDetails(h, &details, 0), MMSYSERR_NOERROR);
    // Cleared so that the 40000 expected below can only come from the mixer, not from what was
    // left in the buffer.
    value.dwValue = 0;
    EXPECT_EQ(mixerGetControlDetailsA(h, &details, 0), MMSYSERR_NOERROR);
    EXPECT_EQ(value.dwValue, 40000u);
    // a details block too small for a value is refused, not overrun
    details.cbDetails = 2;
    EXPECT_EQ(mixerGetControlDetailsA(h, &details, 0), MMSYSERR_INVALPARAM);
    // The size is made right again first, so the refusal that follows is due to the control id
    // alone.
    details.cbDetails = sizeof(value);
    details.dwControlID = mute + 100;
    EXPECT_EQ(mixerGetControlDetailsA(h, &details, 0), MIXERR_INVALCONTROL);

    EXPECT_EQ(mixerClose(h), MMSYSERR_NOERROR);
    EXPECT_EQ(mixerClose(h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(mixerGetControlDetailsA(h, &details, 0), MMSYSERR_INVALHANDLE);
}

TEST_F(FakeDevice, OutsideChangesArePostedToTheCallbackWindow)
{
    fake->AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, "Master");
    const auto [volume, mute] = fake->AddSource(0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, "PCM");
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "MixerCallbackTest";
    RegisterClass(&wc);
    HWND hwnd = CreateWindowEx(0, "MixerCallbackTest", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                               nullptr);
    ASSERT_NE(hwnd, nullptr);
    HMIXER h = nullptr;
    ASSERT_EQ(mixerOpen(&h, 0, reinterpret_cast<DWORD_PTR>(hwnd), 0, CALLBACK_WINDOW),
              MMSYSERR_NOERROR);
    // The change does not go through the mixer calls, so the message is the way the window learns
    // of it. It carries the mixer handle in wParam and the control id in lParam.
    fake->ChangeFromOutside(mute, 1);
    MSG msg{};
    ASSERT_TRUE(PeekMessage(&msg, hwnd, MM_MIXM_CONTROL_CHANGE, MM_MIXM_CONTROL_CHANGE, PM_REMOVE));
    EXPECT_EQ(msg.wParam, reinterpret_cast<WPARAM>(h));
    EXPECT_EQ(msg.lParam, LPARAM(mute));
    mixerClose(h);
    // The window still exists here, so the missing message shows that closing the mixer ended the
    // notices.
    fake->ChangeFromOutside(volume, 5);
    EXPECT_FALSE(
        PeekMessage(&msg, hwnd, MM_MIXM_CONTROL_CHANGE, MM_MIXM_CONTROL_CHANGE, PM_REMOVE));
    DestroyWindow(hwnd);
}

TEST(SystemMixer, NoCardMeansNoMixer)
{
    wmm::SetMixerBackendForTest(nullptr);
    HMIXER h = nullptr;
    const MMRESULT rc = mixerOpen(&h, 0, 0, 0, CALLBACK_NULL);
    // Both outcomes are valid, since the result depends on the machine: without a device the open
    // must fail and leave the handle null, otherwise it must open and close.
    if (mixerGetNumDevs() == 0)
    {
        EXPECT_EQ(rc, MMSYSERR_NODRIVER);
        EXPECT_EQ(h, nullptr);
        MIXERCAPSA caps{};
        EXPECT_EQ(mixerGetDevCapsA(0, &caps, sizeof(caps)), MMSYSERR_NODRIVER);
    }
    else
    {
        ASSERT_EQ(rc, MMSYSERR_NOERROR);
        EXPECT_EQ(mixerClose(h), MMSYSERR_NOERROR);
    }
    EXPECT_EQ(mixerOpen(&h, 1, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
}

} // namespace
