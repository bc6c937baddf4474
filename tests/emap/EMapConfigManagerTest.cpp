// The E-map settings on disk: load, save, and the faults a save must not turn into lost maps.
#include "emap/EMapConfigManager.h"
#include "emap/EMapFiles.h"
#include "emap/EMapObserver.h"
#include "lang/LangManager.h"

#include "DiskFull.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "win/Path.h"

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

// A save that stops after its n-th folder move, as when the program ends there.
class CrashingManager : public EMapConfigManager
{
public:
    struct Crash
    {
    };
    explicit CrashingManager(int movesBeforeCrash) : m_left(movesBeforeCrash) {}
    int moves = 0;

protected:
    void OnSaveFolderMoved() override
    {
        ++moves;
        if (--m_left == 0)
            throw Crash{};
    }

private:
    int m_left;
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
    // The objects of a saved object file; empty when it does not parse.
    std::vector<EMapObject> SavedObjects(const std::string& file) const
    {
        std::vector<EMapObject> objects;
        emapfile::ParseObjects(ReadAll(base + "/" + file), objects);
        return objects;
    }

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
    // Files of a folder copied from elsewhere may have their names in other case.
    WriteAll(base + "/Dup/IMAGE_16_3", std::string("BM"));
    WriteAll(base + "/Dup/emap_16_3.DAT", emapfile::EncodeObjects({{"3", 0, 0, 2, 2, 0}}));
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
    ASSERT_TRUE(dup->HasEMap(16, 3));
    ASSERT_EQ(1, dup->GetEMap(16, 3)->GetObjectCount());
    EXPECT_EQ("BM", ReadAll(win::NativePath(dup->GetEMap(16, 3)->GetImageName())));
}

TEST_F(EMapConfigManagerTest, ASettingNamedLikeTheWorkingFolderInOtherCaseKeepsItsFiles)
{
    manager.AddSetting("__temp__")->SetEMapImage(9, 8, image("plan.bmp"));
    manager.SaveAll();
    ASSERT_FALSE(fs::exists(base + "/__Temp__"));
    // Loading clears and makes the working folder, saving fills and deletes it: none of that
    // may reach the setting's folder.
    for (int round = 0; round < 2; ++round)
    {
        manager.LoadAll();
        manager.SaveAll();
        manager.Clear();
    }
    EXPECT_EQ((std::set<std::string>{"EMap_9_8.dat", "Image_9_8"}),
              FolderNames(base + "/__temp__"));
    EXPECT_EQ("BM plan", ReadAll(base + "/__temp__/Image_9_8"));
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

TEST_F(EMapConfigManagerTest, SettingsWithRefusedNamesKeepTheirFoldersAndCurrentness)
{
    AddFloor();
    manager.SaveAll();
    // Folder names Linux allows but a setting is never saved under; the last one is current.
    const std::vector<std::string> refused = {"Con", "Store?", "Lobby."};
    const std::string objects = emapfile::EncodeObjects({{"100-000", 0, 0, 5, 6, 2}});
    for (const std::string& name : refused)
    {
        fs::create_directories(base + "/" + name);
        WriteAll(base + "/" + name + "/Image_9_2", "BM " + name);
        WriteAll(base + "/" + name + "/EMap_9_2.dat", objects);
    }
    WriteAll(base + "/CurrentEMap.dat", emapfile::EncodeCurrentSetting("Lobby."));
    manager.LoadAll();
    ASSERT_EQ(4, manager.GetSettingCount());
    ASSERT_NE(nullptr, manager.GetCurrentSetting());
    EXPECT_EQ("Lobby.", manager.GetCurrentSetting()->GetName());

    // A save of other changes, then one that makes a new refused setting current.
    manager.FindSetting("Floor")->GetEMap(4, 1)->AddOrUpdateObject({"200-000", 1, 0, 1, 1, 1});
    manager.SaveAll();
    manager.SetCurrentSetting(manager.AddSetting("Aux"));
    manager.SaveAll();

    for (const std::string& name : refused)
    {
        EXPECT_EQ("BM " + name, ReadAll(base + "/" + name + "/Image_9_2")) << name;
        EXPECT_EQ(objects, ReadAll(base + "/" + name + "/EMap_9_2.dat")) << name;
    }
    EXPECT_EQ(3u, SavedObjects("Floor/EMap_4_1.dat").size());
    EXPECT_EQ(emapfile::EncodeCurrentSetting("Lobby."), ReadAll(base + "/CurrentEMap.dat"));
    EMapConfigManager loaded;
    loaded.SetBaseDirectory(base);
    loaded.LoadAll();
    EXPECT_EQ(4, loaded.GetSettingCount());
    ASSERT_NE(nullptr, loaded.GetCurrentSetting());
    EXPECT_EQ("Lobby.", loaded.GetCurrentSetting()->GetName());
}

TEST_F(EMapConfigManagerTest, ASaveCutShortAtAnyFolderMoveLosesNoSetting)
{
    AddFloor();
    manager.AddSetting("Yard")->SetEMapImage(9, 0, image("yard.bmp"));
    manager.AddSetting("Gone")->SetEMapImage(16, 3, image("plan.bmp"));
    manager.SaveAll();
    const std::string saved = m_folder / "saved";
    fs::copy(base, saved, fs::copy_options::recursive);

    // The save that is cut short: Floor gains an object, Yard becomes Garden, Gone is removed
    // and Lobby is new. It moves two folders for Floor and one for each other setting.
    const auto edit = [](EMapConfigManager& edited)
    {
        edited.FindSetting("Floor")->GetEMap(4, 1)->AddOrUpdateObject({"300-000", 0, 1, 2, 3, 4});
        edited.FindSetting("Yard")->SetName("Garden");
        for (int i = 0; i < edited.GetSettingCount(); ++i)
            if (edited.GetSetting(i)->GetName() == "Gone")
                edited.RemoveSetting(i);
        edited.AddSetting("Lobby")->SetEMapImage(
            4, 0, edited.GetSetting(0)->GetEMap(36, 35)->GetImageName());
    };
    constexpr int kMoves = 6;
    for (int crashAfter = 1; crashAfter <= kMoves + 1; ++crashAfter)
    {
        SCOPED_TRACE("crash after move " + std::to_string(crashAfter));
        fs::remove_all(base);
        fs::copy(saved, base, fs::copy_options::recursive);
        {
            CrashingManager crashing(crashAfter);
            crashing.SetBaseDirectory(base);
            crashing.LoadAll();
            edit(crashing);
            if (crashAfter <= kMoves)
                EXPECT_THROW(crashing.SaveAll(), CrashingManager::Crash);
            else
                crashing.SaveAll();
            EXPECT_EQ(std::min(crashAfter, kMoves), crashing.moves);
        }

        // Each setting is there whole, as saved before or as this save wrote it.
        EMapConfigManager next;
        next.SetBaseDirectory(base);
        next.LoadAll();
        const EMapSetting* floor = next.FindSetting("Floor");
        ASSERT_NE(nullptr, floor);
        ASSERT_TRUE(floor->HasEMap(4, 1));
        EXPECT_EQ("BM plan", ReadAll(win::NativePath(floor->GetEMap(4, 1)->GetImageName())));
        EXPECT_EQ("BM yard", ReadAll(win::NativePath(floor->GetEMap(36, 35)->GetImageName())));
        const int floorObjects = floor->GetEMap(4, 1)->GetObjectCount();
        EXPECT_TRUE(floorObjects == 2 || floorObjects == 3) << floorObjects;
        const EMapSetting* yard = next.FindSetting("Yard");
        if (!yard)
            yard = next.FindSetting("Garden");
        ASSERT_NE(nullptr, yard);
        ASSERT_TRUE(yard->HasEMap(9, 0));
        EXPECT_EQ("BM yard", ReadAll(win::NativePath(yard->GetEMap(9, 0)->GetImageName())));
        // A removal counts once the save stands, after its last move.
        const EMapSetting* gone = next.FindSetting("Gone");
        EXPECT_EQ(crashAfter <= kMoves, gone != nullptr);
        if (gone)
        {
            EXPECT_TRUE(gone->HasEMap(16, 3));
        }
        if (crashAfter > kMoves)
        {
            EXPECT_EQ(3, floorObjects);
            EXPECT_EQ(nullptr, next.FindSetting("Yard"));
            EXPECT_NE(nullptr, next.FindSetting("Lobby"));
        }
        // Nothing of the cut-short save is left behind.
        next.SaveAll();
        EXPECT_FALSE(fs::exists(base + "/__Temp__"));
    }
}

TEST_F(EMapConfigManagerTest, AnImageNotCopiedAtLoadIsSavedFromItsFolder)
{
    // The plan is larger than the disk lets a file grow while loading.
    const std::string plan(64 * 1024, 'P');
    WriteAll(image("plan.bmp"), plan);
    AddFloor();
    manager.SaveAll();
    {
        ScopedDiskFull full(4096);
        ASSERT_TRUE(full.IsActive());
        manager.LoadAll();
    }
    const EMapSetting* floor = manager.FindSetting("Floor");
    ASSERT_NE(nullptr, floor);
    ASSERT_TRUE(floor->HasEMap(4, 1));
    EXPECT_EQ(plan, ReadAll(win::NativePath(floor->GetEMap(4, 1)->GetImageName())));
    EXPECT_EQ(0u, floor->GetEMap(36, 35)->GetImageName().find(base + "\\__Temp__\\dn"));

    // The save writes the whole image and the edit.
    floor->GetEMap(4, 1)->AddOrUpdateObject({"200-000", 1, 0, 1, 1, 1});
    manager.SaveAll();
    EXPECT_EQ(plan, ReadAll(base + "/Floor/Image_4_1"));
    EXPECT_EQ(3u, SavedObjects("Floor/EMap_4_1.dat").size());
}

TEST_F(EMapConfigManagerTest, AnUnreadableImageKeepsItsSettingFolder)
{
    AddFloor();
    manager.SaveAll();
    // Something that cannot be read as a file stands where the image was.
    fs::remove(base + "/Floor/Image_4_1");
    fs::create_directory(base + "/Floor/Image_4_1");
    const std::string objects = ReadAll(base + "/Floor/EMap_4_1.dat");
    manager.LoadAll();
    manager.SaveAll();

    EXPECT_TRUE(fs::is_directory(base + "/Floor/Image_4_1"));
    EXPECT_EQ(objects, ReadAll(base + "/Floor/EMap_4_1.dat"));
    EXPECT_EQ("BM yard", ReadAll(base + "/Floor/Image_36_35"));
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
