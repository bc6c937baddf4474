// The audio page's rules without a window: the toggles each capture card shows and lets the
// operator use, what they show checked for the masks, the single-channel card's camera list, and
// the masks read back with the bits the page does not show kept; then the record against a
// scripted site: a refused load stores nothing, an unchanged Send stores nothing, an edit stores
// the record with every byte the page does not touch as it came, a refused store is tried again.
#include "AudioRecord.h"
#include "RecordBytes.h"
#include "ScriptedSite.h"
#include "TempFolder.h"

#include "lang/LangManager.h"
#include "remotesetup/AudioSetupModel.h"
#include "setup/SetupRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using Model = CAudioSetupModel;
using Bytes = std::vector<BYTE>;

// A site that tells its capture boards.
class AudioSite : public ScriptedSite
{
public:
    explicit AudioSite(std::filesystem::path folder) : ScriptedSite(std::move(folder))
    {
        m_bCapability = true;
    }
};

class AudioModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
    }
    // The site's records: the audio record, the cameras that are on and the QVC-3300 boards.
    Model& Site(const tagAUDIOSETUP& audio, std::initializer_list<int> camerasOn, int boards = 0,
                int siteModel = 1016)
    {
        tagHWSETUP hardware{};
        for (int camera : camerasOn)
            hardware.byCamera[camera - 1] = 0x11; // on, with a pan/tilt head
        m_site.m_records[ST_cfgHardware] = RecordBytes(hardware);
        m_site.m_records[ST_cfgAudio] = RecordBytes(audio);
        m_site.m_capability.nBoardCount = boards;
        for (int board = 0; board < boards; ++board)
            m_site.m_capability.dwBoardType[board] = SITE_BOARD_QVC3300;
        m_site.m_model.nSiteModel = siteModel;
        EXPECT_TRUE(m_model.Load());
        return m_model;
    }

    TempFolder m_tmp{"norvale-audio-model"};
    AudioSite m_site{m_tmp.Path() / "remote"};
    Model m_model{&m_site};
};

// Which toggles each card shows, and which of them the operator can use: cameras that are on,
// among those whose bits the page carries.
TEST_F(AudioModelTest, EachCardShowsItsTogglesAndLetsTheCarriedOnesBeUsed)
{
    struct Case
    {
        const char* what;
        BYTE kind;
        int boards;
        BOOL live;
        int toggle;
        Model::tagTOGGLE record, liveToggle;
    };
    const Model::tagTOGGLE hidden{FALSE, FALSE}, shownOff{TRUE, FALSE}, usable{TRUE, TRUE};
    const Case cases[] = {
        {"eight channels, camera on", 11, 0, TRUE, 8, usable, usable},
        {"eight channels, camera off", 11, 0, TRUE, 5, shownOff, shownOff},
        {"eight channels, beyond", 11, 0, TRUE, 9, hidden, hidden},
        {"no live audio", 11, 0, FALSE, 1, usable, hidden},
        {"twelve channels, carried", 21, 3, TRUE, 8, usable, usable},
        {"twelve channels, not carried", 21, 3, TRUE, 12, shownOff, shownOff},
        {"twelve channels, beyond", 21, 3, TRUE, 13, hidden, hidden},
        {"four channels, beyond", 21, 1, TRUE, 5, hidden, hidden},
        {"no board of the kind", 21, 0, TRUE, 1, hidden, hidden},
        {"single channel: the list", 1, 0, TRUE, 1, hidden, hidden},
        {"no card", 0, 0, TRUE, 1, hidden, hidden},
        {"no such toggle", 11, 0, TRUE, 0, hidden, hidden},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_site.m_bNewer = c.live;
        Site(Audio(c.kind, 0, 0), {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}, c.boards);
        const Model::tagTOGGLE record = m_model.GetRecordToggle(c.toggle);
        const Model::tagTOGGLE live = m_model.GetLiveToggle(c.toggle);
        EXPECT_EQ(record.bShow, c.record.bShow);
        EXPECT_EQ(record.bEnable, c.record.bEnable);
        EXPECT_EQ(live.bShow, c.liveToggle.bShow);
        EXPECT_EQ(live.bEnable, c.liveToggle.bEnable);
    }
}

// Toggles show the masks for cameras that are on; live toggles 5 to 8 follow the mask alone.
TEST_F(AudioModelTest, TogglesShowTheMasksOfTheCamerasOn)
{
    Site(Audio(11, 0x00010013, 0x00000094), {1, 2, 3, 4, 6, 7, 8});
    const struct
    {
        int toggle;
        BOOL record, live;
    } cases[] = {{1, TRUE, FALSE},  {2, TRUE, FALSE},
                 {3, FALSE, TRUE},  {5, FALSE, TRUE},  // 5 is off
                 {8, FALSE, TRUE},  {9, FALSE, FALSE}, // not carried
                 {17, FALSE, FALSE}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(m_model.IsRecordChecked(c.toggle), c.record) << c.toggle;
        EXPECT_EQ(m_model.IsLiveChecked(c.toggle), c.live) << c.toggle;
    }

    // A camera that is off among the first four shows no live mark.
    Site(Audio(11, 0, 0x4), {1, 2});
    EXPECT_FALSE(m_model.IsLiveChecked(3));
    // Four channels carry only toggles 1 to 4.
    Site(Audio(21, 0x30, 0x30), {1, 2, 3, 4, 5, 6}, 1);
    EXPECT_FALSE(m_model.IsToggleCarried(5));
    EXPECT_FALSE(m_model.IsRecordChecked(5));
    EXPECT_FALSE(m_model.IsLiveChecked(6));
}

// The list offers the cameras that are on, up to the site's count; it shows the lowest recorded.
TEST_F(AudioModelTest, TheSingleChannelListOffersTheCamerasOn)
{
    Site(Audio(1, 0x6, 0x2), {1, 3, 6}, 0, 1004); // four cameras; camera 2 is off
    ASSERT_TRUE(m_model.IsSingleChannel());
    const std::vector<Model::tagLISTITEM> items = m_model.GetCameraList();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_STREQ(items[0].strText, "Not Record");
    EXPECT_EQ(items[0].nCamera, Model::NO_CAMERA);
    EXPECT_STREQ(items[1].strText, " 1");
    EXPECT_EQ(items[2].nCamera, 3);
    EXPECT_EQ(m_model.GetListSelection(), 2);
    EXPECT_TRUE(m_model.IsListLiveChecked());
    EXPECT_FALSE(Model::IsListLiveEnabled(0));
    EXPECT_FALSE(Model::IsListLiveEnabled(-1));
    EXPECT_TRUE(Model::IsListLiveEnabled(1));

    Site(Audio(1, 0x20, 0), {1, 3, 6}, 0, 1008); // camera 6 within eight
    EXPECT_EQ(m_model.GetCameraList().size(), 4u);
    EXPECT_EQ(m_model.GetListSelection(), 3);
    EXPECT_FALSE(m_model.IsListLiveChecked()); // nothing live
}

// Read back, the usable toggles set their bits and every other bit keeps its value; the list
// replaces both masks; the switch follows the record mask.
TEST_F(AudioModelTest, TheControlsReadBackKeepTheBitsNotShown)
{
    Site(Audio(11, 0x00010013, 0x80000001), {1, 2, 3, 4, 6, 7, 8});
    Model::tagCONTROLS controls;
    for (int toggle : {2, 3, 5}) // 5 is off: its box counts for nothing
        controls.abRecord[toggle - 1] = TRUE;
    controls.abLive[7] = TRUE;
    m_model.TakeControls(controls);
    EXPECT_EQ(m_model.GetRecordMask(), 0x00010016u);
    EXPECT_EQ(m_model.GetLiveMask(), 0x80000080u);
    EXPECT_TRUE(m_model.Audio().IsAudioSave());
    m_model.TakeControls(Model::tagCONTROLS{});
    EXPECT_EQ(m_model.GetRecordMask(), 0x00010010u);
    EXPECT_TRUE(m_model.Audio().IsAudioSave()); // camera 17's bit still records

    const struct
    {
        int camera;
        BOOL live;
        DWORD record, liveMask;
    } list[] = {{3, FALSE, 0x4, 0},
                {1, FALSE, 0x1, 0},
                {1, TRUE, 0x1, 0x1},
                {Model::NO_CAMERA, FALSE, 0, 0}};
    for (const auto& c : list)
    {
        SCOPED_TRACE(c.camera);
        Site(Audio(1, 0x4, 0x4), {1, 3});
        Model::tagCONTROLS single;
        single.nListCamera = c.camera;
        single.bListLive = c.live;
        m_model.TakeControls(single);
        EXPECT_EQ(m_model.GetRecordMask(), c.record);
        EXPECT_EQ(m_model.GetLiveMask(), c.liveMask);
        EXPECT_EQ(m_model.Audio().IsAudioSave(), c.record != 0);
    }
}

// The controls as the page shows them for a record.
Model::tagCONTROLS AsShown(const Model& model)
{
    Model::tagCONTROLS controls;
    for (int toggle = 1; toggle <= Model::CARRIED_TOGGLES; ++toggle)
    {
        controls.abRecord[toggle - 1] = model.IsRecordChecked(toggle);
        controls.abLive[toggle - 1] = model.IsLiveChecked(toggle);
    }
    controls.nListCamera = model.GetCameraList()[size_t(model.GetListSelection())].nCamera;
    controls.bListLive = model.IsListLiveChecked();
    return controls;
}

// Records the page cannot show as they are (a camera recorded that the list does not offer, live
// bits of other cameras, the switch against the masks) go back as they came when the operator
// changed nothing.
TEST_F(AudioModelTest, ControlsAsShownSendTheRecordAsItCame)
{
    const struct
    {
        const char* what;
        BYTE kind, saveSwitch;
        DWORD save, live;
    } cases[] = {
        {"the list's camera is off", 1, 1, 0x2, 0x2},
        {"the list's camera is beyond the count", 1, 1, 0x00100000, 0},
        {"live bits of another camera", 1, 1, 0x1, 0x5},
        {"switch on, no camera", 11, 1, 0, 0},
        {"switch off, cameras set", 11, 0, 0x3, 0x1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        tagAUDIOSETUP audio = Audio(c.kind, c.save, c.live);
        audio.byAudioSave = c.saveSwitch;
        tagHWSETUP hardware{};
        for (int camera : {1, 3, 4})
            hardware.byCamera[camera - 1] = 1;
        TempFolder tmp("norvale-audio-as-shown");
        AudioSite site(tmp.Path() / "remote");
        site.m_records[ST_cfgHardware] = RecordBytes(hardware);
        site.m_records[ST_cfgAudio] = RecordBytes(audio);
        site.m_model.nSiteModel = 1004;
        Model model(&site);
        ASSERT_TRUE(model.Load());
        model.TakeControls(AsShown(model));
        BOOL stored = TRUE;
        EXPECT_TRUE(model.Send(&stored));
        EXPECT_FALSE(stored);
        EXPECT_EQ(site.m_stores, 0);
        EXPECT_EQ(site.m_records[ST_cfgAudio], RecordBytes(audio));
    }
}

// Without the record nothing is ever stored; with it only a change is, byte for byte, and a
// refused store is tried again by the next Send.
TEST_F(AudioModelTest, TheRecordIsStoredOnlyWhenLoadedAndChanged)
{
    m_site.m_refuseLoad.insert(ST_cfgAudio);
    tagHWSETUP hardware{};
    hardware.byCamera[0] = 1;
    m_site.m_records[ST_cfgHardware] = RecordBytes(hardware);
    m_site.m_records[ST_cfgAudio] = RecordBytes(Audio(11, 0x1, 0));
    EXPECT_FALSE(m_model.Load());
    EXPECT_FALSE(m_model.IsAudioLoaded());
    EXPECT_EQ(m_model.GetRecordMask(), 0u);
    EXPECT_STREQ(m_model.GetCardText(), "Not found audio capture card");
    Model::tagCONTROLS controls;
    controls.abRecord[0] = TRUE;
    m_model.TakeControls(controls);
    BOOL stored = TRUE;
    EXPECT_TRUE(m_model.Send(&stored));
    EXPECT_FALSE(stored);
    EXPECT_EQ(m_site.m_stores, 0);
    EXPECT_TRUE(m_site.m_audits.empty());

    TempFolder tmp("norvale-audio-send");
    AudioSite site(tmp.Path() / "remote");
    site.m_records[ST_cfgHardware] = RecordBytes(hardware);
    site.m_records[ST_cfgAudio] = RecordBytes(Audio(11, 0x00010001, 0));
    Model model(&site);
    ASSERT_TRUE(model.Load());
    // Read back unchanged: nothing goes.
    controls.abRecord[0] = TRUE;
    model.TakeControls(controls);
    EXPECT_TRUE(model.Send(&stored));
    EXPECT_FALSE(stored);
    EXPECT_EQ(site.m_stores, 0);
    EXPECT_TRUE(site.m_audits.empty());

    // Refused, then taken.
    controls.abRecord[0] = FALSE;
    model.TakeControls(controls);
    site.m_refuseStore.insert(ST_cfgAudio);
    EXPECT_FALSE(model.Send(&stored));
    EXPECT_FALSE(stored);
    site.m_refuseStore.clear();
    EXPECT_TRUE(model.Send(&stored));
    EXPECT_TRUE(stored);
    EXPECT_EQ(site.m_stores, 2);
    EXPECT_EQ(site.m_records[ST_cfgAudio], RecordBytes(Audio(11, 0x00010000, 0)));
    EXPECT_EQ(site.m_audits, std::vector<std::string>{Model::AUDIT_MESSAGE});
}
} // namespace
