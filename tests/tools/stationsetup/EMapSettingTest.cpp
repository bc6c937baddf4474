// stationsetup's E-map setting as the console reads it: the current setting with the floor plan
// on the chosen screen of the four-way division and the site's camera, relay and sensor on it.
#include "emap/EMapConfigManager.h"

#include "StationSetup.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace
{
constexpr char kBase[] = "\\Data\\EMap";

// The tool runs as a process of its own, so the files it writes are the only link to m_manager: a
// test calls Run first, then Load, and sees nothing new until it loads again. GoogleTest builds a
// fresh fixture for each test, so each has its own home and manager.
class StationSetupEMapTest : public ::testing::Test
{
protected:
    int Run(const std::string& args) { return RunStationSetup(args); }
    // What the console loads at start-up.
    void Load()
    {
        m_manager.SetBaseDirectory(m_home.root + kBase);
        m_manager.LoadAll();
    }

    TempHome m_home;
    EMapConfigManager m_manager;
};
} // namespace

TEST_F(StationSetupEMapTest, ThePlanAndTheSiteObjectsAreTheCurrentSetting)
{
    // The arguments pass through a shell, so the single quotes keep the two words together as one
    // name.
    ASSERT_EQ(Run("emap 'Ground floor' 100-000 1"), 0);
    Load();
    ASSERT_EQ(m_manager.GetSettingCount(), 1);
    const EMapSetting* setting = m_manager.GetCurrentSetting();
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->GetName(), "Ground floor");
    // Screens count from 0, so the argument 1 is the second screen of the four, and the other
    // three must stay empty.
    for (int screen = 0; screen < 4; ++screen)
        EXPECT_EQ(setting->HasEMap(4, screen), screen == 1) << screen;
    const EMap& map = *setting->GetEMap(4, 1);
    // The plan is a BMP file the console can show.
    std::ifstream image(win::NativePath(map.GetImageName()), std::ios::binary);
    char magic[2] = {};
    // The read also fails when the file is missing or shorter than two bytes, so this covers the
    // plan's existence as well.
    ASSERT_TRUE(image.read(magic, 2));
    EXPECT_EQ(std::string(magic, 2), "BM");
    ASSERT_EQ(map.GetObjectCount(), 3);
    // The order matters, as objects are compared by index: camera, relay (KIND_CONTROL), then
    // sensor.
    const int kinds[] = {EMapObject::KIND_CAMERA, EMapObject::KIND_CONTROL,
                         EMapObject::KIND_SENSOR};
    for (int i = 0; i < 3; ++i)
    {
        const EMapObject& object = map.GetObjectAt(i);
        EXPECT_EQ(object.GetKind(), kinds[i]);
        EXPECT_EQ(object.GetSite(), "100-000");
        EXPECT_EQ(object.GetNumber(), 0);
        EXPECT_GE(object.GetX(), 0);
        EXPECT_LT(object.GetX(), 320);
        EXPECT_GE(object.GetY(), 0);
        EXPECT_LT(object.GetY(), 240);
    }
}

TEST_F(StationSetupEMapTest, ASecondRunReplacesTheSettingOfThatNameAndKeepsOthers)
{
    // Three runs leave two settings, because the third has the name of the second. The plan moves
    // from screen 1 to screen 3 and must not remain on 1. The setting written last is the current
    // one.
    ASSERT_EQ(Run("emap Upstairs 100-001 0"), 0);
    ASSERT_EQ(Run("emap 'Ground floor' 100-000 1"), 0);
    ASSERT_EQ(Run("emap 'Ground floor' 100-000 3"), 0);
    Load();
    ASSERT_EQ(m_manager.GetSettingCount(), 2);
    ASSERT_NE(m_manager.FindSetting("Upstairs"), nullptr);
    EXPECT_TRUE(m_manager.FindSetting("Upstairs")->HasEMap(4, 0));
    const EMapSetting* current = m_manager.GetCurrentSetting();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetName(), "Ground floor");
    EXPECT_FALSE(current->HasEMap(4, 1));
    EXPECT_TRUE(current->HasEMap(4, 3));
}

TEST_F(StationSetupEMapTest, BadArgumentsWriteNothing)
{
    // In turn: a screen past the last one (3), a negative one, one that is no number, a site
    // number with a part too many, an empty name, and no screen at all. Each must end with exit
    // status 2.
    for (const char* args : {"emap Plan 100-000 4", "emap Plan 100-000 -1", "emap Plan 100-000 x",
                             "emap Plan 100-000-0000 0", "emap '' 100-000 0", "emap Plan 100-000"})
    {
        EXPECT_EQ(Run(args), 2) << args;
        Load();
        EXPECT_EQ(m_manager.GetSettingCount(), 0) << args;
        EXPECT_EQ(m_manager.GetCurrentSetting(), nullptr) << args;
    }
}

TEST_F(StationSetupEMapTest, ARefusedNameChangesNothing)
{
    // A valid setting is written first, so that a refused name can be seen to leave both the count
    // and the current setting alone.
    ASSERT_EQ(Run("emap Upstairs 100-001 0"), 0);
    // Folder names Linux allows but a setting is never saved under.
    for (const char* name : {"Con", "'Store?'", "'Lobby.'", "__Temp__"})
    {
        EXPECT_EQ(Run(std::string("emap ") + name + " 100-000 1"), 2) << name;
        Load();
        EXPECT_EQ(m_manager.GetSettingCount(), 1) << name;
        ASSERT_NE(m_manager.GetCurrentSetting(), nullptr) << name;
        EXPECT_EQ(m_manager.GetCurrentSetting()->GetName(), "Upstairs") << name;
    }
}
