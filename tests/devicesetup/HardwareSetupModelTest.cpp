// The hardware pages' records against the simulator: each edited record stored byte for byte on
// current and older sites, a refused store reported and retried with the site context keeping
// what the site has, a failed load that leaves the live view's record, the capability words that
// show the external monitor, and the value rules the rows share.
#include "RecordBytes.h"
#include "SetupSiteFixture.h"

#include "devicesetup/HardwareSetupModel.h"
#include "devicesetup/PtzModelTable.h"
#include "qdb/QIFManager.h"
#include "session/SiteContext.h"
#include "setup/SetupManager.h"
#include "win/Path.h"
#include "session/SiteModelCameras.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Gives each test a site context of its own. The global pointer refers to a member of the fixture,
// so it is set after the base is set up and cleared before the base is torn down; left set, it
// would dangle once the fixture is gone.
class HardwareSetupModelTest : public SetupSiteFixture
{
protected:
    void SetUp() override
    {
        SetupSiteFixture::SetUp();
        g_pSiteContext = &m_context;
    }
    void TearDown() override
    {
        g_pSiteContext = nullptr;
        SetupSiteFixture::TearDown();
    }
    // Reads what the simulator has on disk, not what the model believes it sent.
    std::vector<BYTE> Stored(int type) const
    {
        return ReadAll<std::vector<BYTE>>(SiteFile(SetupManager::GetFileNameFromTypeName(type)));
    }
    // The model loads its presets only when this file is there. The folder's name comes from the
    // open site, so call this after Open or Restart and before Load.
    void OfferLinkedPresets() const
    {
        std::filesystem::create_directories(win::NativePath(m_site->GetRemoteFolder()));
        WriteAll(
            win::NativePath(m_site->GetRemoteFolder() + CHardwareSetupModel::LINKED_PRESET_FILE),
            std::string("[preset]\n"));
    }
    // Gives each case of a table a fresh simulator within one fixture object. The base's TearDown
    // and SetUp are called by name, which skips the overrides above, so the context pointer is set
    // again by hand. m_context itself is not renewed: what one case put there is still present in
    // the next.
    void Restart(std::vector<std::string> args)
    {
        m_sim.Kill(SIGKILL);
        SetupSiteFixture::TearDown();
        std::filesystem::remove_all(m_dir / "data"); // a site as its seeds leave it
        SetupSiteFixture::SetUp();
        g_pSiteContext = &m_context;
        Open(std::move(args));
    }
    // An edit of every field the pages change, different from what any seed holds.
    static void EditHardware(tagHWSETUP& hw)
    {
        hw.byCamera[1] = CHardwareSetupModel::CameraFlags(TRUE, TRUE);
        // The 17 characters are cut to 13, which leaves "Loading bay n", the name looked for after
        // a Send.
        CHardwareSetupModel::StoreText(hw.szCameraName[1], sizeof hw.szCameraName[1],
                                       "Loading bay north", CHardwareSetupModel::NAME_CHARS);
        std::strcpy(hw.szCameraSensor[0], "S1");
        std::strcpy(hw.szCameraMotion[3], "M4");
        hw.bySensorUse[9] = 1;
        hw.bySensorType[9] = 1;
        hw.nAlarmUse = hw.nAlarmUse == 1 ? 0 : 1; // changed whatever an earlier run stored
        hw.nEmergencyPreset[1] = 3;
    }

    CSiteContext m_context;
};

TEST_F(HardwareSetupModelTest, EachEditedRecordIsStoredByteForByte)
{
    // newer decides whether camera models and linked presets belong to the page's work: with it
    // five records are sent, without it three.
    const struct
    {
        const char* version;
        bool newer;
    } cases[] = {{"4.130 Patch5 Alpha1", true}, {"4.120 Alpha4", true}, {"4.110 Alpha12", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        Restart({"--version", c.version});
        OfferLinkedPresets();
        CHardwareSetupModel model(&Site(), c.newer);
        model.Load();
        ASSERT_TRUE(model.IsHardwareLoaded());
        ASSERT_TRUE(model.IsOutputsLoaded());
        ASSERT_TRUE(model.IsExtMonitorLoaded());
        ASSERT_EQ(bool(model.IsModelsLoaded()), c.newer);
        ASSERT_EQ(bool(model.IsPresetsLoaded()), c.newer);
        // Read before the edits, so that on an older site the file can be compared after Send and
        // shown untouched.
        const std::vector<BYTE> models = Stored(ST_cfgCamPtzModel);

        EditHardware(model.Hardware());
        model.Outputs().byUse[5] = 0;
        std::strcpy(model.Outputs().szName[5], "Siren");
        model.Outputs().dwWorkSeconds[5] = 90;
        model.ExtMonitor().dwCameraMask = 0x5;
        model.ExtMonitor().nDwell = 7;
        if (c.newer)
        {
            model.Models().entry[1].nProtocol = 20;
            model.Presets().byPreset[2] = 4;
            std::strcpy(model.Presets().szCameraText[2], "Gate camera");
        }
        const CSetupPageModel::tagSENDRESULT result = model.Send();
        EXPECT_FALSE(result.Failed());
        EXPECT_EQ(result.nStored, c.newer ? 5 : 3);
        EXPECT_EQ(Stored(ST_cfgHardware), RecordBytes(model.Hardware()));
        EXPECT_EQ(Stored(ST_cfgControlOutput), RecordBytes(model.Outputs()));
        EXPECT_EQ(Stored(ST_cfgExtMonitor), RecordBytes(model.ExtMonitor()));
        if (c.newer)
        {
            EXPECT_EQ(Stored(ST_cfgCamPtzModel), RecordBytes(model.Models()));
            EXPECT_EQ(Stored(ST_cfgSensorPreset), RecordBytes(model.Presets()));
        }
        else
            EXPECT_EQ(Stored(ST_cfgCamPtzModel), models); // not this page's record

        // The site context and the local site information follow the stored record.
        EXPECT_EQ(RecordBytes(m_context.GetHardwareSetup()), RecordBytes(model.Hardware()));
        // Reads the information back from the local file, because both that file and the copy the
        // session holds must carry the new name.
        CQIFManager info;
        ASSERT_TRUE(info.ReadQIF((Site().GetRemoteFolder() + "qsinfo.qif").c_str(), 0));
        EXPECT_STREQ(info.GetSiteInformation()->aszCameraName[1], "Loading bay n");
        EXPECT_STREQ(m_session->GetIFManager()->GetSiteInformation()->aszCameraName[1],
                     "Loading bay n");

        // Nothing changed: the linked presets alone go again.
        const CSetupPageModel::tagSENDRESULT again = model.Send();
        // The first Send made the stored records the new reference, so the other four no longer
        // differ from it and are skipped.
        EXPECT_EQ(again.nStored, c.newer ? 1 : 0);
        EXPECT_EQ(again.nFailed, 0);
    }
}

// Fields no page shows survive a Send unchanged, whatever the site held in them.
TEST_F(HardwareSetupModelTest, FieldsThePagesDoNotShowAreKeptAsLoaded)
{
    // Each byte follows from its offset: 0 gives 3, 1 gives 10, 37 gives 262, cut to 6. As 7 is
    // odd, 256 bytes in a row all differ, so a shifted field shows.
    tagHWSETUP seeded{};
    for (size_t i = 0; i < sizeof seeded; ++i)
        reinterpret_cast<BYTE*>(&seeded)[i] = BYTE(i * 7 + 3);
    tagCAMPTZMODEL models{};
    // Numbers from 100 up differ from the index, so a model that renumbered its entries would be
    // caught.
    for (int cam = 0; cam < 32; ++cam)
        models.entry[cam] = {100 + cam, cam % 3};
    const std::filesystem::path hwFile = m_dir / "hw.seed", modelFile = m_dir / "model.seed";
    WriteAll(hwFile, RecordBytes(seeded));
    WriteAll(modelFile, RecordBytes(models));
    Open({"--seed-file", std::string("HWSetup.dat=") + hwFile.string(), "--seed-file",
          std::string("CamPtzModel.dat=") + modelFile.string()});
    CHardwareSetupModel model(&Site(), TRUE);
    model.Load();
    ASSERT_TRUE(model.IsHardwareLoaded());
    ASSERT_EQ(RecordBytes(model.Hardware()), RecordBytes(seeded));
    model.Hardware().byCamera[0] = CHardwareSetupModel::CameraFlags(TRUE, FALSE);
    model.Models().entry[4].nProtocol = 86;
    ASSERT_FALSE(model.Send().Failed());
    // The seed with one byte replaced: a change anywhere else in the record fails the comparison.
    tagHWSETUP expected = seeded;
    expected.byCamera[0] = 0x01;
    EXPECT_EQ(Stored(ST_cfgHardware), RecordBytes(expected));
    models.entry[4].nProtocol = 86;
    EXPECT_EQ(Stored(ST_cfgCamPtzModel), RecordBytes(models)); // entry numbers not n survive
}

TEST_F(HardwareSetupModelTest, ARefusedStoreIsReportedRetriedAndNeverReachesTheSiteContext)
{
    // Newer sites are told to refuse a record by its type number, older ones to refuse an upload
    // by its file name, hence the two options and the two ways the argument is built below.
    const struct
    {
        int type;
        const char* version;
        const char* option;
        bool newer;
    } cases[] = {
        {ST_cfgHardware, "4.130 Patch5 Alpha1", "--refuse-store", true},
        {ST_cfgControlOutput, "4.130 Patch5 Alpha1", "--refuse-store", true},
        {ST_cfgExtMonitor, "4.130 Patch5 Alpha1", "--refuse-store", true},
        {ST_cfgCamPtzModel, "4.130 Patch5 Alpha1", "--refuse-store", true},
        {ST_cfgHardware, "4.110 Alpha12", "--refuse-upload", false},
        {ST_cfgControlOutput, "4.110 Alpha12", "--refuse-upload", false},
        {ST_cfgExtMonitor, "4.110 Alpha12", "--refuse-upload", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.version);
        const std::string refused = std::string(c.option) == "--refuse-store"
                                        ? std::to_string(c.type)
                                        : SetupManager::GetFileNameFromTypeName(c.type);
        Restart({"--version", c.version, c.option, refused});
        CHardwareSetupModel model(&Site(), c.newer);
        model.Load();
        // Copied before the edits: after a refused store the context must still equal this, not
        // the edited record.
        const tagHWSETUP loaded = model.Hardware();
        const std::vector<BYTE> before = Stored(c.type);
        EditHardware(model.Hardware());
        // Each changed from what the site holds, whatever an earlier case stored.
        model.Outputs().byOnHour[0] = BYTE((model.Outputs().byOnHour[0] + 1) % 24);
        // Stays within 1 to 9 and never gives back its input: 4 becomes 5 and 9 becomes 1. The
        // protocol below wraps in the same way, from 87 to 0.
        model.ExtMonitor().nDwell = model.ExtMonitor().nDwell % 9 + 1;
        model.Models().entry[0].nProtocol = (model.Models().entry[0].nProtocol + 1) % 88;
        const CSetupPageModel::tagSENDRESULT result = model.Send();
        // Exactly one: the refusal must not count against the other records of the same Send.
        EXPECT_EQ(result.nFailed, 1);
        EXPECT_EQ(Stored(c.type), before);
        if (c.type == ST_cfgHardware)
        {
            EXPECT_EQ(RecordBytes(m_context.GetHardwareSetup()), RecordBytes(loaded));
        }
        EXPECT_EQ(model.Send().nFailed, 1); // the reference stayed: sent again
    }
}

TEST_F(HardwareSetupModelTest, AFailedLoadKeepsTheLiveViewsRecordAndIsNeverStored)
{
    // Stands for the record the live view already has. Camera 2 marks it, so an overwrite by the
    // failed load would show.
    m_context.m_HardwareSetup.byCamera[2] = 0x01;
    m_context.m_bHardwareSetupLoaded = 1;
    Open({"--refuse-setup", std::to_string(ST_cfgHardware), "--refuse-setup",
          std::to_string(ST_cfgExtMonitor)});
    const std::vector<BYTE> extBefore = Stored(ST_cfgExtMonitor);
    CHardwareSetupModel model(&Site(), TRUE);
    model.Load();
    EXPECT_FALSE(model.IsHardwareLoaded());
    EXPECT_FALSE(model.IsExtMonitorLoaded());
    EXPECT_FALSE(model.IsPresetsLoaded()); // the site offers no linked presets
    EXPECT_TRUE(m_context.IsHardwareSetupLoaded());
    EXPECT_EQ(m_context.GetHardwareSetup().byCamera[2], 0x01);
    model.Hardware().byCamera[0] = 0x01;
    model.ExtMonitor().nDwell = 4;
    // Hardware and external monitor were edited but never loaded, so Send leaves them out: no
    // failure is counted, and the stored file and the context stay as they were.
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_FALSE(result.Failed());
    EXPECT_EQ(Stored(ST_cfgExtMonitor), extBefore);
    EXPECT_EQ(m_context.GetHardwareSetup().byCamera[0], 0);
}

TEST_F(HardwareSetupModelTest, TheCapabilityWordsDecideTheExternalMonitor)
{
    // Boards 0x2003 and 0x2002 differ in bit 0 alone, and with that bit set the monitor is hidden
    // even without overlay. The last row adds a video-out word, which turns HasVout2 on and shows
    // the monitor although both overlay and the bit are set.
    const struct
    {
        std::vector<std::string> args;
        bool overlay, shown, vout2;
    } cases[] = {
        {{}, false, true, false},
        {{}, true, false, false},
        {{"--capability-boards", "0x2003"}, false, false, false},
        {{"--capability-boards", "0x2002"}, false, true, false},
        {{"--capability-boards", "0x2003", "--capability-video-out", "0x1003"}, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args.empty() ? "" : c.args.back());
        Restart(c.args);
        CHardwareSetupModel model(&Site(), TRUE);
        model.Load();
        // The model answers with BOOL, an int; the cast makes any nonzero answer equal to true.
        EXPECT_EQ(bool(model.ShowsExternalMonitor(c.overlay)), c.shown);
        EXPECT_EQ(bool(model.HasVout2()), c.vout2);
    }
}

TEST(HardwareSetupValues, RowsValuesAreStoredInTheirRanges)
{
    EXPECT_EQ(CHardwareSetupModel::CameraFlags(TRUE, TRUE), 0x11);
    EXPECT_EQ(CHardwareSetupModel::CameraFlags(FALSE, TRUE), 0x10);
    // 0x02 counts as on, so the test is not for bit 0 alone, while 0x10, the second flag by
    // itself, does not.
    EXPECT_TRUE(CHardwareSetupModel::IsCameraOn(0x02));
    EXPECT_FALSE(CHardwareSetupModel::IsCameraOn(0x10));
    // The index is the minute divided by 5 and held at 11: 7 gives 1 and reads back as 5, while
    // 200 gives 40, is cut to 11 and reads back as 55.
    const struct
    {
        int minute, index, stored;
    } minutes[] = {{0, 0, 0}, {4, 0, 0}, {5, 1, 5}, {7, 1, 5}, {55, 11, 55}, {200, 11, 55}};
    for (const auto& m : minutes)
    {
        SCOPED_TRACE(m.minute);
        EXPECT_EQ(CHardwareSetupModel::MinuteIndex(m.minute), m.index);
        EXPECT_EQ(CHardwareSetupModel::MinuteOfIndex(m.index), m.stored);
    }
    // Numbers typed are taken whole within their field's range, or refused: never clamped.
    const struct
    {
        const char* typed;
        long long least, most;
        bool taken;
    } numbers[] = {{"255", 0, 255, true},
                   {"300", 0, 255, false},
                   {"0", 0, 255, true},
                   {"-1", 0, 255, false},
                   {"", 0, 255, false},
                   {"12a", 0, 255, false},
                   {" 12", 0, 255, false},
                   {"4294967295", 0, 0xFFFFFFFFLL, true},
                   {"4294967296", 0, 0xFFFFFFFFLL, false},
                   {"99999999999999999999", 0, 0xFFFFFFFFLL, false}};
    for (const auto& n : numbers)
    {
        SCOPED_TRACE(n.typed);
        // A refused text must leave the target alone, which -7 shows, since no row yields it. The
        // last row is too large even for long long, so overflow in the conversion has to be
        // refused and not taken as a huge number.
        long long value = -7;
        EXPECT_EQ(bool(CHardwareSetupModel::ParseNumber(n.typed, n.least, n.most, &value)),
                  n.taken);
        EXPECT_EQ(value, n.taken ? std::strtoll(n.typed, nullptr, 10) : -7);
    }
    // The dwell shown stays whatever it is; one typed must be one the list offers.
    const struct
    {
        const char* typed;
        int32_t shown;
        bool taken;
        int32_t dwell;
    } dwells[] = {{"30", 30, true, 30}, {"-3", -3, true, -3}, {"10", 30, true, 10},
                  {"1", 30, true, 1},   {"0", 30, false, 0},  {"11", 30, false, 0},
                  {"999", 5, false, 0}, {"", 5, false, 0}};
    for (const auto& d : dwells)
    {
        SCOPED_TRACE(d.typed);
        // "-3" passes only because it equals the dwell shown. 1 and 10 pass as offered values, 0
        // and 11 do not, and a refusal leaves the 0 set here.
        int32_t dwell = 0;
        EXPECT_EQ(bool(CHardwareSetupModel::DwellToStore(d.typed, d.shown, &dwell)), d.taken);
        EXPECT_EQ(dwell, d.dwell);
    }
    // A name field as a site may fill it: fourteen bytes, no end.
    const char filled[14] = {'F', 'r', 'o', 'n', 't', ' ', 'd', 'o', 'o', 'r', ' ', 'c', 'a', 'm'};
    const char* const empty = "";
    const int name = CHardwareSetupModel::NAME_CHARS;
    EXPECT_TRUE(CHardwareSetupModel::TextFits("Front door ca", empty, 1, name));
    EXPECT_FALSE(CHardwareSetupModel::TextFits("Front door cam", empty, 1, name));
    // The limit counts bytes: the accented letter takes two in UTF-8, so these 13 characters need
    // 14.
    EXPECT_FALSE(CHardwareSetupModel::TextFits("Cam\xC3\xA9ra devant", empty, 1, 13)); // 13 chars
    // The field's own text, however long the site wrote it, is kept as it stands.
    EXPECT_TRUE(CHardwareSetupModel::TextFits("Front door cam", filled, sizeof filled, name));
    const struct
    {
        const char* text;
        int chars;
        const char* kept;
    } texts[] = {{"Front door cam", 13, "Front door ca"},
                 {"Sensor12", 7, "Sensor1"},
                 {"Caf\xC3\xA9s", 4, "Caf"}, // a character is never split
                 {"", 7, ""}};
    for (const auto& t : texts)
    {
        SCOPED_TRACE(t.text);
        char field[14];
        // Filling the field first makes a missing terminator visible; 13 bytes of text leave the
        // 14th for it. With a limit of 4 the accented word keeps 3 bytes, since its next letter
        // would need the 4th and 5th.
        std::memset(field, 'x', sizeof field);
        CHardwareSetupModel::StoreText(field, sizeof field, t.text, t.chars);
        EXPECT_STREQ(field, t.kept);
    }
    char full[4] = {'a', 'b', 'c', 'd'}; // no terminator: read within the field
    EXPECT_STREQ(CHardwareSetupModel::FieldText(full, sizeof full), "abcd");
}

TEST(HardwareSetupValues, PresetsFollowTheReceiversTable)
{
    // Codes with presets do not form one range: 27 and 91 have them, 89 between them does not. A
    // negative code must give false too.
    const struct
    {
        int code;
        bool presets;
    } cases[] = {{0, false},  {4, true},  {20, true},  {27, true},
                 {89, false}, {91, true}, {92, false}, {-1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(bool(HasPtzPresets(c.code)), c.presets);
    }
}

TEST(HardwareSetupValues, CameraCountsOfTheSiteModels)
{
    // 1004, 1008 and 1016 end in their camera count, but 2000 gives 16 and 4000 gives 4, so the
    // digits alone do not decide. 1032 gives 32 only where 32 cameras are supported and otherwise
    // stays at 16.
    const struct
    {
        int model;
        BOOL supports32;
        int cameras;
    } cases[] = {{1004, TRUE, 4},   {4000, FALSE, 4}, {1008, TRUE, 8}, {1016, TRUE, 16},
                 {1032, FALSE, 16}, {1032, TRUE, 32}, {2000, TRUE, 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        EXPECT_EQ(SetupPageCameraCount(c.model, c.supports32), c.cameras);
    }
}
} // namespace
