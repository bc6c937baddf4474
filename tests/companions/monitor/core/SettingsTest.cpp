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

TEST_F(SettingsTest, BlankEntriesAreSkippedAndTheNextSaveRenumbersThem)
{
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

TEST_F(SettingsTest, SavingLeavesNoTemporaryFileAndKeepsTheOldFileWhenAnEditFails)
{
    ASSERT_TRUE(m_file.WriteInteger(kVigiloSection, "PollPort", 7000));
    std::string before = ReadAll(m_home.root + "/Vigilo.ini");
    EXPECT_FALSE(m_file.Update(
        [](LPCTSTR path)
        {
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
