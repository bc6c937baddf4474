// The E-map settings on disk: load, save, and the faults a save must not turn into lost maps.
#include "emap/EMapConfigManager.h"
#include "emap/EMapFiles.h"
#include "emap/EMapObserver.h"
#include "lang/LangManager.h"

#include "TempFolder.h"
#include "win/Path.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
struct RecordingObserver : EMapObserver
{
    std::vector<std::string> calls;
    void OnObjectAdded(int index) override { calls.push_back("added " + std::to_string(index)); }
    void OnObjectChanged(int index) override
    {
        calls.push_back("changed " + std::to_string(index));
    }
    void OnObjectRemoved(int index) override
    {
        calls.push_back("removed " + std::to_string(index));
    }
    void OnMapReloaded() override { calls.push_back("reloaded"); }
};

class EMapConfigManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.SetBaseDirectory(base);
        WriteAll(m_folder / "plan.bmp", std::string("BM plan"));
        WriteAll(m_folder / "yard.bmp", std::string("BM yard"));
    }
    // A setting with two E-maps, one of them with objects, made current.
    EMapSetting* AddFloor()
    {
        EMapSetting* floor = manager.AddSetting("Floor");
        floor->SetEMapImage(4, 1, image("plan.bmp"));
        floor->GetEMap(4, 1)->AddOrUpdateObject({"100-000", EMapObject::KIND_CAMERA, 0, 10, 20, 3});
        floor->GetEMap(4, 1)->AddOrUpdateObject({"100-000", EMapObject::KIND_SENSOR, 2, 30, 40, 1});
        floor->SetEMapImage(36, 35, image("yard.bmp"));
        manager.SetCurrentSetting(floor);
        return floor;
    }
    std::string image(const std::string& name) const { return m_folder / name; }

    TempFolder m_folder{"emap-test"};
    const std::string base = m_folder / "EMap";
    EMapConfigManager manager;
};
} // namespace

TEST_F(EMapConfigManagerTest, SavedSettingsLoadBackWithWorkingCopies)
{
    AddFloor();
    manager.AddSetting("Empty");
    manager.SetSoundFile("C:\\alarm.wav");
    manager.SaveAll();

    EXPECT_EQ((std::set<std::string>{"CurrentEMap.dat", "Empty", "Floor", "SoundConfig.dat"}),
              FolderNames(base));
    EXPECT_EQ((std::set<std::string>{"EMap_36_35.dat", "EMap_4_1.dat", "Image_36_35", "Image_4_1"}),
              FolderNames(base + "/Floor"));
    EXPECT_EQ("BM plan", ReadAll(base + "/Floor/Image_4_1"));
    EXPECT_EQ(emapfile::EncodeObjects({{"100-000", 0, 0, 10, 20, 3}, {"100-000", 2, 2, 30, 40, 1}}),
              ReadAll(base + "/Floor/EMap_4_1.dat"));
    EXPECT_EQ(emapfile::EncodeCurrentSetting("Floor"), ReadAll(base + "/CurrentEMap.dat"));
    EXPECT_EQ(emapfile::EncodeSoundConfig("C:\\alarm.wav"), ReadAll(base + "/SoundConfig.dat"));
    // After the save the maps show their images in the setting folder.
    EXPECT_EQ(base + "\\Floor\\Image_4_1", manager.GetSetting(0)->GetEMap(4, 1)->GetImageName());

    EMapConfigManager loaded;
    loaded.SetBaseDirectory(base);
    loaded.LoadAll();
    ASSERT_EQ(2, loaded.GetSettingCount());
    EMapSetting* floor = loaded.FindSetting("Floor");
    ASSERT_NE(nullptr, floor);
    EXPECT_EQ(floor, loaded.GetCurrentSetting());
    EXPECT_EQ("C:\\alarm.wav", loaded.GetSoundFile());
    EXPECT_FALSE(floor->HasEMap(4, 0));
    ASSERT_TRUE(floor->HasEMap(4, 1));
    ASSERT_TRUE(floor->HasEMap(36, 35));
    const EMap* map = floor->GetEMap(4, 1);
    ASSERT_EQ(2, map->GetObjectCount());
    EXPECT_EQ(EMapObject("100-000", 2, 2, 30, 40, 1), map->GetObjectAt(1));
    // The map shows a working copy in the temporary folder, not the saved file.
    EXPECT_EQ(0u, map->GetImageName().find(base + "\\__Temp__\\dn")) << map->GetImageName();
    EXPECT_EQ("BM plan", ReadAll(win::NativePath(map->GetImageName())));

    // Saving the loaded state writes the same bytes and removes the working folder.
    loaded.SaveAll();
    EXPECT_EQ(emapfile::EncodeObjects({{"100-000", 0, 0, 10, 20, 3}, {"100-000", 2, 2, 30, 40, 1}}),
              ReadAll(base + "/Floor/EMap_4_1.dat"));
    EXPECT_EQ("BM yard", ReadAll(base + "/Floor/Image_36_35"));
    EXPECT_FALSE(fs::exists(base + "/__Temp__"));
}

TEST_F(EMapConfigManagerTest, LoadingTakesEveryFolderButTheWorkingOne)
{
    fs::create_directories(base + "/__temp__");
    fs::create_directories(base + "/__Temp__/inner");
    WriteAll(base + "/stray.txt", std::string("x"));
    fs::create_directories(base + "/Dup");
    WriteAll(base + "/Dup/Image_9_8", std::string("BM"));
    // Two records of one object: the later one wins at the place of the first.
    WriteAll(base + "/Dup/EMap_9_8.dat",
             emapfile::EncodeObjects(
                 {{"1", 1, 0, 1, 1, 0}, {"2", 0, 0, 5, 5, 0}, {"1", 1, 0, 7, 7, 1}}));
    // An object file without its image is ignored; a damaged current file gives no current one.
    WriteAll(base + "/Dup/EMap_4_0.dat", emapfile::EncodeObjects({{"1", 1, 0, 1, 1, 0}}));
    WriteAll(base + "/CurrentEMap.dat", std::string("garbage"));
    manager.LoadAll();

    ASSERT_EQ(2, manager.GetSettingCount());
    ASSERT_NE(nullptr, manager.FindSetting("__temp__"));
    EMapSetting* dup = manager.FindSetting("Dup");
    ASSERT_NE(nullptr, dup);
    EXPECT_EQ(nullptr, manager.GetCurrentSetting());
    EXPECT_FALSE(dup->HasEMap(4, 0));
    const EMap* map = dup->GetEMap(9, 8);
    ASSERT_NE(nullptr, map);
    ASSERT_EQ(2, map->GetObjectCount());
    EXPECT_EQ(EMapObject("1", 1, 0, 7, 7, 1), map->GetObjectAt(0));
}

TEST_F(EMapConfigManagerTest, AFailedSaveKeepsTheOldFolderOfThatSetting)
{
    AddFloor();
    EMapSetting* yard = manager.AddSetting("Yard");
    yard->SetEMapImage(9, 0, image("yard.bmp"));
    manager.SaveAll();
    manager.LoadAll();

    // The yard's working copy vanishes: its write fails, its saved folder must survive whole,
    // and the other setting is still saved.
    const std::string lost = manager.FindSetting("Yard")->GetEMap(9, 0)->GetImageName();
    fs::remove(win::NativePath(lost));
    manager.FindSetting("Floor")->GetEMap(4, 1)->AddOrUpdateObject({"200-000", 1, 0, 1, 1, 1});
    manager.SaveAll();

    EXPECT_EQ("BM yard", ReadAll(base + "/Yard/Image_9_0"));
    EXPECT_EQ(emapfile::EncodeObjects({}), ReadAll(base + "/Yard/EMap_9_0.dat"));
    std::vector<EMapObject> objects;
    ASSERT_TRUE(emapfile::ParseObjects(ReadAll(base + "/Floor/EMap_4_1.dat"), objects));
    EXPECT_EQ(3u, objects.size());
    EXPECT_EQ(
        (std::set<std::string>{"CurrentEMap.dat", "Floor", "SoundConfig.dat", "Yard", "__Temp__"}),
        FolderNames(base));
}

TEST_F(EMapConfigManagerTest, RenamedRemovedAndUnsafeSettings)
{
    AddFloor();
    manager.AddSetting("Gone");
    manager.SaveAll();
    manager.LoadAll();

    manager.FindSetting("Floor")->SetName("Ground");
    manager.RemoveSetting(1);
    EMapSetting* bad = manager.AddSetting("..\\escape");
    bad->SetEMapImage(4, 0, image("plan.bmp"));
    manager.AddSetting("NUL");
    manager.SaveAll();

    EXPECT_EQ((std::set<std::string>{"CurrentEMap.dat", "Ground", "SoundConfig.dat"}),
              FolderNames(base));
    EXPECT_EQ((std::set<std::string>{"EMap", "plan.bmp", "yard.bmp"}),
              FolderNames(m_folder.Path()));
    EXPECT_EQ(emapfile::EncodeCurrentSetting("Ground"), ReadAll(base + "/CurrentEMap.dat"));

    // With no current setting the save deletes the current file.
    manager.SetCurrentSetting(nullptr);
    manager.SaveAll();
    EXPECT_FALSE(fs::exists(base + "/CurrentEMap.dat"));
    manager.LoadAll();
    EXPECT_EQ(nullptr, manager.GetCurrentSetting());
}

TEST_F(EMapConfigManagerTest, ASecondSaveWithoutLoadKeepsTheImages)
{
    AddFloor();
    manager.SaveAll();
    // The maps now show the files in the setting folder: a second save copies them from there.
    manager.SaveAll();
    EXPECT_EQ("BM plan", ReadAll(base + "/Floor/Image_4_1"));
    EXPECT_EQ("BM yard", ReadAll(base + "/Floor/Image_36_35"));
}

TEST_F(EMapConfigManagerTest, CopyEMapOntoItselfAndElsewhere)
{
    EMapSetting* floor = AddFloor();
    EMapSetting* other = manager.AddSetting("Other");
    EMap* original = floor->GetEMap(4, 1);
    manager.CopyEMap(0, 4, 1, 0, 4, 1);
    ASSERT_EQ(original, floor->GetEMap(4, 1));
    EXPECT_EQ(2, original->GetObjectCount());
    EXPECT_EQ(image("plan.bmp"), original->GetImageName());

    RecordingObserver observer;
    original->SetObserver(&observer);
    manager.CopyEMap(0, 4, 1, 1, 16, 15);
    const EMap* copy = other->GetEMap(16, 15);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(nullptr, copy->GetObserver());
    EXPECT_EQ(2, copy->GetObjectCount());
    // An empty source copies nothing; screens outside the division hold nothing.
    manager.CopyEMap(0, 4, 0, 1, 4, 0);
    EXPECT_FALSE(other->HasEMap(4, 0));
    EXPECT_FALSE(floor->HasEMap(4, 4));
    EXPECT_FALSE(floor->HasEMap(5, 0));
    EXPECT_FALSE(floor->HasEMap(4, -1));
}

TEST(EMapModel, ObserverHearsEveryChange)
{
    EMap map("a.bmp");
    RecordingObserver observer;
    map.SetObserver(&observer);
    map.AddOrUpdateObject({"S", 0, 0, 1, 1, 0});
    map.AddOrUpdateObject({"S", 1, 0, 1, 1, 0});
    map.AddOrUpdateObject({"S", 0, 0, 9, 9, 4}); // same camera: replaced in place
    map.AddOrUpdateObject({"s", 0, 0, 9, 9, 4}); // site codes compare case-sensitively
    map.RemoveObject({"S", 1, 0, 0, 0, 0});
    map.RemoveObject({"X", 1, 0, 0, 0, 0});
    map.RemoveObjectAt(7);
    map.SetImageName("b.bmp");
    EXPECT_EQ((std::vector<std::string>{"added 0", "added 1", "changed 0", "added 2", "removed 1",
                                        "reloaded"}),
              observer.calls);
    EXPECT_EQ(EMapObject("S", 0, 0, 9, 9, 4), map.GetObjectAt(0));

    EMapSetting setting("x");
    setting.SetEMapImage(9, 4, "a.bmp");
    setting.GetEMap(9, 4)->AddOrUpdateObject({"S", 2, 1, 0, 0, 0});
    setting.GetEMap(9, 4)->SetObserver(&observer);
    setting.SetEMapImage(9, 4, "c.bmp");
    EXPECT_EQ(1, setting.GetEMap(9, 4)->GetObjectCount());
    EXPECT_EQ("reloaded", observer.calls.back());
    ASSERT_TRUE(CLangManager::LoadLanguage(NORVALE_SOURCE_DIR "/res/lang/English(US).txt", 0));
    EXPECT_EQ("Site: S, Sensor 2", setting.GetEMap(9, 4)->GetObjectAt(0).GetCaption());
}
