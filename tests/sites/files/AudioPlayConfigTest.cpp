/*
 * Checks that the audio play record is stored as its raw struct bytes, and what Load does with a
 * missing or short file. Whole records are compared as byte strings, so the reserved numbers count
 * as much as the two named fields.
 */
#include "StationFixture.h"
#include "session/AudioPlayConfig.h"

#include <string>

namespace
{
class AudioPlayConfigTest : public StationFilesTest
{
};

std::string Bytes(const tagAUDIOPLAYCONFIG& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}
} // namespace

TEST_F(AudioPlayConfigTest, RecordIsStoredAsItIs)
{
    tagAUDIOPLAYCONFIG record{};
    record.nAudioEnabled = 0;
    record.nSecondValue = 10;
    // A reserved value other than zero shows that Save and Load carry the reserved part too.
    record.anReserved[8] = -5;
    CAudioPlayConfig config;
    ASSERT_TRUE(config.Save(&record));
    EXPECT_EQ(ReadStationFile(CAudioPlayConfig::FILE_NAME), Bytes(record));

    CAudioPlayConfig read;
    // Starts from the opposite of the stored 0, so a Load that left the record alone would be
    // noticed.
    read.GetRecord()->nAudioEnabled = 1;
    ASSERT_TRUE(read.Load());
    EXPECT_FALSE(read.IsAudioEnabled());
    EXPECT_EQ(Bytes(*read.GetRecord()), Bytes(record));
}

TEST_F(AudioPlayConfigTest, AMissingFileFailsAndAShortOneGivesTheFieldsItHolds)
{
    CAudioPlayConfig config;
    config.GetRecord()->nAudioEnabled = 1;
    config.GetRecord()->nSecondValue = 10;
    // Taken before the failing Load, to show that a missing file leaves the values already in the
    // record.
    const std::string before = Bytes(*config.GetRecord());
    EXPECT_FALSE(config.Load());
    EXPECT_EQ(Bytes(*config.GetRecord()), before);

    // A file cut short is still the operator's: its fields are taken, the rest are zero.
    const struct
    {
        std::string file;
        int32_t enabled, second;
    } cases[] = {
        {std::string(4, '\0'), 0, 0},
        {std::string("\1\0\0\0", 4), 1, 0},
        {std::string("\0\0\0\0\x0a\0\0\0", 8), 0, 10},
        {std::string(43, '\x7f'), 0x7f7f7f7f, 0x7f7f7f7f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.size());
        WriteStationFile(CAudioPlayConfig::FILE_NAME, c.file);
        CAudioPlayConfig shortFile;
        shortFile.GetRecord()->nAudioEnabled = 1;
        // Must end as 0 in the 4-byte and 8-byte cases: what the file does not reach is cleared,
        // not left from before.
        shortFile.GetRecord()->anReserved[8] = -1;
        ASSERT_TRUE(shortFile.Load());
        EXPECT_EQ(shortFile.GetRecord()->nAudioEnabled, c.enabled);
        EXPECT_EQ(shortFile.GetRecord()->nSecondValue, c.second);
        std::string expected = c.file;
        expected.resize(sizeof(tagAUDIOPLAYCONFIG), '\0');
        EXPECT_EQ(Bytes(*shortFile.GetRecord()), expected);
    }
}
