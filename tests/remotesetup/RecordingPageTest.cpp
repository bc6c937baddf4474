// The recording page's records against the simulator: the record frame rates the coordinators
// grant by board type, resolution and request, stored byte for byte; the defaults derived from
// the cameras; a refused store sent again; a record that did not load never stored; an older site
// without a record per camera.
#include "RecordBytes.h"
#include "AuditingSite.h"
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"

#include "afx/CommCtrl.h"
#include "remotesetup/RecordingSetupModel.h"
#include "remotesetup/RemoteRecordingSetup.h"
#include "setup/SetupManager.h"

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kPal = 1;
constexpr int kNtsc = 0;

// The simulator's arguments that give the site recording defaults agreeing with its cameras'
// values (320x240, the middle code; quality 2) in the standard, through a seed file in the folder.
std::vector<std::string> RecordDefaultSeed(const std::filesystem::path& folder, int standard)
{
    tagRECDEFAULT defaults{};
    defaults.byPal = BYTE(standard);
    defaults.nWidth = 320;
    defaults.nHeight = 240;
    defaults.byRecordQuality = defaults.byTransferQuality = 2;
    const auto seed = folder / "RecordDefault.seed";
    WriteAll(seed, RecordBytes(defaults));
    return {"--seed-file",
            std::string(SetupManager::GetFileNameFromTypeName(ST_cfgRecordingDefault)) + "=" +
                seed.string()};
}

class RecordingModelTest : public SetupSiteFixture
{
protected:
    // A new site of its own for the next case.
    void Fresh()
    {
        TearDown();
        std::filesystem::remove_all(m_dir / "data");
        SetUp();
    }
    // A simulator with these capture boards and video standard, and a session on it.
    void OpenSite(const std::string& boards, int decoders, int standard,
                  std::vector<std::string> more = {})
    {
        std::vector<std::string> args = RecordDefaultSeed(m_dir, standard);
        if (!boards.empty())
            args.insert(args.end(), {"--capability-boards", boards, "--capability-decoders",
                                     std::to_string(decoders)});
        args.insert(args.end(), more.begin(), more.end());
        Open(args);
    }
    std::vector<BYTE> Stored(int type) const
    {
        return ReadAll<std::vector<BYTE>>(SiteFile(SetupManager::GetFileNameFromTypeName(type)));
    }
    static std::vector<int32_t> StoredFrames(const std::vector<BYTE>& file, int cameras)
    {
        std::vector<int32_t> frames(size_t(cameras), -1);
        if (file.size() >= sizeof(tagRECSETUP))
            std::memcpy(frames.data(), file.data() + offsetof(tagRECSETUP, nRecordFrames),
                        size_t(cameras) * sizeof(int32_t));
        return frames;
    }
};

DWORD AllPresent(int cameras)
{
    return cameras >= 32 ? 0xFFFFFFFFu : (1u << cameras) - 1;
}

// Every camera asks for `request` frames after the cameras of `large` took the large picture;
// the site stores the granted rates.
TEST_F(RecordingModelTest, TheSiteStoresTheRatesTheBoardsGrant)
{
    struct Case
    {
        const char* name;
        const char* boards;
        int decoders;
        int standard;
        int cameras;
        uint32_t large; // cameras at the large resolution
        int request;
        std::vector<int32_t> stored;
    };
    const std::vector<Case> cases = {
        // One decoder of 30 frames for four cameras: the last camera is left nothing.
        {"single", "1", 4, kNtsc, 4, 0, 10, {10, 10, 10, 0}},
        // Four decoders for four cameras: each captures at its most, limited by PAL's 25.
        {"quad one board PAL", "2", 4, kPal, 4, 0, 30, {25, 25, 25, 25}},
        // 0x2003: 30 a channel and 120 a decoder; half when a camera is wide.
        {"6612 one board", "0x2003", 4, kNtsc, 4, 0, 30, {30, 30, 30, 30}},
        {"6612 one board wide", "0x2003", 4, kNtsc, 4, 0x1, 30, {15, 15, 15, 15}},
        // Two boards and a wide camera on PAL: 25 / 4 = 6 a channel, 24 a decoder.
        {"6612 two boards wide PAL", "0x2003,0x2003", 8, kPal, 4, 0x2, 25, {6, 6, 6, 6}},
        // Two quad boards: board 0 serves cameras 1-4 and 9-12, board 1 5-8 and 13-16, two
        // cameras a decoder.
        {"quad two boards",
         "2,2",
         8,
         kNtsc,
         16,
         0,
         20,
         {20, 20, 20, 20, 20, 20, 20, 20, 10, 10, 10, 10, 10, 10, 10, 10}},
        // With a wide camera only decoders 1 and 2 of each board work: four cameras a decoder.
        {"quad two boards wide",
         "2,2",
         8,
         kNtsc,
         16,
         0x1,
         20,
         {20, 20, 10, 10, 20, 20, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Octal boards: a decoder a camera, the wide first camera's decoder held to 30 / 3.
        {"octal two boards wide",
         "3,3",
         16,
         kNtsc,
         16,
         0x1,
         30,
         {10, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}},
        // No decoders: no coordinators, the stored rates stay as the site had them (5).
        {"no decoders", "1", 0, kNtsc, 4, 0, 20, {5, 5, 5, 5}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fresh();
        OpenSite(c.boards, c.decoders, c.standard);
        CRecordingSetupModel model(&Site(), c.cameras, AllPresent(c.cameras));
        ASSERT_TRUE(model.Load());
        ASSERT_TRUE(model.HasCoordinator());
        for (int camera = 0; camera < c.cameras; ++camera)
            if (c.large >> camera & 1u)
                model.SetResolutionIndex(
                    camera, model.ResolutionCodeToIndex(CRecordingSetupModel::CODE_LARGE));
        EXPECT_EQ(model.CreateCoordinators(), c.decoders > 0);
        model.ConfigureCoordinators();
        for (int camera = 0; camera < c.cameras; ++camera)
            model.CoordinateCamera(camera, c.request);
        model.StoreGrantedFrames();
        EXPECT_FALSE(model.Send().Failed());
        const std::vector<BYTE> stored = Stored(ST_cfgRecording);
        EXPECT_EQ(StoredFrames(stored, c.cameras), c.stored);
        EXPECT_EQ(stored, RecordBytes(model.Recording()));
        const std::vector<BYTE> cameras = Stored(ST_cfgCameraRecording);
        ASSERT_GE(cameras.size(), sizeof(tagCAMRECSETUP));
        EXPECT_EQ(std::vector<BYTE>(cameras.begin(), cameras.begin() + sizeof(tagCAMRECSETUP)),
                  RecordBytes(model.Cameras()));
        m_sim.Kill(SIGKILL);
    }
}

// A site with one decoder has its frames spread evenly by every Send, whatever was asked.
TEST_F(RecordingModelTest, AOneDecoderSiteSendsItsFramesSpreadEvenly)
{
    OpenSite("1", 1, kNtsc);
    CRecordingSetupModel model(&Site(), 4, AllPresent(4));
    ASSERT_TRUE(model.Load());
    ASSERT_TRUE(model.CreateCoordinators());
    model.ConfigureCoordinators();
    model.CoordinateCamera(0, 30); // all of the decoder's 30 frames to camera 1
    model.StoreGrantedFrames();
    EXPECT_EQ(model.Recording().nRecordFrames[0], 30);
    EXPECT_FALSE(model.Send().Failed());
    EXPECT_EQ(StoredFrames(Stored(ST_cfgRecording), 4), (std::vector<int32_t>{7, 7, 7, 7}));
}

// A capability block claiming more decoders than any site has is held to a sane count; every
// camera is still served within its frame limit.
TEST_F(RecordingModelTest, AnImplausibleDecoderCountIsBounded)
{
    OpenSite("2,2,2,2,2,2,2,2,2,2", 1000000, kNtsc);
    CRecordingSetupModel model(&Site(), 32, AllPresent(32));
    ASSERT_TRUE(model.Load());
    EXPECT_EQ(model.GetBoardCount(), 10);
    EXPECT_EQ(model.GetDecoderCount(), CRecordingSetupModel::MAX_DECODERS);
    ASSERT_TRUE(model.CreateCoordinators());
    model.ConfigureCoordinators();
    for (int camera = 0; camera < 32; ++camera)
        model.CoordinateCamera(camera, 1000);
    model.StoreGrantedFrames();
    for (int camera = 0; camera < 32; ++camera)
    {
        EXPECT_GE(model.Recording().nRecordFrames[camera], 0) << camera;
        EXPECT_LE(model.Recording().nRecordFrames[camera], CRecordingSetupModel::NTSC_FRAMES)
            << camera;
    }
    EXPECT_FALSE(model.Send().Failed());
}

TEST_F(RecordingModelTest, LargeCamerasStoreTheirSizeAndTheDefaultsFollowTheMajority)
{
    OpenSite("2", 4, kPal);
    AuditingSite site(Site());
    CRecordingSetupModel model(&site, 4, AllPresent(4));
    ASSERT_TRUE(model.Load());
    const int large = model.ResolutionCodeToIndex(CRecordingSetupModel::CODE_LARGE);
    model.SetResolutionIndex(0, large);
    model.SetResolutionIndex(1, large);
    model.SetResolutionIndex(2, 0); // small
    model.Cameras().byRecordQuality[0] = model.Cameras().byRecordQuality[1] = 4;
    model.Cameras().byRecordQuality[2] = 1;
    model.Cameras().byRecordQuality[3] = 0;
    const CRecordingSetupModel::tagSENDRESULT result = model.Send();
    EXPECT_FALSE(result.Failed());

    const tagCAMRECSETUP& cameras = model.Cameras();
    EXPECT_EQ(cameras.nWidth[0], 640);
    EXPECT_EQ(cameras.nHeight[0], 480); // PAL's large picture
    EXPECT_EQ(cameras.byResolution[0], CRecordingSetupModel::CODE_LARGE);
    EXPECT_EQ(cameras.nWidth[2], 160);
    EXPECT_EQ(cameras.byResolution[2], CRecordingSetupModel::CODE_SMALL);
    // Codes 2, 2, 1, 0: large; qualities 4, 4, 1, 0: 4.
    const tagRECDEFAULT& defaults = model.Defaults();
    EXPECT_EQ(defaults.byResolution, CRecordingSetupModel::CODE_LARGE);
    EXPECT_EQ(defaults.byRecordQuality, 4);
    EXPECT_EQ(defaults.nWidth, 640);
    EXPECT_EQ(defaults.nHeight, 480);
    EXPECT_EQ(Stored(ST_cfgRecordingDefault), RecordBytes(defaults));
    const std::vector<BYTE> stored = Stored(ST_cfgCameraRecording);
    ASSERT_GE(stored.size(), sizeof(tagCAMRECSETUP));
    EXPECT_EQ(std::vector<BYTE>(stored.begin(), stored.begin() + sizeof(tagCAMRECSETUP)),
              RecordBytes(cameras));
    ASSERT_EQ(site.m_audits.size(), 1u);
    EXPECT_EQ(site.m_audits[0], CRecordingSetupModel::AUDIT_MESSAGE);

    // Nothing changed since: nothing goes, no audit record.
    const CRecordingSetupModel::tagSENDRESULT again = model.Send();
    EXPECT_EQ(again.nStored, 0);
    EXPECT_EQ(site.m_audits.size(), 1u);
}

TEST_F(RecordingModelTest, MostFrequentValueTakesTheLargerOfEquallyFrequentValues)
{
    struct Case
    {
        std::vector<BYTE> values;
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 2, 2}, 2}, {{4, 4, 1, 0}, 4}, {{1, 0, 1, 0, 0}, 0}, {{3}, 3}, {{}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CRecordingSetupModel::MostFrequentValue(c.values.data(), int(c.values.size())),
                  c.expected);
}

TEST_F(RecordingModelTest, ResolutionListPositionsByBoard)
{
    struct Case
    {
        const char* boards;
        int width; // stored width
        int index; // list position shown
        int code;  // code of that position
    };
    const Case cases[] = {
        {"2", 160, 0, CRecordingSetupModel::CODE_SMALL},
        {"2", 320, 1, CRecordingSetupModel::CODE_MIDDLE},
        {"2", 640, 2, CRecordingSetupModel::CODE_LARGE},
        {"2", 0, 1, CRecordingSetupModel::CODE_MIDDLE},
        {"2", 2000, 1, CRecordingSetupModel::CODE_MIDDLE},
        // Without the small item: a small width shows the middle item, the first position.
        {"0x2003", 160, 0, CRecordingSetupModel::CODE_MIDDLE},
        {"0x2003", 320, 0, CRecordingSetupModel::CODE_MIDDLE},
        {"0x2003", 640, 1, CRecordingSetupModel::CODE_LARGE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.boards) + " " + std::to_string(c.width));
        Fresh();
        OpenSite(c.boards, 4, kNtsc);
        CRecordingSetupModel model(&Site(), 4, AllPresent(4));
        ASSERT_TRUE(model.Load());
        EXPECT_EQ(model.WidthToResolutionIndex(c.width), c.index);
        EXPECT_EQ(model.ResolutionIndexToCode(c.index), c.code);
        EXPECT_EQ(model.ResolutionCodeToIndex(c.code), c.index);
        m_sim.Kill(SIGKILL);
    }
}

TEST_F(RecordingModelTest, TheFrameRateWarningComesWithTheFirstLargeCameraOnSharedBoards)
{
    struct Case
    {
        const char* boards;
        bool warns;
    };
    const Case cases[] = {
        {"2,2", true}, {"2", false}, {"0x2003", true}, {"3,3", true}, {"1,1", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.boards);
        Fresh();
        OpenSite(c.boards, 8, kNtsc);
        CRecordingSetupModel model(&Site(), 4, AllPresent(4));
        ASSERT_TRUE(model.Load());
        EXPECT_EQ(bool(model.NeedsFrameRateWarning(CRecordingSetupModel::CODE_LARGE)), c.warns);
        EXPECT_FALSE(model.NeedsFrameRateWarning(CRecordingSetupModel::CODE_MIDDLE));
        // A second large camera asks nothing.
        model.SetResolutionIndex(0, model.ResolutionCodeToIndex(CRecordingSetupModel::CODE_LARGE));
        EXPECT_FALSE(model.NeedsFrameRateWarning(CRecordingSetupModel::CODE_LARGE));
        m_sim.Kill(SIGKILL);
    }
}

TEST_F(RecordingModelTest, ARefusedStoreIsReportedAndSentAgain)
{
    OpenSite("2", 4, kNtsc, {"--refuse-store", "11"});
    AuditingSite site(Site());
    CRecordingSetupModel model(&site, 4, AllPresent(4));
    ASSERT_TRUE(model.Load());
    const std::vector<BYTE> before = Stored(ST_cfgRecording);
    model.Recording().nRecordFrames[1] = 3;
    EXPECT_TRUE(model.Send().Failed());
    EXPECT_EQ(Stored(ST_cfgRecording), before);
    // The copy did not follow: the next Send tries again.
    const CRecordingSetupModel::tagSENDRESULT again = model.Send();
    EXPECT_EQ(again.nFailed, 1);
}

// A record that did not load stays as the site has it; a per-camera record that did not load
// does not make the defaults either.
TEST_F(RecordingModelTest, RecordsThatDidNotLoadAreNeverStored)
{
    for (const int refused : {ST_cfgRecording, ST_cfgRecordingDefault, ST_cfgCameraRecording})
    {
        SCOPED_TRACE(refused);
        Fresh();
        OpenSite("2", 4, kNtsc, {"--refuse-setup", std::to_string(refused)});
        CRecordingSetupModel model(&Site(), 4, AllPresent(4));
        EXPECT_FALSE(model.Load());
        const std::vector<BYTE> recording = Stored(ST_cfgRecording);
        const std::vector<BYTE> defaults = Stored(ST_cfgRecordingDefault);
        const std::vector<BYTE> cameras = Stored(ST_cfgCameraRecording);
        model.Recording().nRecordFrames[0] = 1;
        model.SetResolutionIndex(0, 2);
        model.SetResolutionIndex(1, 2);
        model.SetResolutionIndex(2, 2);
        model.Send();
        if (refused == ST_cfgRecording)
        {
            EXPECT_EQ(Stored(ST_cfgRecording), recording);
        }
        if (refused == ST_cfgRecordingDefault || refused == ST_cfgCameraRecording)
        {
            EXPECT_EQ(Stored(ST_cfgRecordingDefault), defaults);
        }
        if (refused == ST_cfgCameraRecording)
        {
            EXPECT_EQ(Stored(ST_cfgCameraRecording), cameras);
        }
        m_sim.Kill(SIGKILL);
    }
}

// Before the per-camera record the site keeps defaults alone: no record 17, no coordinators,
// the recording record never sent; the rows' choice makes the defaults.
TEST_F(RecordingModelTest, AnOlderSiteStoresTheDefaultsAlone)
{
    OpenSite("2", 4, kNtsc, {"--version", "4.110 Alpha12"});
    CRecordingSetupModel model(&Site(), 4, AllPresent(4));
    ASSERT_TRUE(model.Load());
    EXPECT_FALSE(model.HasPerCamera());
    EXPECT_FALSE(model.HasCoordinator());
    EXPECT_FALSE(model.CreateCoordinators());
    const std::vector<BYTE> recording = Stored(ST_cfgRecording);
    const std::vector<BYTE> cameras = Stored(ST_cfgCameraRecording);
    // Unchanged rows keep the defaults as they were.
    EXPECT_EQ(model.Send().nStored, 0);
    for (int camera = 0; camera < 4; ++camera)
        model.SetResolutionIndex(camera, 0);
    model.Recording().nRecordFrames[0] = 1;
    const CRecordingSetupModel::tagSENDRESULT result = model.Send();
    EXPECT_EQ(result.nStored, 1);
    EXPECT_EQ(Stored(ST_cfgRecordingDefault), RecordBytes(model.Defaults()));
    EXPECT_EQ(model.Defaults().byResolution, CRecordingSetupModel::CODE_SMALL);
    EXPECT_EQ(model.Defaults().nWidth, 160);
    EXPECT_EQ(Stored(ST_cfgRecording), recording);
    EXPECT_EQ(Stored(ST_cfgCameraRecording), cameras);
}
} // namespace

// The page driven by its controls.
namespace
{
using Page = CRemoteRecordingSetup;

class RecordingPageTest : public PageSheetFixture
{
protected:
    void OpenBoards(const std::string& boards, int decoders, std::vector<std::string> more = {})
    {
        std::vector<std::string> args = {"--capability-boards", boards, "--capability-decoders",
                                         std::to_string(decoders)};
        args.insert(args.end(), more.begin(), more.end());
        Open(args);
    }
    template <class T> T Stored(int type) const
    {
        T record{};
        const auto bytes =
            ReadAll<std::vector<BYTE>>(SiteFile(SetupManager::GetFileNameFromTypeName(type)));
        EXPECT_GE(bytes.size(), sizeof record);
        if (bytes.size() >= sizeof record)
            std::memcpy(&record, bytes.data(), sizeof record);
        return record;
    }
    // The slider dragged to the value: it moves, then its page hears of it.
    static void Drag(CWnd& page, UINT id, int value)
    {
        CWnd* slider = page.GetDlgItem(int(id));
        ASSERT_TRUE(slider) << id;
        static_cast<CSliderCtrl*>(slider)->SetPos(value);
        page.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, value), LPARAM(slider->m_hWnd));
    }
    static int Position(CWnd& page, UINT id)
    {
        return static_cast<CSliderCtrl*>(page.GetDlgItem(int(id)))->GetPos();
    }
    static std::string Text(CWnd& page, UINT id)
    {
        CString text;
        page.GetDlgItemText(id, text);
        return std::string(text);
    }
    static int Selection(CWnd& page, UINT id)
    {
        return static_cast<CComboBox*>(page.GetDlgItem(int(id)))->GetCurSel();
    }
    // A new site of its own for the next case.
    void Fresh()
    {
        m_sim.Kill(SIGKILL);
        TearDown();
        std::filesystem::remove_all(m_dir / "data");
        SetUp();
        m_boxes.clear();
    }
    // The site's recording record: every one of 16 cameras records at kSiteFrames.
    std::vector<std::string> SeedSixteenCameras()
    {
        tagRECSETUP recording{};
        for (int camera = 0; camera < 16; ++camera)
            recording.nRecordFrames[camera] = kSiteFrames;
        const auto seed = m_dir / "RecordSetup.seed";
        WriteAll(seed, RecordBytes(recording));
        return {"--seed-file", std::string(SetupManager::GetFileNameFromTypeName(ST_cfgRecording)) +
                                   "=" + seed.string()};
    }
    std::vector<BYTE> StoredBytes(int type) const
    {
        return ReadAll<std::vector<BYTE>>(SiteFile(SetupManager::GetFileNameFromTypeName(type)));
    }
    static constexpr int kSiteFrames = 5;
};

// A frame rate dragged and a resolution chosen reach the site as the coordinators grant them.
TEST_F(RecordingPageTest, DraggedRatesAndChosenResolutionsReachTheSite)
{
    OpenBoards("2,2", 8);
    UseSiteContext(1016, 16);
    m_answer = IDYES; // the frame-rate warning
    Page page;
    tagRECSETUP shown{};
    RunPage(
        page,
        [&]
        {
            ASSERT_TRUE(page.GetModel()->HasCoordinator());
            EXPECT_TRUE(Enabled(page, Page::IDC_RECORD_FIRST));
            // Cameras 1 and 9 share a decoder of 30 frames: 25 for camera 1 leaves 5 at most
            // for camera 9.
            Drag(page, Page::IDC_RECORD_FIRST, 25);
            EXPECT_EQ(Position(page, Page::IDC_RECORD_FIRST), 25);
            Drag(page, Page::IDC_RECORD_FIRST + 8, 20);
            EXPECT_EQ(Position(page, Page::IDC_RECORD_FIRST + 8), 5);
            EXPECT_EQ(Text(page, Page::IDC_RECORD_TEXT_FIRST + 8), "5");
            // The first large camera on two shared boards asks first.
            Choose(page, Page::IDC_RESOLUTION_FIRST + 2, 2, CBN_SELCHANGE);
            EXPECT_EQ(m_boxes, (std::vector<std::string>{Key("_IDS_MSG_FRAME_RATE_ADJUST")}));
            Click(page, Page::IDC_SEND);
            shown = page.GetModel()->Recording();
        },
        "recording-page.png");
    ASSERT_EQ(m_boxes.size(), 1u); // no failure
    const tagRECSETUP recording = Stored<tagRECSETUP>(ST_cfgRecording);
    EXPECT_EQ(RecordBytes(recording), RecordBytes(shown));
    const tagCAMRECSETUP cameras = Stored<tagCAMRECSETUP>(ST_cfgCameraRecording);
    EXPECT_EQ(cameras.nWidth[2], 640);
    EXPECT_EQ(cameras.nHeight[2], 240); // NTSC's large picture, shown as "640x480"
    EXPECT_EQ(cameras.byResolution[2], CRecordingSetupModel::CODE_LARGE);
    EXPECT_EQ(cameras.nWidth[1], 320);
}

TEST_F(RecordingPageTest, ADeclinedWarningPutsTheListBack)
{
    OpenBoards("2,2", 8);
    UseSiteContext(1016, 16);
    m_answer = IDNO;
    Page page;
    RunPage(
        page,
        [&]
        {
            const int before = Selection(page, Page::IDC_RESOLUTION_FIRST + 1);
            Choose(page, Page::IDC_RESOLUTION_FIRST + 1, 2, CBN_SELCHANGE);
            EXPECT_EQ(Selection(page, Page::IDC_RESOLUTION_FIRST + 1), before);
            EXPECT_EQ(page.GetModel()->Cameras().nWidth[1], 320);
            // Emergency sliders never stay at 0 for a present camera.
            Drag(page, Page::IDC_EMERGENCY_FIRST, 0);
            EXPECT_EQ(Position(page, Page::IDC_EMERGENCY_FIRST), 1);
            Drag(page, Page::IDC_ALL_RECORD, 0);
            EXPECT_EQ(Position(page, Page::IDC_ALL_RECORD), 1);
            EXPECT_EQ(Position(page, Page::IDC_RECORD_FIRST + 3), 1);
        },
        "recording-page-declined.png");
    EXPECT_EQ(m_boxes, (std::vector<std::string>{Key("_IDS_MSG_FRAME_RATE_ADJUST")}));
}

TEST_F(RecordingPageTest, AnUnknownBoardHidesSend)
{
    OpenBoards("9", 4);
    UseSiteContext(1016, 16);
    Page page;
    RunPage(
        page,
        [&]
        {
            EXPECT_FALSE(Visible(page, Page::IDC_SEND));
            EXPECT_FALSE(Enabled(page, Page::IDC_RECORD_FIRST));
            EXPECT_FALSE(Enabled(page, Page::IDC_RESOLUTION_FIRST));
            EXPECT_FALSE(Enabled(page, Page::IDC_ALL_RESOLUTION));
        },
        "recording-page-board-error.png");
    EXPECT_EQ(m_boxes, (std::vector<std::string>{Key("_IDS_MSG_SITE_BOARD_ERROR")}));
}

// A per-camera record that did not load: the operator is told, its controls are off and
// neither it nor the defaults made from it reach the site.
TEST_F(RecordingPageTest, APerCameraRecordThatDidNotLoadIsNeitherShownNorSent)
{
    OpenBoards("2", 4, {"--refuse-setup", "17"});
    UseSiteContext(1004, 4);
    const auto defaults = ReadAll<std::vector<BYTE>>(
        SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgRecordingDefault)));
    Page page;
    RunPage(
        page,
        [&]
        {
            EXPECT_FALSE(Enabled(page, Page::IDC_EMERGENCY_FIRST));
            EXPECT_FALSE(Enabled(page, Page::IDC_RESOLUTION_FIRST));
            EXPECT_FALSE(Enabled(page, Page::IDC_ALL_RESOLUTION));
            EXPECT_TRUE(Enabled(page, Page::IDC_RECORD_FIRST));
            Click(page, Page::IDC_SEND);
        },
        "recording-page-failed.png");
    EXPECT_EQ(m_boxes, (std::vector<std::string>{Key("_IDS_SETUP_LOAD_FAILED")}));
    EXPECT_EQ(ReadAll<std::vector<BYTE>>(
                  SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgRecordingDefault))),
              defaults);
}

// An older site: the record sliders are off and one row's resolution is every row's.
TEST_F(RecordingPageTest, AnOlderSitesRowsShareTheDefaults)
{
    OpenBoards("2", 4, {"--version", "4.110 Alpha12"});
    UseSiteContext(1004, 4);
    Page page;
    RunPage(
        page,
        [&]
        {
            EXPECT_FALSE(page.GetModel()->HasPerCamera());
            EXPECT_FALSE(Enabled(page, Page::IDC_RECORD_FIRST));
            Choose(page, Page::IDC_RESOLUTION_FIRST + 1, 0, CBN_SELCHANGE); // small
            for (int row = 0; row < 4; ++row)
                EXPECT_EQ(Selection(page, Page::IDC_RESOLUTION_FIRST + UINT(row)), 0) << row;
            EXPECT_EQ(Selection(page, Page::IDC_ALL_RESOLUTION), 0);
            EXPECT_FALSE(Visible(page, Page::IDC_RECORD_FIRST + 4));
            Click(page, Page::IDC_SEND);
        },
        "recording-page-older.png");
    const tagRECDEFAULT defaults = Stored<tagRECDEFAULT>(ST_cfgRecordingDefault);
    EXPECT_EQ(defaults.byResolution, CRecordingSetupModel::CODE_SMALL);
    EXPECT_EQ(defaults.nWidth, 160);
    EXPECT_EQ(defaults.nHeight, 120);
}

// A page of the sheet to go to and come back from.
constexpr UINT kOtherPageTemplate = 9912;
const AFX_DLGTEMPLATE kOtherPage = {
    kOtherPageTemplate, "Other", 200, 100, WS_CHILD, 0, nullptr, 0, {}};
const AFX_DLGTEMPLATE_REGISTRAR kOtherPageRegistrar(kOtherPage);

// A row's resolution and qualities edited, the rows left (to another page, or to the other half of
// a 32-camera site) and shown again before Send: the edit is still shown and is what the site
// stores, on an older site (where it makes the defaults) as on a current one (the camera's own
// values). Every other byte of the site's records stays as it was.
TEST_F(RecordingPageTest, AnEditSurvivesLeavingTheRowsBeforeSend)
{
    enum Leave
    {
        TO_OTHER_PAGE,
        TO_OTHER_HALF,
    };
    struct Case
    {
        const char* name;
        const char* version; // none: a current site
        int model;
        int cameras;
        Leave leave;
    };
    const Case cases[] = {
        {"older, other page", "4.120 Alpha4", 1004, 4, TO_OTHER_PAGE},
        {"older, other half", "4.120 Patch1 Alpha2", 1032, 32, TO_OTHER_HALF},
        {"current, other page", nullptr, 1004, 4, TO_OTHER_PAGE},
        {"current, other half", nullptr, 1032, 32, TO_OTHER_HALF},
    };
    constexpr int kRow = 1;
    constexpr int kSmall = 0; // list position of the small picture
    constexpr int kRecordQuality = 4;
    constexpr int kTransferQuality = 3;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Fresh();
        std::vector<std::string> more = RecordDefaultSeed(m_dir, kNtsc);
        if (c.version)
            more.insert(more.end(), {"--version", c.version});
        OpenBoards("2", 4, more);
        UseSiteContext(c.model, c.cameras);
        if (c.version)
        {
            // The hardware page of these versions asked for the boards earlier in the session, as
            // an older site's recording page does not: without them the page knows no board and
            // hides Send.
            tagSITECAPABILITY held{};
            ASSERT_TRUE(Site().LoadCapability(reinterpret_cast<BYTE*>(&held)));
        }
        const std::vector<BYTE> recordingBefore = StoredBytes(ST_cfgRecording);
        const std::vector<BYTE> defaultsBefore = StoredBytes(ST_cfgRecordingDefault);
        const std::vector<BYTE> camerasBefore = StoredBytes(ST_cfgCameraRecording);
        Page page;
        CPropertyPage other(kOtherPageTemplate);
        tagRECSETUP granted{};
        RunPage(
            page,
            [&]
            {
                ASSERT_EQ(bool(page.GetModel()->HasPerCamera()), c.version == nullptr);
                Choose(page, Page::IDC_RESOLUTION_FIRST + kRow, kSmall, CBN_SELCHANGE);
                Choose(page, Page::IDC_RECORD_QUALITY_FIRST + kRow, kRecordQuality, CBN_SELCHANGE);
                Choose(page, Page::IDC_TRANSFER_QUALITY_FIRST + kRow, kTransferQuality,
                       CBN_SELCHANGE);
                if (c.leave == TO_OTHER_PAGE)
                {
                    ASSERT_TRUE(page.m_pSheet->SetActivePage(&other));
                    ASSERT_TRUE(page.m_pSheet->SetActivePage(&page));
                }
                else
                {
                    CWnd* scroll = page.GetDlgItem(Page::IDC_SCROLL);
                    for (UINT code : {SB_LINEDOWN, SB_LINEUP})
                        page.SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), LPARAM(scroll->m_hWnd));
                    ASSERT_EQ(page.GetFirstShownCamera(), 0);
                }
                EXPECT_EQ(Selection(page, Page::IDC_RESOLUTION_FIRST + kRow), kSmall);
                EXPECT_EQ(Selection(page, Page::IDC_RECORD_QUALITY_FIRST + kRow), kRecordQuality);
                EXPECT_EQ(Selection(page, Page::IDC_TRANSFER_QUALITY_FIRST + kRow),
                          kTransferQuality);
                Click(page, Page::IDC_SEND);
                granted = page.GetModel()->Recording();
            },
            "recording-page-left.png", &other);
        EXPECT_EQ(m_boxes, std::vector<std::string>{});
        std::vector<BYTE> defaults = defaultsBefore;
        std::vector<BYTE> cameras = camerasBefore;
        ASSERT_GE(cameras.size(), sizeof(tagCAMRECSETUP));
        ASSERT_GE(defaults.size(), sizeof(tagRECDEFAULT));
        if (c.version)
        {
            // The rows are the defaults: the shown half's choice wins a tie with the other half's
            // (the larger values). No per-camera record, no record frame rates to store.
            auto& expected = *reinterpret_cast<tagRECDEFAULT*>(defaults.data());
            expected.byResolution = CRecordingSetupModel::CODE_SMALL;
            expected.nWidth = 160;
            expected.nHeight = 120;
            expected.byRecordQuality = kRecordQuality;
            expected.byTransferQuality = kTransferQuality;
            EXPECT_EQ(StoredBytes(ST_cfgRecording), recordingBefore);
        }
        else
        {
            // One camera's values: most cameras, and so the defaults, stay as they were.
            auto& expected = *reinterpret_cast<tagCAMRECSETUP*>(cameras.data());
            expected.byResolution[kRow] = CRecordingSetupModel::CODE_SMALL;
            expected.nWidth[kRow] = 160;
            expected.nHeight[kRow] = 120;
            expected.byRecordQuality[kRow] = kRecordQuality;
            expected.byTransferQuality[kRow] = kTransferQuality;
            // The boards grant the rates again for the smaller picture.
            std::vector<BYTE> recording = StoredBytes(ST_cfgRecording);
            ASSERT_GE(recording.size(), sizeof(tagRECSETUP));
            recording.resize(sizeof(tagRECSETUP));
            EXPECT_EQ(recording, RecordBytes(granted));
        }
        EXPECT_EQ(StoredBytes(ST_cfgRecordingDefault), defaults);
        EXPECT_EQ(StoredBytes(ST_cfgCameraRecording), cameras);
    }
}

// Four and eight cameras: the table's frames end at the group line below the last row and the
// lines below it go; sixteen cameras keep the whole table.
TEST_F(RecordingPageTest, TheTableClosesUnderTheLastCameraOfSmallSites)
{
    struct Case
    {
        int model;
        int cameras;
        std::vector<bool> lines; // 131, 132, 133 shown
    };
    const Case cases[] = {
        {1004, 4, {false, false, false}},
        {1008, 8, {true, false, false}},
        {1016, 16, {true, true, true}},
    };
    auto rectOf = [](CWnd& page, UINT id)
    {
        CRect rect;
        page.GetDlgItem(int(id))->GetWindowRect(&rect);
        page.ScreenToClient(&rect);
        return rect;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cameras);
        Fresh();
        OpenBoards("2", 4);
        UseSiteContext(c.model, c.cameras);
        Page page;
        RunPage(
            page,
            [&]
            {
                std::vector<bool> lines;
                for (UINT line = 0; line < Page::GROUP_LINES; ++line)
                    lines.push_back(Visible(page, Page::IDC_GROUP_LINE_FIRST + line));
                EXPECT_EQ(lines, c.lines);
                const CRect lastRow = rectOf(page, Page::IDC_RECORD_FIRST + UINT(c.cameras) - 1);
                for (UINT frame : {UINT(Page::IDC_TABLE_FRAME), UINT(Page::IDC_ROWS_FRAME)})
                {
                    SCOPED_TRACE(frame);
                    EXPECT_TRUE(Visible(page, frame));
                    const CRect rect = rectOf(page, frame);
                    EXPECT_GE(rect.bottom, lastRow.bottom);
                    if (c.cameras < 16)
                        EXPECT_EQ(
                            rect.bottom,
                            rectOf(page, Page::IDC_GROUP_LINE_FIRST + UINT(c.cameras) / 4 - 1).top);
                    else
                        EXPECT_GT(rect.bottom, rectOf(page, Page::IDC_GROUP_LINE_FIRST + 2).bottom);
                }
            },
            ("recording-page-table-" + std::to_string(c.cameras) + ".png").c_str());
    }
}

// A 32-camera site shows cameras 17-32 after a scroll; what was edited in the first half is
// still sent.
TEST_F(RecordingPageTest, TheScrollBarSwitchesHalvesAndKeepsTheirEdits)
{
    OpenBoards("0x2003,0x2003", 8);
    UseSiteContext(1032, 32);
    Page page;
    RunPage(
        page,
        [&]
        {
            ASSERT_TRUE(Visible(page, Page::IDC_SCROLL));
            Drag(page, Page::IDC_EMERGENCY_FIRST + 1, 7);
            CWnd* scroll = page.GetDlgItem(Page::IDC_SCROLL);
            page.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), LPARAM(scroll->m_hWnd));
            EXPECT_EQ(page.GetFirstShownCamera(), 16);
            EXPECT_EQ(Text(page, Page::IDC_CAMERA_LABEL_FIRST), "17");
            Drag(page, Page::IDC_EMERGENCY_FIRST + 2, 9); // camera 19
            Click(page, Page::IDC_SEND);
        },
        "recording-page-32.png");
    const tagCAMRECSETUP cameras = Stored<tagCAMRECSETUP>(ST_cfgCameraRecording);
    EXPECT_EQ(cameras.nEmergencyFrames[1], 7);
    EXPECT_EQ(cameras.nEmergencyFrames[18], 9);
}
} // namespace

namespace
{
// Boards 0x2002 and 0x2003 leave cameras 5-8 and 13-16 to no board, and without decoders no board
// serves any camera: such a camera shows the rate the site holds and keeps it. Looking at the page
// stores nothing, even where a board grants less than the site holds (one decoder for 16
// cameras): every store is refused here, so a Send that tried one would say so.
TEST_F(RecordingPageTest, AnUnchangedSendStoresNothingAndUnservedCamerasKeepTheirRates)
{
    struct Case
    {
        const char* boards;
        int decoders;
        bool unservedShown; // cameras 5-8 and 13-16 served by no board
    };
    const Case cases[] = {{"0x2002,0x2003", 4, true}, {"0x2002,0x2003", 0, true}, {"1", 1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.boards) + " decoders " + std::to_string(c.decoders));
        Fresh();
        std::vector<std::string> more = SeedSixteenCameras();
        more.insert(more.end(), {"--capability-video-out", "0x1003", "--refuse-store", "11",
                                 "--refuse-store", "41", "--refuse-store", "17"});
        OpenBoards(c.boards, c.decoders, more);
        UseSiteContext(1016, 16);
        const std::vector<BYTE> recording = StoredBytes(ST_cfgRecording);
        Page page;
        RunPage(
            page,
            [&]
            {
                ASSERT_TRUE(page.GetModel()->HasCoordinator());
                if (!c.unservedShown)
                {
                    Click(page, Page::IDC_SEND);
                    return;
                }
                for (UINT row = 0; row < 16; ++row)
                {
                    EXPECT_EQ(Position(page, Page::IDC_RECORD_FIRST + row), kSiteFrames) << row;
                    EXPECT_EQ(Text(page, Page::IDC_RECORD_TEXT_FIRST + row), "5") << row;
                }
                EXPECT_EQ(Position(page, Page::IDC_ALL_RECORD), kSiteFrames);
                // Camera 5's slider goes back to the rate it keeps.
                Drag(page, Page::IDC_RECORD_FIRST + 4, 20);
                EXPECT_EQ(Position(page, Page::IDC_RECORD_FIRST + 4), kSiteFrames);
                Click(page, Page::IDC_SEND);
            },
            "recording-page-unserved.png");
        EXPECT_EQ(m_boxes, std::vector<std::string>{});
        EXPECT_EQ(StoredBytes(ST_cfgRecording), recording);
    }
}

// An edit stores the grant of the camera edited beside the rates the unserved cameras keep; the
// defaults stay as the site holds them while no camera's resolution or quality changed.
TEST_F(RecordingPageTest, AnEditedRateGoesWithTheRatesUnservedCamerasKeep)
{
    std::vector<std::string> more = SeedSixteenCameras();
    more.insert(more.end(), {"--capability-video-out", "0x1003"});
    OpenBoards("0x2002,0x2003", 4, more);
    UseSiteContext(1016, 16);
    const std::vector<BYTE> defaults = StoredBytes(ST_cfgRecordingDefault);
    const std::vector<BYTE> cameras = StoredBytes(ST_cfgCameraRecording);
    Page page;
    RunPage(
        page,
        [&]
        {
            Drag(page, Page::IDC_RECORD_FIRST, 10);
            EXPECT_EQ(Position(page, Page::IDC_RECORD_FIRST), 10);
            Drag(page, Page::IDC_RECORD_FIRST + 12, 1); // camera 13: no board serves it
            EXPECT_EQ(Position(page, Page::IDC_RECORD_FIRST + 12), kSiteFrames);
            Click(page, Page::IDC_SEND);
        },
        "recording-page-unserved-edit.png");
    EXPECT_EQ(m_boxes, std::vector<std::string>{});
    const tagRECSETUP recording = Stored<tagRECSETUP>(ST_cfgRecording);
    std::vector<int32_t> frames(recording.nRecordFrames, recording.nRecordFrames + 16);
    std::vector<int32_t> expected(16, kSiteFrames);
    expected[0] = 10;
    EXPECT_EQ(frames, expected);
    EXPECT_EQ(StoredBytes(ST_cfgRecordingDefault), defaults);
    EXPECT_EQ(StoredBytes(ST_cfgCameraRecording), cameras);
}
} // namespace
