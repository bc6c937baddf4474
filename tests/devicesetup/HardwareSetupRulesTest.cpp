// The hardware pages' decisions without a window, against a scripted site: what each row shows
// of its record and what it stores back, which rows, bars and lists a site's counts and records
// leave, the receivers' preset lists, the paging, the values refused, and that a page which
// changes nothing sends every record back byte for byte while one whose record did not load
// stores nothing.
#include "RecordBytes.h"
#include "ScriptedSite.h"
#include "TempFolder.h"

#include "devicesetup/HardwareSetupModel.h"
#include "devicesetup/PtzModelTable.h"
#include "setup/SetupManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using M = CHardwareSetupModel;
using Bytes = std::vector<BYTE>;

// A site that tells its capability words.
using CapableSite = ScriptedSite;

// Records as a site may hold them: the fields the rows show in the values the pages write, and
// every byte no page shows (reserved stretches, bytes after a text's end) patterned.
struct Seeds
{
    tagHWSETUP hw{};
    tagCONTROLOUTPUT out{};
    tagEXTMONITOR ext{};
    tagCAMPTZMODEL models{};
    tagSENSORPRESET presets{};

    Seeds()
    {
        Pattern(hw);
        Pattern(out);
        Pattern(presets);
        for (int c = 0; c < 32; ++c)
        {
            hw.byCamera[c] = c % 3 == 0 ? 0x11 : c % 3 == 1 ? 0x01 : 0x00;
            std::snprintf(hw.szCameraName[c], 8, "Cam %d", c + 1); // patterned bytes follow
            std::snprintf(hw.szCameraSensor[c], 8, "S%d", c);
            std::snprintf(hw.szCameraMotion[c], 8, "M%d", c);
            hw.nEmergencyPreset[c] = c % 4;
            models.entry[c] = {100 + c, c % 2 ? 20 : 95}; // 95: a code without a model text
        }
        std::memcpy(hw.szCameraName[5], "Fourteen bytes", 14); // no end inside its field
        for (int s = 0; s < 16; ++s)
        {
            hw.bySensorUse[s] = BYTE(s % 2);
            hw.bySensorType[s] = BYTE(s % 3 == 0);
            hw.bySensorOnHour[s] = BYTE(s);
            hw.bySensorOnMinute[s] = BYTE(5 * (s % 12));
            hw.bySensorOffHour[s] = BYTE(23 - s);
            hw.bySensorOffMinute[s] = 55;
            presets.byPreset[s] = BYTE(s % 11);
            std::snprintf(presets.szCameraText[s], 12, "Link %d", s);
        }
        hw.nAlarmUse = 1;
        for (int o = 0; o < 16; ++o)
        {
            out.byUse[o] = BYTE(o % 2);
            std::snprintf(out.szName[o], 10, "Relay %d", o + 1);
            out.byOnHour[o] = BYTE(o);
            out.byOnMinute[o] = BYTE(5 * (o % 12));
            out.byOffHour[o] = BYTE(o + 1);
            out.byOffMinute[o] = 0;
            out.bySensor[o] = BYTE(200 + o);
            out.dwWorkSeconds[o] = 4000000000u + unsigned(o);
        }
        // The monitor's bits of the cameras that are on only: a box of a camera that is off
        // stores none.
        DWORD mask = 0;
        for (int c = 0; c < 32; ++c)
            if (M::IsCameraOn(hw.byCamera[c]))
                mask |= DWORD(1) << c;
        ext = {mask, 7, 0x12345678u, -9, 1};
    }
    template <class T> static void Pattern(T& record)
    {
        auto* p = reinterpret_cast<BYTE*>(&record);
        for (size_t i = 0; i < sizeof record; ++i)
            p[i] = BYTE(i * 7 + 3);
    }
    void Into(ScriptedSite& site) const
    {
        site.m_records[ST_cfgHardware] = RecordBytes(hw);
        site.m_records[ST_cfgControlOutput] = RecordBytes(out);
        site.m_records[ST_cfgExtMonitor] = RecordBytes(ext);
        site.m_records[ST_cfgCamPtzModel] = RecordBytes(models);
        site.m_records[ST_cfgSensorPreset] = RecordBytes(presets);
    }
};

class HardwareSetupRulesTest : public ::testing::Test
{
protected:
    // A site of the model's cameras, 16 sensors and 16 outputs, of the newer or older page's
    // versions (the scripted site answers every version question alike).
    void MakeSite(int nSiteModel, bool bNewer, bool bLinkedPresets = true)
    {
        m_site = std::make_unique<CapableSite>(m_tmp.Path() / "remote");
        m_seeds.Into(*m_site);
        m_site->m_model.nSiteModel = nSiteModel;
        m_site->m_model.nSensors = 16;
        m_site->m_model.nOutputs = 16;
        m_site->m_bNewer = bNewer;
        if (bLinkedPresets)
            std::ofstream(m_tmp.Path() / "remote" / M::LINKED_PRESET_FILE) << "[preset]\n";
    }
    std::unique_ptr<M> Start(bool bNewer, BOOL bSupports32 = TRUE)
    {
        auto model = std::make_unique<M>(m_site.get(), bNewer);
        model->Start(model->ReadSiteCounts(bSupports32));
        model->Load();
        return model;
    }
    // Every shown row read back as it shows, the way the page reads its controls at Send.
    static void ReadBackAsShown(M& model)
    {
        for (int r = 0; r < model.ShownCameraRows(); ++r)
        {
            const M::tagCAMERAROW row = model.GetCameraRow(r);
            ASSERT_EQ(model.CheckCameraRow(r, row.strName, row.strSensor, row.strMotion), nullptr);
            CString shown; // the list shows the stored model, or none
            model.GetShownModel(r, &shown);
            model.ChooseModel(r, row.bPtz, shown);
            model.StoreCameraRow(r, row.bOn, row.bPtz, row.strName, row.strSensor, row.strMotion);
        }
        for (int r = 0; r < model.ShownSensorRows(); ++r)
        {
            const M::tagSENSORROW row = model.GetSensorRow(r);
            model.StoreSensorRow(r, row.bUse, row.bOpen);
            if (model.HasLinkRows())
            {
                const int e = model.GetSensorOffset() + r;
                ASSERT_EQ(model.CheckLinkRow(e, model.GetLinkText(e)), nullptr);
                model.StoreLinkRow(e, model.GetLinkPreset(e), model.GetLinkText(e));
            }
        }
        for (int s = 0; s < model.ShownSensorTimes(); ++s)
            model.StoreSensorTimes(s, model.GetSensorTimes(s));
        for (int r = 0; r < model.ShownOutputRows(); ++r)
        {
            const M::tagOUTPUTROW row = model.GetOutputRow(r);
            M::tagOUTPUTINPUT input;
            input.bUse = row.bUse;
            input.strName = row.strName;
            std::copy(std::begin(row.anTime), std::end(row.anTime), input.anTime);
            input.strSensor.Format("%u", row.nSensor);
            input.strSeconds.Format("%u", row.nSeconds);
            ASSERT_EQ(model.CheckOutputRow(r, input), nullptr);
            model.StoreOutputRow(r, input);
        }
        BOOL checked[16] = {};
        for (int k = 0; k < model.ShownExtBoxes(); ++k)
            checked[k] = model.GetExtBox(k).bChecked;
        ASSERT_EQ(model.CheckDwell(model.GetDwellText()), nullptr);
        model.StoreExternalMonitor(checked, model.GetDwellText(), model.GetVout2Selection());
        const int32_t alarm = model.GetShownAlarmUse();
        model.StoreAlarmUse(alarm == 0, alarm == 1);
    }

    TempFolder m_tmp{"norvale-hwrules"};
    Seeds m_seeds;
    std::unique_ptr<CapableSite> m_site;
};

TEST_F(HardwareSetupRulesTest, CameraRowsShowTheFlagsAndStoreThePagesValues)
{
    const struct
    {
        BYTE flags;
        bool on, ptz;  // as the row shows them
        BYTE switched; // the row's switch pressed: the pages' values
    } cases[] = {{0x00, false, false, 0x01}, {0x01, true, false, 0x00}, {0x02, true, false, 0x00},
                 {0x11, true, true, 0x00},   {0x12, true, true, 0x00},  {0x10, false, false, 0x01},
                 {0xF0, false, false, 0x01}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.flags));
        MakeSite(1016, true);
        m_seeds.hw.byCamera[2] = c.flags;
        m_seeds.Into(*m_site);
        auto model = Start(true);
        const M::tagCAMERAROW row = model->GetCameraRow(2);
        EXPECT_EQ(row.nCamera, 2);
        EXPECT_EQ(bool(row.bOn), c.on);
        EXPECT_EQ(bool(row.bPtz), c.ptz);
        EXPECT_EQ(bool(row.bEditable), c.on); // the record loaded
        // Read back as shown, the byte goes back as it came, bits the row does not show too.
        model->StoreCameraRow(2, row.bOn, row.bPtz, row.strName, row.strSensor, row.strMotion);
        EXPECT_EQ(model->Hardware().byCamera[2], c.flags);
        model->StoreCameraRow(2, !row.bOn, FALSE, row.strName, row.strSensor, row.strMotion);
        EXPECT_EQ(model->Hardware().byCamera[2], c.switched);
        if (c.on) // the pan/tilt box changed alone
        {
            model->StoreCameraRow(2, TRUE, FALSE, row.strName, row.strSensor, row.strMotion);
            model->StoreCameraRow(2, TRUE, TRUE, row.strName, row.strSensor, row.strMotion);
            EXPECT_EQ(model->Hardware().byCamera[2], 0x11);
        }
    }
    // Without the hardware record nothing of a row takes an edit.
    MakeSite(1016, true);
    m_site->m_refuseLoad.insert(ST_cfgHardware);
    auto model = Start(true);
    EXPECT_FALSE(model->GetCameraRow(0).bEditable);
    EXPECT_FALSE(model->GetSensorRow(0).bEnabled);
    EXPECT_EQ(model->GetShownAlarmUse(), -1);
    EXPECT_EQ(model->CheckCameraRow(0, std::string(40, 'x').c_str(), "", ""), nullptr);
}

TEST_F(HardwareSetupRulesTest, CountsDecideTheRowsBarsAndBoxes)
{
    const struct
    {
        int siteModel;
        BOOL supports32;
        bool newer;
        int cameras;
        bool cameraBar, sensorBar, outputBar, extBar;
        int extBoxes;
    } cases[] = {
        {1004, TRUE, true, 4, false, false, false, false, 4},
        {4000, TRUE, false, 4, false, false, false, true, 4},
        {1008, TRUE, true, 8, false, false, false, false, 8},
        {1016, TRUE, true, 16, true, true, true, false, 16},
        {1016, TRUE, false, 16, true, true, true, true, 16}, // the older page keeps its bar
        {1032, FALSE, true, 16, true, true, true, false, 16},
        {1032, TRUE, true, 32, true, true, true, true, 16},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.siteModel << (c.newer ? " newer" : " older"));
        MakeSite(c.siteModel, c.newer);
        auto model = Start(c.newer, c.supports32);
        EXPECT_EQ(model->GetCameraCount(), c.cameras);
        EXPECT_EQ(model->ShownCameraRows(), std::min(c.cameras, 8));
        EXPECT_EQ(bool(model->IsCameraRowShown(c.cameras - 1)), true);
        EXPECT_EQ(bool(model->IsCameraRowShown(c.cameras)), false);
        EXPECT_EQ(bool(model->ShowsCameraBar()), c.cameraBar);
        EXPECT_EQ(bool(model->ShowsSensorBar()), c.sensorBar);
        EXPECT_EQ(bool(model->ShowsOutputBar()), c.outputBar);
        EXPECT_EQ(bool(model->ShowsExtMonitorBar()), c.extBar);
        EXPECT_EQ(model->ShownExtBoxes(), c.extBoxes);
        EXPECT_TRUE(model->IsSendEnabledAtStart());
        EXPECT_FALSE(model->OtherRecordsNotLoaded());
    }
    // Fewer than 16 sensors or outputs: their bars go, and no row beyond the count is read.
    MakeSite(1016, true);
    m_site->m_model.nSensors = 8;
    m_site->m_model.nOutputs = 4;
    auto model = Start(true);
    EXPECT_FALSE(model->ShowsSensorBar());
    EXPECT_FALSE(model->ShowsOutputBar());
    EXPECT_EQ(model->ShownOutputRows(), 4);
    EXPECT_FALSE(model->IsOutputRowShown(4));
    EXPECT_FALSE(model->CanPageSensors(TRUE, 0));
    // Without the hardware record every bar goes; without the outputs their bar.
    MakeSite(1032, true);
    m_site->m_refuseLoad.insert(ST_cfgControlOutput);
    model = Start(true);
    EXPECT_TRUE(model->ShowsCameraBar());
    EXPECT_FALSE(model->ShowsOutputBar());
    m_site->m_refuseLoad.insert(ST_cfgHardware);
    model = Start(true);
    EXPECT_FALSE(model->ShowsCameraBar() || model->ShowsSensorBar() || model->ShowsOutputBar() ||
                 model->ShowsExtMonitorBar());
}

TEST_F(HardwareSetupRulesTest, GroupsPageByEightThroughTheSitesItems)
{
    struct Step
    {
        int position, firstCamera;
    };
    const struct
    {
        int siteModel;
        std::vector<Step> steps; // each before paging forward from the first page
    } cases[] = {{1032, {{0, 0}, {11, 8}, {22, 16}, {32, 24}, {32, 24}}},
                 {1016, {{0, 0}, {16, 8}, {16, 8}}},
                 {1008, {{0, 0}, {0, 0}}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.siteModel);
        MakeSite(c.siteModel, true);
        auto model = Start(true);
        EXPECT_FALSE(model->CanPageCameras(FALSE, 0)); // nothing before the first page
        for (const Step& step : c.steps)
        {
            EXPECT_EQ(model->GetCameraBarPosition(), step.position);
            EXPECT_EQ(model->GetCameraRow(0).nCamera, step.firstCamera);
            if (model->CanPageCameras(TRUE, model->GetCameraBarPosition()))
                model->PageCameras(TRUE);
        }
    }
    MakeSite(1032, true);
    auto model = Start(true);
    ASSERT_TRUE(model->CanPageSensors(TRUE, 0));
    EXPECT_FALSE(model->CanPageSensors(FALSE, 0));
    model->PageSensors(TRUE);
    EXPECT_EQ(model->GetSensorBarPosition(), M::ROW_BAR_END);
    EXPECT_EQ(model->GetSensorRow(0).nSensor, 8);
    EXPECT_FALSE(model->CanPageSensors(TRUE, model->GetSensorBarPosition()));
    model->PageOutputs(TRUE);
    EXPECT_EQ(model->GetOutputRow(7).nOutput, 15);
    ASSERT_TRUE(model->CanPageExtMonitor(TRUE));
    model->PageExtMonitor(TRUE);
    EXPECT_EQ(model->GetExtBarPosition(), 1);
    EXPECT_EQ(model->GetExtBox(0).nCamera, 16);
    EXPECT_FALSE(model->CanPageExtMonitor(TRUE));
    EXPECT_STREQ(M::ExtBoxCaption("Cam", 16), "Cam17");
    EXPECT_STREQ(M::ExtBoxCaption("Cam", 2), "Cam 3");
}

// The preset list by each camera's receiver: its preset count, a stored preset beyond it, another
// receiver chosen, a code without a model text kept, the sites before presets.
TEST_F(HardwareSetupRulesTest, PresetListsFollowTheReceiverAndTheVersion)
{
    auto name = [](int code)
    {
        CString text;
        GetPtzModelName(unsigned(code), text);
        return text;
    };
    const struct
    {
        const char* what;
        int loadedCode;
        int32_t stored;
        const char* chosen; // the model list's text; empty: none selected
        BOOL ptz;
        bool presetVersion;
        bool modelEnabled, presetEnabled;
        int presets, selected, codeAfter;
    } cases[] = {
        {"7 presets, 9 stored", 27, 9, "", TRUE, true, true, true, 7, 0, 27},
        {"10 presets, 3 stored", 20, 3, "", TRUE, true, true, true, 10, 3, 20},
        {"another receiver", 27, 3, "", TRUE, true, true, true, 10, 0, 20},
        {"no model text", 95, 2, "", TRUE, true, true, false, 0, 0, 95},
        {"no presets", 0, 2, "", TRUE, true, true, false, 0, 0, 0},
        {"before presets", 20, 3, "", TRUE, false, true, false, 0, 0, 20},
        {"P/T off", 20, 3, "", FALSE, true, false, false, 10, 3, 20},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeSite(1016, true);
        m_seeds.models.entry[0].nProtocol = c.loadedCode;
        m_seeds.hw.nEmergencyPreset[0] = c.stored;
        m_seeds.Into(*m_site);
        auto model = Start(true);
        if (!c.presetVersion)
        {
            m_site->m_bNewer = FALSE; // older than the preset version
            model->Start(model->ReadSiteCounts(TRUE));
        }
        CString shown;
        const bool known = model->GetShownModel(0, &shown);
        EXPECT_EQ(known, !name(c.loadedCode).IsEmpty());
        // The list shows the stored model, or for "another receiver" the operator's choice.
        const CString chosen = std::string(c.what) == "another receiver" ? name(20)
                               : known                                   ? shown
                                                                         : CString();
        const M::tagPRESETLIST list = model->ChooseModel(0, c.ptz, chosen);
        EXPECT_EQ(bool(list.bModelEnabled), c.modelEnabled);
        EXPECT_EQ(bool(list.bPresetEnabled), c.presetEnabled);
        EXPECT_EQ(list.nPresets, c.presets);
        EXPECT_EQ(list.nSelected, c.selected);
        EXPECT_EQ(model->Models().entry[0].nProtocol, c.codeAfter);
        EXPECT_EQ(model->Hardware().nEmergencyPreset[0], c.stored); // only a pick changes it
    }
    // A pick: the index, none for one beyond the lists.
    MakeSite(1016, true);
    auto model = Start(true);
    const struct
    {
        int index, stored;
    } picks[] = {{4, 4}, {11, 11}, {12, 0}, {-1, 0}};
    for (const auto& p : picks)
    {
        model->ChooseEmergencyPreset(1, p.index);
        EXPECT_EQ(model->Hardware().nEmergencyPreset[1], p.stored) << p.index;
    }
    // Without the model table no model is shown and the lists take nothing.
    m_site->m_refuseLoad.insert(ST_cfgCamPtzModel);
    model = Start(true);
    CString shown;
    EXPECT_FALSE(model->GetShownModel(1, &shown));
    EXPECT_FALSE(model->AreModelsEditable());
    EXPECT_FALSE(model->ChooseModel(1, TRUE, name(20)).bModelEnabled);
    EXPECT_TRUE(model->OtherRecordsNotLoaded());
}

TEST_F(HardwareSetupRulesTest, OutputRowsShowAndStoreTheirValues)
{
    MakeSite(1016, true);
    m_seeds.out.byOnMinute[0] = 7; // shows "05"
    m_seeds.out.byOffHour[0] = 24; // no item stands for it
    m_seeds.out.byOnHour[1] = 200;
    m_seeds.Into(*m_site);
    auto model = Start(true);
    const M::tagOUTPUTROW row = model->GetOutputRow(0);
    EXPECT_EQ(row.anTime[M::TIME_ON_MINUTE], 1);
    EXPECT_EQ(row.anTime[M::TIME_OFF_HOUR], -1);
    EXPECT_EQ(row.nSensor, 200u);
    EXPECT_EQ(row.nSeconds, 4000000000u);
    EXPECT_TRUE(row.bEnabled);
    M::tagOUTPUTINPUT input;
    std::copy(std::begin(row.anTime), std::end(row.anTime), input.anTime);
    input.strName = "Siren";
    input.strSensor = "255";
    input.strSeconds = "4294967295";
    input.bUse = TRUE;
    ASSERT_EQ(model->CheckOutputRow(0, input), nullptr);
    model->StoreOutputRow(0, input);
    const tagCONTROLOUTPUT& out = model->Outputs();
    EXPECT_EQ(out.byOnMinute[0], 5); // written back as shown
    EXPECT_EQ(out.byOffHour[0], 24); // a list without a selection keeps it
    EXPECT_STREQ(out.szName[0], "Siren");
    EXPECT_EQ(out.bySensor[0], 255);
    EXPECT_EQ(out.dwWorkSeconds[0], 4294967295u);
    EXPECT_EQ(out.byUse[0], 1);
    EXPECT_EQ(model->GetOutputRow(1).anTime[M::TIME_ON_HOUR], -1);

    // What a field cannot hold is refused by its own text, the first one found.
    const struct
    {
        const char *name, *sensor, *seconds, *key;
    } refused[] = {
        {"Twenty characters!!!", "1", "1", M::TEXT_TOO_LONG_KEY},
        {"Horn", "256", "1", M::INVALID_OUTPUT_SENSOR_KEY},
        {"Horn", "", "1", M::INVALID_OUTPUT_SENSOR_KEY},
        {"Horn", "-1", "1", M::INVALID_OUTPUT_SENSOR_KEY},
        {"Horn", "1", "4294967296", M::INVALID_WORK_TIME_KEY},
        {"Horn", "1", "1x", M::INVALID_WORK_TIME_KEY},
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.key);
        M::tagOUTPUTINPUT bad;
        bad.strName = r.name;
        bad.strSensor = r.sensor;
        bad.strSeconds = r.seconds;
        EXPECT_STREQ(model->CheckOutputRow(1, bad), r.key);
    }
    // The site's own name, however long it wrote it, is no refusal.
    std::memset(m_seeds.out.szName[2], 'n', 20);
    m_seeds.Into(*m_site);
    model = Start(true);
    M::tagOUTPUTINPUT own;
    own.strName = model->GetOutputRow(2).strName;
    own.strSensor = "1";
    own.strSeconds = "1";
    EXPECT_EQ(own.strName.GetLength(), 20);
    EXPECT_EQ(model->CheckOutputRow(2, own), nullptr);
}

TEST_F(HardwareSetupRulesTest, SensorRowsTheirTimesAndLinkedPresets)
{
    // The older page of the oldest sites: times of sensors 1 to 8 up to the count.
    MakeSite(1004, false);
    m_site->m_bNewer = FALSE; // before the alarm radios
    m_site->m_version = "4.010";
    m_site->m_model.nSensors = 4;
    m_seeds.hw.bySensorOnMinute[0] = 7;
    m_seeds.hw.bySensorOffHour[1] = 24;
    m_seeds.Into(*m_site);
    auto model = Start(false);
    EXPECT_TRUE(model->HasSensorTimes());
    EXPECT_EQ(model->ShownSensorTimes(), 4);
    M::tagSENSORTIMES times = model->GetSensorTimes(0);
    EXPECT_EQ(times.anIndex[M::TIME_ON_MINUTE], 1);
    model->StoreSensorTimes(0, times);
    EXPECT_EQ(model->Hardware().bySensorOnMinute[0], 5);
    times = model->GetSensorTimes(1);
    EXPECT_EQ(times.anIndex[M::TIME_OFF_HOUR], -1);
    times.anIndex[M::TIME_ON_HOUR] = 7;
    model->StoreSensorTimes(1, times);
    EXPECT_EQ(model->Hardware().bySensorOffHour[1], 24);
    EXPECT_EQ(model->Hardware().bySensorOnHour[1], 7);
    EXPECT_FALSE(model->HasLinkRows());
    EXPECT_EQ(model->CheckLinkRow(0, std::string(200, 'x').c_str()), nullptr);

    // Later sites: the alarm radios, no times.
    m_site->m_bNewer = TRUE;
    m_site->m_version = "4.010 Patch 2";
    model = Start(false);
    EXPECT_FALSE(model->HasSensorTimes());
    EXPECT_EQ(model->ShownSensorTimes(), 0);
    EXPECT_EQ(model->GetShownAlarmUse(), 1);
    const struct
    {
        BOOL use, notUse;
        int32_t stored;
    } radios[] = {{TRUE, FALSE, 0}, {FALSE, TRUE, 1}, {FALSE, FALSE, -1}};
    for (const auto& r : radios)
    {
        model->StoreAlarmUse(r.use, r.notUse);
        EXPECT_EQ(model->Hardware().nAlarmUse, r.stored);
    }

    // The newer page: a sensor row and its linked preset.
    MakeSite(1016, true);
    m_seeds.presets.byPreset[3] = 11; // no list item stands for it
    m_seeds.Into(*m_site);
    model = Start(true);
    const M::tagSENSORROW row = model->GetSensorRow(3);
    EXPECT_TRUE(row.bUse);
    EXPECT_TRUE(row.bOpen);
    EXPECT_STREQ(M::ContactKey(row.bOpen), "_IDS_NORMAL_OPEN");
    EXPECT_STREQ(M::ContactKey(FALSE), "_IDS_NORMAL_CLOSE");
    model->StoreSensorRow(3, FALSE, TRUE);
    EXPECT_EQ(model->Hardware().bySensorUse[3], 0);
    EXPECT_EQ(model->Hardware().bySensorType[3], 1);
    EXPECT_EQ(model->GetLinkPreset(3), -1);
    model->StoreLinkRow(3, -1, "Gate");
    EXPECT_EQ(model->Presets().byPreset[3], 11); // no selection keeps the byte
    EXPECT_STREQ(model->Presets().szCameraText[3], "Gate");
    EXPECT_TRUE(model->IsLinkRowEditable(TRUE));
    EXPECT_FALSE(model->IsLinkRowEditable(FALSE));
    EXPECT_STREQ(model->CheckLinkRow(3, std::string(100, 'x').c_str()), M::TEXT_TOO_LONG_KEY);
    EXPECT_EQ(model->CheckLinkRow(3, std::string(99, 'x').c_str()), nullptr);
    // Without "LNKPST.ini" the rows take nothing.
    std::filesystem::remove(m_tmp.Path() / "remote" / M::LINKED_PRESET_FILE);
    model = Start(true);
    EXPECT_FALSE(model->IsLinkRowEditable(TRUE));
}

TEST_F(HardwareSetupRulesTest, ExternalMonitorBoxesDwellAndVout2)
{
    const struct
    {
        bool newer;
        BYTE flags;
        bool usable;
    } flags[] = {{true, 0x01, true},  {true, 0x10, false},  {true, 0x00, false},
                 {false, 0x10, true}, {false, 0x00, false}, {false, 0x02, true}};
    for (const auto& f : flags)
    {
        SCOPED_TRACE(::testing::Message() << int(f.flags) << (f.newer ? " newer" : " older"));
        MakeSite(1016, f.newer);
        m_seeds.hw.byCamera[0] = f.flags;
        m_seeds.ext.dwCameraMask = 0xFFFFFFFFu;
        m_seeds.Into(*m_site);
        auto model = Start(f.newer);
        const M::tagEXTBOX box = model->GetExtBox(0);
        EXPECT_EQ(bool(box.bEnabled), f.usable);
        EXPECT_EQ(bool(box.bChecked), f.usable);
        // A checked box of a camera the monitor cannot take is not stored: the site's bit goes
        // back as it came, until the operator switches the camera off.
        BOOL checked[16];
        std::fill(std::begin(checked), std::end(checked), TRUE);
        model->StoreExternalMonitor(checked, "7", 0);
        EXPECT_EQ(model->ExtMonitor().dwCameraMask & 1, 1u);
        EXPECT_EQ(model->ExtMonitor().dwCameraMask >> 16, 0xFFFFu); // cameras not shown stay
        if (M::IsCameraOn(f.flags))
        {
            const M::tagCAMERAROW row = model->GetCameraRow(0);
            model->StoreCameraRow(0, FALSE, FALSE, row.strName, row.strSensor, row.strMotion);
            model->StoreExternalMonitor(checked, "7", 0);
            EXPECT_EQ(model->ExtMonitor().dwCameraMask & 1, 0u);
        }
    }
    // The dwell: the time shown stays whatever it is; one typed must be one the list offers.
    MakeSite(1016, true);
    m_seeds.ext.dwCameraMask = 0xA5A5A5A5u;
    m_seeds.ext.nDwell = -3;
    m_seeds.Into(*m_site);
    auto model = Start(true);
    EXPECT_STREQ(model->GetDwellText(), "-3");
    EXPECT_EQ(model->CheckDwell("-3"), nullptr);
    EXPECT_STREQ(model->CheckDwell("0"), M::INVALID_DWELL_KEY);
    EXPECT_STREQ(model->CheckDwell("11"), M::INVALID_DWELL_KEY);
    EXPECT_EQ(model->CheckDwell("10"), nullptr);
    // No VOUT2 without the capability: the mode stays as loaded.
    EXPECT_FALSE(model->HasVout2());
    BOOL none[16] = {};
    model->StoreExternalMonitor(none, "10", 0);
    EXPECT_EQ(model->ExtMonitor().nDwell, 10);
    EXPECT_EQ(model->ExtMonitor().nVout2Mode, 1);

    const struct
    {
        DWORD board, videoOut;
        BOOL overlay;
        bool shown, vout2;
    } words[] = {{0, 0, FALSE, true, false},
                 {0, 0, TRUE, false, false},
                 {M::BOARD_NO_EXTERNAL_MONITOR, 0, FALSE, false, false},
                 {M::BOARD_NO_EXTERNAL_MONITOR, M::VIDEO_OUT_VOUT2, TRUE, true, true}};
    for (const auto& w : words)
    {
        SCOPED_TRACE(::testing::Message() << w.board << " " << w.videoOut << " " << w.overlay);
        MakeSite(1032, true);
        m_site->m_bCapability = true;
        m_site->m_capability.dwBoardType[0] = w.board;
        m_site->m_capability.dwVideoOut = w.videoOut;
        m_site->m_model.bOverlay = w.overlay;
        model = Start(true);
        EXPECT_EQ(bool(model->IsExtMonitorShown()), w.shown);
        EXPECT_EQ(bool(model->IsExtMonitorEditable()), w.shown);
        EXPECT_EQ(bool(model->ShowsExtMonitorBar()), w.shown);
        EXPECT_EQ(bool(model->HasVout2()), w.vout2);
        model->StoreExternalMonitor(none, "7", 0);
        // A monitor not shown is never read back; the VOUT2 mode only with its capability.
        EXPECT_EQ(model->ExtMonitor().nDwell, w.shown ? 7 : -3);
        EXPECT_EQ(model->ExtMonitor().nVout2Mode, w.vout2 ? 0 : 1);
        // Cameras 3, 6 and 9 are off: their bits go back as the site has them.
        EXPECT_EQ(model->ExtMonitor().dwCameraMask, w.shown ? 0xA5A50124u : 0xA5A5A5A5u);
    }
    // The older sites' page: only the overlay hides it, whatever the capability.
    MakeSite(1016, false);
    m_site->m_bCapability = true;
    m_site->m_capability.dwBoardType[0] = M::BOARD_NO_EXTERNAL_MONITOR;
    EXPECT_TRUE(Start(false)->IsExtMonitorShown());
    m_site->m_model.bOverlay = TRUE;
    EXPECT_FALSE(Start(false)->IsExtMonitorShown());
}

// Two Sends closer than the guard are one; the tick kept is never the "none" of 0.
TEST(HardwareSetupSendGuard, SecondSendWithinTheGuardDoesNothing)
{
    const struct
    {
        DWORD last, now;
        bool tooSoon;
    } cases[] = {{0, 5, false},
                 {1000, 1799, true},
                 {1000, 1800, false},
                 {0xFFFFFF00u, 0xFFFFFF10u, true}, // the guard's end beyond the wrap
                 {0xFFFFFF00u, 0x100u, true},      // the tick count wrapped
                 {0xFFFFFF00u, 0x300u, false}};
    for (const auto& c : cases)
        EXPECT_EQ(bool(M::IsSendTooSoon(c.last, c.now)), c.tooSoon) << c.last << " " << c.now;
    EXPECT_EQ(M::SendTick(0), 1u);
    EXPECT_EQ(M::SendTick(42), 42u);
}

// A page on which the operator changed nothing sends each record back byte for byte: the
// unchanged ones not at all, the linked presets (sent every time) as they came.
TEST_F(HardwareSetupRulesTest, AnUnchangedSendWritesBackTheSameBytes)
{
    for (const bool newer : {true, false})
    {
        SCOPED_TRACE(newer ? "newer" : "older");
        // Bytes the rows show other than as they hold them: flags with bits the rows do not
        // show, sensor and output bytes other than 0 and 1, monitor bits of cameras that are off.
        m_seeds.hw.byCamera[4] = 0x02;
        m_seeds.hw.byCamera[7] = 0x12;
        m_seeds.hw.byCamera[8] = newer ? 0x10 : 0x00;
        m_seeds.hw.bySensorUse[1] = 2;
        m_seeds.hw.bySensorType[2] = 0x80;
        m_seeds.out.byUse[3] = 2;
        m_seeds.ext.dwCameraMask = 0xFFFFFFFFu;
        MakeSite(1032, newer);
        if (!newer)
        {
            m_site->m_bNewer = FALSE; // the oldest sites: the sensor times too
            m_site->m_version = "4.010";
        }
        auto model = Start(newer);
        ASSERT_TRUE(model->IsHardwareLoaded() && model->IsOutputsLoaded());
        // Every page of every group, as an operator looking through them pages.
        for (int page = 0; page < 4; ++page)
        {
            ReadBackAsShown(*model);
            if (model->CanPageCameras(TRUE, model->GetCameraBarPosition()))
                model->PageCameras(TRUE);
            if (page == 1)
            {
                model->PageSensors(TRUE);
                model->PageOutputs(TRUE);
                model->PageExtMonitor(TRUE);
            }
        }
        const CSetupPageModel::tagSENDRESULT result = model->Send();
        EXPECT_FALSE(result.Failed());
        EXPECT_EQ(result.nStored, newer ? 1 : 0);
        EXPECT_EQ(m_site->m_stores, newer ? 1 : 0);
        EXPECT_EQ(m_site->m_audits.size(), newer ? 1u : 0u);
        EXPECT_EQ(m_site->m_records[ST_cfgHardware], RecordBytes(m_seeds.hw));
        EXPECT_EQ(m_site->m_records[ST_cfgControlOutput], RecordBytes(m_seeds.out));
        EXPECT_EQ(m_site->m_records[ST_cfgExtMonitor], RecordBytes(m_seeds.ext));
        EXPECT_EQ(m_site->m_records[ST_cfgCamPtzModel], RecordBytes(m_seeds.models));
        EXPECT_EQ(m_site->m_records[ST_cfgSensorPreset], RecordBytes(m_seeds.presets));
    }
}

// The newer page's hardware or output record refused at the load: Send stays off, and a Send
// all the same stores nothing of what did not load and writes no audit line.
TEST_F(HardwareSetupRulesTest, ARefusedLoadLeavesSendDisabledAndStoresNothing)
{
    for (const int refused : {int(ST_cfgHardware), int(ST_cfgControlOutput)})
    {
        SCOPED_TRACE(refused);
        MakeSite(1016, true, false);
        m_site->m_refuseLoad.insert(refused);
        auto model = Start(true);
        EXPECT_FALSE(model->IsSendEnabledAtStart());
        ReadBackAsShown(*model);
        model->StoreAlarmUse(TRUE, FALSE);
        model->Hardware().byCamera[1] = 0x11;
        std::strcpy(model->Outputs().szName[0], "Horn");
        const CSetupPageModel::tagSENDRESULT result = model->Send();
        EXPECT_FALSE(result.Failed());
        const int other = refused == ST_cfgHardware ? ST_cfgControlOutput : ST_cfgHardware;
        // Only the record that loaded and changed is stored.
        EXPECT_EQ(m_site->m_stores, 1);
        EXPECT_NE(m_site->m_records[other],
                  refused == ST_cfgHardware ? RecordBytes(m_seeds.out) : RecordBytes(m_seeds.hw));
        EXPECT_EQ(m_site->m_records[refused],
                  refused == ST_cfgHardware ? RecordBytes(m_seeds.hw) : RecordBytes(m_seeds.out));
    }
    // Neither loaded: nothing at all.
    MakeSite(1016, true, false);
    m_site->m_refuseLoad = {ST_cfgHardware, ST_cfgControlOutput};
    auto model = Start(true);
    EXPECT_FALSE(model->IsSendEnabledAtStart());
    model->Hardware().byCamera[1] = 0x11;
    EXPECT_EQ(model->Send().nStored, 0);
    EXPECT_EQ(m_site->m_stores, 0);
    EXPECT_TRUE(m_site->m_audits.empty());
    // The older page keeps Send on and sends what did load.
    MakeSite(1016, false, false);
    m_site->m_refuseLoad = {ST_cfgHardware};
    model = Start(false);
    EXPECT_TRUE(model->IsSendEnabledAtStart());
}
} // namespace

namespace
{
// The lists' texts stand at the indexes the rows show and store.
TEST(HardwareSetupLists, ListTextsStandAtTheIndexesTheRowsUse)
{
    const std::vector<CString> hours = M::HourTexts(), minutes = M::MinuteTexts();
    ASSERT_EQ(hours.size(), 24u);
    EXPECT_STREQ(hours[7], "07");
    EXPECT_STREQ(hours[23], "23");
    ASSERT_EQ(minutes.size(), 12u);
    for (int minute : {0, 5, 35, 55})
    {
        CString text;
        text.Format("%02d", minute);
        EXPECT_STREQ(minutes[size_t(M::MinuteIndex(minute))], text) << minute;
    }
    const std::vector<CString> dwell = M::DwellTexts();
    ASSERT_EQ(dwell.size(), 10u);
    EXPECT_STREQ(dwell.front(), "1");
    EXPECT_STREQ(dwell.back(), "10");
    const std::vector<CString> presets = M::PresetTexts(7);
    ASSERT_EQ(presets.size(), 8u);
    EXPECT_STREQ(presets[0], "NoUse");
    EXPECT_STREQ(presets[7], "Preset7");
    EXPECT_EQ(M::PresetTexts(0).size(), 1u);
    EXPECT_EQ(M::Vout2Texts(), (std::vector<CString>{"Division", "Full Screen"}));
    // Every receiver with a model text, each once: a text names one code.
    const std::vector<CString> models = M::ModelTexts();
    EXPECT_GT(models.size(), 80u);
    for (const CString& text : models)
    {
        int code = -1;
        ASSERT_FALSE(text.IsEmpty());
        ASSERT_EQ(GetPtzModelCode(text, &code), ptzmodel::RESULT_OK) << text.GetString();
        CString back;
        GetPtzModelName(unsigned(code), back);
        EXPECT_STREQ(back, text);
    }
}
} // namespace
