/*
 * Pins the client configuration file, a 72-byte record stored as raw bytes, and what Load makes of
 * a file it cannot take as it is. A file of the wrong length is set aside and replaced by
 * defaults, and a missing one is created.
 */
#include "StationFixture.h"
#include "sites/ClientConfig.h"

#include <cstring>

namespace
{
class ClientConfigTest : public StationFilesTest
{
};
} // namespace

TEST_F(ClientConfigTest, RecordRoundTripsByteForByte)
{
    tagCLIENTCONFIG record{};
    record.nMarker = 7; // every save writes 1
    record.nAutoConnectSeconds = 75;
    record.bStatusBar = 0;
    record.nDisplayMode = 0;
    record.bSaveNowScreen = 1;
    record.bSaveRemoteSearch = 1;
    record.cSaveDrive = 'D';
    record.bWatermarkProof = 1;
    CClientConfig config;
    config.SetRecord(record);
    ASSERT_TRUE(config.Save());
    // The expected bytes hold 1 because Save puts that in place of the 7 set above.
    record.nMarker = 1;
    EXPECT_EQ(ReadStationFile(CClientConfig::FILE_NAME),
              std::string(reinterpret_cast<const char*>(&record), sizeof record));

    CClientConfig read;
    ASSERT_TRUE(read.Load());
    EXPECT_EQ(read.GetAutoConnectSeconds(), 75);
    EXPECT_EQ(read.GetSaveDrive(), 'D');
    EXPECT_TRUE(read.GetSaveNowScreen());
    EXPECT_TRUE(read.GetSaveRemoteSearch());
    EXPECT_TRUE(read.GetWatermarkProof());
    EXPECT_FALSE(read.GetStatusBar());
    CClientConfig copy;
    copy = read;
    const tagCLIENTCONFIG a = copy.GetRecord(), b = read.GetRecord();
    // Comparing raw bytes also covers the fields that have no getter check above.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST_F(ClientConfigTest, StoredRgbModeReadsAsDirectX)
{
    tagCLIENTCONFIG record{};
    record.nMarker = 1;
    record.nDisplayMode = CClientConfig::DISPLAY_RGB;
    // Written directly, not through Save, so that the old mode is certain to be in the file that
    // Load reads.
    WriteStationFile(CClientConfig::FILE_NAME,
                     std::string(reinterpret_cast<const char*>(&record), sizeof record));
    CClientConfig config;
    ASSERT_TRUE(config.Load());
    EXPECT_EQ(config.GetDisplayMode(), CClientConfig::DISPLAY_DIRECTX);
}

TEST_F(ClientConfigTest, WrongLengthIsKeptAsideAndDefaultsWritten)
{
    // One byte under and one over the 72 of the record: a longer file is refused too, not read by
    // its first 72 bytes.
    for (size_t size : {71u, 73u})
    {
        WriteStationFile(CClientConfig::FILE_NAME, std::string(size, '\x7f'));
        CClientConfig config;
        ASSERT_TRUE(config.Load()) << size;
        EXPECT_EQ(ReadAll(Native(CClientConfig::FILE_NAME) + ".damaged"),
                  std::string(size, '\x7f'));
        const std::string bytes = ReadStationFile(CClientConfig::FILE_NAME);
        ASSERT_EQ(bytes.size(), sizeof(tagCLIENTCONFIG));
        EXPECT_EQ(config.GetAutoConnectSeconds(), 60);
        EXPECT_TRUE(config.GetStatusBar());
        // The old file began with 0x7f, so a leading 1 shows that Load wrote a new one.
        EXPECT_EQ(bytes[0], 1);
    }
}

TEST_F(ClientConfigTest, MissingFileGivesDefaultsWithTheWorkingDrive)
{
    CClientConfig config;
    ASSERT_TRUE(config.Load());
    EXPECT_EQ(config.GetSaveDrive(), CClientConfig::WorkingDrive());
    // Save is not called here, so the 72 bytes on disk come from Load itself.
    EXPECT_EQ(std::filesystem::file_size(Native(CClientConfig::FILE_NAME)), 72u);
}
