// The screen division page's rules without a window: the camera toggles a division shows checked
// and enabled, what the checked toggles, the large-pane lists and Save as Default store, the VIP
// items of the large-pane lists, the division chosen; then the record against a scripted site: a
// refused load takes no edit and stores nothing, an unchanged Send stores nothing, an edit stores
// the record with every byte the page does not touch as it came.
#include "RecordBytes.h"
#include "ScriptedSite.h"
#include "TempFolder.h"

#include "remotesetup/DivideSetupModel.h"
#include "setup/SetupRecords.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using Model = CDivideSetupModel;
using Bytes = std::vector<BYTE>;

uint32_t Cameras(std::initializer_list<int> cameras)
{
    uint32_t mask = 0;
    for (int camera : cameras)
        mask |= 1u << (camera - 1);
    return mask;
}

tagHWSETUP Fitted(uint32_t dwCameras)
{
    tagHWSETUP hardware{};
    for (int camera = 1; camera <= 32; ++camera)
        if (dwCameras >> (camera - 1) & 1u)
            hardware.byCamera[camera - 1] = 0x11;
    return hardware;
}

// A record whose large panes are already right: a Send of it as it came stores nothing.
tagSCREENDIVISION SoundDivision()
{
    tagSCREENDIVISION division{};
    division.dwDivisionMask[0] = Cameras({1, 2, 3, 4});
    division.dwDivisionMask[1] = Cameras({1, 2, 3, 4, 5, 6});
    division.dwDivisionMask[3] = Cameras({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    division.dwDivisionMask[4] = Cameras({1, 2, 3});
    division.nLarge6 = 2;
    division.nLarge10First = 1;
    division.nLarge10Second = 3;
    division.nLarge13 = 1;
    division.nLarge33 = 1;
    division.dwOtherMask = 0x3;
    division.nOtherMaskBits = 2;
    division.nRotationTime = 7; // the page never touches it
    return division;
}

class DivideRulesTest : public ::testing::Test
{
protected:
    // The site: its division record, the cameras fitted and how many the page shows.
    Model& Site(const tagSCREENDIVISION& division, uint32_t dwFitted, int nCameras = 16,
                BOOL bVip = FALSE)
    {
        m_site.m_records[ST_cfgScreenDivision] = RecordBytes(division);
        tagSETUPETC etc{};
        etc.byVipDisplay = bVip ? 1 : 0;
        m_site.m_records[ST_cfgSetupEtc] = RecordBytes(etc);
        m_model.SetSiteCameras(nCameras, Fitted(dwFitted));
        EXPECT_TRUE(m_model.Load(1016));
        m_model.ActivateDivision();
        m_model.RefreshOnActivation();
        return m_model;
    }

    TempFolder m_tmp{"norvale-divide-model"};
    ScriptedSite m_site{m_tmp.Path() / "remote"};
    Model m_model{&m_site};
};

TEST_F(DivideRulesTest, TheFittedCamerasComeFromTheHardwareRecord)
{
    EXPECT_EQ(Model::PresentOf(Fitted(0)), 0u);
    EXPECT_EQ(Model::PresentOf(Fitted(0x80000001u)), 0x80000001u);
    tagHWSETUP hardware{};
    hardware.byCamera[4] = 0x10; // any byte but 0 is a camera fitted
    EXPECT_EQ(Model::PresentOf(hardware), Cameras({5}));
}

// A division's toggles: its fitted cameras, lowest first, no more than its limit; once the limit
// is reached only the checked ones stay usable.
TEST_F(DivideRulesTest, ADivisionShowsItsFittedCamerasUpToItsLimit)
{
    struct Case
    {
        const char* what;
        uint32_t fitted, mask;
        int limit;
        uint32_t checked, enabled;
    };
    const uint32_t first8 = Cameras({1, 2, 3, 4, 5, 6, 7, 8});
    const Case cases[] = {
        {"more than the limit", first8, first8, 4, Cameras({1, 2, 3, 4}), Cameras({1, 2, 3, 4})},
        {"fewer than the limit", first8, Cameras({1, 3}), 4, Cameras({1, 3}), first8},
        {"a camera not fitted", Cameras({1, 3}), first8, 4, Cameras({1, 3}), Cameras({1, 3})},
        {"thirty-two never fill 33", 0xFFFFFFFFu, 0xFFFFFFFFu, 33, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {"none fills none", first8, first8, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_model.SetSiteCameras(32, Fitted(c.fitted));
        m_site.m_records[ST_cfgScreenDivision] = RecordBytes(SoundDivision());
        ASSERT_TRUE(m_model.Load(1016));
        const Model::tagCAMERAS shown = m_model.ShowCameraSelection(c.mask, c.limit);
        EXPECT_EQ(shown.dwChecked, c.checked);
        EXPECT_EQ(shown.dwEnabled, c.enabled);
    }
}

TEST_F(DivideRulesTest, TheCheckedTogglesBecomeTheCurrentDivisionsMask)
{
    const uint32_t fitted = Cameras({1, 2, 3, 4, 5, 6, 7, 8});
    Model& model = Site(SoundDivision(), fitted);
    ASSERT_EQ(model.GetDivision(), 4);
    // Four fill the 4 division: the others cannot be added.
    EXPECT_EQ(model.TakeCameraSelection(Cameras({2, 3, 5, 8})), Cameras({2, 3, 5, 8}));
    EXPECT_EQ(model.Division().dwDivisionMask[0], Cameras({2, 3, 5, 8}));
    EXPECT_EQ(model.TakeCameraSelection(Cameras({2, 3})), fitted);
    EXPECT_EQ(model.Division().dwDivisionMask[0], Cameras({2, 3}));
    // The 33 division is full with 32.
    model.SelectDivision(33);
    EXPECT_EQ(model.TakeCameraSelection(0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(model.TakeCameraSelection(0x7FFFFFFFu), fitted);
    EXPECT_EQ(model.Division().dwDivisionMask[6], 0x7FFFFFFFu);
    EXPECT_EQ(model.Division().dwDivisionMask[0], Cameras({2, 3}));
}

TEST_F(DivideRulesTest, TheDivisionChosenIsOneTheTableHas)
{
    EXPECT_EQ(m_model.GetDivision(), Model::FIRST_DIVISION);
    m_model.SelectDivision(10);
    EXPECT_EQ(m_model.GetDivision(), 10);
    m_model.SelectDivision(0);
    EXPECT_EQ(m_model.GetDivision(), 4);
    m_model.SelectDivision(7);
    m_model.ActivateDivision();
    EXPECT_EQ(m_model.GetDivision(), 4);
}

TEST_F(DivideRulesTest, TheLargePaneListsFollowTheDivision)
{
    struct Case
    {
        int panes;
        BOOL first, second;
    };
    const Case cases[] = {{4, FALSE, FALSE}, {6, TRUE, FALSE},  {9, FALSE, FALSE},
                          {10, TRUE, TRUE},  {13, TRUE, FALSE}, {16, FALSE, FALSE},
                          {33, TRUE, FALSE}, {36, FALSE, FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.panes);
        EXPECT_FALSE(m_model.IsLargeEnabled(c.panes, FALSE)); // no record yet
        EXPECT_FALSE(m_model.IsLargeEnabled(c.panes, TRUE));
    }
    Model& model = Site(SoundDivision(), 0xFFFF);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.panes);
        EXPECT_EQ(model.IsLargeEnabled(c.panes, FALSE), c.first);
        EXPECT_EQ(model.IsLargeEnabled(c.panes, TRUE), c.second);
    }
    model.SelectDivision(10);
    model.TakeLarge(FALSE, 5);
    model.TakeLarge(TRUE, 6);
    EXPECT_EQ(model.Division().nLarge10First, 5);
    EXPECT_EQ(model.Division().nLarge10Second, 6);
    model.SelectDivision(4); // no large pane: nothing taken
    const tagSCREENDIVISION before = model.Division();
    model.TakeLarge(FALSE, 9);
    EXPECT_EQ(RecordBytes(model.Division()), RecordBytes(before));
}

// Save as Default: the first fitted cameras fill the checked division, the first and second of
// them its large panes.
TEST_F(DivideRulesTest, SaveAsDefaultTakesTheFirstFittedCameras)
{
    const uint32_t fitted = 0xFFFF & ~Cameras({2});
    Model& model = Site(SoundDivision(), fitted);
    model.SelectDivision(10);
    const Model::tagDEFAULT result = model.TakeDefault(10);
    const uint32_t first10 = Cameras({1, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(result.cameras.dwChecked, first10);
    EXPECT_EQ(result.cameras.dwEnabled, first10); // full
    EXPECT_EQ(result.nLargePanes, 2);
    EXPECT_EQ(model.Division().dwDivisionMask[3], first10);
    EXPECT_EQ(model.Division().nLarge10First, 1);
    EXPECT_EQ(model.Division().nLarge10Second, 3);

    model.SelectDivision(4);
    const Model::tagDEFAULT four = model.TakeDefault(4);
    EXPECT_EQ(four.cameras.dwChecked, Cameras({1, 3, 4, 5}));
    EXPECT_EQ(four.nLargePanes, 0);
}

TEST_F(DivideRulesTest, TheLargePaneListsMarkTheVipCameras)
{
    struct Case
    {
        int camera;
        BOOL firstList, secondList;
    };
    const Case cases[] = {{1, TRUE, FALSE},  {2, FALSE, TRUE},  {3, FALSE, FALSE},
                          {17, TRUE, FALSE}, {18, FALSE, TRUE}, {16, FALSE, FALSE}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.camera);
        EXPECT_EQ(Model::IsVipItem(c.camera, FALSE), c.firstList);
        EXPECT_EQ(Model::IsVipItem(c.camera, TRUE), c.secondList);
    }
    EXPECT_EQ(Model::LargeItemText(0, TRUE), "1 (VIP)");
    EXPECT_EQ(Model::LargeItemText(16, FALSE), "17");

    Model& model = Site(SoundDivision(), 0xFFFF, 32, TRUE);
    EXPECT_TRUE(model.IsVipMode());
    model.SelectDivision(16);
    EXPECT_TRUE(model.ShowsVipSuffix());
    model.SelectDivision(33);
    EXPECT_FALSE(model.ShowsVipSuffix());
    Site(SoundDivision(), 0xFFFF, 32, FALSE).SelectDivision(4);
    EXPECT_FALSE(m_model.ShowsVipSuffix());
}

TEST_F(DivideRulesTest, ARefusedLoadTakesNoEditAndStoresNothing)
{
    m_site.m_records[ST_cfgScreenDivision] = RecordBytes(SoundDivision());
    m_site.m_refuseLoad.insert(ST_cfgScreenDivision);
    m_model.SetSiteCameras(16, Fitted(0xFFFF));
    EXPECT_FALSE(m_model.Load(1016));
    m_model.ActivateDivision();
    m_model.RefreshOnActivation();
    EXPECT_EQ(m_model.ShowCameraSelection(0xFFFF, 4).dwEnabled, 0u);
    EXPECT_EQ(m_model.TakeCameraSelection(0x3), 0u);
    m_model.TakeLarge(FALSE, 3);
    EXPECT_EQ(m_model.TakeDefault(10).nLargePanes, 0);
    m_model.Send();
    EXPECT_EQ(m_site.m_stores, 0);
    EXPECT_TRUE(m_site.m_audits.empty());
    EXPECT_EQ(m_site.m_records[ST_cfgScreenDivision], RecordBytes(SoundDivision()));
}

TEST_F(DivideRulesTest, AnUnchangedSendStoresNothingAndAnEditKeepsTheRest)
{
    Model& model = Site(SoundDivision(), 0xFFFF);
    model.TakeCameraSelection(model.ShowCameraSelection(model.GetMask(4), 4).dwChecked);
    model.Send();
    EXPECT_EQ(m_site.m_stores, 0);
    EXPECT_TRUE(m_site.m_audits.empty());

    model.SelectDivision(6);
    model.TakeCameraSelection(Cameras({2, 4, 6, 8, 10, 12}));
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_EQ(result.nStored, 1);
    tagSCREENDIVISION expected = SoundDivision();
    expected.dwDivisionMask[1] = Cameras({2, 4, 6, 8, 10, 12});
    EXPECT_EQ(m_site.m_records[ST_cfgScreenDivision], RecordBytes(expected));
    EXPECT_EQ(m_site.m_audits, std::vector<std::string>{Model::AUDIT_MESSAGE});
}
} // namespace
