#include "StationFixture.h"
#include "sites/PortSettings.h"

namespace
{
class PortSettingsTest : public StationFilesTest
{
};
} // namespace

TEST_F(PortSettingsTest, PortFileRoundTripIsDigitsOnly)
{
    ASSERT_TRUE(WriteClientPortFile(9082));
    EXPECT_EQ(ReadStationFile(portsettings::CLIENT_PORT_FILE), "9082");
    EXPECT_EQ(ReadClientPortFile(), 9082);
}

TEST_F(PortSettingsTest, PortsOutsideTheRangeAreRefusedAndNothingWritten)
{
    ASSERT_TRUE(WriteClientPortFile(9082));
    for (int port : {0, -1, 65536, 70000})
    {
        EXPECT_FALSE(WriteClientPortFile(port)) << port;
        EXPECT_EQ(ReadStationFile(portsettings::CLIENT_PORT_FILE), "9082");
    }
    EXPECT_TRUE(WriteClientPortFile(65535));
}

TEST_F(PortSettingsTest, ReadingThePortFile)
{
    struct Case
    {
        const char* text;
        int port;
    } cases[] = {{"8082", 8082},      {"  \n 1234", 1234},
                 {"1234 junk", 1234}, {"", 8082},
                 {"abc", 8082},       {"70000", 8082},
                 {"0", 8082},         {"-5", 8082},
                 {"+80", 80},         {"99999999999999999999", 8082}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseClientPort(c.text), c.port) << c.text;
    EXPECT_EQ(ReadClientPortFile(), 8082); // no file
}

TEST_F(PortSettingsTest, PortTexts)
{
    int port = 0;
    EXPECT_TRUE(IsValidPortText("08080", &port));
    EXPECT_EQ(port, 8080);
    for (const char* bad : {"", "0", "65536", "80a", " 80", "123456"})
        EXPECT_FALSE(IsValidPortText(bad)) << bad;
}

TEST_F(PortSettingsTest, RegistryValuesRoundTrip)
{
    EXPECT_EQ(ReadPortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, "Main_Control_Port"), "");
    for (const auto& value : portsettings::VALUES)
        WritePortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, value.name, value.defaultValue);
    for (const auto& value : portsettings::VALUES)
        EXPECT_EQ(ReadPortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, value.name),
                  value.defaultValue);
}
