/*
 * Checks that a camera table written by CMTConfig comes back through CMTManager, that a malformed
 * file is refused and leaves the default table, and that a failed save keeps the earlier file.
 * Each test creates its TempHome before it touches a path. Paths are written with backslashes, and
 * the tests pass them through win::NativePath where they make folders or files themselves.
 */
#include "mt/MTManager.h"
#include "win/Path.h"

#include "DiskFull.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace
{
// Creates the parent folders first, since a stream does not make them. The unnamed stream closes
// at the end of its statement, so the file is complete on return.
void WriteFile(const std::string& designPath, const std::string& bytes)
{
    win::MakeFolders(std::filesystem::path(win::NativePath(designPath)).parent_path());
    std::ofstream(win::NativePath(designPath), std::ios::binary) << bytes;
}

std::string Bytes(const void* p, size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

// In the default table each entry carries its own index as nCamera and has zero as source site and
// source camera.
bool IsDefault(CMTConfig* config)
{
    for (int i = 0; i < CMTConfig::MAX_CAMERAS; ++i)
    {
        const tagMT_CONFIG* item = config->GetConfig(i);
        if (item->nCamera != i || item->nSourceSite || item->nSourceCamera)
            return false;
    }
    return true;
}
} // namespace

TEST(MTManagerTest, LoadsWhatWasSavedThroughTheSiteFolderPath)
{
    TempHome home;
    CMTConfig saved;
    saved.GetConfig(5)->nSourceSite = 2;
    saved.GetConfig(5)->nSourceCamera = 7;
    win::MakeFolders(win::NativePath("\\remote\\SITE001"));
    // The station writes the path from a folder that ends with a backslash.
    std::string path = "\\remote\\SITE001\\\\MTcfg.dat";
    ASSERT_TRUE(saved.Save(path));

    CMTManager manager;
    ASSERT_NE(manager.Create(path.c_str(), nullptr), 0);
    const tagMT_CONFIG* item = manager.GetConfig()->GetConfig(5);
    EXPECT_EQ(item->nSourceSite, 2);
    EXPECT_EQ(item->nSourceCamera, 7);
    // An index outside the table gives null, not a neighbouring entry.
    EXPECT_EQ(manager.GetConfig()->GetConfig(32), nullptr);
    EXPECT_EQ(manager.GetConfig()->GetConfig(-1), nullptr);

    manager.LoadDefaultConfig();
    EXPECT_TRUE(IsDefault(manager.GetConfig()));
}

TEST(MTManagerTest, MalformedFilesAreRefusedAndLeaveTheDefault)
{
    TempHome home;
    tagMT_FILEHEADER good{{'M', 'T', 'C', 'F'}, 1, 1, sizeof(tagMT_CONFIG)};
    tagMT_CONFIG item{};
    item.nCamera = 3;
    item.nSourceSite = 1;
    item.nSourceCamera = 1;
    // Header and entry are taken by value and joined as raw bytes, so a case can change one field
    // and leave the rest valid.
    auto with = [&](tagMT_FILEHEADER h, tagMT_CONFIG i)
    { return Bytes(&h, sizeof h) + Bytes(&i, sizeof i); };

    tagMT_FILEHEADER magic = good, version = good, count = good, size = good;
    magic.szMagic[0] = 'X';
    version.dwVersion = 2;
    count.dwCount = 33;
    size.dwItemSize = 28;
    tagMT_CONFIG camera = item;
    camera.nCamera = 40;
    struct Case
    {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"short header", Bytes(&good, 10)},
        {"magic", with(magic, item)},
        {"version", with(version, item)},
        {"count", with(count, item)},
        {"item size", with(size, item)},
        {"short entry", with(good, item).substr(0, sizeof good + 20)},
        {"camera out of range", with(good, camera)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile("\\data\\MTcfg.dat", c.bytes);
        // A new manager for each case, so the default found afterwards cannot stem from an earlier
        // one.
        CMTManager manager;
        EXPECT_EQ(manager.Create("\\data\\MTcfg.dat", nullptr), 0);
        EXPECT_TRUE(IsDefault(manager.GetConfig()));
    }
    CMTManager missing;
    EXPECT_EQ(missing.Create("\\data\\none.dat", nullptr), 0);

    // The unaltered header and entry do load, which ties each refusal above to its one change. The
    // file's only entry lands at index 3 because of its nCamera, not at its position 0.
    WriteFile("\\data\\MTcfg.dat", with(good, item));
    CMTManager manager;
    ASSERT_NE(manager.Create("\\data\\MTcfg.dat", nullptr), 0);
    EXPECT_EQ(manager.GetConfig()->GetConfig(3)->nSourceSite, 1);
    EXPECT_EQ(manager.GetConfig()->GetConfig(4)->nSourceSite, 0);
}

TEST(MTManagerTest, SaveOnAFullDiskKeepsTheTableSavedBefore)
{
    TempHome home;
    const std::string path = "\\remote\\SITE001\\MTcfg.dat";
    win::MakeFolders(win::NativePath("\\remote\\SITE001"));
    CMTConfig config;
    config.GetConfig(3)->nSourceSite = 1;
    config.GetConfig(3)->nSourceCamera = 4;
    ASSERT_TRUE(config.Save(path));

    config.GetConfig(3)->nSourceCamera = 9;
    {
        // The limit is the size of the header and four entries. Entry 3, the changed one, would
        // fit if entries are written in index order, so a save straight over the old file would
        // leave 9 there.
        ScopedDiskFull full(sizeof(tagMT_FILEHEADER) + 4 * sizeof(tagMT_CONFIG));
        ASSERT_TRUE(full.IsActive());
        EXPECT_FALSE(config.Save(path));
    }
    // A fresh table, so the 4 can only come from the file.
    CMTConfig loaded;
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.GetConfig(3)->nSourceCamera, 4);
}
