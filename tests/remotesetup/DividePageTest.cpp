// The screen division page's record: large panes put right before a send, the VIP layouts, the
// record stored byte for byte with its recounted mask, a refused store sent again and a record
// that did not load never stored.
#include "RecordBytes.h"
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"

#include "remotesetup/DivideSetupModel.h"
#include "remotesetup/RemoteDivideSetup.h"
#include "setup/SetupManager.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Checks the screen division record at two levels. The first tests call the model's static rules
// on records filled in by hand, or load a model from the site, edit it, send it and read the
// site's file back. The later ones run the real page and click its controls inside the function
// given to RunPage. In both, Open starts the site with its options before a record is loaded, and
// expected masks hold camera n in bit n - 1. What the site has is judged by its file, apart from
// the model's own copy.
uint32_t Cameras(std::initializer_list<int> cameras)
{
    uint32_t mask = 0;
    for (int camera : cameras)
        mask |= 1u << (camera - 1);
    return mask;
}
// Range(17, 4) sets bits 16 to 19, which gives 0x000F0000; a count of 0 gives an empty mask.
// Cameras must stay within 1 to 32, because a shift outside the width of the mask is undefined.
uint32_t Range(int first, int count)
{
    uint32_t mask = 0;
    for (int camera = first; camera < first + count; ++camera)
        mask |= 1u << (camera - 1);
    return mask;
}

TEST(DivideSetupModelTest, LargePanesArePutRightBeforeASend)
{
    // Each row gives three masks, then the large panes before the check and after it, both in the
    // order 6, 10 first, 10 second, 13.
    struct Case
    {
        const char* name;
        uint32_t mask6, mask10, mask13;
        int large6, large10a, large10b, large13;
        int want6, want10a, want10b, want13;
    };
    // The two panes of the 10 division must differ. With cameras 4 and 7, the values 1 and 2 are
    // both outside the mask and become 4 and 7; with 3, 5 and 8, the pair 3, 3 keeps its first and
    // moves its second on to 5. An empty mask falls back to camera 1, and to 2 for the second
    // pane.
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
        // Masks are found by the division's place in the table, not by its pane count: 1 is the 6
        // division, 3 the 10 and 4 the 13.
        d.dwDivisionMask[1] = c.mask6;
        d.dwDivisionMask[3] = c.mask10;
        d.dwDivisionMask[4] = c.mask13;
        d.nLarge6 = c.large6;
        d.nLarge10First = c.large10a;
        d.nLarge10Second = c.large10b;
        d.nLarge13 = c.large13;
        // As 77 is no camera number, a check that reached this field would change it and fail the
        // last expectation.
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
    // A layout counts when its mask is exactly the first cameras from 1 or from 17 and its large
    // panes are the first of that same half. So 13 panes on cameras 17 to 29 with large pane 1 do
    // not count, nor does the 10 division with its two large panes swapped.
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
        // A pane count without a division, such as 5, has no mask index to write to. The record
        // then stays zero and the question is still asked.
        if (const auto* division = CDivideSetupModel::FindDivision(c.panes))
            d.dwDivisionMask[division->nMaskIndex] = c.mask;
        // One value fills the large pane of three divisions, so a row need not say which field its
        // pane count uses.
        d.nLarge6 = d.nLarge13 = d.nLarge10First = c.large1;
        d.nLarge10Second = c.large2;
        EXPECT_EQ(bool(CDivideSetupModel::IsVipLayout(d, c.panes)), c.vip);
    }
}

class DivideModelTest : public SetupSiteFixture
{
protected:
    // Reads the file anew at each call, so a comparison sees what the site holds now and not what
    // the model believes it sent.
    std::vector<BYTE> Stored() const
    {
        return ReadAll<std::vector<BYTE>>(
            SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgScreenDivision)));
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
    // Camera 40 is not in the mask of 2, 4 and 6, so the lowest of these replaces it, in the
    // model's own record too.
    EXPECT_EQ(model.Division().nLarge6, 2);
    // The test never sets this count: Send derives it from the three bits of cameras 1, 3 and 9.
    EXPECT_EQ(model.Division().nOtherMaskBits, 3);
    // The record is compared as it stands after Send, since Send itself changes the large pane and
    // the count before storing.
    EXPECT_EQ(Stored(), RecordBytes(model.Division()));
    // Nothing changed since: nothing goes.
    EXPECT_EQ(model.Send().nStored, 0);
}

TEST_F(DivideModelTest, AnEightCameraSiteKeepsCamerasOneToEight)
{
    Open();
    {
        // The first model writes as a sixteen-camera site and is gone before the second loads, so
        // what the second shows can only come from the stored record.
        CDivideSetupModel model(&Site());
        ASSERT_TRUE(model.Load(1016));
        model.SetMask(4, Range(1, 16));
        model.SetMask(6, Cameras({1, 9, 12}));
        // Camera 9 is in the mask just set, so this Send keeps it. It becomes wrong only when the
        // later load drops cameras above 8.
        model.Division().nLarge6 = 9;
        ASSERT_EQ(model.Send().nStored, 1);
    }
    CDivideSetupModel model(&Site());
    ASSERT_TRUE(model.Load(CDivideSetupModel::MODEL_8));
    // Eight cameras remain for a division of four panes: loading cuts the mask to the site's
    // cameras, not to the number of panes.
    EXPECT_EQ(model.GetMask(4), Range(1, 8));
    EXPECT_EQ(model.GetMask(6), Cameras({1}));
    // With camera 9 gone from the mask, the large pane falls back to camera 1 at the load already,
    // without a Send.
    EXPECT_EQ(model.Division().nLarge6, 1);
}

TEST_F(DivideModelTest, ARefusedStoreIsReportedAndSentAgain)
{
    Open({"--refuse-store", "8"});
    CDivideSetupModel model(&Site());
    ASSERT_TRUE(model.Load(1016));
    // Taken before the edit, as the bytes a refused store must leave in place.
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
    // The site may have no file for this record, so its presence is noted before the edit and the
    // bytes are compared only if there was one.
    const bool existed = std::filesystem::exists(
        SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgScreenDivision)));
    const std::vector<BYTE> before = existed ? Stored() : std::vector<BYTE>();
    model.SetMask(4, Cameras({1, 2}));
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_EQ(result.nStored, 0);
    // A record that was never loaded has its own count, so it is told apart from an unchanged one,
    // which also stores nothing.
    EXPECT_EQ(result.nNotLoaded, 1);
    if (existed)
    {
        EXPECT_EQ(Stored(), before);
    }
}
} // namespace

// The page driven by its controls.

namespace
{
using Page = CRemoteDivideSetup;

// Camera buttons have consecutive ids from camera 1, so camera 17 is the first id plus 16.
UINT CameraButton(int camera)
{
    return Page::IDC_CAMERA_FIRST + UINT(camera - 1);
}

class DividePageTest : public PageSheetFixture
{
protected:
    // A file of the wrong size fails the test but still returns a zeroed record, and the copy is
    // skipped so that it cannot read past the bytes. EXPECT is used because ASSERT needs a
    // function that returns nothing.
    tagSCREENDIVISION Stored() const
    {
        tagSCREENDIVISION division{};
        const auto bytes = ReadAll<std::vector<BYTE>>(
            SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgScreenDivision)));
        EXPECT_EQ(bytes.size(), sizeof division);
        if (bytes.size() == sizeof division)
            std::memcpy(&division, bytes.data(), sizeof division);
        return division;
    }
};

// Cameras chosen by clicks and a large pane by its list reach the site.
TEST_F(DividePageTest, ClickedCamerasAndLargePaneReachTheSite)
{
    Open();
    UseSiteContext(1016, 16);
    const auto etcFile = SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgSetupEtc));
    // Kept from before the page runs, to show at the end that its bytes did not change.
    const auto etc = ReadAll<std::vector<BYTE>>(etcFile);
    ASSERT_EQ(etc.size(), sizeof(tagSETUPETC));
    tagSCREENDIVISION sent{};
    Page page;
    RunPage(
        page,
        [&]
        {
            // A failed ASSERT leaves only this function, not the test, so the checks after RunPage
            // still run.
            ASSERT_TRUE(page.GetModel()->IsLoaded());
            EXPECT_EQ(page.GetCurrentDivision(), 4);
            EXPECT_TRUE(Checked(page, 1014));
            // A click toggles a camera, so these four end up checked only because the division
            // starts out empty.
            for (int camera : {1, 2, 3, 4})
                Click(page, CameraButton(camera));
            // Four of four: only the checked cameras may change.
            EXPECT_FALSE(Enabled(page, CameraButton(5)));
            EXPECT_TRUE(Enabled(page, CameraButton(3)));
            // Unchecking camera 2 leaves three of four, which frees the other fitted cameras.
            // Camera 5 then takes the place, and the mask ends as 1, 3, 4 and 5.
            Click(page, CameraButton(2));
            EXPECT_TRUE(Enabled(page, CameraButton(5)));
            EXPECT_FALSE(Enabled(page, CameraButton(17))); // not fitted
            Click(page, CameraButton(5));

            Click(page, 1008); // the 6 division
            EXPECT_EQ(page.GetCurrentDivision(), 6);
            EXPECT_FALSE(Checked(page, 1014));
            EXPECT_TRUE(Enabled(page, Page::IDC_LARGE_FIRST));
            EXPECT_FALSE(Enabled(page, Page::IDC_LARGE_SECOND));
            // Each division has its own mask: the cameras chosen for the 4 division are not
            // checked here, so six clicks fill this one.
            for (int camera = 1; camera <= 6; ++camera)
                Click(page, CameraButton(camera));
            // List items count from 0 and cameras from 1, so item 2 is camera 3.
            Choose(page, Page::IDC_LARGE_FIRST, 2, CBN_CLOSEUP); // camera 3
            Click(page, Page::IDC_SEND);
            // Copied after the click on Send, so that it includes whatever Send put right in the
            // record.
            sent = page.GetModel()->Division();
        },
        "divide-page.png");
    EXPECT_TRUE(m_boxes.empty());
    const tagSCREENDIVISION stored = Stored();
    EXPECT_EQ(std::memcmp(&stored, &sent, sizeof stored), 0);
    EXPECT_EQ(stored.dwDivisionMask[0], Cameras({1, 3, 4, 5}));
    EXPECT_EQ(stored.dwDivisionMask[1], Range(1, 6));
    EXPECT_EQ(stored.nLarge6, 3);
    // The display options are read, never written.
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(etcFile), etc);
}

// An eight-camera site: the first three divisions moved right, no larger ones, cameras 1-8.
TEST_F(DividePageTest, AnEightCameraSiteShowsWhatItHas)
{
    Open();
    UseSiteContext(1008, 8);
    Page page;
    RunPage(
        page,
        [&]
        {
            EXPECT_EQ(page.GetCameraCount(), 8);
            for (UINT id : {1014u, 1008u, 1015u})
                EXPECT_TRUE(Visible(page, id)) << id;
            for (UINT id : {1009u, 1010u, 1011u, 1016u, 1012u})
                EXPECT_FALSE(Visible(page, id)) << id;
            EXPECT_TRUE(Visible(page, CameraButton(8)));
            EXPECT_FALSE(Visible(page, CameraButton(9)));
            CRect four;
            page.GetDlgItem(1014)->GetWindowRect(&four);
            // GetWindowRect answers in screen coordinates; without this step the left edge would
            // depend on where the window stands.
            page.ScreenToClient(&four);
            EXPECT_EQ(four.left, 12 + 54);
            // Default with the 4 division: the first four cameras.
            Click(page, Page::IDC_DEFAULT);
            // Runs through all eight cameras, so that 5 to 8 are also shown to be unchecked.
            for (int camera = 1; camera <= 8; ++camera)
                EXPECT_EQ(Checked(page, CameraButton(camera)), camera <= 4) << camera;
        },
        "divide-page-8.png");
}

// In VIP mode the 16 division showing cameras 1-16 in order is marked, and so is camera 1 in
// the large-pane list. An older site leaves the labels as the template has them (all shown) and
// marks no list item.
TEST_F(DividePageTest, VipModeMarksTheLayoutsInOrder)
{
    struct Case
    {
        const char* version;
        bool marked;
    };
    for (const Case& c : {Case{"4.130 Patch5 Alpha1", true}, Case{"4.120 Alpha4", false}})
    {
        SCOPED_TRACE(c.version);
        // The test framework sets the fixture up once per test, but each version needs a site of
        // its own. The fixture is therefore taken down and set up by hand, and the data folder
        // removed between the two so that no record of the first pass reaches the second.
        TearDown();
        std::filesystem::remove_all(m_dir / "data");
        SetUp();
        const tagSETUPETC etc{0, 1, 0};
        const auto seed = m_dir / "etc.seed";
        // The length is given because the record contains zero bytes, at which a plain C string
        // would end.
        WriteAll(seed, std::string(reinterpret_cast<const char*>(&etc), sizeof etc));
        Open({"--version", c.version, "--seed-file",
              std::string(SetupManager::GetFileNameFromTypeName(ST_cfgSetupEtc)) + "=" +
                  seed.string()});
        UseSiteContext(1016, 16);
        Page page;
        RunPage(
            page,
            [&]
            {
                Click(page, 1011); // the 16 division
                for (int camera = 1; camera <= 16; ++camera)
                    Click(page, CameraButton(camera));
                // The labels follow the order of the masks, so 5 is the 16 division. On the older
                // site it is visible too, but only because nothing hides it.
                EXPECT_TRUE(Visible(page, Page::IDC_VIP_FIRST + 5));
                EXPECT_TRUE(Visible(page, Page::IDC_VIP_HELP));
                CString item;
                static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_LARGE_FIRST))->GetLBText(0, item);
                EXPECT_EQ(std::string(item), c.marked ? "1 (VIP)" : "1");
                // One camera less: no longer in order.
                Click(page, CameraButton(16));
                // Fifteen cameras hide the mark where marks are kept up to date; the older site
                // still shows it, hence the negated flag.
                EXPECT_EQ(Visible(page, Page::IDC_VIP_FIRST + 5), !c.marked);
                EXPECT_EQ(Visible(page, Page::IDC_VIP_FIRST), !c.marked); // 4: not in order
            },
            c.marked ? "divide-page-vip.png" : "divide-page-older.png");
        // Ends this pass's site before the next pass removes the data folder and opens another.
        m_sim.Kill(SIGKILL);
    }
}

// A site whose 4 division already shows cameras 1-4 in VIP mode has its mark from the first
// look, before any click: the page decides by the site's cameras, not by what is on screen yet.
TEST_F(DividePageTest, TheVipMarksShowAtTheFirstActivation)
{
    const tagSETUPETC etc{0, 1, 0};
    tagSCREENDIVISION division{};
    division.dwDivisionMask[0] = Range(1, 4);
    // One camera short of the full sixteen, so a page that showed its marks without looking at the
    // masks would fail below.
    division.dwDivisionMask[5] = Range(1, 15); // the 16 division: not in order
    const auto etcSeed = m_dir / "etc.seed";
    const auto divisionSeed = m_dir / "division.seed";
    WriteAll(etcSeed, std::string(reinterpret_cast<const char*>(&etc), sizeof etc));
    WriteAll(divisionSeed, std::string(reinterpret_cast<const char*>(&division), sizeof division));
    // Both records are in place before the page first asks for them; each seed option names the
    // site's file and, after the equals sign, the file to fill it from.
    Open({"--version", "4.130 Patch5 Alpha1", "--seed-file",
          std::string(SetupManager::GetFileNameFromTypeName(ST_cfgSetupEtc)) + "=" +
              etcSeed.string(),
          "--seed-file",
          std::string(SetupManager::GetFileNameFromTypeName(ST_cfgScreenDivision)) + "=" +
              divisionSeed.string()});
    UseSiteContext(1016, 16);
    Page page;
    RunPage(
        page,
        [&]
        {
            // No click comes before these checks, so they see only what activation itself has set.
            EXPECT_TRUE(Visible(page, Page::IDC_VIP_FIRST));      // 4: cameras 1-4
            EXPECT_FALSE(Visible(page, Page::IDC_VIP_FIRST + 5)); // 16: one short
            EXPECT_FALSE(Visible(page, Page::IDC_VIP_FIRST + 6)); // 33: not on 16 cameras
            EXPECT_TRUE(Visible(page, Page::IDC_VIP_HELP));
        },
        "divide-page-vip-first.png");
}

// The operator is told once; nothing can be edited or sent.
TEST_F(DividePageTest, ARecordThatDidNotLoadLeavesNothingToSend)
{
    Open({"--refuse-setup", "8"});
    UseSiteContext(1016, 16);
    Page page;
    RunPage(
        page,
        [&]
        {
            EXPECT_FALSE(Enabled(page, Page::IDC_SEND));
            EXPECT_FALSE(Enabled(page, Page::IDC_DEFAULT));
            EXPECT_FALSE(Enabled(page, 1008));
            EXPECT_FALSE(Enabled(page, CameraButton(1)));
        },
        "divide-page-failed.png");
    // Comparing the whole list also fails on a second box or on one with another text.
    EXPECT_EQ(m_boxes, (std::vector<std::string>{Key("_IDS_SETUP_LOAD_FAILED")}));
}

// A refused store tells the operator; the next Send tries again.
TEST_F(DividePageTest, ARefusedStoreIsReportedEachTime)
{
    Open({"--refuse-store", "8"});
    UseSiteContext(1016, 16);
    Page page;
    RunPage(
        page,
        [&]
        {
            // The edit is needed: an unchanged record is not sent at all, so there would be no
            // refusal to report.
            Click(page, CameraButton(2));
            Click(page, Page::IDC_SEND);
            Click(page, Page::IDC_SEND);
        },
        "divide-page-refused.png");
    // Two boxes for two clicks show that the first failure left the edit pending. Had it been
    // taken as stored, the second Send would have found nothing changed and stayed silent.
    EXPECT_EQ(m_boxes, (std::vector<std::string>{Key("_IDS_SETUP_SEND_FAILED"),
                                                 Key("_IDS_SETUP_SEND_FAILED")}));
}
} // namespace
