// The modem page's records against the simulator: the emergency block, the hardware record's
// call-out fields and the stream bandwidth stored byte for byte, what the page does not show
// kept as loaded, the bandwidth list of each site version, edits checked before any is kept,
// refused stores sent again and records that did not load never sent.
#include "RecordBytes.h"
#include "SetupSiteFixture.h"
#include "WaitUntil.h"

#include "devicesetup/ModemSetupModel.h"
#include "setup/SetupManager.h"
#include "session/SiteModelCameras.h"

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Model = CModemSetupModel;
using Bytes = std::vector<BYTE>;

TEST(ModemSetupRulesTest, BandwidthIndexAndCodeByTheSitesList)
{
    const struct
    {
        Model::BandwidthList list;
        int index, code; // index -> code, and code -> index where both are given
    } pairs[] = {
        {Model::LIST_FULL, 0, 8},   {Model::LIST_FULL, 2, 10},  {Model::LIST_FULL, 3, 6},
        {Model::LIST_FULL, 4, 7},   {Model::LIST_FULL, 5, 0},   {Model::LIST_FULL, 10, 5},
        {Model::LIST_MIDDLE, 0, 6}, {Model::LIST_MIDDLE, 1, 7}, {Model::LIST_MIDDLE, 2, 0},
        {Model::LIST_MIDDLE, 7, 5}, {Model::LIST_OLDER, 0, 0},  {Model::LIST_OLDER, 5, 5},
    };
    for (const auto& p : pairs)
    {
        SCOPED_TRACE(::testing::Message() << p.list << " " << p.index << " " << p.code);
        EXPECT_EQ(Model::BandwidthCodeFromIndex(p.index, p.list), p.code);
        EXPECT_EQ(Model::BandwidthIndexFromCode(p.code, p.list), p.index);
    }
    // Codes a list does not offer, and indexes past it, stand for nothing.
    const struct
    {
        Model::BandwidthList list;
        int code;
    } absent[] = {{Model::LIST_MIDDLE, 8},
                  {Model::LIST_MIDDLE, 10},
                  {Model::LIST_OLDER, 6},
                  {Model::LIST_FULL, 11},
                  {Model::LIST_FULL, -1}};
    for (const auto& a : absent)
        EXPECT_EQ(Model::BandwidthIndexFromCode(a.code, a.list), -1) << a.code;
    EXPECT_EQ(Model::BandwidthCodeFromIndex(-1, Model::LIST_FULL), -1);
    EXPECT_EQ(Model::BandwidthCodeFromIndex(8, Model::LIST_MIDDLE), -1);
    EXPECT_EQ(Model::BandwidthCodeFromIndex(6, Model::LIST_OLDER), -1);
    // Each list's texts stand in the order of its codes.
    const std::vector<CString> full = Model::BandwidthTexts(Model::LIST_FULL);
    ASSERT_EQ(full.size(), 11u);
    EXPECT_STREQ(full[0], "8 Kbps");
    EXPECT_STREQ(full[10], "No Limit");
    EXPECT_EQ(Model::BandwidthTexts(Model::LIST_MIDDLE).size(), 8u);
    EXPECT_STREQ(Model::BandwidthTexts(Model::LIST_MIDDLE)[0], "64 Kbps");
    EXPECT_EQ(Model::BandwidthTexts(Model::LIST_OLDER).size(), 6u);
}

TEST(ModemSetupRulesTest, SensorListNamesSensorsBetweenCommas)
{
    const struct
    {
        const char* text;
        DWORD sensors;
    } cases[] = {
        {"1,3,12,", 0x0805}, {"1,12,", 0x0801}, {"", 0},           {"16,", 0x8000},
        {"01,1 ,17,0,", 0},  {"2", 0x0002},     {",,5,,", 0x0010}, {"12,1", 0x0801},
    };
    for (const auto& c : cases)
    {
        char field[40] = {};
        std::strncpy(field, c.text, sizeof field - 1);
        EXPECT_EQ(Model::ParseSensorList(field, sizeof field), c.sensors) << c.text;
    }
    // A field without its zero is read only to its end.
    char full[40];
    std::memset(full, '1', sizeof full);
    EXPECT_EQ(Model::ParseSensorList(full, sizeof full), 0u);

    char field[40];
    std::memset(field, 'x', sizeof field);
    Model::FormatSensorList(0x0805, field, sizeof field);
    EXPECT_STREQ(field, "1,3,12,");
    EXPECT_EQ(field[39], 0); // the rest is cleared
    // All sixteen take 39 characters and their zero.
    Model::FormatSensorList(0xFFFF, field, sizeof field);
    EXPECT_EQ(std::strlen(field), 39u);
    EXPECT_EQ(Model::ParseSensorList(field, sizeof field), 0xFFFFu);
}

TEST(ModemSetupRulesTest, NumbersAddressesAndTransferTimesAreChecked)
{
    const struct
    {
        const char* text;
        bool valid;
    } phones[] = {{"", true},
                  {"0212345678", true},
                  {"02-123,45*#+", true},
                  {"1234567890123", true},
                  {"12345678901234", false},
                  {"02a1", false},
                  {"02\t1", false}};
    for (const auto& p : phones)
        EXPECT_EQ(bool(Model::IsValidPhone(p.text)), p.valid) << p.text;
    const struct
    {
        const char* text;
        bool valid;
    } addresses[] = {{"", true},           {"192.168.0.10", true},
                     {"0.0.0.0", true},    {"255.255.255.255", true},
                     {"256.1.1.1", false}, {"1.2.3", false},
                     {"1.2.3.4.5", false}, {"1..2.3", false},
                     {"1.2.3.", false},    {"a.b.c.d", false},
                     {"1.2.3.4 ", false},  {"0001.2.3.4", false}};
    for (const auto& a : addresses)
        EXPECT_EQ(bool(Model::IsValidAddress(a.text)), a.valid) << a.text;
    const struct
    {
        const char* text;
        bool valid;
        BYTE time;
    } times[] = {{"0", true, 0},    {"240", true, 240}, {"255", true, 255},
                 {"+7", true, 7},   {" 90 ", true, 90}, {"256", false, 0},
                 {"300", false, 0}, {"-5", false, 0},   {"99999999999", false, 0},
                 {"", false, 0},    {"abc", false, 0},  {"12x", false, 0},
                 {"-", false, 0}};
    for (const auto& t : times)
    {
        BYTE time = 77;
        EXPECT_EQ(bool(Model::ParseTransferTime(t.text, &time)), t.valid) << t.text;
        if (t.valid)
        {
            EXPECT_EQ(time, t.time) << t.text;
        }
    }
}

TEST(ModemSetupRulesTest, CameraCountBySiteModel)
{
    const struct
    {
        int model;
        BOOL supports32;
        int cameras;
    } cases[] = {{1004, FALSE, 4}, {4000, TRUE, 4},   {1008, TRUE, 8},  {1016, TRUE, 16},
                 {1032, TRUE, 32}, {1032, FALSE, 16}, {2000, TRUE, 16}, {0, TRUE, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(SetupPageCameraCount(c.model, c.supports32), c.cameras) << c.model;
}

class ModemSetupSiteTest : public SetupSiteFixture
{
protected:
    Bytes Stored(const char* name) const { return ReadAll<Bytes>(SiteFile(name)); }
    Bytes StoredRecord(int type) const
    {
        return Stored(SetupManager::GetFileNameFromTypeName(type));
    }
    void Restart(std::vector<std::string> args)
    {
        m_sim.Kill(SIGKILL);
        TearDown();
        SetUp();
        Open(std::move(args));
    }
    // The site's hardware record with a call-out set up: sensors 1 and 12, motion on cameras 2
    // and 21, a transfer time of 60, and every camera on.
    tagHWSETUP SeedHardware()
    {
        tagHWSETUP hw{};
        EXPECT_TRUE(Site().LoadSetup(ST_cfgHardware, &hw));
        for (BYTE& camera : hw.byCamera)
            camera = 0x01;
        std::strcpy(reinterpret_cast<char*>(hw.byEmergencySensor), "1,12,");
        hw.byTransferTime = 60;
        hw.dwEmergencyMotionMask = (1u << 1) | (1u << 20);
        EXPECT_TRUE(Site().SaveSetup(ST_cfgHardware, &hw));
        return hw;
    }
};

// Every edit reaches the site in its own field; all other bytes are as the site had them.
TEST_F(ModemSetupSiteTest, EditsAreStoredByteForByte)
{
    Open();
    tagHWSETUP hw = SeedHardware();
    tagBACKTEL block{};
    std::memcpy(&block, Stored(Model::EMERGENCY_FILE).data(), sizeof block);
    tagSTREAMRATE rate{};
    ASSERT_TRUE(Site().LoadSetup(ST_cfgStreamRate, &rate));

    Model model(&Site(), 16, 16);
    ASSERT_TRUE(model.Load(nullptr));
    ASSERT_EQ(model.GetBandwidthList(), Model::LIST_FULL);
    Model::tagEDITS edits = model.GetShown();
    EXPECT_STREQ(edits.strPhone[0], "0212345678");
    EXPECT_EQ(edits.dwSensors, 0x0801u);
    EXPECT_EQ(edits.dwCameras, 0x0002u); // camera 21 is above the count
    EXPECT_STREQ(edits.strTransferTime, "60");
    EXPECT_EQ(edits.nBandwidthIndex, 10); // "No Limit"
    edits.strPhone[1] = "031-555,1";
    edits.strAddress[0] = "10.1.2.3";
    edits.bByPhone = TRUE;
    edits.dwSensors = 0x0005; // 1 and 3
    edits.dwCameras = 0x0009; // 1 and 4
    edits.strTransferTime = "120";
    edits.nBandwidthIndex = 0; // "8 Kbps"
    ASSERT_EQ(model.TakeEdits(edits), Model::FAULT_NONE);
    const CSetupPageModel::tagSENDRESULT result = model.Send();
    EXPECT_EQ(result.nStored, 3);
    EXPECT_FALSE(result.Failed());
    EXPECT_TRUE(model.WasHardwareStored());

    std::memset(block.szPhone2, 0, sizeof block.szPhone2);
    std::strcpy(block.szPhone2, "031-555,1");
    std::memset(block.szAddress1, 0, sizeof block.szAddress1);
    std::strcpy(block.szAddress1, "10.1.2.3");
    block.nByPhone = 1;
    EXPECT_EQ(Stored(Model::EMERGENCY_FILE), RecordBytes(block));
    std::memset(hw.byEmergencySensor, 0, sizeof hw.byEmergencySensor);
    std::strcpy(reinterpret_cast<char*>(hw.byEmergencySensor), "1,3,");
    hw.dwEmergencyMotionMask = 0x0009 | (1u << 20);
    hw.byTransferTime = 120;
    EXPECT_EQ(StoredRecord(ST_cfgHardware), RecordBytes(hw));
    EXPECT_EQ(RecordBytes(model.Hardware()), RecordBytes(hw));
    rate.nBandwidth = 8;
    EXPECT_EQ(StoredRecord(ST_cfgStreamRate), RecordBytes(rate));

    // Unchanged: the block and the record stay; the bandwidth goes on every Send.
    ASSERT_EQ(model.TakeEdits(model.GetShown()), Model::FAULT_NONE);
    const CSetupPageModel::tagSENDRESULT again = model.Send();
    EXPECT_EQ(again.nStored, 1);
    EXPECT_EQ(again.nUnchanged, 2);
    EXPECT_FALSE(model.WasHardwareStored());
}

// Sensors and cameras the page does not show, bytes after a field's zero and the transfer time
// beyond a byte: what the site had is kept, the time is clamped.
TEST_F(ModemSetupSiteTest, WhatThePageDoesNotShowIsKept)
{
    tagBACKTEL seeded{};
    std::memset(&seeded, 0x5A, sizeof seeded);
    std::strcpy(seeded.szPhone1, "0211");
    std::strcpy(seeded.szAddress2, "1.2.3.4");
    seeded.nByPhone = 7; // any nonzero: by phone
    const auto seedPath = m_dir / "backtel.seed";
    WriteAll(seedPath, std::string(reinterpret_cast<const char*>(&seeded), sizeof seeded));
    Open({"--seed-file", std::string(Model::EMERGENCY_FILE) + "=" + seedPath.string()});
    tagHWSETUP hw = SeedHardware();

    Model model(&Site(), 16, 8); // sensor 12 and camera 21 are not on the page
    ASSERT_TRUE(model.Load(nullptr));
    Model::tagEDITS edits = model.GetShown();
    EXPECT_EQ(edits.dwSensors, 0x0001u);
    edits.dwSensors = 0;
    edits.dwCameras = 0;
    edits.strTransferTime = "255";
    edits.strAddress[0] = "10.0.0.1";
    ASSERT_EQ(model.TakeEdits(edits), Model::FAULT_NONE);
    EXPECT_FALSE(model.Send().Failed());

    tagBACKTEL expected = seeded;
    std::memset(expected.szAddress1, 0, sizeof expected.szAddress1);
    std::strcpy(expected.szAddress1, "10.0.0.1");
    EXPECT_EQ(Stored(Model::EMERGENCY_FILE), RecordBytes(expected));
    std::memset(hw.byEmergencySensor, 0, sizeof hw.byEmergencySensor);
    std::strcpy(reinterpret_cast<char*>(hw.byEmergencySensor), "12,");
    hw.dwEmergencyMotionMask = 1u << 20;
    hw.byTransferTime = 255;
    EXPECT_EQ(StoredRecord(ST_cfgHardware), RecordBytes(hw));
}

// A refused edit keeps nothing of the Send: no field, no record.
TEST_F(ModemSetupSiteTest, ARefusedEditKeepsNothing)
{
    Open();
    Model model(&Site(), 4, 4);
    ASSERT_TRUE(model.Load(nullptr));
    const Bytes block = Stored(Model::EMERGENCY_FILE);
    const Bytes hardware = StoredRecord(ST_cfgHardware);
    const struct
    {
        const char* phone;
        const char* address;
        const char* time;
        Model::Fault fault;
    } cases[] = {{"02123456789012345", "10.0.0.1", "30", Model::FAULT_PHONE},
                 {"0299", "10.0.0.256", "30", Model::FAULT_ADDRESS},
                 {"0299", "10.0.0.1", "ten", Model::FAULT_TRANSFER_TIME},
                 {"0299", "10.0.0.1", "300", Model::FAULT_TRANSFER_TIME}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.phone);
        Model::tagEDITS edits = model.GetShown();
        edits.strPhone[0] = c.phone;
        edits.strAddress[1] = c.address;
        edits.strTransferTime = c.time;
        edits.dwSensors = 0x3;
        EXPECT_EQ(model.TakeEdits(edits), c.fault);
        EXPECT_EQ(model.Send().nStored, 1); // the bandwidth alone
        EXPECT_EQ(Stored(Model::EMERGENCY_FILE), block);
        EXPECT_EQ(StoredRecord(ST_cfgHardware), hardware);
    }
}

TEST_F(ModemSetupSiteTest, EachVersionHasItsBandwidthList)
{
    const struct
    {
        const char* version;
        Model::BandwidthList list;
    } cases[] = {{"4.110 Alpha11", Model::LIST_OLDER},
                 {"4.110 Alpha12", Model::LIST_MIDDLE},
                 {"4.130 Patch2 Alpha1", Model::LIST_MIDDLE},
                 {"4.130 Patch2 Alpha2", Model::LIST_FULL},
                 {"4.130 Alpha19", Model::LIST_MIDDLE}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        Restart({"--version", c.version});
        EXPECT_EQ(Model::BandwidthListOf(&Site()), c.list);
    }
}

// On each side of the versions that change the list (and of the one from which records travel
// in memory), the first entry is stored as its own code, beside a hardware edit.
TEST_F(ModemSetupSiteTest, EachVersionStoresTheChosenEntry)
{
    const struct
    {
        const char* version;
        int firstCode; // of the list's first entry
    } cases[] = {{"4.110 Alpha11", 0},
                 {"4.110 Alpha12", 6},
                 {"4.120 Alpha4", 6},
                 {"4.130 Patch2 Alpha1", 6},
                 {"4.130 Patch2 Alpha2", 8}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        Restart({"--version", c.version});
        tagHWSETUP hw{};
        ASSERT_TRUE(Site().LoadSetup(ST_cfgHardware, &hw));
        tagSTREAMRATE rate{};
        ASSERT_TRUE(Site().LoadSetup(ST_cfgStreamRate, &rate));
        Model model(&Site(), 4, 4);
        ASSERT_TRUE(model.Load(nullptr));
        Model::tagEDITS edits = model.GetShown();
        edits.nBandwidthIndex = 0;
        edits.dwCameras ^= 0x8;
        ASSERT_EQ(model.TakeEdits(edits), Model::FAULT_NONE);
        EXPECT_FALSE(model.Send().Failed());
        rate.nBandwidth = c.firstCode;
        EXPECT_EQ(StoredRecord(ST_cfgStreamRate), RecordBytes(rate));
        hw.dwEmergencyMotionMask ^= 0x8;
        EXPECT_EQ(StoredRecord(ST_cfgHardware), RecordBytes(hw));
    }
}

// A code the site's list has no entry for shows no selection and is stored again as it was,
// never replaced by "No Limit".
TEST_F(ModemSetupSiteTest, ACodeWithoutAnEntryIsKept)
{
    Open({"--version", "4.110 Alpha12"});
    tagSTREAMRATE rate{};
    rate.nBandwidth = 8;
    rate.byReserved[3] = 0x33;
    ASSERT_TRUE(Site().SaveSetup(ST_cfgStreamRate, &rate));
    Model model(&Site(), 4, 4);
    ASSERT_TRUE(model.Load(nullptr));
    EXPECT_EQ(model.GetShown().nBandwidthIndex, -1);
    ASSERT_EQ(model.TakeEdits(model.GetShown()), Model::FAULT_NONE);
    EXPECT_EQ(model.Send().nStored, 1);
    EXPECT_EQ(StoredRecord(ST_cfgStreamRate), RecordBytes(rate));
}

TEST_F(ModemSetupSiteTest, TheLineTypeComesFromTheModemRecord)
{
    Open({"--line-type", "4"});
    Model model(&Site(), 4, 4);
    ASSERT_TRUE(model.Load(nullptr));
    EXPECT_EQ(model.GetLineType(), Model::LINE_NOT_USED);
    // The modem record is never sent.
    const Bytes modem = StoredRecord(ST_cfgModem);
    ASSERT_EQ(model.TakeEdits(model.GetShown()), Model::FAULT_NONE);
    model.Send();
    EXPECT_EQ(StoredRecord(ST_cfgModem), modem);
    EXPECT_EQ(modem[8], 4);
    for (const char* bad : {"5", "-1", "x", "44"})
        EXPECT_FALSE(SiteSimProcess().Start({"--line-type", bad})) << bad;
}

// A record or file that did not come leaves the page incomplete and is never stored; a failed
// bandwidth load stores no bandwidth.
TEST_F(ModemSetupSiteTest, WhatDidNotLoadIsNeverStored)
{
    const struct
    {
        std::vector<std::string> args;
        bool complete, bandwidth, hardware;
    } cases[] = {
        {{"--refuse-setup", "9"}, false, true, true},
        {{"--refuse-file", Model::EMERGENCY_FILE}, false, true, true},
        {{"--refuse-setup", "2"}, false, true, false},
        {{"--refuse-setup", "23"}, true, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args[1]);
        Restart(c.args);
        tagHWSETUP fallback{};
        fallback.byCamera[2] = 0x01;
        fallback.dwEmergencyMotionMask = 0x4;
        Model model(&Site(), 4, 4);
        EXPECT_EQ(bool(model.Load(&fallback)), c.complete);
        EXPECT_EQ(bool(model.IsBandwidthLoaded()), c.bandwidth);
        if (!c.hardware) // shown, not sent
        {
            EXPECT_TRUE(model.IsCameraOn(2));
            EXPECT_FALSE(model.IsCameraOn(0));
            EXPECT_EQ(model.GetShown().dwCameras, 0x4u);
        }
        const Bytes block = Stored(Model::EMERGENCY_FILE);
        const Bytes hardware = StoredRecord(ST_cfgHardware);
        const Bytes rate = StoredRecord(ST_cfgStreamRate);
        Model::tagEDITS edits = model.GetShown();
        edits.strPhone[0] = "0200";
        edits.dwCameras ^= 0x1;
        edits.nBandwidthIndex = 1;
        ASSERT_EQ(model.TakeEdits(edits), Model::FAULT_NONE);
        const CSetupPageModel::tagSENDRESULT result = model.Send();
        EXPECT_FALSE(result.Failed());
        if (c.args[1] == Model::EMERGENCY_FILE)
        {
            EXPECT_EQ(Stored(Model::EMERGENCY_FILE), block);
        }
        if (!c.hardware)
        {
            EXPECT_EQ(StoredRecord(ST_cfgHardware), hardware);
        }
        if (!c.bandwidth)
        {
            EXPECT_EQ(StoredRecord(ST_cfgStreamRate), rate);
        }
    }
}

// The audit record follows a Send that stored something, and only such a Send.
TEST_F(ModemSetupSiteTest, TheAuditRecordFollowsAStore)
{
    const auto log = m_dir / "cmd.log";
    Open({"--refuse-setup", "23", "--command-log", log.string()});
    // The log options as the console reads them at connect: the site takes setup records.
    ASSERT_TRUE(m_session->LoadSetupFromSite(&m_session->m_LogOptions, ST_cfgLogOption));
    Model model(&Site(), 4, 4);
    ASSERT_TRUE(model.Load(nullptr));
    ASSERT_EQ(model.TakeEdits(model.GetShown()), Model::FAULT_NONE);
    EXPECT_EQ(model.Send().nStored, 0); // nothing changed, the bandwidth never came
    Model::tagEDITS edits = model.GetShown();
    edits.dwCameras ^= 0x1;
    ASSERT_EQ(model.TakeEdits(edits), Model::FAULT_NONE);
    EXPECT_EQ(model.Send().nStored, 1);
    auto audits = [&]
    {
        const std::string text = ReadAll(log);
        size_t count = 0;
        for (size_t at = text.find("message=Modem setup change"); at != std::string::npos;
             at = text.find("message=Modem setup change", at + 1))
            ++count;
        return count;
    };
    EXPECT_TRUE(WaitUntil([&] { return audits() > 0; })) << ReadAll(log);
    EXPECT_EQ(audits(), 1u);
}

// A store the site refused is reported and offered again by the next Send.
TEST_F(ModemSetupSiteTest, ARefusedStoreIsSentAgain)
{
    const struct
    {
        std::vector<std::string> args;
    } cases[] = {{{"--refuse-store", "2"}},
                 {{"--refuse-store", "23"}},
                 {{"--refuse-upload", Model::EMERGENCY_FILE}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args[1]);
        Restart(c.args);
        Model model(&Site(), 4, 4);
        ASSERT_TRUE(model.Load(nullptr));
        Model::tagEDITS edits = model.GetShown();
        // The data folder lives on across the restarts: every case changes what the last left.
        edits.strPhone[0] += "1";
        edits.dwSensors ^= 0x2;
        ASSERT_EQ(model.TakeEdits(edits), Model::FAULT_NONE);
        EXPECT_EQ(model.Send().nFailed, 1);
        EXPECT_FALSE(model.WasHardwareStored() && c.args[1] == "2");
        ASSERT_EQ(model.TakeEdits(model.GetShown()), Model::FAULT_NONE);
        EXPECT_EQ(model.Send().nFailed, 1); // still owed to the site
    }
}
} // namespace
