// The one-time conversion of the older site lists into the directory files, and its marker.
#include "lang/LangManager.h"
#include "shell/SiteListFiles.h"
#include "sites/ConInfo.h"
#include "sites/SiteFiles.h"

#include "TempHome.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Each test gets a temporary home with an empty data folder and makes it the current directory,
// since the conversion and the marker reader are called without any folder. Tests then plant old
// lists as raw files, run a conversion and read the resulting directories back through
// Directory().
class SiteListFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The current directory belongs to the whole process, so it is set anew for each test
        // before any site file is touched.
        std::filesystem::current_path(m_home.root);
        std::filesystem::create_directories(m_home.root + "/data");
        // Group names are compared after a cut to 12 characters, so the expected text is cut the
        // same way. An empty text would make those comparisons meaningless, hence the assertion
        // after it.
        m_group = std::string(CLangManager::LoadString("_IDS_STR_REMOTESITE")).substr(0, 12);
        ASSERT_FALSE(m_group.empty());
    }
    std::string Path(const char* name) const { return m_home.root + "/data/" + name; }
    // The result of the read is not checked here; callers assert the number of entries before they
    // index into them.
    std::vector<tagSITECINFO> Directory(const char* designPath) const
    {
        std::vector<tagSITECINFO> entries;
        ReadSiteDirectory(designPath, entries);
        return entries;
    }
    // The record starts zeroed, so bytes that no argument fills are the same on every run when
    // Bytes() copies the record out whole.
    static tagSITEINFO Old(const char* code, const char* address, const char* name, WORD password,
                           WORD port)
    {
        tagSITEINFO site{};
        SetField(site.szSiteCode, code);
        SetField(site.szAddress, address);
        SetField(site.szName, name);
        site.wPassword = password;
        site.wControlPort = port;
        return site;
    }
    // The old list is the bare records back to back, with no header or count: two sites give
    // exactly twice sizeof(tagSITEINFO) bytes.
    static std::string Bytes(const std::vector<tagSITEINFO>& sites)
    {
        return std::string(reinterpret_cast<const char*>(sites.data()),
                           sites.size() * sizeof(tagSITEINFO));
    }
    // A failed size check returns from this helper only, before entries[0] is read; the calling
    // test carries on.
    void ExpectGroupAlone(const std::vector<tagSITECINFO>& entries) const
    {
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].nKind, tagSITECINFO::KIND_GROUP);
        EXPECT_EQ(FieldText(entries[0].site.szName), m_group);
    }

    TempHome m_home;
    std::string m_group;
};
} // namespace

TEST_F(SiteListFilesTest, TheMarkerReadsAsZeroUntilItHoldsAWholeValue)
{
    struct Case
    {
        const char* name;
        // Empty means no file. The values are built with an explicit length because a plain
        // literal would end at its first zero byte, turning the four-byte marker into one byte.
        std::string bytes;
        int flag;
    } cases[] = {
        {"missing", "", 0},
        {"short", std::string("\x01\x00\x00", 3), 0},
        {"converted", std::string("\x01\x00\x00\x00", 4), 1},
        {"longer", std::string("\x01\x00\x00\x00\x07", 5), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cases share one folder, so the marker of the case before must go first.
        std::filesystem::remove(Path("cflist.dat"));
        if (!c.bytes.empty())
            WriteAll(Path("cflist.dat"), c.bytes);
        EXPECT_EQ(ReadSiteListFlag(), c.flag);
    }
}

TEST_F(SiteListFilesTest, TheOldLanListBecomesOneGroupOfItsSites)
{
    struct Case
    {
        const char* name;
        std::string oldList; // empty: no file
        // Sites expected after the group entry; the directory therefore holds one entry more than
        // this.
        size_t sites;
    } cases[] = {
        {"no old list", "", 0},
        {"93 bytes", std::string(93, 'x'), 0},
        {"two sites",
         Bytes({Old("100-001", "10.0.0.1", "Gate", 1234, 9000),
                Old("100-002", "10.0.0.2", "Yard", 4321, 0)}),
         2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A directory left by the previous case would be kept instead of converted again, and its
        // marker would still read 1.
        for (const char* f : {"LSiteCInfo.dat", "PSiteCInfo.dat", "cflist.dat", "conInfo.dbf"})
            std::filesystem::remove(Path(f));
        std::filesystem::remove(m_home.root + "/Data/SiteInfo.dat");
        if (!c.oldList.empty())
            WriteAll(Path("SiteInfo.dat"), c.oldList);

        // The conversion succeeds and sets the marker even with no usable old list; the directory
        // then holds the group alone.
        ASSERT_EQ(ConvertLanSiteList(), 0);
        EXPECT_EQ(ReadSiteListFlag(), 1);
        const std::vector<tagSITECINFO> entries = Directory(sitefiles::LAN_DIRECTORY);
        ASSERT_EQ(entries.size(), c.sites + 1);
        EXPECT_EQ(entries[0].nKind, tagSITECINFO::KIND_GROUP);
        EXPECT_EQ(FieldText(entries[0].site.szName), m_group);
        if (c.sites == 2)
        {
            EXPECT_EQ(entries[1].nKind, tagSITECINFO::KIND_SITE);
            EXPECT_EQ(FieldText(entries[1].site.szSiteCode), "100-001");
            EXPECT_EQ(FieldText(entries[1].site.szAddress), "10.0.0.1");
            EXPECT_EQ(FieldText(entries[1].site.szName), "Gate");
            EXPECT_EQ(entries[1].site.wPassword, 1234);
            EXPECT_EQ(entries[1].site.wControlPort, 9000);
            // The video port and the host lie outside the embedded old record: the port comes out
            // as 0 and the host repeats the address.
            EXPECT_EQ(entries[1].wVideoPort, 0);
            EXPECT_EQ(FieldText(entries[1].szHost), "10.0.0.1");
            EXPECT_EQ(FieldText(entries[2].site.szSiteCode), "100-002");
        }
        // The telephone list is converted in the same run (an empty table: the group alone).
        ExpectGroupAlone(Directory(sitefiles::PHONE_DIRECTORY));
    }
}

TEST_F(SiteListFilesTest, AnExistingDirectoryIsNeverReplacedByAConversion)
{
    // The operator's directories, with groups the old lists never had, and no marker (lost or
    // never written).
    std::vector<tagSITECINFO> lan(3), phone(2);
    lan[0].nKind = tagSITECINFO::KIND_GROUP;
    SetField(lan[0].site.szName, "North");
    lan[1].nKind = tagSITECINFO::KIND_SITE;
    SetField(lan[1].site.szSiteCode, "100-001");
    lan[2].nKind = tagSITECINFO::KIND_GROUP;
    SetField(lan[2].site.szName, "South");
    phone[0].nKind = tagSITECINFO::KIND_GROUP;
    SetField(phone[0].site.szName, "Dial");
    phone[1].nKind = tagSITECINFO::KIND_SITE;
    SetField(phone[1].site.szSiteCode, "200-001");
    // The second argument picks the directory: FALSE writes the LAN one, TRUE the telephone one.
    ASSERT_EQ(WriteSiteTreeFile(lan, FALSE), 0);
    ASSERT_EQ(WriteSiteTreeFile(phone, TRUE), 0);
    const std::string lanBefore = ReadAll(Path("LSiteCInfo.dat"));
    const std::string phoneBefore = ReadAll(Path("PSiteCInfo.dat"));
    // Both old sources hold a site the directories lack, so a conversion that replaced either file
    // would change its bytes.
    WriteAll(Path("SiteInfo.dat"), Bytes({Old("100-009", "10.0.0.9", "Other", 1, 0)}));
    ConInfoInit();
    ASSERT_EQ(ConInfoAppend("200-009", "5550100", "Far", 7), 1);

    // The marker must still read 0 here, otherwise the directories could survive merely because
    // the conversion was skipped.
    ASSERT_EQ(ReadSiteListFlag(), 0);
    EXPECT_EQ(ConvertLanSiteList(), 0);
    EXPECT_EQ(ReadAll(Path("LSiteCInfo.dat")), lanBefore);
    EXPECT_EQ(ReadAll(Path("PSiteCInfo.dat")), phoneBefore);
    // Keeping the existing directories still counts as converted.
    EXPECT_EQ(ReadSiteListFlag(), 1);
}

TEST_F(SiteListFilesTest, ModemSitesAreTrimmedAndCutToTheirFieldsInCodeOrder)
{
    // The higher code is appended first, so the order checked below can't come from the order of
    // insertion.
    ConInfoInit();
    ASSERT_EQ(ConInfoAppend("300-002", "5550102", "Second", 22), 1);
    // A 20-character number keeps its first 15 characters and leaves the code whole.
    ASSERT_EQ(ConInfoAppend("300-001", "01234567890123456789", "First site", 65535), 1);
    ASSERT_EQ(ConvertPhoneSiteList(), 0);
    const std::vector<tagSITECINFO> entries = Directory(sitefiles::PHONE_DIRECTORY);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(FieldText(entries[0].site.szName), m_group);
    EXPECT_EQ(entries[1].nKind, tagSITECINFO::KIND_SITE);
    EXPECT_EQ(FieldText(entries[1].site.szSiteCode), "300-001");
    EXPECT_EQ(FieldText(entries[1].site.szAddress), "012345678901234");
    EXPECT_EQ(FieldText(entries[1].site.szName), "First site");
    // 65535 is the largest value a WORD holds and must come through unchanged.
    EXPECT_EQ(entries[1].site.wPassword, 65535);
    EXPECT_EQ(FieldText(entries[2].site.szSiteCode), "300-002");
    EXPECT_EQ(FieldText(entries[2].site.szAddress), "5550102");
    EXPECT_EQ(FieldText(entries[2].site.szName), "Second");
    EXPECT_EQ(entries[2].site.wPassword, 22);

    // Rows longer than the fields, as a foreign table may hold them.
    std::vector<tagSITECINFO> built;
    // The builder is called directly with a row in memory. The code loses its two trailing blanks
    // and is then cut from 10 characters to 7; the number goes from 30 to 15 and the name from 70
    // to 63.
    BuildPhoneSiteList({{"1234567890  ", std::string(30, '9'), std::string(70, 'n') + "  ", 5}},
                       "A group name longer than twelve", built);
    ASSERT_EQ(built.size(), 2u);
    EXPECT_EQ(FieldText(built[0].site.szName), "A group name");
    EXPECT_EQ(FieldText(built[1].site.szSiteCode), "1234567");
    EXPECT_EQ(FieldText(built[1].site.szAddress), std::string(15, '9'));
    EXPECT_EQ(FieldText(built[1].site.szName), std::string(63, 'n'));
}

TEST_F(SiteListFilesTest, AFailedWriteLeavesTheConversionForTheNextStart)
{
    // The data folder is a file: no directory and no marker can be written there.
    std::filesystem::remove_all(m_home.root + "/data");
    // The folder made by SetUp has to be removed first, as a file can't be written over a folder
    // of the same name.
    WriteAll(m_home.root + "/data", std::string("not a folder"));
    EXPECT_EQ(ConvertLanSiteList(), -1);
    // With the marker still at 0, a later start can try the conversion again.
    EXPECT_EQ(ReadSiteListFlag(), 0);
}
