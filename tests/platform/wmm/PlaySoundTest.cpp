// Alarm sounds: which file is played and what stops it, through a recording backend; and SDL's
// own output: its disk driver writes what it plays, and without a device nothing fails.
#include "wmm/PlaySound.h"

#include "TempFolder.h"
#include "TestFiles.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
// A mono 8-bit wave file of the samples.
std::string WaveFile(const std::string& samples, uint32_t rate = 8000)
{
    auto le32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto le16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string fmt = le16(1) + le16(1) + le32(rate) + le32(rate) + le16(1) + le16(8);
    std::string body = "WAVEfmt " + le32(uint32_t(fmt.size())) + fmt + "data" +
                       le32(uint32_t(samples.size())) + samples;
    return "RIFF" + le32(uint32_t(body.size())) + body;
}

struct Recording : ::testing::Test
{
    std::shared_ptr<wmm::RecordingSoundBackend> sound =
        std::make_shared<wmm::RecordingSoundBackend>();
    std::shared_ptr<wmm::SoundBackend> previous;
    void SetUp() override { previous = wmm::SetSoundBackendForTest(sound); }
    void TearDown() override { wmm::SetSoundBackendForTest(previous); }
};

TEST_F(Recording, FilesPlayByTheirNativePathAndANullSoundStops)
{
    EXPECT_TRUE(PlaySoundA("/tmp/alarm.wav", nullptr, SND_ASYNC));
    EXPECT_TRUE(PlaySoundA("/tmp/sub\\door.wav", nullptr, SND_ASYNC | SND_FILENAME));
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
    const std::vector<std::string> expected = {"/tmp/alarm.wav", "/tmp/sub/door.wav"};
    EXPECT_EQ(sound->Played(), expected);
    EXPECT_EQ(sound->Stops(), 1);

    // Kinds of sound this layer does not play.
    for (DWORD flags : {DWORD(SND_MEMORY), DWORD(SND_RESOURCE), DWORD(SND_ASYNC | SND_LOOP),
                        DWORD(SND_ASYNC | SND_NOSTOP)})
        EXPECT_FALSE(PlaySoundA("/tmp/alarm.wav", nullptr, flags)) << flags;
    EXPECT_FALSE(PlaySoundA("", nullptr, SND_ASYNC));
    EXPECT_EQ(sound->Played().size(), 2u);
}

// SDL's drivers are chosen by the environment when its audio starts: each case makes a fresh
// SDL backend after setting them.
struct Sdl : ::testing::Test
{
    TempFolder folder{"playsound"};
    std::shared_ptr<wmm::SoundBackend> previous;
    void Use(const char* driver)
    {
        setenv("SDL_AUDIODRIVER", driver, 1);
        setenv("SDL_DISKAUDIOFILE", (folder / "out.raw").c_str(), 1);
        previous = wmm::SetSoundBackendForTest(wmm::MakeSdlSoundBackend());
    }
    void TearDown() override
    {
        wmm::SetSoundBackendForTest(previous);
        unsetenv("SDL_DISKAUDIOFILE");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

TEST_F(Sdl, TheDiskDriverWritesTheSoundAndANewOneCutsIt)
{
    Use("disk");
    // A pattern silence never shows.
    std::string first(400, '\0');
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = char(0x10 + i % 7);
    WriteAll(folder / "first.wav", WaveFile(first));
    WriteAll(folder / "second.wav", WaveFile(std::string(400, char(0xE0))));
    ASSERT_TRUE(PlaySoundA((folder / "first.wav").c_str(), nullptr, SND_ASYNC));
    EXPECT_TRUE(
        WaitUntil([&] { return ReadAll(folder / "out.raw").find(first) != std::string::npos; }));
    ASSERT_TRUE(PlaySoundA((folder / "second.wav").c_str(), nullptr, SND_ASYNC));
    EXPECT_TRUE(WaitUntil(
        [&] {
            return ReadAll(folder / "out.raw").find(std::string(400, char(0xE0))) !=
                   std::string::npos;
        }));
}

TEST_F(Sdl, BadFilesAndAMissingDeviceAreRefusedQuietly)
{
    Use("dummy");
    const std::string good = WaveFile(std::string(100, char(0x80)));
    WriteAll(folder / "good.wav", good);
    WriteAll(folder / "cut.wav", good.substr(0, 30));
    WriteAll(folder / "text.wav", std::string("not a wave file"));
    EXPECT_TRUE(PlaySoundA((folder / "good.wav").c_str(), nullptr, SND_ASYNC));
    EXPECT_FALSE(PlaySoundA((folder / "cut.wav").c_str(), nullptr, SND_ASYNC));
    EXPECT_FALSE(PlaySoundA((folder / "text.wav").c_str(), nullptr, SND_ASYNC));
    EXPECT_FALSE(PlaySoundA((folder / "missing.wav").c_str(), nullptr, SND_ASYNC));
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
    wmm::SetSoundBackendForTest(previous);

    // A machine without sound: nothing is heard, nothing fails.
    Use("no-such-driver");
    EXPECT_FALSE(PlaySoundA((folder / "good.wav").c_str(), nullptr, SND_ASYNC));
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
}
} // namespace
