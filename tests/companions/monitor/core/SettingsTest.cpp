/*
 * Checks how settings and the server list are read from and saved to an ini file in a temporary
 * home. Tests put text in the file, load it through m_file, and look at the static RSData fields
 * or the returned list; the list tests then save a shorter list and read single keys back. RSData
 * outlives a test, so the fixture resets it before and after.
 */
#include "monitor/RSData.h"
#include "monitor/VigiloSettings.h"

#include "win/File.h"

#include "TempHome.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RSData::SetDefaults();
        std::filesystem::current_path(m_home.root);
    }
    void TearDown() override { RSData::SetDefaults(); }

    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file before the next call loads it. Earlier content is replaced whole.
    void Write(const std::string& text) { std::ofstream(m_home.root + "/Vigilo.ini") << text; }

    TempHome m_home;
    CSettingsFile m_file{kVigiloIniPath};
};

TEST_F(SettingsTest, AMissingFileGivesTheDefaultsAndNoServers)
{
    LoadHealthSettings(m_file);
    EXPECT_EQ(RSData::DelayedResponseThreshold, 3000);
    EXPECT_EQ(RSData::NonResponsiveThreshold, 5000);
    EXPECT_EQ(RSData::PollPort, 8094);
    EXPECT_EQ(RSData::ResponsePort, 8095);
    EXPECT_TRUE(LoadServerList(m_file).empty());
}

// A port setting that is no whole number in 1..65535 gives the default, not a port cut to 16
// bits or read from its first digits.
TEST_F(SettingsTest, PortsThatAreNoPortsGiveTheDefaults)
{
    // 73616 is 65536 + 8080, so a cut to 16 bits would pass as port 8080, and so would "8080abc"
    // if reading stopped at the letters. Blanks around a number are accepted, and 65535 is the
    // highest port that is kept.
    const struct
    {
        const char* text;
        int poll;
    } cases[] = {{"73616", 8094}, {"-5", 8094},     {"8080abc", 8094}, {"0", 8094},
                 {"65536", 8094}, {" 9000 ", 9000}, {"65535", 65535}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Write(std::string("[Vigilo]\nPollPort=") + c.text + "\nResponsePort=" + c.text + "\n");
        LoadHealthSettings(m_file);
        EXPECT_EQ(RSData::PollPort, c.poll);
        // Both keys get the same text but have different defaults: 8094 in the table marks a
        // refused text, which for the reply port means 8095.
        EXPECT_EQ(RSData::ResponsePort, c.poll == 8094 ? 8095 : c.poll);
    }
}

TEST_F(SettingsTest, BlankEntriesAreSkippedAndTheNextSaveRenumbersThem)
{
    // NumItems counts four entries, but Address2 is only blanks, so "ghost" goes with it and three
    // servers load. Address9 lies beyond the count and is not loaded.
    Write("[Vigilo]\nNumItems=4\nAddress1= 127.0.0.2 \nDisplayName1=Front gate\n"
          "Address2=   \nDisplayName2=ghost\nAddress3=127.0.0.3\nDisplayName3=Yard\n"
          "Address4=127.0.0.4\nDisplayName4=Dock\nAddress9=stale\nPollPort=9000\n"
          "ResponsePort=9001\nDelayedResponseThreshold=1500\nNonResponsiveThreshold=2500\n");
    LoadHealthSettings(m_file);
    EXPECT_EQ(RSData::PollPort, 9000);
    EXPECT_EQ(RSData::ResponsePort, 9001);
    EXPECT_EQ(RSData::DelayedResponseThreshold, 1500);
    EXPECT_EQ(RSData::NonResponsiveThreshold, 2500);

    RemoteSystemList list = LoadServerList(m_file);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Address, "127.0.0.2");
    EXPECT_EQ(list[0]->DisplayName, "Front gate");
    EXPECT_EQ(list[1]->DisplayName, "Yard");
    EXPECT_EQ(list[0]->State, RemoteSystemRecType::Unknown);

    // Without Dock two servers remain. Yard was read from Address3 and is saved as Address2; the
    // fallback "gone" then shows that keys 3, 4 and 9 no longer exist.
    list.pop_back();
    ASSERT_TRUE(SaveServerList(m_file, list));
    EXPECT_EQ(m_file.ReadInteger(kVigiloSection, "NumItems", -1), 2);
    EXPECT_EQ(m_file.ReadString(kVigiloSection, "Address2", ""), "127.0.0.3");
    EXPECT_EQ(m_file.ReadString(kVigiloSection, "Address3", "gone"), "gone");
    EXPECT_EQ(m_file.ReadString(kVigiloSection, "Address4", "gone"), "gone");
    EXPECT_EQ(m_file.ReadString(kVigiloSection, "Address9", "gone"), "gone");
    EXPECT_EQ(m_file.ReadInteger(kVigiloSection, "PollPort", 0), 9000);

    RemoteSystemList again = LoadServerList(m_file);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[1]->Address, "127.0.0.3");
    EXPECT_EQ(again[1]->DisplayName, "Yard");
}

// A long list's key names fill more than 64 KiB (about 2,300 servers): a shorter list saved over
// it leaves none of them behind, and keys other than the list's stay as they were.
TEST_F(SettingsTest, ALongListSavedShorterLeavesNoStaleKey)
{
    // With 2600 servers the AddressN and DisplayNameN names, counting one terminator each, come to
    // 70,586 characters, past the 65,536 mark.
    constexpr int kOld = 2600;
    std::string text = "[Vigilo]\nPollPort=9000\nNumItems=" + std::to_string(kOld) + "\n";
    for (int n = 1; n <= kOld; ++n)
        text += "Address" + std::to_string(n) + "=10.0." + std::to_string(n / 250) + "." +
                std::to_string(n % 250) + "\nDisplayName" + std::to_string(n) + "=Recorder " +
                std::to_string(n) + "\n";
    text += "ResponsePort=9001\nNote=kept\n[Other]\nAddress1=not ours\n";
    Write(text);

    RemoteSystemList list = LoadServerList(m_file);
    ASSERT_EQ(list.size(), size_t(kOld));
    // 2600 / 250 = 10 and 2600 % 250 = 100 give the last two parts of this address.
    EXPECT_EQ(list.back()->Address, "10.0.10.100");
    EXPECT_EQ(list.back()->DisplayName, "Recorder 2600");
    list.pop_back();
    ASSERT_TRUE(SaveServerList(m_file, list));

    EXPECT_EQ(m_file.ReadInteger(kVigiloSection, "NumItems", -1), kOld - 1);
    EXPECT_EQ(m_file.ReadString(kVigiloSection, "Address2599", ""), "10.0.10.99");
    EXPECT_EQ(m_file.ReadString(kVigiloSection, "Address2600", "gone"), "gone");
    EXPECT_EQ(m_file.ReadString(kVigiloSection, "DisplayName2600", "gone"), "gone");
    EXPECT_EQ(m_file.ReadInteger(kVigiloSection, "PollPort", 0), 9000);
    EXPECT_EQ(m_file.ReadInteger(kVigiloSection, "ResponsePort", 0), 9001);
    EXPECT_EQ(m_file.ReadString(kVigiloSection, "Note", ""), "kept");
    EXPECT_EQ(m_file.ReadString("Other", "Address1", ""), "not ours");
    RemoteSystemList again = LoadServerList(m_file);
    ASSERT_EQ(again.size(), size_t(kOld - 1));
    EXPECT_EQ(again.front()->Address, "10.0.0.1");
    EXPECT_EQ(again.back()->DisplayName, "Recorder 2599");
}

// Keys compare without case and the first of two equal keys counts, as the profile calls read
// them; a count beyond the entries the file holds finds nothing more (and takes no time).
TEST_F(SettingsTest, KeysAreReadAsTheProfileCallsReadThem)
{
    // The count of two billion must not drive the loading loop. Address2 has no display name, so
    // it loads with an empty one, and the quotes around its value are dropped.
    Write("[vigilo]\nnumitems=2000000000\naddress1=127.0.0.2\nDISPLAYNAME1=Gate\n"
          "Address1=127.0.0.9\nAddress2=\"127.0.0.3\"\n");
    RemoteSystemList list = LoadServerList(m_file);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Address, "127.0.0.2");
    EXPECT_EQ(list[0]->DisplayName, "Gate");
    EXPECT_EQ(list[1]->Address, "127.0.0.3");
    EXPECT_EQ(list[1]->DisplayName, "");
}

TEST_F(SettingsTest, SavingLeavesNoTemporaryFileAndKeepsTheOldFileWhenAnEditFails)
{
    ASSERT_TRUE(m_file.WriteInteger(kVigiloSection, "PollPort", 7000));
    std::string before = ReadAll(m_home.root + "/Vigilo.ini");
    EXPECT_FALSE(m_file.Update(
        [](LPCTSTR path)
        {
            // The edit really writes a new port before it reports failure, so an unchanged file
            // shows that the written change was discarded.
            WritePrivateProfileString(kVigiloSection, "PollPort", "1", path);
            return false;
        }));
    EXPECT_EQ(ReadAll(m_home.root + "/Vigilo.ini"), before);
    // An address with a line break would change the file's structure: refused, file kept.
    RemoteSystemList list;
    list.push_back(std::make_unique<RemoteSystemRecType>("a\nNumItems=99", "x"));
    EXPECT_FALSE(SaveServerList(m_file, list));
    EXPECT_EQ(ReadAll(m_home.root + "/Vigilo.ini"), before);
    int files = 0;
    // Counts the names that begin with "Vigilo.ini", so a leftover with a suffix added to that
    // name would raise the count above one.
    for (const auto& entry : std::filesystem::directory_iterator(m_home.root))
        files += entry.path().filename().string().rfind("Vigilo.ini", 0) == 0;
    EXPECT_EQ(files, 1);
}

TEST(Ports, OnlyOneTo65535)
{
    EXPECT_FALSE(IsValidPort(0));
    EXPECT_TRUE(IsValidPort(1));
    EXPECT_TRUE(IsValidPort(65535));
    EXPECT_FALSE(IsValidPort(65536));
    EXPECT_FALSE(IsValidPort(-8095));
}
} // namespace
