// The PTZ specification of the selected camera: defaults, the copy of a site's record (names that
// cannot run into the next field), speed levels and mode, the holder's table, and the site's file
// read by the site context (sizes checked).
#include "live/PtzSpec.h"
#include "live/PtzSpecHolder.h"
#include "session/SiteContext.h"

#include "TempFolder.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A table whose camera c has directions c, zoom c + 100 and aux name "CAM<c>".
std::vector<char> NumberedTable()
{
    // The table is kept as raw chars because the tests also write it to a file and compare it byte
    // by byte. Zero filling leaves the fields not set below at 0.
    std::vector<char> bytes(PTZ_SPEC_TABLE_SIZE, 0);
    auto* table = reinterpret_cast<tagPTZSPEC*>(bytes.data());
    for (int c = 0; c < PTZ_SPEC_CAMERAS; ++c)
    {
        table[c].nDirections = c;
        table[c].nZoom = c + 100;
        snprintf(table[c].aszAuxName[0], tagPTZSPEC::NAME_SIZE, "CAM%d", c);
        // A nonzero reserved value shows whether a copy keeps it: the holder's table must match
        // these bytes exactly, while a record copied into a spec reads 0 there.
        table[c].nReserved144 = 777;
    }
    return bytes;
}
} // namespace

TEST(PtzSpecTest, DefaultsShowEveryGroupButTheIris)
{
    CPtzSpec spec;
    EXPECT_FALSE(spec.IsLoaded());
    EXPECT_TRUE(spec.GetField4());
    EXPECT_TRUE(spec.HasAuxButtons());
    EXPECT_TRUE(spec.GetOptionA());
    EXPECT_TRUE(spec.GetOptionB());
    EXPECT_FALSE(spec.GetFlag32());
    // Starts at 0 so that the 10 expected below can come only from the call.
    int value = 0;
    EXPECT_TRUE(spec.GetStepSetting(&value));
    EXPECT_EQ(value, 10);
    EXPECT_STREQ(spec.GetAuxButtonName1(), "AUTO");
    EXPECT_STREQ(spec.GetAuxButtonName2(), "POWER");
    EXPECT_STREQ(spec.GetAuxButtonName3(), "WIPER");
    EXPECT_STREQ(spec.GetAuxButtonName4(), "LIGHT");
    int picture = 0;
    EXPECT_TRUE(spec.GetAuxButton3(&picture));
    EXPECT_EQ(picture, 1);
    for (int code : {spec.GetCode1(), spec.GetCode2(), spec.GetCode3(), spec.GetCode4()})
        EXPECT_EQ(code, 1003);
    EXPECT_EQ(spec.GetSpeedLevel1(), 2);
    EXPECT_EQ(spec.GetSpeedLevel2(), 2);
    EXPECT_EQ(spec.GetMode(), 312);
    EXPECT_FALSE(spec.IsSpecialDevice());
}

TEST(PtzSpecTest, SpeedLevelsStayWithinTheirRangeAndModesFallBackTo312)
{
    CPtzSpec spec;
    // The setter returns the level it kept, not the one given: 7 is cut to 4 and -3 is raised to
    // 0.
    EXPECT_EQ(spec.SetSpeedLevel1(7), 4);
    EXPECT_EQ(spec.SetSpeedLevel1(-3), 0);
    // The level is already 0 from the call before, so a decrease has to stop there instead of
    // reaching -1.
    EXPECT_EQ(spec.DecreaseSpeedLevel1(), 0);
    spec.SetSpeedLevel2(4);
    EXPECT_EQ(spec.IncreaseSpeedLevel2(), 4);
    EXPECT_EQ(spec.DecreaseSpeedLevel2(), 3);
    // The order matters: 0 comes right after 314, so reading 312 shows that an unknown mode
    // replaces the current one and is not just ignored.
    const struct
    {
        int given, kept;
    } modes[] = {{313, 313}, {314, 314}, {0, 312}, {315, 312}, {312, 312}};
    for (const auto& m : modes)
    {
        spec.SetMode(m.given);
        EXPECT_EQ(spec.GetMode(), m.kept) << m.given;
    }
}

TEST(PtzSpecTest, ACopiedRecordIsLoadedWithModeZeroAndNamesCutToTheirField)
{
    tagPTZSPEC record = CPtzSpec::DefaultRecord();
    record.nIris = 1;
    // A 15-character name without its NUL, then the next name.
    memcpy(record.aszAuxName[1], "ABCDEFGHIJKLMNO", 15);
    strcpy(record.aszAuxName[2], "NEXT");
    record.nReserved144 = 12345;
    CPtzSpec spec;
    // Set to something other than the default 2 before the copy, to show that copying a record
    // leaves the speed level alone.
    spec.SetSpeedLevel1(4);
    spec.CopyFromRecord(record);
    EXPECT_TRUE(spec.IsLoaded());
    // The copy does not go through the fallback of SetMode, which would turn 0 into 312.
    EXPECT_EQ(spec.GetMode(), 0);
    EXPECT_EQ(spec.GetSpeedLevel1(), 4);
    EXPECT_TRUE(spec.GetFlag32());
    // The 15 characters fill the field, so the copy gives up the last one, O, for the terminating
    // NUL.
    EXPECT_STREQ(spec.GetAuxButtonName2(), "ABCDEFGHIJKLMN");
    EXPECT_STREQ(spec.GetAuxButtonName3(), "NEXT");
    EXPECT_EQ(spec.GetRecord().nReserved144, 0);
    spec.SetDefaults();
    EXPECT_FALSE(spec.IsLoaded());
    EXPECT_EQ(spec.GetMode(), 312);
    EXPECT_EQ(spec.GetSpeedLevel1(), 2);
}

TEST(PtzSpecTest, OnlyAnExactCoviNameOnADisabledThirdButtonIsASpecialDevice)
{
    const struct
    {
        // Each false case differs from the first in one respect: letter case, the enabled flag or
        // an extra letter.
        int enabled;
        const char* name;
        bool special;
    } cases[] = {{0, "COVI", true}, {0, "covi", false}, {1, "COVI", false}, {0, "COVIX", false}};
    for (const auto& c : cases)
    {
        tagPTZSPEC record = CPtzSpec::DefaultRecord();
        record.anAuxEnabled[2] = c.enabled;
        memset(record.aszAuxName[2], 0, tagPTZSPEC::NAME_SIZE);
        strcpy(record.aszAuxName[2], c.name);
        CPtzSpec spec;
        spec.CopyFromRecord(record);
        EXPECT_EQ(bool(spec.IsSpecialDevice()), c.special) << c.name << " " << c.enabled;
    }
}

TEST(PtzSpecTest, TheHolderTakesTheCamerasRecordFromItsTable)
{
    const std::vector<char> bytes = NumberedTable();
    // This views the bytes in place as an array of records, without a copy, so the vector must
    // outlive it.
    const auto& table = *reinterpret_cast<const tagPTZSPEC(*)[PTZ_SPEC_CAMERAS]>(bytes.data());
    CPtzSpecHolder holder;
    // Taken before the load and read after it: loading and resetting change this same object, so
    // the pointer stays good.
    CPtzSpec* spec = holder.GetCurrentSpec();
    holder.LoadSpecs(5, table);
    // Camera index 5: bytes 760 to 911 of the table.
    EXPECT_EQ(spec->GetField4(), 5);
    EXPECT_EQ(spec->GetOptionA(), 105);
    EXPECT_STREQ(spec->GetAuxButtonName1(), "CAM5");
    // Records are 152 bytes long, so camera 5 starts at 5 * 152 = 760. The reserved field is
    // compared too.
    EXPECT_EQ(0, memcmp(&holder.GetTableRecord(5), bytes.data() + 760, 152));
    EXPECT_EQ(holder.ResetCurrentSpec(), spec);
    EXPECT_FALSE(spec->IsLoaded());
    // Index 32 is one past the last camera, 31. The spec was reset just before, so a load that
    // wrongly took a record would show.
    holder.LoadSpecs(32, table);
    EXPECT_FALSE(spec->IsLoaded());
}

TEST(PtzSpecTest, TheSiteContextReadsOnlyAWholeTable)
{
    TempFolder folder;
    const std::string path = folder / "1234565Ptzspec.dat";
    std::vector<char> bytes = NumberedTable();
    CSiteContext context;
    EXPECT_FALSE(context.LoadPtzSpecFile(path)); // no file
    WriteAll(path, bytes);
    ASSERT_TRUE(context.LoadPtzSpecFile(path));
    EXPECT_TRUE(context.m_bPtzSpecsLoaded);
    EXPECT_EQ(context.GetPtzSpec(31).nZoom, 131);
    EXPECT_EQ(context.GetPtzSpec(32).nZoom, 100); // outside the table: camera 0's
    // One byte short: refused, and the old table does not stay behind.
    bytes.pop_back();
    // The file now holds 32 * 152 - 1 = 4863 bytes.
    WriteAll(path, bytes);
    EXPECT_FALSE(context.LoadPtzSpecFile(path));
    EXPECT_FALSE(context.m_bPtzSpecsLoaded);
    // Camera 31 had 131 from the load before; 0 shows that the failed load emptied the records as
    // well as the flag.
    EXPECT_EQ(context.GetPtzSpec(31).nZoom, 0);
    // Bytes after the 32 records are not read.
    bytes = NumberedTable();
    bytes.push_back('x');
    WriteAll(path, bytes);
    ASSERT_TRUE(context.LoadPtzSpecFile(path));
    EXPECT_EQ(context.GetPtzSpec(7).nDirections, 7);
    context.ClearPtzSpecs();
    EXPECT_FALSE(context.m_bPtzSpecsLoaded);
    EXPECT_EQ(context.GetPtzSpec(7).nDirections, 0);
}
