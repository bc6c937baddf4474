// The audio page against the site simulator: the form each capture card gives the page, the masks
// carried between the toggles (or the camera list) and the record the site stores byte for byte,
// a refused store and a record that did not load.
#include "AudioRecord.h"
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"

#include "afx/Dialog.h"
#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/RemoteSetupSheetLink.h"
#include "lang/LangManager.h"
#include "remotesetup/RemoteAudioSetup.h"
#include "setup/SetupRecords.h"
#include "session/SiteModelCameras.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using P = CRemoteAudioSetup;

template <class T> std::string Bytes(const T& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

class AudioPageTest : public PageSheetFixture
{
protected:
    // The site's records before it starts: the audio record and the cameras that are on.
    void Seed(const tagAUDIOSETUP& audio, std::initializer_list<int> camerasOn)
    {
        fs::create_directories(m_dir / "data");
        tagHWSETUP hardware{};
        for (int camera : camerasOn)
            hardware.byCamera[camera - 1] = 0x11; // on, with a pan/tilt head
        WriteAll(SiteFile("HWSetup.dat"), Bytes(hardware));
        WriteAll(SiteFile("AudioSetup.dat"), Bytes(audio));
    }
    std::string StoredAudio() const { return ReadAll(SiteFile("AudioSetup.dat")); }
    void EndCase()
    {
        m_sim.Kill(SIGKILL);
        TearDown();
        fs::remove_all(m_dir / "data");
        m_boxes.clear();
        SetUp();
    }
    static bool Shown(CWnd& page, UINT id) { return Visible(page, id); }
};

// The capture card decides the toggles shown and the text under them.
TEST_F(AudioPageTest, EachCardGivesThePageItsForm)
{
    const CString channel = CLangManager::LoadString("_IDS_USE_AUDIO_CHANNEL");
    struct Case
    {
        BYTE kind;
        const char* boards; // capability boards, or null for none
        const char* version;
        int toggles;
        bool live;
        std::string text;
    };
    const Case cases[] = {
        {11, nullptr, "4.130 Patch4 Alpha1", 8, true, std::string(channel) + "8"},
        {11, nullptr, "4.120 Patch1", 8, false, std::string(channel) + "8"},
        {21, "0x2002,0x2003,0x2002,0x2002", "4.130 Patch4 Alpha1", 12, true,
         std::string(channel) + " 12"},
        {21, "0x2003", "4.130 Patch4 Alpha1", 0, true, "QVC-3300(s) is(are) not found"},
        {31, "0x2003", "4.130 Patch4 Alpha1", 4, true, std::string(channel) + " 4"},
        {31, "1", "4.130 Patch4 Alpha1", 0, true, "QVC-6612A(s) is(are) not found"},
        {0, nullptr, "4.130 Patch4 Alpha1", 0, true, "Not found audio capture card"},
        {1, nullptr, "4.130 Patch4 Alpha1", 0, true, std::string(channel) + "1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.version);
        Seed(Audio(c.kind, 0x3, 0x1), {1, 2, 3, 4, 7, 8, 9, 10, 11, 12});
        std::vector<std::string> args = {"--version", c.version};
        if (c.boards)
            args.insert(args.end(), {"--capability-boards", c.boards});
        Open(args);
        P page;
        RunPage(
            page,
            [&]
            {
                CString text;
                page.GetDlgItemText(P::IDC_CARD_TEXT, text);
                EXPECT_EQ(std::string(text), c.text);
                for (int camera = 1; camera <= 32; ++camera)
                {
                    const bool shown = camera <= c.toggles;
                    EXPECT_EQ(Shown(page, P::RecordToggleId(camera)), shown) << camera;
                    EXPECT_EQ(Shown(page, P::LiveToggleId(camera)), shown && c.live) << camera;
                }
                EXPECT_EQ(Shown(page, P::IDC_LIVE_LABEL), c.live);
                EXPECT_EQ(Shown(page, P::IDC_CAMERA_LIST), c.kind == 1);
                if (c.toggles >= 6)
                {
                    // Cameras 5 and 6 are off: shown but not to be used.
                    EXPECT_FALSE(Enabled(page, P::RecordToggleId(5)));
                    EXPECT_TRUE(Enabled(page, P::RecordToggleId(4)));
                }
                if (c.toggles > 0)
                {
                    EXPECT_TRUE(page.IsDlgButtonChecked(P::RecordToggleId(2)));
                    EXPECT_FALSE(page.IsDlgButtonChecked(P::RecordToggleId(3)));
                }
            },
            "audio-page.png");
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
        EndCase();
    }
}

// Toggles clicked reach the site's record byte for byte; bits the page does not show (an absent
// camera, cameras 9 and above) go back as they came.
TEST_F(AudioPageTest, ClickedTogglesReachTheSiteByteForByte)
{
    Seed(Audio(11, 0x00010013, 0x80000001), {1, 2, 3, 4, 6, 7, 8});
    Open();
    P page;
    RunPage(
        page,
        [&]
        {
            EXPECT_FALSE(page.IsDlgButtonChecked(P::RecordToggleId(5))); // camera 5 is off
            Click(page, P::RecordToggleId(1));                           // off
            Click(page, P::RecordToggleId(3));                           // on
            Click(page, P::LiveToggleId(8));                             // on
            Click(page, P::IDC_SETUP);
        },
        "audio-page-sent.png");
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    EXPECT_EQ(StoredAudio(), Bytes(Audio(11, 0x00010016, 0x80000081)));
}

// Boards of more than eight channels show a toggle per channel, but only cameras 1 to 8 are
// carried to the record: the further toggles are shown and cannot be used.
TEST_F(AudioPageTest, TogglesBeyondTheCarriedCamerasCannotBeUsed)
{
    Seed(Audio(21, 0x00000101, 0x00000200), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    Open({"--capability-boards", "0x2002,0x2002,0x2002"});
    P page;
    RunPage(
        page,
        [&]
        {
            EXPECT_TRUE(Enabled(page, P::RecordToggleId(8)));
            for (int camera = 9; camera <= 12; ++camera)
            {
                SCOPED_TRACE(camera);
                EXPECT_TRUE(Shown(page, P::RecordToggleId(camera)));
                EXPECT_FALSE(Enabled(page, P::RecordToggleId(camera)));
                EXPECT_FALSE(Enabled(page, P::LiveToggleId(camera)));
                Click(page, P::RecordToggleId(camera));
                Click(page, P::LiveToggleId(camera));
            }
            Click(page, P::IDC_SETUP);
        },
        "audio-page-twelve-channels.png");
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    EXPECT_EQ(StoredAudio(), Bytes(Audio(21, 0x00000101, 0x00000200)));
}

// Switching tabs hides and shows the page: the choices made stay and are what Setup sends.
TEST_F(AudioPageTest, HidingAndShowingThePageKeepsTheChoices)
{
    Seed(Audio(11, 0x1, 0x1), {1, 2, 3, 4});
    Open();
    P page;
    RunPage(
        page,
        [&]
        {
            Click(page, P::RecordToggleId(3));
            Click(page, P::LiveToggleId(1)); // off
            page.ShowWindow(SW_HIDE);
            EXPECT_EQ(page.GetRecordMask(), 0x5u);
            EXPECT_EQ(page.GetLiveMask(), 0x0u);
            page.ShowWindow(SW_SHOW);
            EXPECT_TRUE(page.IsDlgButtonChecked(P::RecordToggleId(3)));
            EXPECT_FALSE(page.IsDlgButtonChecked(P::LiveToggleId(1)));
            EXPECT_TRUE(Shown(page, P::RecordToggleId(8)));
            Click(page, P::IDC_SETUP);
        },
        "audio-page-shown-again.png");
    EXPECT_EQ(StoredAudio(), Bytes(Audio(11, 0x5, 0x0)));
}

// With a single-channel card the list chooses the one camera, and its box whether it goes live;
// "Not Record" clears both masks and the switch.
TEST_F(AudioPageTest, TheSingleChannelListChoosesOneCamera)
{
    const struct
    {
        int item; // 0 "Not Record", then the cameras that are on
        bool live;
        tagAUDIOSETUP stored;
    } cases[] = {
        {2, true, Audio(1, 0x4, 0x4)}, // cameras 1 and 3 are on: item 2 is camera 3
        {1, false, Audio(1, 0x1, 0x0)},
        {0, true, Audio(1, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.item);
        Seed(Audio(1, 0x2, 0x2), {1, 3});
        Open();
        P page;
        RunPage(
            page,
            [&]
            {
                auto* list = static_cast<CComboBox*>(page.GetDlgItem(P::IDC_CAMERA_LIST));
                EXPECT_EQ(list->GetCount(), 3);
                EXPECT_EQ(list->GetCurSel(), 0); // camera 2, recorded, is off
                list->SetCurSel(c.item);
                page.SendMessage(WM_COMMAND, MAKEWPARAM(P::IDC_CAMERA_LIST, CBN_SELCHANGE),
                                 LPARAM(list->m_hWnd));
                EXPECT_EQ(Enabled(page, P::IDC_SINGLE_LIVE), c.item != 0);
                // The box starts checked: the site sends camera 2 live.
                EXPECT_EQ(bool(page.IsDlgButtonChecked(P::IDC_SINGLE_LIVE)), c.item != 0);
                if (!c.live && c.item != 0)
                    Click(page, P::IDC_SINGLE_LIVE);
                Click(page, P::IDC_SETUP);
            },
            "audio-page-single.png");
        tagAUDIOSETUP expected = c.stored;
        EXPECT_EQ(StoredAudio(), Bytes(expected));
        EndCase();
    }
}

TEST_F(AudioPageTest, ARefusedStoreIsShownAndARecordNotLoadedIsNeverStored)
{
    Seed(Audio(11, 0x1, 0), {1, 2});
    Open({"--refuse-store", std::to_string(ST_cfgAudio)});
    P refused;
    RunPage(
        refused,
        [&]
        {
            Click(refused, P::RecordToggleId(2));
            Click(refused, P::IDC_SETUP);
        },
        "audio-page-refused.png");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_SETUP_SEND_FAILED")));
    EXPECT_EQ(StoredAudio(), Bytes(Audio(11, 0x1, 0)));
    EndCase();

    Seed(Audio(11, 0x1, 0), {1, 2});
    Open({"--refuse-setup", std::to_string(ST_cfgAudio)});
    P notLoaded;
    RunPage(
        notLoaded,
        [&]
        {
            EXPECT_FALSE(Enabled(notLoaded, P::IDC_SETUP));
            notLoaded.SendMessage(WM_COMMAND, MAKEWPARAM(P::IDC_SETUP, BN_CLICKED), 0);
        },
        "audio-page-not-loaded.png");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_SETUP_LOAD_FAILED")));
    EXPECT_EQ(StoredAudio(), Bytes(Audio(11, 0x1, 0)));
}
} // namespace

namespace
{
TEST(AudioSetupModelTest, CamerasByModelAndChannelsByBoards)
{
    const std::pair<int, int> models[] = {{1004, 4}, {1008, 8},  {1016, 16}, {1032, 32},
                                          {0, 16},   {1005, 16}, {2032, 16}};
    for (const auto& m : models)
        EXPECT_EQ(AudioPageCameraCount(m.first), m.second) << m.first;

    struct Case
    {
        int32_t boards;
        std::vector<uint32_t> types;
        int qvc3300, qvc6612a;
    };
    const Case cases[] = {
        {3, {0x2002, 0x2003, 0x2002}, 8, 4},
        {1, {0x2002, 0x2002, 0x2002}, 4, 0}, // only as many as the block counts
        {0, {0x2002}, 0, 0},
        {-5, {0x2002}, 0, 0},
        {99, std::vector<uint32_t>(10, 0x2003), 0, 40}, // at most the block's ten
    };
    for (const Case& c : cases)
    {
        tagSITECAPABILITY capability{};
        capability.nBoardCount = c.boards;
        for (size_t i = 0; i < c.types.size(); ++i)
            capability.dwBoardType[i] = c.types[i];
        EXPECT_EQ(CAudioSetupModel::ChannelsOfBoards(capability, SITE_BOARD_QVC3300), c.qvc3300)
            << c.boards;
        EXPECT_EQ(CAudioSetupModel::ChannelsOfBoards(capability, SITE_BOARD_QVC6612A), c.qvc6612a)
            << c.boards;
    }
}
} // namespace
