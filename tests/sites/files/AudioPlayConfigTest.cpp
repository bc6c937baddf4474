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
    record.anReserved[8] = -5;
    CAudioPlayConfig config;
    ASSERT_TRUE(config.Save(&record));
    EXPECT_EQ(ReadStationFile(CAudioPlayConfig::FILE_NAME), Bytes(record));

    CAudioPlayConfig read;
    read.GetRecord()->nAudioEnabled = 1;
    ASSERT_TRUE(read.Load());
    EXPECT_FALSE(read.IsAudioEnabled());
    EXPECT_EQ(Bytes(*read.GetRecord()), Bytes(record));
}

TEST_F(AudioPlayConfigTest, MissingOrShortFileLeavesTheRecordAsItWas)
{
    CAudioPlayConfig config;
    config.GetRecord()->nAudioEnabled = 1;
    config.GetRecord()->nSecondValue = 10;
    const std::string before = Bytes(*config.GetRecord());
    EXPECT_FALSE(config.Load());

    // A file cut short must not mix its bytes into the record.
    WriteStationFile(CAudioPlayConfig::FILE_NAME, std::string(43, '\x7f'));
    EXPECT_FALSE(config.Load());
    EXPECT_EQ(Bytes(*config.GetRecord()), before);
}
