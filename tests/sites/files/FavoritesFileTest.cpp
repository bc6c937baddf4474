/*
 * Checks the favourites file: a 116-byte head with version, count and display flag, followed by
 * entries of fixed size. Version 1 entries are stored as they are, while version 0 entries have an
 * older layout that Parse converts. Damaged input is refused, and Save sets such a file aside
 * before writing a new one.
 */
#include "StationFixture.h"
#include "sites/FavoritesFile.h"
#include "sites/SiteFiles.h"

namespace
{
const char kPath[] = "\\data\\Favorites.dat";

class FavoritesFileTest : public StationFilesTest
{
};

// The bytes a file begins with. The count need not agree with what a test puts behind it, which is
// how the broken files are made.
std::string Head(int version, int count, BYTE flag)
{
    tagFAVORITESHEADER header{};
    header.nVersion = version;
    tagFAVORITESCOUNT block{};
    block.nCount = count;
    block.bDisplayAfterConnect = flag;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) +
           std::string(reinterpret_cast<const char*>(&block), sizeof block);
}

tagFAVORITE Favorite(const char* name, int sites)
{
    tagFAVORITE f{};
    SetField(f.szName, name);
    // Both site numbers count from 0, so a favourite with 2 sites ends at 1.
    f.nCurrentSite = 0;
    f.nLastSite = sites - 1;
    for (int i = 0; i < sites; ++i)
    {
        SetField(f.sites[i].site.szSiteCode, "100-000");
        // Sets the lowest and the highest of the 32 camera bits, so a mask cut to fewer bits would
        // show.
        f.sites[i].dwCameraMask = 0x80000001u;
    }
    return f;
}
} // namespace

TEST_F(FavoritesFileTest, RoundTripIsByteExact)
{
    CFavoritesFile file;
    file.m_favorites = {Favorite("Gates", 2), Favorite("All", 36)};
    file.SetDisplayAfterConnect(TRUE);
    ASSERT_TRUE(file.Save(kPath));
    const std::string bytes = ReadStationFile(kPath);
    // 116 + 2 * 3736 = 7588: an entry takes its full size whether it uses 2 sites or 36.
    EXPECT_EQ(bytes.size(), 116u + 2 * 3736u);
    EXPECT_EQ(bytes.substr(0, 116), Head(1, 2, 1));

    CFavoritesFile read;
    ASSERT_TRUE(read.Load(kPath));
    EXPECT_TRUE(read.GetDisplayAfterConnect());
    ASSERT_TRUE(read.Save(kPath));
    EXPECT_EQ(ReadStationFile(kPath), bytes);
}

TEST_F(FavoritesFileTest, HeadersOfEveryLength)
{
    struct Case
    {
        std::string bytes;
        BOOL loads;
        size_t favourites;
    } cases[] = {
        {Head(1, 0, 1).substr(0, 115), FALSE, 0},
        {Head(1, 0, 1), TRUE, 0},
        {Head(1, 1, 0), FALSE, 0},                                 // count larger than the file
        {Head(1, -1, 0), FALSE, 0},                                // negative count
        {Head(1, CFavoritesFile::MAX_FAVORITES + 1, 0), FALSE, 0}, // unbounded count
        {Head(1, 2, 0) + std::string(3736 + 10, '\0'), FALSE, 1},  // entries read before stay
    };
    for (const Case& c : cases)
    {
        CFavoritesFile file;
        // In the last case the head promises two entries but one and 10 bytes follow. Parse fails,
        // yet the whole entry stays in m_favorites.
        EXPECT_EQ(file.Parse(c.bytes), c.loads) << c.bytes.size();
        EXPECT_EQ(file.m_favorites.size(), c.favourites) << c.bytes.size();
    }
}

TEST_F(FavoritesFileTest, OlderEntryIsConvertedWithoutSignExtension)
{
    tagFAVORITE_OLD old{};
    SetField(old.szName, "Old set");
    SetField(old.sites[0].szSiteCode, "100-000");
    old.wCameraMask[0] = 0x8001; // cameras 1 and 16
    old.wExtra[0] = 0xFFFF;
    old.nCurrentSite = 0;
    old.nLastSite = 0;
    const std::string bytes =
        Head(0, 1, 0) + std::string(reinterpret_cast<const char*>(&old), sizeof old);
    CFavoritesFile file;
    ASSERT_TRUE(file.Parse(bytes));
    ASSERT_EQ(file.m_favorites.size(), 1u);
    const tagFAVORITE& f = file.m_favorites[0];
    EXPECT_STREQ(f.szName, "Old set");
    // Sign extension of the 16-bit 0x8001 would give 0xFFFF8001, switching on cameras 17 to 32.
    EXPECT_EQ(f.sites[0].dwCameraMask, 0x8001u);
    EXPECT_EQ(f.sites[0].dwExtra, 0xFFFFu);
    for (int i = 16; i < tagFAVORITE::MAX_SITES; ++i)
        EXPECT_EQ(f.sites[i].site.szSiteCode[0], 0);
}

TEST_F(FavoritesFileTest, DamagedFileIsKeptNotWrittenBackEmpty)
{
    // The head announces three entries but only 100 bytes follow, less than one entry.
    const std::string damaged = Head(1, 3, 1) + std::string(100, 'x');
    WriteStationFile(kPath, damaged);
    CFavoritesFile file;
    EXPECT_FALSE(file.Load(kPath));
    // Load fails for a missing file too. This flag tells the two apart, and Save goes by it when
    // deciding to keep the old file.
    EXPECT_TRUE(file.IsDamaged());
    ASSERT_TRUE(file.Save(kPath));
    EXPECT_EQ(ReadAll(Native(kPath) + ".damaged"), damaged);
    EXPECT_EQ(ReadStationFile(kPath), Head(1, 0, 1));
}

TEST_F(FavoritesFileTest, MissingFileSavesWithoutKeepingAnything)
{
    CFavoritesFile file;
    EXPECT_FALSE(file.Load(kPath));
    EXPECT_FALSE(file.IsDamaged());
    ASSERT_TRUE(file.Save(kPath));
    EXPECT_FALSE(std::filesystem::exists(Native(kPath) + ".damaged"));
}
