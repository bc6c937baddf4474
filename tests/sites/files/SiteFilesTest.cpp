/*
 * Tests the site directories, the flat LAN site list and the auto-connect files, which hold
 * tagSITECINFO entries or their site records as raw bytes. Reading accepts only whole entries and
 * reports whether a file was read, missing or damaged. Rewriting the LAN directory also rewrites
 * the flat list. The last tests cover the rule for equal sites and the search for an entry's
 * group, which work on entries in memory.
 */
#include "StationFixture.h"
#include "sites/DamagedFile.h"
#include "sites/SiteFiles.h"

namespace
{
// The entry starts zeroed, so bytes behind the short texts have known values and whole entries can
// be compared as bytes.
tagSITECINFO Entry(int kind, const char* name, const char* code = "", const char* address = "")
{
    tagSITECINFO entry{};
    entry.nKind = kind;
    SetField(entry.site.szName, name);
    SetField(entry.site.szSiteCode, code);
    SetField(entry.site.szAddress, address);
    return entry;
}

// The same layout as a directory file: entries one after another, with no header or count.
std::string Bytes(const std::vector<tagSITECINFO>& entries)
{
    return std::string(reinterpret_cast<const char*>(entries.data()),
                       entries.size() * sizeof(tagSITECINFO));
}

class SiteFilesTest : public StationFilesTest
{
};
} // namespace

TEST_F(SiteFilesTest, DirectoryRoundTripKeepsEveryKindByteForByte)
{
    tagSITECINFO site = Entry(tagSITECINFO::KIND_SITE, "Front gate", "100-000", "127.0.0.1");
    site.site.wControlPort = 9000;
    site.site.wPassword = 65535;
    site.wVideoPort = 9001;
    site.wUserMgmtPort = 9002;
    SetField(site.szHost, "gate.local");
    // Kind 2 must survive in the directory, but it is not a site entry and so is missing from the
    // flat list.
    tagSITECINFO other = Entry(2, "hidden");
    other.szHost[100] = 'x'; // bytes after the text are kept as they were
    const std::vector<tagSITECINFO> entries = {Entry(tagSITECINFO::KIND_GROUP, "Remote sites"),
                                               site, other};
    WriteStationFile(sitefiles::LAN_DIRECTORY, Bytes(entries));

    std::vector<tagSITECINFO> read;
    SiteFileState state;
    // Success is 1 for reading a directory but 0 for writing one, and both answer -1 on failure.
    EXPECT_EQ(ReadSiteDirectory(sitefiles::LAN_DIRECTORY, read, &state), 1);
    EXPECT_EQ(state, SiteFileState::Read);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_EQ(WriteSiteTreeFile(read, FALSE), 0);
    EXPECT_EQ(ReadStationFile(sitefiles::LAN_DIRECTORY), Bytes(entries));
    // The flat list holds the site records of the site entries only.
    EXPECT_EQ(ReadStationFile(sitefiles::LAN_SITE_LIST),
              std::string(reinterpret_cast<const char*>(&site.site), sizeof site.site));
}

TEST_F(SiteFilesTest, FilesThatAreNotWholeEntriesAreNotRead)
{
    struct Case
    {
        size_t size;
        SiteFileState state;
    } cases[] = {
        {0, SiteFileState::Missing}, {205, SiteFileState::Damaged}, {203, SiteFileState::Damaged}};
    // An empty file counts as missing, not damaged. 203 and 205 are one byte under and over a
    // single entry.
    for (const Case& c : cases)
    {
        WriteStationFile(sitefiles::PHONE_DIRECTORY, std::string(c.size, '\1'));
        std::vector<tagSITECINFO> read;
        SiteFileState state;
        EXPECT_EQ(ReadSiteDirectory(sitefiles::PHONE_DIRECTORY, read, &state), -1) << c.size;
        EXPECT_TRUE(read.empty());
        EXPECT_EQ(state, c.state) << c.size;
    }
    std::filesystem::remove(Native(sitefiles::PHONE_DIRECTORY));
    std::vector<tagSITECINFO> read;
    SiteFileState state;
    EXPECT_EQ(ReadSiteDirectory(sitefiles::PHONE_DIRECTORY, read, &state), -1);
    EXPECT_EQ(state, SiteFileState::Missing);
}

TEST_F(SiteFilesTest, DamagedFileIsKeptAsideBeforeItIsReplaced)
{
    WriteStationFile(sitefiles::LAN_DIRECTORY, std::string(205, 'd'));
    ASSERT_TRUE(KeepDamagedFile(sitefiles::LAN_DIRECTORY));
    EXPECT_EQ(ReadAll(Native(sitefiles::LAN_DIRECTORY) + ".damaged"), std::string(205, 'd'));
    // The damaged file is moved, not copied, so its old name is free afterwards.
    EXPECT_FALSE(std::filesystem::exists(Native(sitefiles::LAN_DIRECTORY)));
    EXPECT_TRUE(KeepDamagedFile(sitefiles::LAN_DIRECTORY)); // nothing left to keep
}

TEST_F(SiteFilesTest, LanRewriteWithoutSitesLeavesAnEmptyFlatList)
{
    // The last argument selects the directory: FALSE the LAN one, TRUE the telephone one.
    ASSERT_EQ(WriteSiteTreeFile({Entry(tagSITECINFO::KIND_GROUP, "Remote sites")}, FALSE), 0);
    EXPECT_TRUE(std::filesystem::exists(Native(sitefiles::LAN_SITE_LIST)));
    EXPECT_EQ(std::filesystem::file_size(Native(sitefiles::LAN_SITE_LIST)), 0u);
    // The telephone directory has no flat list.
    std::filesystem::remove(Native(sitefiles::LAN_SITE_LIST));
    ASSERT_EQ(WriteSiteTreeFile({Entry(tagSITECINFO::KIND_GROUP, "Dial-up")}, TRUE), 0);
    EXPECT_FALSE(std::filesystem::exists(Native(sitefiles::LAN_SITE_LIST)));
}

TEST_F(SiteFilesTest, FailedRewriteAnswersMinusOne)
{
    // With the data folder gone the directory file cannot be created, so the rewrite fails.
    std::filesystem::remove_all(m_home.root + "/data");
    EXPECT_EQ(WriteSiteTreeFile({Entry(tagSITECINFO::KIND_GROUP, "Remote sites")}, FALSE), -1);
    EXPECT_FALSE(std::filesystem::exists(Native(sitefiles::LAN_SITE_LIST)));
}

TEST_F(SiteFilesTest, AutoConnectFileOfExactlyOneEntry)
{
    const tagSITECINFO site = Entry(tagSITECINFO::KIND_SITE, "Depot", "100-000", "127.0.0.2");
    // TRUE means the LAN file in the auto-connect functions, the reverse of the flag that
    // WriteSiteTreeFile takes.
    ASSERT_TRUE(SaveAutoConnectSite(site, TRUE));
    tagSITECINFO read{};
    ASSERT_TRUE(LoadAutoConnectSite(&read, TRUE));
    EXPECT_EQ(std::memcmp(&read, &site, sizeof site), 0);
    EXPECT_FALSE(LoadAutoConnectSite(&read, FALSE)); // the telephone one is its own file
    // One byte less or more than an entry: a longer file is refused too, not read by its first
    // entry.
    for (size_t size : {203u, 205u})
    {
        WriteStationFile(sitefiles::LAN_AUTO_CONNECT, std::string(size, '\0'));
        EXPECT_FALSE(LoadAutoConnectSite(&read, TRUE)) << size;
    }
    DeleteAutoConnectSite(TRUE);
    EXPECT_FALSE(std::filesystem::exists(Native(sitefiles::LAN_AUTO_CONNECT)));
}

TEST_F(SiteFilesTest, SameSiteRuleIgnoresHostAndOtherPorts)
{
    tagSITECINFO a = Entry(tagSITECINFO::KIND_SITE, "Depot", "100-000", "127.0.0.2");
    // Each later change starts from a fresh copy of a, so a result depends on that one difference
    // alone. The password, for instance, must be equal again before the control port is tried.
    tagSITECINFO b = a;
    SetField(b.szHost, "depot.local");
    b.wVideoPort = 1234;
    b.wUserMgmtPort = 4321;
    EXPECT_TRUE(CompareSiteRecords(a, b));
    b.site.wPassword = 1;
    EXPECT_FALSE(CompareSiteRecords(a, b));
    b = a;
    b.site.wControlPort = 1;
    EXPECT_FALSE(CompareSiteRecords(a, b));
    b = a;
    b.site.szAddress[15] = '9'; // beyond the NUL: still compared up to the NUL only
    EXPECT_TRUE(CompareSiteRecords(a, b));
}

TEST_F(SiteFilesTest, GroupOfAnEntryIsTheNearestGroupAtOrBeforeIt)
{
    const std::vector<tagSITECINFO> entries = {
        Entry(tagSITECINFO::KIND_SITE, "orphan"), Entry(tagSITECINFO::KIND_GROUP, "g1"),
        Entry(tagSITECINFO::KIND_SITE, "s1"), Entry(tagSITECINFO::KIND_GROUP, "g2")};
    // A site with no group before it gives -1. The site at 2 belongs to the group at 1, and a
    // group counts as its own, so 3 gives 3.
    EXPECT_EQ(FindGroupOf(entries, 0), -1);
    EXPECT_EQ(FindGroupOf(entries, 2), 1);
    EXPECT_EQ(FindGroupOf(entries, 3), 3);
}
