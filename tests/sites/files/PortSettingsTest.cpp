/*
 * Tests how ports are read from and written to the client port file and the registry. Both hold
 * text, and a valid port is a whole number from 1 to 65535. Writing the file refuses other
 * numbers, while reading falls back to a default: 8082 for the client port, 8080 for control and
 * 8081 for video.
 */
#include "StationFixture.h"
#include "sites/PortSettings.h"
#include "sites/SiteConnector.h"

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
    // The number has to be checked before the file is opened for writing, or a refused port would
    // cost the 9082 already stored.
    for (int port : {0, -1, 65536, 70000})
    {
        EXPECT_FALSE(WriteClientPortFile(port)) << port;
        EXPECT_EQ(ReadStationFile(portsettings::CLIENT_PORT_FILE), "9082");
    }
    EXPECT_TRUE(WriteClientPortFile(65535));
}

TEST_F(PortSettingsTest, ReadingThePortFile)
{
    // 73616 is 65536 + 8080, so a value cut to 16 bits would read as 8080 instead of the default
    // 8082. Blanks and line ends around the digits are accepted, but not a sign or further text.
    struct Case
    {
        const char* text;
        int port;
    } cases[] = {{"8082", 8082},      {"  \n 1234", 1234},
                 {"1234 junk", 8082}, {"", 8082},
                 {"abc", 8082},       {"70000", 8082},
                 {"0", 8082},         {"-5", 8082},
                 {"+80", 8082},       {"99999999999999999999", 8082},
                 {"73616", 8082},     {"8080abc", 8082},
                 {"1234\r\n", 1234}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseClientPort(c.text), c.port) << c.text;
    EXPECT_EQ(ReadClientPortFile(), 8082); // no file
}

TEST_F(PortSettingsTest, PortTexts)
{
    int port = 0;
    EXPECT_TRUE(IsValidPortText("08080", &port));
    EXPECT_EQ(port, 8080);
    // Stricter than the port file, which allows leading blanks. A leading zero passes, as "08080"
    // shows, but six digits do not.
    for (const char* bad : {"", "0", "65536", "80a", " 80", "123456"})
        EXPECT_FALSE(IsValidPortText(bad)) << bad;
}

TEST_F(PortSettingsTest, RegistryValuesRoundTrip)
{
    // A value that was never written reads as an empty text.
    EXPECT_EQ(ReadPortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, "Main_Control_Port"), "");
    for (const auto& value : portsettings::VALUES)
        WritePortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, value.name, value.defaultValue);
    for (const auto& value : portsettings::VALUES)
        EXPECT_EQ(ReadPortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, value.name),
                  value.defaultValue);
}

// The stored control and video ports: a value that is no whole number in 1..65535 gives the
// default (a control port's is stored as 8080), never a port cut to 16 bits or read from its
// first digits.
TEST_F(PortSettingsTest, StoredPortsThatAreNoPortsGiveTheDefaults)
{
    // For "73616" a port cut to 16 bits would be 8080, the same as the control default. The video
    // port, expected at 8081, and the stored text tell the difference.
    const struct
    {
        const char* text;
        int control, video;
        const char* controlStored;
    } cases[] = {{"73616", 8080, 8081, "8080"},   {"-5", 8080, 8081, "8080"},
                 {"8080abc", 8080, 8081, "8080"}, {"0", 8080, 8081, "8080"},
                 {"", 8080, 8081, "8080"},        {"9000", 9000, 9000, "9000"},
                 {"65535", 65535, 65535, "65535"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        WritePortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, "Main_Control_Port", c.text);
        WritePortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, "Main_Video_Port", c.text);
        // Has to run before the stored text is checked: reading the control port is what writes
        // the default over a bad value.
        EXPECT_EQ(CSiteConnector::ReadRegistryControlPort(), c.control);
        EXPECT_EQ(CSiteConnector::ReadRegistryVideoPort(), c.video);
        EXPECT_EQ(ReadPortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, "Main_Control_Port"),
                  c.controlStored);
    }
}
