/*
 * Checks how key=value text on disk becomes a network setup record and back. Load reads and splits
 * the file, then GetData fills the record through the Cfg_aSetupNetwork table; SetData and Save go
 * the other way. The two reading steps fail separately: Load reports bad lines and excessive
 * lengths, GetData reports values that are not valid numbers. The fixture gives each test its own
 * folder and one file path, which Write replaces.
 */
#include "setup/CfgFile.h"
#include "setup/SetupRecords.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{

class CfgFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_path = m_dir + "/NetworkSetup.ini"; }

    void Write(const std::string& text) const { std::ofstream(m_path, std::ios::binary) << text; }

    TempFolder m_tmp{"norvale-cfg"};
    // Built from m_tmp, so it must stay declared after it: members are initialised in the order of
    // declaration.
    const std::string m_dir = m_tmp.String();
    std::string m_path;
};

} // namespace

TEST_F(CfgFileTest, NetworkSetupFillsTheRecord)
{
    Write("# site network\r\nAllChannelsOpen = 1\r\n\r\ncontrolport=7000\nVideoPort=7001\n"
          "HostName=recorder-12\nUnknownKey=kept out\n");
    CfgFile cfg;
    ASSERT_EQ(cfg.Load(m_path.c_str(), 0), CfgFile::CFG_OK);
    tagNETWORKSETUP net;
    // Filling the record with 0x7F first proves that the zero expected for the missing WebPort key
    // was written by GetData.
    memset(&net, 0x7F, sizeof net);
    ASSERT_EQ(cfg.GetData(&net, Cfg_aSetupNetwork, Cfg_nSetupNetwork, 0), CfgFile::CFG_OK);
    EXPECT_EQ(net.nAllChannelsOpen, 1);
    EXPECT_EQ(net.nControlPort, 7000) << "keys match whatever their case";
    EXPECT_EQ(net.nVideoPort, 7001);
    EXPECT_EQ(net.nWebPort, 0) << "a key the file lacks is zero";
    EXPECT_STREQ(net.szHostName, "recorder-12");
}

TEST_F(CfgFileTest, BrokenFilesAreReportedNotGuessed)
{
    // When Load fails, GetData is still expected to return CFG_OK, so a caller has to check the
    // result of Load itself.
    const struct
    {
        std::string text;
        int load;
        int get;
    } cases[] = {
        {"AllChannelsOpen 1\n", CfgFile::CFG_E_SYNTAX, CfgFile::CFG_OK},
        {"=5\n", CfgFile::CFG_E_SYNTAX, CfgFile::CFG_OK},
        {"ControlPort=70x\n", CfgFile::CFG_OK, CfgFile::CFG_E_VALUE},
        {"ControlPort=\n", CfgFile::CFG_OK, CfgFile::CFG_E_VALUE},
        {"ControlPort=99999999999\n", CfgFile::CFG_OK, CfgFile::CFG_E_VALUE},
        {"HostName=" + std::string(2000, 'a') + "\n", CfgFile::CFG_E_TOO_LONG, CfgFile::CFG_OK},
        {std::string(70000, '\n'), CfgFile::CFG_E_TOO_LONG, CfgFile::CFG_OK},
    };
    for (const auto& c : cases)
    {
        Write(c.text);
        CfgFile cfg;
        EXPECT_EQ(cfg.Load(m_path.c_str()), c.load) << c.text.substr(0, 40);
        tagNETWORKSETUP net{};
        EXPECT_EQ(cfg.GetData(&net, Cfg_aSetupNetwork, Cfg_nSetupNetwork), c.get)
            << c.text.substr(0, 40);
    }
    CfgFile cfg;
    EXPECT_EQ(cfg.Load((m_dir + "/missing.ini").c_str()), CfgFile::CFG_E_OPEN);
}

TEST_F(CfgFileTest, LongTextIsCutOnACharacterBoundary)
{
    // 46 ASCII bytes and a two-byte character straddle the 47 bytes the host name field holds.
    Write("HostName=" + std::string(46, 'h') + "\xC3\xA9xyz\n");
    CfgFile cfg;
    ASSERT_EQ(cfg.Load(m_path.c_str()), CfgFile::CFG_OK);
    tagNETWORKSETUP net;
    ASSERT_EQ(cfg.GetData(&net, Cfg_aSetupNetwork, Cfg_nSetupNetwork), CfgFile::CFG_OK);
    // Keeping the 47th byte would leave 0xC3 alone, half of a character, so both its bytes are
    // dropped.
    EXPECT_EQ(std::string(net.szHostName), std::string(46, 'h'));
}

TEST_F(CfgFileTest, SavedRecordReadsBackTheSame)
{
    tagNETWORKSETUP net{};
    net.nAllChannelsOpen = 1;
    net.nControlPort = -5;
    // The largest 32-bit signed value must pass, whereas 99999999999 above is refused.
    net.nVideoPort = 2147483647;
    strcpy(net.szHostName, "site\nname"); // a line break may not split the file's line
    CfgFile out;
    out.SetData(&net, Cfg_aSetupNetwork, Cfg_nSetupNetwork);
    ASSERT_EQ(out.Save(m_path.c_str()), CfgFile::CFG_OK);

    CfgFile in;
    ASSERT_EQ(in.Load(m_path.c_str()), CfgFile::CFG_OK);
    tagNETWORKSETUP back;
    ASSERT_EQ(in.GetData(&back, Cfg_aSetupNetwork, Cfg_nSetupNetwork), CfgFile::CFG_OK);
    EXPECT_EQ(back.nAllChannelsOpen, 1);
    EXPECT_EQ(back.nControlPort, -5);
    EXPECT_EQ(back.nVideoPort, 2147483647);
    EXPECT_STREQ(back.szHostName, "site");
}
