/*
 * Runs the mixer line collection and its controls against a fake mixer, so the results do not
 * depend on the sound hardware. Initiate gathers the source lines that match a kind and a channel
 * count, CreateControl then makes volume or mute controls for a line by its index, and Release
 * drops both. The last test takes the fake away and covers the case of no mixer device.
 */
#include "ctrl/MixerLines.h"

#include <gtest/gtest.h>

namespace
{

// Two destinations: the speakers with a line input and two wave-out sources (stereo and mono), and
// the headphones with one stereo wave-out source. The fake is installed globally, so TearDown has
// to remove it again.
struct MixerLinesTest : ::testing::Test
{
    std::shared_ptr<wmm::FakeMixer> fake = std::make_shared<wmm::FakeMixer>();
    std::pair<DWORD, DWORD> pcm, pcmMono, headphonePcm;
    void SetUp() override
    {
        fake->AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, "Speakers");
        fake->AddSource(0, MIXERLINE_COMPONENTTYPE_SRC_LINE, 2, "Line");
        pcm = fake->AddSource(0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, "PCM");
        pcmMono = fake->AddSource(0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 1, "PCM mono");
        fake->AddDestination(MIXERLINE_COMPONENTTYPE_DST_UNDEFINED, 2, "Headphones");
        headphonePcm = fake->AddSource(1, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, "PCM 2");
        wmm::SetMixerBackendForTest(fake);
    }
    void TearDown() override { wmm::SetMixerBackendForTest(nullptr); }
};

TEST_F(MixerLinesTest, CollectsSourcesByKindAndChannels)
{
    // A channel count of -1 accepts any number of channels. Without a destination both are
    // searched, so two channels find "PCM" and "PCM 2". Finding no line, as with three channels,
    // still counts as success.
    struct Case
    {
        bool byDestination;
        int channels;
        int lines;
    };
    const Case cases[] = {{true, 2, 1}, {true, -1, 2}, {true, 1, 1}, {false, 2, 2}, {false, 3, 0}};
    for (const auto& c : cases)
    {
        CMixerLines lines;
        const bool ok =
            c.byDestination
                ? lines.Initiate(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                                 MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, c.channels, nullptr)
                : lines.Initiate(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, c.channels, nullptr);
        EXPECT_TRUE(ok);
        EXPECT_EQ(lines.GetCountLines(), c.lines) << c.byDestination << " " << c.channels;
        EXPECT_EQ(lines.GetCountLineDst(), 2);
    }
}

TEST_F(MixerLinesTest, ControlsSetAndReadTheirLine)
{
    CMixerLines lines;
    ASSERT_TRUE(lines.Initiate(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                               MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, nullptr));
    // Had this call collected again, there would be three lines, one for each wave-out source.
    EXPECT_FALSE(lines.Initiate(MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, -1, nullptr));
    EXPECT_EQ(lines.GetCountLines(), 1); // a second Initiate keeps the lines
    CMixerCtrl* volume = lines.CreateControl(0, MIXERCONTROL_CONTROLTYPE_VOLUME);
    CMixerCtrl* mute = lines.CreateControl(0, MIXERCONTROL_CONTROLTYPE_MUTE);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(mute, nullptr);
    // With one line, index 0 is the only valid one. The three refused calls add nothing to the
    // control count below.
    EXPECT_EQ(lines.CreateControl(1, MIXERCONTROL_CONTROLTYPE_VOLUME), nullptr);
    EXPECT_EQ(lines.CreateControl(-1, MIXERCONTROL_CONTROLTYPE_VOLUME), nullptr);
    EXPECT_EQ(lines.CreateControl(0, 0x12345678), nullptr);
    EXPECT_EQ(lines.GetCountControls(), 2);
    EXPECT_EQ(volume->GetIDControl(), pcm.first);
    EXPECT_EQ(volume->GetVolumeRange(), 65535);
    EXPECT_TRUE(volume->SetVolume(1234));
    EXPECT_EQ(volume->GetVolumeCurrent(), 1234u);
    EXPECT_TRUE(mute->SetVolume(1));
    EXPECT_EQ(mute->GetVolumeCurrent(), 1u);
    DWORD stored = 0;
    // Asks the fake itself, which proves that the value reached the mixer and that setting the
    // mute control did not change the volume.
    fake->GetValue(pcm.first, &stored);
    EXPECT_EQ(stored, 1234u);

    // a mixer that stops answering: reads give 0, writes report failure
    fake->SetFailing(true);
    EXPECT_EQ(volume->GetVolumeCurrent(), 0u);
    EXPECT_FALSE(volume->SetVolume(5));
    fake->SetFailing(false);

    CMixerCtrl copy(*volume);
    EXPECT_EQ(copy.GetIDControl(), pcm.first);
    // A copy of a working control is itself initiated, so it refuses to be set up again.
    EXPECT_FALSE(copy.Initiate(nullptr, nullptr)); // already initiated
    lines.Release();
    EXPECT_FALSE(lines.IsInitiated());
    EXPECT_EQ(lines.GetCountLines(), 0);
    EXPECT_EQ(lines.GetCountControls(), 0);
}

TEST(MixerLinesNoMixer, NotInitiatedWithoutADevice)
{
    wmm::SetMixerBackendForTest(nullptr);
    // Without a fake the calls can reach the machine's own devices, so the test makes sense only
    // where there are none.
    if (mixerGetNumDevs() != 0)
        GTEST_SKIP() << "this machine has a sound card";
    CMixerLines lines;
    EXPECT_FALSE(lines.Initiate(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS,
                                MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, nullptr));
    EXPECT_EQ(lines.GetCountLines(), 0);
    EXPECT_EQ(lines.CreateControl(0, MIXERCONTROL_CONTROLTYPE_VOLUME), nullptr);
    // A control that was never initiated gives the same answers as a failing mixer: writes fail
    // and reads give 0.
    CMixerCtrl none;
    EXPECT_FALSE(none.SetVolume(1));
    EXPECT_EQ(none.GetVolumeCurrent(), 0u);
    EXPECT_EQ(none.GetVolumeMax(), 0);
}

} // namespace
