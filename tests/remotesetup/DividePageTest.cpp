// The screen division page's record: large panes put right before a send, the VIP layouts, the
// record stored byte for byte with its recounted mask, a refused store sent again and a record
// that did not load never stored.
#include "SetupSiteFixture.h"

#include "remotesetup/DivideSetupModel.h"
#include "setup/SetupManager.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
uint32_t Cameras(std::initializer_list<int> cameras)
{
    uint32_t mask = 0;
    for (int camera : cameras)
        mask |= 1u << (camera - 1);
    return mask;
}
uint32_t Range(int first, int count)
{
    uint32_t mask = 0;
    for (int camera = first; camera < first + count; ++camera)
        mask |= 1u << (camera - 1);
    return mask;
}

TEST(DivideSetupModelTest, LargePanesArePutRightBeforeASend)
{
    struct Case
    {
        const char* name;
        uint32_t mask6, mask10, mask13;
        int large6, large10a, large10b, large13;
        int want6, want10a, want10b, want13;
    };
    const Case cases[] = {
        {"zero and beyond 32 become 1", Range(1, 6), Range(1, 10), Range(1, 13), 0, 40, -3, 33, 1,
         1, 2, 1},
        {"not in the mask: its lowest camera", Cameras({3, 5}), Cameras({4, 7}), Cameras({9}), 1, 1,
         2, 1, 3, 4, 7, 9},
        {"empty masks", 0, 0, 0, 5, 1, 7, 2, 1, 1, 2, 1},
        {"same camera twice in the 10 division", 0, Cameras({3, 5, 8}), 0, 1, 3, 3, 1, 1, 3, 5, 1},
        {"kept when right", Range(1, 6), Range(1, 10), Range(1, 13), 4, 2, 9, 13, 4, 2, 9, 13},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        tagSCREENDIVISION d{};
        d.dwDivisionMask[1] = c.mask6;
        d.dwDivisionMask[3] = c.mask10;
        d.dwDivisionMask[4] = c.mask13;
        d.nLarge6 = c.large6;
        d.nLarge10First = c.large10a;
        d.nLarge10Second = c.large10b;
        d.nLarge13 = c.large13;
        d.nLarge33 = 77; // never checked
        CDivideSetupModel::ValidateLargeScreens(d);
        EXPECT_EQ(d.nLarge6, c.want6);
        EXPECT_EQ(d.nLarge10First, c.want10a);
        EXPECT_EQ(d.nLarge10Second, c.want10b);
        EXPECT_EQ(d.nLarge13, c.want13);
        EXPECT_EQ(d.nLarge33, 77);
    }
}

TEST(DivideSetupModelTest, VipLayoutsShowTheFirstCamerasOfAHalfInOrder)
{
    struct Case
    {
        int panes;
        uint32_t mask;
        int large1, large2;
        bool vip;
    };
    const Case cases[] = {
        {4, Range(1, 4), 0, 0, true},    {4, Range(17, 4), 0, 0, true},
        {4, Range(2, 4), 0, 0, false},   {6, Range(1, 6), 1, 0, true},
        {6, Range(1, 6), 2, 0, false},   {6, Range(17, 6), 17, 0, true},
        {9, Range(1, 9), 0, 0, true},    {10, Range(1, 10), 1, 2, true},
        {10, Range(1, 10), 2, 1, false}, {10, Range(17, 10), 17, 18, true},
        {13, Range(1, 13), 1, 0, true},  {13, Range(17, 13), 1, 0, false},
        {16, Range(1, 16), 0, 0, true},  {16, Range(17, 16), 0, 0, true},
        {33, 0xFFFFFFFFu, 1, 0, false},  {36, 0xFFFFFFFFu, 0, 0, false},
        {5, Range(1, 5), 0, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.panes);
        tagSCREENDIVISION d{};
        if (const auto* division = CDivideSetupModel::FindDivision(c.panes))
            d.dwDivisionMask[division->nMaskIndex] = c.mask;
        d.nLarge6 = d.nLarge13 = d.nLarge10First = c.large1;
        d.nLarge10Second = c.large2;
        EXPECT_EQ(bool(CDivideSetupModel::IsVipLayout(d, c.panes)), c.vip);
    }
}

class DivideModelTest : public SetupSiteFixture
{
protected:
    std::vector<BYTE> Stored() const
    {
        return ReadAll<std::vector<BYTE>>(
            SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgScreenDivision)));
    }
    template <class T> static std::vector<BYTE> Bytes(const T& record)
    {
        const auto* p = reinterpret_cast<const BYTE*>(&record);
        return {p, p + sizeof record};
    }
};

TEST_F(DivideModelTest, TheSiteStoresTheEditedRecordByteForByte)
{
    Open();
    CDivideSetupModel model(&Site());
    ASSERT_TRUE(model.Load(1016));
    model.LoadDisplayOptions();
    EXPECT_FALSE(model.IsVipMode());
    model.SetMask(6, Cameras({2, 4, 6}));
    model.Division().nLarge6 = 40; // put right on send: camera 2
    model.Division().dwOtherMask = Cameras({1, 3, 9});
    model.Division().nRotationTime = 9; // not this page's, kept as it stands
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_EQ(result.nStored, 1);
    EXPECT_EQ(model.Division().nLarge6, 2);
    EXPECT_EQ(model.Division().nOtherMaskBits, 3);
    EXPECT_EQ(Stored(), Bytes(model.Division()));
    // Nothing changed since: nothing goes.
    EXPECT_EQ(model.Send().nStored, 0);
}

TEST_F(DivideModelTest, AnEightCameraSiteKeepsCamerasOneToEight)
{
    Open();
    {
        CDivideSetupModel model(&Site());
        ASSERT_TRUE(model.Load(1016));
        model.SetMask(4, Range(1, 16));
        model.SetMask(6, Cameras({1, 9, 12}));
        model.Division().nLarge6 = 9;
        ASSERT_EQ(model.Send().nStored, 1);
    }
    CDivideSetupModel model(&Site());
    ASSERT_TRUE(model.Load(CDivideSetupModel::MODEL_8));
    EXPECT_EQ(model.GetMask(4), Range(1, 8));
    EXPECT_EQ(model.GetMask(6), Cameras({1}));
    EXPECT_EQ(model.Division().nLarge6, 1);
}

TEST_F(DivideModelTest, ARefusedStoreIsReportedAndSentAgain)
{
    Open({"--refuse-store", "8"});
    CDivideSetupModel model(&Site());
    ASSERT_TRUE(model.Load(1016));
    const std::vector<BYTE> before = Stored();
    model.SetMask(4, Cameras({1, 2}));
    EXPECT_TRUE(model.Send().Failed());
    EXPECT_EQ(Stored(), before);
    // The reference copy did not follow the failed store: the next Send tries again.
    EXPECT_EQ(model.Send().nFailed, 1);
}

TEST_F(DivideModelTest, ARecordThatDidNotLoadIsNeverStored)
{
    Open({"--refuse-setup", "8"});
    CDivideSetupModel model(&Site());
    EXPECT_FALSE(model.Load(1016));
    EXPECT_FALSE(model.IsLoaded());
    const bool existed = std::filesystem::exists(
        SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgScreenDivision)));
    const std::vector<BYTE> before = existed ? Stored() : std::vector<BYTE>();
    model.SetMask(4, Cameras({1, 2}));
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_EQ(result.nStored, 0);
    EXPECT_EQ(result.nNotLoaded, 1);
    if (existed)
    {
        EXPECT_EQ(Stored(), before);
    }
}
} // namespace
