// The modem page's rules without a window or a simulator: the destination it shows for the
// block's choice and the site's line, the keypad's edits, the message of a refused edit, the
// counts it takes from the site and the toggles it shows; then the records against a scripted
// site: what did not load is reported and never stored, an unchanged Send writes the bandwidth
// back as it came and nothing else, and a hardware record the site took reaches the site context.
#include "RecordBytes.h"
#include "ScriptedSite.h"
#include "TempFolder.h"

#include "devicesetup/ModemSetupModel.h"
#include "setup/SetupRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using Model = CModemSetupModel;
using Bytes = std::vector<BYTE>;

TEST(ModemSetupShownTest, TheKeypadEditsItsField)
{
    const struct
    {
        const char* before;
        Model::KeypadKey key;
        int digit;
        const char* after;
    } cases[] = {
        {"", Model::KEY_DIGIT, 0, "0"},    {"02", Model::KEY_DIGIT, 9, "029"},
        {"02", Model::KEY_DASH, 0, "02-"}, {"02-", Model::KEY_BACK, 0, "02"},
        {"", Model::KEY_BACK, 0, ""},      {"0212", Model::KEY_DEL, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(Model::KeypadText(c.before, c.key, c.digit), c.after) << c.before;
}

TEST(ModemSetupShownTest, EachRefusedEditHasItsMessage)
{
    EXPECT_STREQ(Model::FaultMessageKey(Model::FAULT_PHONE), "_IDS_SETUP_INVALID_PHONE");
    EXPECT_STREQ(Model::FaultMessageKey(Model::FAULT_ADDRESS), "_IDS_STR_ENTER_IP");
    EXPECT_STREQ(Model::FaultMessageKey(Model::FAULT_TRANSFER_TIME),
                 "_IDS_SETUP_INVALID_TRANSFER_TIME");
    const std::vector<CString> times = Model::TransferTimeTexts();
    ASSERT_EQ(times.size(), 9u);
    EXPECT_STREQ(times.front(), "0");
    EXPECT_STREQ(times.back(), "240");
}

// A site that keeps what reaches its context.
class ModemSite : public ScriptedSite
{
public:
    using ScriptedSite::ScriptedSite;
    void KeepInSiteContext(int nType, const void* pRecord) override
    {
        m_kept.emplace_back(nType, Bytes(static_cast<const BYTE*>(pRecord),
                                         static_cast<const BYTE*>(pRecord) + sizeof(tagHWSETUP)));
    }
    std::vector<std::pair<int, Bytes>> m_kept;
};

class ModemScriptedSiteTest : public ::testing::Test
{
protected:
    // The site's records: the block's choice, the modem's line, eight cameras of which 1 and 3
    // are on and a bandwidth of 512 Kbps.
    void Seed(BOOL bByPhone, int nLineType)
    {
        tagBACKTEL block{};
        std::strcpy(block.szPhone1, "0212345678");
        std::strcpy(block.szAddress1, "10.0.0.9");
        block.byReserved[3] = 0x5A; // bytes the page never shows
        block.nByPhone = bByPhone ? 1 : 0;
        m_site.m_files[Model::EMERGENCY_FILE] = RecordBytes(block);
        tagMODEMSETUP modem{};
        modem.nLineType = nLineType;
        m_site.m_records[ST_cfgModem] = RecordBytes(modem);
        m_hardware.byCamera[0] = 0x01;
        m_hardware.byCamera[2] = 0x11;
        m_hardware.byCamera[5] = 0x10; // a head but no camera: off
        m_hardware.byTransferTime = 30;
        m_site.m_records[ST_cfgHardware] = RecordBytes(m_hardware);
        tagSTREAMRATE rate{};
        rate.nBandwidth = 1;
        rate.byReserved[0] = 0x33;
        m_site.m_records[ST_cfgStreamRate] = RecordBytes(rate);
        m_site.m_model.nSiteModel = 1008;
        m_site.m_model.nSensors = 8;
        m_site.m_model.hardware = m_hardware;
    }

    TempFolder m_tmp{"norvale-modem-shown"};
    ModemSite m_site{m_tmp.Path() / "remote"};
    tagHWSETUP m_hardware{};
};

TEST_F(ModemScriptedSiteTest, TheSiteTellsTheCountsAndTheFallbackRecord)
{
    Seed(TRUE, Model::LINE_PSTN);
    const Model::tagSITEFACTS facts = Model::ReadSiteFacts(&m_site, TRUE);
    EXPECT_EQ(facts.nCameras, 8);
    EXPECT_EQ(facts.nSensors, 8);
    EXPECT_EQ(RecordBytes(facts.hardware), RecordBytes(m_hardware));
    m_site.m_bKnowsModel = FALSE;
    const Model::tagSITEFACTS unknown = Model::ReadSiteFacts(&m_site, TRUE);
    EXPECT_EQ(unknown.nCameras, 16);
    EXPECT_EQ(unknown.nSensors, Model::LEAST_SENSORS);
    EXPECT_EQ(RecordBytes(unknown.hardware), RecordBytes(tagHWSETUP{}));
}

// Sensors up to the site's count; cameras up to its count that are on.
TEST_F(ModemScriptedSiteTest, TheTogglesShownFollowTheSite)
{
    Seed(TRUE, Model::LINE_PSTN);
    Model model(&m_site, 8, 8);
    ASSERT_TRUE(model.Load(nullptr));
    std::string sensors, cameras;
    for (int n = 0; n <= 17; ++n)
        sensors += model.IsSensorShown(n) ? '1' : '0';
    for (int n = 0; n <= 33; ++n)
        cameras += model.IsCameraShown(n) ? '1' : '0';
    EXPECT_EQ(sensors, "011111111000000000");
    EXPECT_EQ(cameras, "0101000000000000000000000000000000");
    // A site of fewer sensors still shows four.
    Model few(&m_site, 8, 2);
    EXPECT_TRUE(few.IsSensorShown(4));
    EXPECT_FALSE(few.IsSensorShown(5));
}

TEST_F(ModemScriptedSiteTest, TheDestinationShownFollowsTheBlockAndTheLine)
{
    const struct
    {
        BOOL byPhone;
        int line;
        Model::tagDESTINATION shown;
    } cases[] = {
        {TRUE, Model::LINE_PSTN, {TRUE, TRUE, TRUE, FALSE}},
        {FALSE, Model::LINE_PSTN, {TRUE, FALSE, FALSE, TRUE}},
        // Without a line the numbers wait for a destination to be chosen.
        {TRUE, Model::LINE_NOT_USED, {TRUE, TRUE, FALSE, FALSE}},
        {FALSE, Model::LINE_NOT_USED, {FALSE, FALSE, FALSE, FALSE}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.byPhone) + " " + std::to_string(c.line));
        Seed(c.byPhone, c.line);
        Model model(&m_site, 8, 8);
        ASSERT_TRUE(model.Load(nullptr));
        const Model::tagDESTINATION shown = model.GetShownDestination();
        EXPECT_EQ(shown.bShown, c.shown.bShown);
        EXPECT_EQ(shown.bByPhone, c.shown.bByPhone);
        EXPECT_EQ(shown.bPhonesEnabled, c.shown.bPhonesEnabled);
        EXPECT_EQ(shown.bAddressesEnabled, c.shown.bAddressesEnabled);
    }
    const Model::tagDESTINATION chosen = Model::Destination(FALSE);
    EXPECT_TRUE(chosen.bShown && !chosen.bByPhone && !chosen.bPhonesEnabled &&
                chosen.bAddressesEnabled);
}

TEST_F(ModemScriptedSiteTest, ARefusedLoadIsReportedAndNeverStored)
{
    Seed(TRUE, Model::LINE_PSTN);
    m_site.m_refuseLoad.insert(ST_cfgHardware);
    Model model(&m_site, 8, 8);
    EXPECT_FALSE(model.Load(&m_hardware));
    EXPECT_FALSE(model.IsComplete());
    EXPECT_TRUE(model.IsLoadFailed());
    Model::tagEDITS edits = model.GetShown();
    EXPECT_STREQ(edits.strTransferTime, "30"); // the fallback record is shown
    edits.strTransferTime = "60";
    edits.dwCameras = 0x5;
    ASSERT_EQ(model.TakeEdits(edits), Model::FAULT_NONE);
    model.Send();
    EXPECT_EQ(RecordBytes(model.Hardware()), RecordBytes(m_hardware));
    EXPECT_EQ(m_site.m_records[ST_cfgHardware], RecordBytes(m_hardware));
    EXPECT_TRUE(m_site.m_kept.empty());

    // Only the bandwidth missing: Send is offered, the page still says what did not come.
    m_site.m_refuseLoad = {ST_cfgStreamRate};
    Model noRate(&m_site, 8, 8);
    EXPECT_TRUE(noRate.Load(nullptr));
    EXPECT_TRUE(noRate.IsLoadFailed());
    EXPECT_EQ(noRate.GetShown().nBandwidthIndex, -1);
}

TEST_F(ModemScriptedSiteTest, AnUnchangedSendWritesBackTheSameBytes)
{
    Seed(FALSE, Model::LINE_PSTN);
    const auto records = m_site.m_records;
    const Bytes block = m_site.m_files[Model::EMERGENCY_FILE];
    Model model(&m_site, 8, 8);
    ASSERT_TRUE(model.Load(nullptr));
    EXPECT_FALSE(model.IsLoadFailed());
    ASSERT_EQ(model.TakeEdits(model.GetShown()), Model::FAULT_NONE);
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_EQ(result.nStored, 1); // the bandwidth goes on every Send
    EXPECT_EQ(m_site.m_stores, 1);
    EXPECT_EQ(m_site.m_records, records);
    EXPECT_EQ(m_site.m_files[Model::EMERGENCY_FILE], block);
    EXPECT_TRUE(m_site.m_kept.empty());

    // A hardware edit the site took reaches the site context; a refused one does not.
    Model::tagEDITS edits = model.GetShown();
    edits.strTransferTime = "90";
    m_site.m_refuseStore.insert(ST_cfgHardware);
    ASSERT_EQ(model.TakeEdits(edits), Model::FAULT_NONE);
    model.Send();
    EXPECT_TRUE(m_site.m_kept.empty());
    m_site.m_refuseStore.clear();
    model.Send();
    tagHWSETUP stored = m_hardware;
    stored.byTransferTime = 90;
    ASSERT_EQ(m_site.m_kept.size(), 1u);
    EXPECT_EQ(m_site.m_kept[0].first, int(ST_cfgHardware));
    EXPECT_EQ(m_site.m_kept[0].second, RecordBytes(stored));
    EXPECT_EQ(m_site.m_records[ST_cfgHardware], RecordBytes(stored));
}
} // namespace
