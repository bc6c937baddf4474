// The control-output record (setup type 6) loaded from and stored to a simulated site.
#include "SetupSiteFixture.h"

#include "devicesetup/ControlOutputSetup.h"
#include "setup/SetupManager.h"

#include <cstring>

namespace
{

class ControlOutputSetupTest : public SetupSiteFixture
{
protected:
    // The record as the site stores it.
    tagCONTROLOUTPUT Stored() const
    {
        tagCONTROLOUTPUT record{};
        const std::string bytes = ReadAll(SiteFile("ControlOutput.dat"));
        EXPECT_EQ(bytes.size(), sizeof record);
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
        return record;
    }
    // 70000 does not fit in 16 bits, so a narrowed field would show. The filled reserved bytes
    // show whether the record travels whole or is rebuilt from its known fields.
    static tagCONTROLOUTPUT Sample()
    {
        tagCONTROLOUTPUT record{};
        record.byUse[0] = 1;
        record.byUse[15] = 1;
        std::strcpy(record.szName[0], "Gate");
        record.byOnHour[0] = 7;
        record.dwWorkSeconds[15] = 70000;
        record.byInUseMask = 0x0A;
        std::memset(record.byReserved, 0x5C, sizeof record.byReserved);
        return record;
    }
};

TEST_F(ControlOutputSetupTest, LoadsAndStoresTheRecordByteForByte)
{
    Open();
    CControlOutputSetup outputs;
    outputs.m_record = Sample();
    EXPECT_FALSE(outputs.m_bLoaded);
    ASSERT_TRUE(outputs.Save(Site()));
    EXPECT_TRUE(outputs.m_bLoaded);
    const tagCONTROLOUTPUT sample = Sample();
    tagCONTROLOUTPUT stored = Stored();
    EXPECT_EQ(std::memcmp(&stored, &sample, sizeof sample), 0);
    EXPECT_EQ(std::memcmp(outputs.m_abKeptInUse, sample.byUse, 16), 0);

    // A second object shares no memory with the first, so what it holds after Load came from the
    // site.
    CControlOutputSetup again;
    ASSERT_TRUE(again.Load(Site()));
    EXPECT_TRUE(again.m_bLoaded);
    EXPECT_EQ(std::memcmp(&again.m_record, &sample, sizeof sample), 0);
    EXPECT_EQ(std::memcmp(again.m_abKeptInUse, sample.byUse, 16), 0);
}

TEST_F(ControlOutputSetupTest, AFailedLoadChangesNothing)
{
    // 6 is this record's setup type. The simulator refuses the load, and both the record and the
    // flag must stay as they were.
    Open({"--refuse-setup", "6"});
    CControlOutputSetup outputs;
    outputs.m_record = Sample();
    EXPECT_FALSE(outputs.Load(Site()));
    EXPECT_FALSE(outputs.m_bLoaded);
    const tagCONTROLOUTPUT sample = Sample();
    EXPECT_EQ(std::memcmp(&outputs.m_record, &sample, sizeof sample), 0);
    g_pServiceManager = nullptr; // no session: no load either
    EXPECT_FALSE(outputs.Load(Site()));
}

TEST_F(ControlOutputSetupTest, ARefusedStoreKeepsTheFlagsOfTheLastGoodOne)
{
    Open({"--refuse-store", "6"});
    CControlOutputSetup outputs;
    ASSERT_TRUE(outputs.Load(Site()));
    const tagCONTROLOUTPUT before = Stored();
    outputs.m_record.byUse[3] = 1;
    EXPECT_FALSE(outputs.Save(Site()));
    // The kept flags follow a store only when it succeeds; the edit lives on in m_record alone.
    EXPECT_EQ(outputs.m_abKeptInUse[3], before.byUse[3]);
    const tagCONTROLOUTPUT after = Stored();
    EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
}

TEST_F(ControlOutputSetupTest, ResetAndInUseMaskTouchOnlyTheirFields)
{
    // No site is opened: Reset and ApplyInUseMask work on the object's memory.
    CControlOutputSetup outputs;
    outputs.m_record = Sample();
    std::strcpy(outputs.m_record.szName[2], "Door");
    outputs.Reset();
    EXPECT_FALSE(outputs.m_bLoaded);
    EXPECT_EQ(outputs.m_record.byUse[0], 0);
    EXPECT_EQ(outputs.m_record.szName[0][0], '\0');
    EXPECT_STREQ(outputs.m_record.szName[0] + 1, "ate"); // the rest of a name stays
    EXPECT_STREQ(outputs.m_record.szName[2] + 1, "oor");
    EXPECT_EQ(DWORD{outputs.m_record.dwWorkSeconds[15]}, 0U); // a packed field: read by value
    EXPECT_EQ(outputs.m_record.byInUseMask, 0);
    EXPECT_EQ(outputs.m_record.byReserved[33], 0x5C);

    outputs.m_record.byInUseMask = 0x05;
    std::memset(outputs.m_record.byUse, 7, sizeof outputs.m_record.byUse);
    // 0x05 has bits 0 and 2 set, so the first four flags become 1, 0, 1, 0. The other twelve keep
    // their 7, which shows that the mask covers four outputs.
    outputs.ApplyInUseMask(TRUE);
    const BYTE masked[16] = {1, 0, 1, 0, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    EXPECT_EQ(std::memcmp(outputs.m_record.byUse, masked, 16), 0);
    outputs.m_abKeptInUse[9] = 1;
    // FALSE takes all 16 flags from m_abKeptInUse, where only entry 9 is set, and so overwrites
    // the 7s as well.
    outputs.ApplyInUseMask(FALSE);
    BYTE kept[16] = {};
    kept[9] = 1;
    EXPECT_EQ(std::memcmp(outputs.m_record.byUse, kept, 16), 0);
}

} // namespace
