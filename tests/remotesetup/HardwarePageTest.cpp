// The hardware pages of current and older sites in a sheet of the test's own, driven by their
// controls against the simulator: edits on pages scrolled away still sent, the records the site
// keeps compared byte for byte, the sensor time columns of the oldest sites, a failed load and a
// refused store reported.
#include "RecordBytes.h"
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"

#include "afx/AfxQt.h"
#include "afx/CommCtrl.h"
#include "afx/PropertySheet.h"
#include "afx/WaitCursor.h"
#include "devicesetup/HardwareSetupPage.h"
#include "devicesetup/RemoteHardwareSetup.h"
#include "devicesetup/RemoteHardwareSetupEx.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/RemoteSetupSheetLink.h"
#include "lang/LangManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "setup/SetupManager.h"
#include "win/Path.h"

#include <QLineEdit>
#include <QTest>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using P = CHardwareSetupPage;

class HardwarePageTest : public PageSheetFixture
{
protected:
    void SetUp() override
    {
        PageSheetFixture::SetUp();
        g_pSiteContext = &m_context;
        CRemoteHardwareSetupEx::ForgetLastSend();
        CRemoteHardwareSetup::ForgetLastSend();
    }
    void TearDown() override
    {
        PageSheetFixture::TearDown();
        CRemoteHardwareSetupEx::ForgetLastSend();
        CRemoteHardwareSetup::ForgetLastSend();
    }
    // A box's text replaced as the operator types it, key by key (its limits apply).
    static void Type(CWnd& page, UINT id, const char* text)
    {
        CWnd* box = page.GetDlgItem(int(id));
        ASSERT_TRUE(box) << id;
        auto* field = AfxWidgetOf(box->m_hWnd)->findChild<QLineEdit*>();
        if (!field)
            field = qobject_cast<QLineEdit*>(AfxWidgetOf(box->m_hWnd));
        ASSERT_TRUE(field) << id;
        field->selectAll();
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Delete, QString(), Qt::NoModifier);
        for (QChar c : QString::fromUtf8(text))
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
    // A choice in a list as the mouse makes it: the selection, then the page hears of it.
    static void Choose(CWnd& page, UINT id, const char* text)
    {
        auto* list = static_cast<CComboBox*>(page.GetDlgItem(int(id)));
        ASSERT_TRUE(list) << id;
        ASSERT_NE(list->SelectString(-1, text), CB_ERR) << text;
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(list->m_hWnd));
    }
    static void Scroll(CWnd& page, UINT bar, UINT code)
    {
        page.SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0),
                         LPARAM(page.GetDlgItem(int(bar))->m_hWnd));
    }
    template <class T> T Stored(int type) const
    {
        T record{};
        const std::string bytes = ReadAll(SiteFile(SetupManager::GetFileNameFromTypeName(type)));
        EXPECT_EQ(bytes.size(), sizeof record);
        std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
        return record;
    }
    void SeedHardware(const tagHWSETUP& hw) const
    {
        fs::create_directories(m_dir / "data");
        WriteAll(SiteFile("HWSetup.dat"), RecordBytes(hw));
    }
};

// Edits on every group, some on camera and sensor pages scrolled away before Send: the site
// keeps exactly the loaded records with those edits.
TEST_F(HardwarePageTest, CurrentSitesPageSendsEditsOfEveryGroupByteForByte)
{
    m_context.m_nSiteModel = 1016; // 16 cameras
    m_context.m_nModelCode = 1;    // 16 sensors
    m_context.m_nCameraCount = 16; // 16 outputs
    Open();
    const auto hwBefore = Stored<tagHWSETUP>(ST_cfgHardware);
    const auto outBefore = Stored<tagCONTROLOUTPUT>(ST_cfgControlOutput);
    const auto extBefore = Stored<tagEXTMONITOR>(ST_cfgExtMonitor);
    const auto modelBefore = Stored<tagCAMPTZMODEL>(ST_cfgCamPtzModel);
    CRemoteHardwareSetupEx page;
    RunPage(
        page,
        [&]
        {
            EXPECT_FALSE(page.GetDlgItem(P::IDC_CAMERA_SWITCH)->IsWindowEnabled());
            EXPECT_TRUE(Visible(page, P::IDC_CAMERA_BAR));
            Type(page, P::IDC_CAMERA_NAME + 1, "Dock");
            Type(page, P::IDC_CAMERA_SENSOR, "Sensor12");
            Click(page, P::IDC_CAMERA_PTZ);
            Choose(page, P::IDC_CAMERA_MODEL, "PELCO-D SD");
            Choose(page, P::IDC_CAMERA_PRESET, "Preset3");
            Scroll(page, P::IDC_CAMERA_BAR, SB_LINEDOWN); // cameras 9-16
            EXPECT_EQ(page.GetDlgItemInt(P::IDC_CAMERA_NUMBER), 9u);
            Click(page, P::IDC_SENSOR_SWITCH + 2);
            Click(page, P::IDC_SENSOR_CONTACT + 2);
            EXPECT_EQ(std::string(CString(
                          [&]
                          {
                              CString t;
                              page.GetDlgItemText(P::IDC_SENSOR_CONTACT + 2, t);
                              return t;
                          }())),
                      Key("_IDS_NORMAL_OPEN"));
            Scroll(page, P::IDC_SENSOR_BAR, SB_LINEDOWN); // sensors 9-16
            Click(page, P::IDC_SENSOR_CONTACT + 7);       // sensor 16
            Type(page, P::IDC_OUTPUT_NAME + 5, "Siren");
            Type(page, P::IDC_OUTPUT_SENSOR + 5, "255"); // a byte at most
            Type(page, P::IDC_OUTPUT_SECONDS + 5, "90");
            Choose(page, P::IDC_OUTPUT_ON_MINUTE + 5, "35");
            Scroll(page, P::IDC_OUTPUT_BAR, SB_LINEDOWN);
            Click(page, P::IDC_OUTPUT_SWITCH + 1); // output 10
            Click(page, P::IDC_EXT_CAMERA_FIRST + 1);
            Type(page, P::IDC_DWELL, "7");
            Click(page, P::IDC_NOT_USE_ALARM);
            Click(page, P::IDC_SEND);
        },
        "hardware-current.png");
    EXPECT_TRUE(m_boxes.empty());

    tagHWSETUP hw = hwBefore;
    std::strcpy(hw.szCameraName[1], "Dock");
    std::strcpy(hw.szCameraSensor[0], "Sensor12");
    hw.byCamera[0] = 0x11;
    for (int c = 1; c < 4; ++c)
        hw.byCamera[c] = 0x01; // the site's cameras as the page writes them
    hw.nEmergencyPreset[0] = 3;
    hw.bySensorUse[2] = hwBefore.bySensorUse[2] ? 0 : 1;
    hw.bySensorType[2] = hwBefore.bySensorType[2] ? 0 : 1;
    hw.bySensorType[15] = hwBefore.bySensorType[15] ? 0 : 1;
    for (int s = 0; s < 16; ++s)
    {
        hw.bySensorUse[s] = hw.bySensorUse[s] ? 1 : 0;
        hw.bySensorType[s] = hw.bySensorType[s] ? 1 : 0;
    }
    hw.nAlarmUse = 1;
    EXPECT_EQ(RecordBytes(Stored<tagHWSETUP>(ST_cfgHardware)), RecordBytes(hw));

    tagCONTROLOUTPUT out = outBefore;
    std::strcpy(out.szName[5], "Siren");
    out.bySensor[5] = 255;
    out.dwWorkSeconds[5] = 90;
    out.byOnMinute[5] = 35;
    out.byUse[9] = outBefore.byUse[9] ? 0 : 1;
    EXPECT_EQ(RecordBytes(Stored<tagCONTROLOUTPUT>(ST_cfgControlOutput)), RecordBytes(out));

    tagEXTMONITOR ext = extBefore;
    ext.dwCameraMask ^= 0x2;
    ext.nDwell = 7;
    EXPECT_EQ(RecordBytes(Stored<tagEXTMONITOR>(ST_cfgExtMonitor)), RecordBytes(ext));

    tagCAMPTZMODEL models = modelBefore;
    models.entry[0].nProtocol = 20;
    EXPECT_EQ(RecordBytes(Stored<tagCAMPTZMODEL>(ST_cfgCamPtzModel)), RecordBytes(models));
    EXPECT_EQ(RecordBytes(m_context.GetHardwareSetup()), RecordBytes(hw));
}

// The oldest sites keep an on and off time per sensor; a site of 4 sensors keeps the times of
// sensors 5 to 8 as they were.
TEST_F(HardwarePageTest, OlderSitesPageSendsSensorTimesOfTheSitesSensorsOnly)
{
    tagHWSETUP seeded{};
    for (int c = 0; c < 4; ++c)
        seeded.byCamera[c] = 0x01;
    for (int s = 0; s < 16; ++s)
    {
        seeded.bySensorOnHour[s] = BYTE(s + 1);
        seeded.bySensorOnMinute[s] = 7; // shows "05", written back as 5
        seeded.bySensorOffHour[s] = 20;
        seeded.bySensorOffMinute[s] = 30;
    }
    SeedHardware(seeded);
    m_context.m_nSiteModel = 1004;
    m_context.m_nModelCode = 2; // 4 sensors
    Open({"--version", "4.010 Patch 1"});
    CRemoteHardwareSetup page;
    RunPage(
        page,
        [&]
        {
            EXPECT_TRUE(Visible(page, P::IDC_SENSOR_ON_HOUR));
            EXPECT_FALSE(Visible(page, P::IDC_SENSOR_ON_HOUR + 4));
            EXPECT_FALSE(Visible(page, P::IDC_USE_ALARM));
            EXPECT_FALSE(Visible(page, P::IDC_CAMERA_NAME + 4));
            EXPECT_FALSE(Visible(page, P::IDC_EXT_CAMERA_FIRST + 4));
            Click(page, P::IDC_CAMERA_PTZ + 1); // its own state only, which Send stores
            Choose(page, P::IDC_SENSOR_ON_HOUR, "07");
            Choose(page, P::IDC_SENSOR_OFF_MINUTE + 3, "55");
            Click(page, P::IDC_SEND);
        },
        "hardware-older.png");
    EXPECT_TRUE(m_boxes.empty());
    tagHWSETUP hw = seeded;
    hw.bySensorOnHour[0] = 7;
    for (int s = 0; s < 4; ++s)
        hw.bySensorOnMinute[s] = 5;
    hw.bySensorOffMinute[3] = 55;
    hw.byCamera[1] = 0x11;
    EXPECT_EQ(RecordBytes(Stored<tagHWSETUP>(ST_cfgHardware)), RecordBytes(hw));
}

TEST_F(HardwarePageTest, OlderSitesShowTheAlarmRadiosByTheVersionOrder)
{
    const struct
    {
        const char* version;
        bool times;
    } cases[] = {{"4.010", true},
                 {"4.010 Patch 1", true},
                 {"4.010 Patch 2", false},
                 {"4.020", false},
                 {"4.110 Alpha12", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        m_sim.Kill(SIGKILL);
        SetupSiteFixture::TearDown();
        SetupSiteFixture::SetUp();
        Open({"--version", c.version});
        CRemoteHardwareSetup page;
        RunPage(
            page,
            [&]
            {
                EXPECT_EQ(Visible(page, P::IDC_SENSOR_ON_HOUR), c.times);
                EXPECT_EQ(Visible(page, P::IDC_SENSOR_TIME_HEADING), c.times);
                EXPECT_EQ(Visible(page, P::IDC_USE_ALARM), !c.times);
            },
            "hardware-older-version.png");
    }
}

TEST_F(HardwarePageTest, AFailedLoadAndARefusedStoreAreReported)
{
    Open({"--refuse-setup", std::to_string(ST_cfgHardware)});
    {
        CRemoteHardwareSetupEx page;
        RunPage(
            page, [&] { EXPECT_FALSE(page.GetDlgItem(P::IDC_SEND)->IsWindowEnabled()); },
            "hardware-failed-load.png");
        EXPECT_EQ(m_boxes, std::vector<std::string>{Key("_IDS_MSG_C_FILE_HW")});
    }
    m_boxes.clear();
    m_waitAtBox.clear();
    m_sim.Kill(SIGKILL);
    SetupSiteFixture::TearDown();
    SetupSiteFixture::SetUp();
    Open({"--refuse-store", std::to_string(ST_cfgControlOutput)});
    const auto before = Stored<tagCONTROLOUTPUT>(ST_cfgControlOutput);
    CRemoteHardwareSetupEx page;
    RunPage(
        page,
        [&]
        {
            Type(page, P::IDC_OUTPUT_NAME, "Horn");
            Click(page, P::IDC_SEND);
            EXPECT_TRUE(page.GetDlgItem(P::IDC_SEND)->IsWindowEnabled());
        },
        "hardware-refused.png");
    EXPECT_EQ(m_boxes, std::vector<std::string>{Key("_IDS_SETUP_SEND_FAILED")});
    // The wait cursor shows for the whole Send, its report included, and goes with it.
    EXPECT_EQ(m_waitAtBox, std::vector<BOOL>{TRUE});
    EXPECT_FALSE(AfxIsWaitCursorShown());
    EXPECT_EQ(RecordBytes(Stored<tagCONTROLOUTPUT>(ST_cfgControlOutput)), RecordBytes(before));
}
} // namespace

namespace
{
// The emergency preset lists by each camera's receiver: its preset count, a stored preset beyond
// it, a code without a model text kept as stored, and the sites before presets.
TEST_F(HardwarePageTest, EmergencyPresetListsFollowTheReceiverAndTheVersion)
{
    const struct
    {
        int code;
        int32_t preset;
        int items; // with the presets' version
        int selected;
        bool enabled;
    } rows[] = {
        {27, 9, 8, 0, true}, {20, 3, 11, 3, true}, {95, 2, 1, 0, false}, {0, 2, 1, 0, false}};
    tagHWSETUP hw{};
    tagCAMPTZMODEL models{};
    for (int c = 0; c < 32; ++c)
        models.entry[c] = {c + 1, 0};
    for (int r = 0; r < 4; ++r)
    {
        hw.byCamera[r] = 0x11;
        hw.nEmergencyPreset[r] = rows[r].preset;
        models.entry[r].nProtocol = rows[r].code;
    }
    for (const char* version : {"4.130 Alpha13", "4.130 Alpha12"})
    {
        SCOPED_TRACE(version);
        const bool presets = std::string(version) == "4.130 Alpha13";
        m_sim.Kill(SIGKILL);
        SetupSiteFixture::TearDown();
        fs::remove_all(m_dir / "data");
        SetupSiteFixture::SetUp();
        SeedHardware(hw);
        WriteAll(SiteFile("CamPtzModel.dat"), RecordBytes(models));
        CRemoteHardwareSetupEx::ForgetLastSend();
        Open({"--version", version});
        CRemoteHardwareSetupEx page;
        RunPage(
            page,
            [&]
            {
                for (int r = 0; r < 4; ++r)
                {
                    SCOPED_TRACE(r);
                    auto* list = static_cast<CComboBox*>(page.GetDlgItem(P::IDC_CAMERA_PRESET + r));
                    const bool listed = presets && rows[r].enabled;
                    EXPECT_EQ(list->GetCount(), listed ? rows[r].items : 1);
                    EXPECT_EQ(list->GetCurSel(), listed ? rows[r].selected : 0);
                    EXPECT_EQ(bool(list->IsWindowEnabled()), listed);
                }
                auto* model = static_cast<CComboBox*>(page.GetDlgItem(P::IDC_CAMERA_MODEL + 2));
                EXPECT_EQ(model->GetCurSel(), CB_ERR); // code 95 has no model text
                Click(page, P::IDC_SEND);
            },
            "hardware-presets.png");
        EXPECT_TRUE(m_boxes.empty());
        // Nothing chosen: the codes and presets as stored, 95 and 9 included.
        EXPECT_EQ(RecordBytes(Stored<tagCAMPTZMODEL>(ST_cfgCamPtzModel)), RecordBytes(models));
        for (int r = 0; r < 4; ++r)
            EXPECT_EQ(Stored<tagHWSETUP>(ST_cfgHardware).nEmergencyPreset[r], rows[r].preset);
    }
}
} // namespace

namespace
{
// With "LNKPST.ini" in the site's folder, each sensor in use links a camera text and a preset;
// the rows page with the sensors and every shown entry is stored.
TEST_F(HardwarePageTest, LinkedPresetsPageWithTheSensorsAndAreStored)
{
    m_context.m_nModelCode = 1; // 16 sensors
    Open();
    fs::create_directories(win::NativePath(Site().GetRemoteFolder()));
    WriteAll(win::NativePath(Site().GetRemoteFolder() + "LNKPST.ini"), std::string("[preset]\n"));
    const auto before = Stored<tagSENSORPRESET>(ST_cfgSensorPreset);
    const auto hwBefore = Stored<tagHWSETUP>(ST_cfgHardware);
    CRemoteHardwareSetupEx page;
    RunPage(
        page,
        [&]
        {
            const bool inUse = hwBefore.bySensorUse[0] != 0;
            EXPECT_EQ(bool(page.GetDlgItem(P::IDC_SENSOR_PRESET)->IsWindowEnabled()), inUse);
            if (!inUse)
                Click(page, P::IDC_SENSOR_SWITCH);
            EXPECT_TRUE(page.GetDlgItem(P::IDC_SENSOR_PRESET)->IsWindowEnabled());
            Choose(page, P::IDC_SENSOR_PRESET, "Preset4");
            Type(page, P::IDC_SENSOR_CAMERA_TEXT, "Gate camera");
            Scroll(page, P::IDC_SENSOR_BAR, SB_LINEDOWN); // sensors 9-16
            Choose(page, P::IDC_SENSOR_PRESET + 1, "Preset10");
            Click(page, P::IDC_SEND);
        },
        "hardware-linked-presets.png");
    EXPECT_TRUE(m_boxes.empty());
    tagSENSORPRESET presets = before;
    presets.byPreset[0] = 4;
    std::memset(presets.szCameraText[0], 0, sizeof presets.szCameraText[0]);
    std::strcpy(presets.szCameraText[0], "Gate camera");
    presets.byPreset[9] = 10;
    EXPECT_EQ(RecordBytes(Stored<tagSENSORPRESET>(ST_cfgSensorPreset)), RecordBytes(presets));
}

// The external monitor by the site's capability block: hidden for a board without one, and its
// second output's display mode offered and stored only with the VOUT2 word.
TEST_F(HardwarePageTest, TheExternalMonitorFollowsTheCapabilityBlock)
{
    const struct
    {
        std::vector<std::string> args;
        bool shown, vout2;
    } cases[] = {{{}, true, false},
                 {{"--capability-boards", "0x2003"}, false, false},
                 {{"--capability-video-out", "0x1003"}, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.args.empty() ? "" : c.args.back());
        m_sim.Kill(SIGKILL);
        SetupSiteFixture::TearDown();
        fs::remove_all(m_dir / "data");
        SetupSiteFixture::SetUp();
        CRemoteHardwareSetupEx::ForgetLastSend();
        Open(c.args);
        const auto before = Stored<tagEXTMONITOR>(ST_cfgExtMonitor);
        CRemoteHardwareSetupEx page;
        RunPage(
            page,
            [&]
            {
                EXPECT_EQ(Visible(page, P::IDC_EXT_GROUP), c.shown);
                EXPECT_EQ(Visible(page, P::IDC_DWELL), c.shown);
                EXPECT_EQ(Visible(page, P::IDC_VOUT2_LIST), c.vout2);
                if (c.vout2)
                    Choose(page, P::IDC_VOUT2_LIST, "Full Screen");
                Click(page, P::IDC_SEND);
            },
            "hardware-external-monitor.png");
        tagEXTMONITOR ext = before;
        if (c.vout2)
            ext.nVout2Mode = 1;
        EXPECT_EQ(RecordBytes(Stored<tagEXTMONITOR>(ST_cfgExtMonitor)), RecordBytes(ext));
    }
}
} // namespace

namespace
{
// The camera rows page by eight through the site's cameras, the bar's thumb at the design's
// places; paging past either end changes nothing.
TEST_F(HardwarePageTest, CameraRowsPageThroughTheSitesCameras)
{
    struct Step
    {
        int position;
        UINT firstCamera;
    };
    const struct
    {
        int model;
        bool bar;
        std::vector<Step> steps; // before each page forward, from the first page
    } cases[] = {{1032, true, {{0, 1}, {11, 9}, {22, 17}, {32, 25}, {32, 25}}},
                 {1016, true, {{0, 1}, {16, 9}, {16, 9}}},
                 {1008, false, {{0, 1}, {0, 1}}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        m_context.m_nSiteModel = c.model;
        m_sim.Kill(SIGKILL);
        SetupSiteFixture::TearDown();
        SetupSiteFixture::SetUp();
        Open();
        CRemoteHardwareSetupEx page;
        RunPage(
            page,
            [&]
            {
                auto* bar = static_cast<CScrollBar*>(page.GetDlgItem(P::IDC_CAMERA_BAR));
                EXPECT_EQ(bool(bar->IsWindowVisible()), c.bar);
                Scroll(page, P::IDC_CAMERA_BAR, SB_LINEUP); // before the first: nothing
                for (const Step& step : c.steps)
                {
                    SCOPED_TRACE(step.firstCamera);
                    EXPECT_EQ(bar->GetScrollPos(), step.position);
                    EXPECT_EQ(page.GetDlgItemInt(P::IDC_CAMERA_NUMBER), step.firstCamera);
                    Scroll(page, P::IDC_CAMERA_BAR, SB_LINEDOWN);
                }
            },
            "hardware-camera-pages.png");
    }
}
} // namespace

namespace
{
CString BoxText(CWnd& page, UINT id)
{
    CString text;
    page.GetDlgItemText(int(id), text);
    return text;
}

// A box takes no more characters than its field holds; a number or a text of more bytes than the
// field holds is refused with its message before anything is stored or its group pages, and is
// never cut or clamped.
TEST_F(HardwarePageTest, ValuesTheirFieldsCannotHoldAreRefusedNotCut)
{
    m_context.m_nSiteModel = 1016;
    m_context.m_nCameraCount = 16; // 16 outputs: their rows page
    Open();
    const auto hwBefore = Stored<tagHWSETUP>(ST_cfgHardware);
    const auto outBefore = Stored<tagCONTROLOUTPUT>(ST_cfgControlOutput);
    const auto extBefore = Stored<tagEXTMONITOR>(ST_cfgExtMonitor);
    auto nothingStored = [&]
    {
        EXPECT_EQ(RecordBytes(Stored<tagHWSETUP>(ST_cfgHardware)), RecordBytes(hwBefore));
        EXPECT_EQ(RecordBytes(Stored<tagCONTROLOUTPUT>(ST_cfgControlOutput)),
                  RecordBytes(outBefore));
        EXPECT_EQ(RecordBytes(Stored<tagEXTMONITOR>(ST_cfgExtMonitor)), RecordBytes(extBefore));
    };
    CRemoteHardwareSetupEx page;
    RunPage(
        page,
        [&]
        {
            const struct
            {
                UINT id;
                int chars;
            } boxes[] = {{P::IDC_CAMERA_NAME + 1, 13},   {P::IDC_CAMERA_SENSOR + 1, 30},
                         {P::IDC_CAMERA_MOTION + 1, 30}, {P::IDC_SENSOR_CAMERA_TEXT, 99},
                         {P::IDC_OUTPUT_NAME + 2, 19},   {P::IDC_OUTPUT_SENSOR + 2, 3},
                         {P::IDC_OUTPUT_SECONDS + 2, 10}};
            for (const auto& box : boxes)
            {
                SCOPED_TRACE(box.id);
                if (!page.GetDlgItem(int(box.id))->IsWindowEnabled())
                    continue; // a row of a record that did not load takes nothing typed
                const CString loaded = BoxText(page, box.id);
                Type(page, box.id, std::string(120, '7').c_str());
                EXPECT_EQ(BoxText(page, box.id).GetLength(), box.chars);
                Type(page, box.id, loaded);
            }
            {
                // Thirteen characters, fourteen bytes: the box takes what its field holds.
                const CString loaded = BoxText(page, P::IDC_CAMERA_NAME + 1);
                Type(page, P::IDC_CAMERA_NAME + 1, "Cam\xC3\xA9ra devant");
                EXPECT_EQ(std::string(BoxText(page, P::IDC_CAMERA_NAME + 1)),
                          "Cam\xC3\xA9ra devan");
                Type(page, P::IDC_CAMERA_NAME + 1, loaded);
            }
            const struct
            {
                UINT id;
                const char *bad, *good, *key;
            } refused[] = {
                {P::IDC_OUTPUT_SENSOR + 2, "300", "200", "_IDS_SETUP_INVALID_OUTPUT_SENSOR"},
                {P::IDC_OUTPUT_SENSOR + 2, "", "200", "_IDS_SETUP_INVALID_OUTPUT_SENSOR"},
                {P::IDC_OUTPUT_SECONDS + 2, "4294967296", "4294967295",
                 "_IDS_SETUP_INVALID_WORK_TIME"},
                {P::IDC_DWELL, "999", "10", "_IDS_SETUP_INVALID_DWELL"},
                {P::IDC_DWELL, "0", "10", "_IDS_SETUP_INVALID_DWELL"},
            };
            for (const auto& r : refused)
            {
                SCOPED_TRACE(r.bad);
                Type(page, r.id, r.bad);
                m_boxes.clear();
                Click(page, P::IDC_SEND);
                EXPECT_EQ(m_boxes, std::vector<std::string>{Key(r.key)});
                EXPECT_EQ(std::string(BoxText(page, r.id)), r.bad); // as typed, to be mended
                nothingStored();
                Type(page, r.id, r.good);
            }
            // The output rows do not page while one of theirs holds what its field cannot.
            Type(page, P::IDC_OUTPUT_SENSOR, "256");
            m_boxes.clear();
            Scroll(page, P::IDC_OUTPUT_BAR, SB_LINEDOWN);
            EXPECT_EQ(m_boxes, std::vector<std::string>{Key("_IDS_SETUP_INVALID_OUTPUT_SENSOR")});
            EXPECT_EQ(page.GetDlgItemInt(P::IDC_OUTPUT_SWITCH), 1u);
            Type(page, P::IDC_OUTPUT_SENSOR, std::to_string(outBefore.bySensor[0]).c_str());
            m_boxes.clear();
            Click(page, P::IDC_SEND);
        },
        "hardware-refused-values.png");
    EXPECT_TRUE(m_boxes.empty());
    tagCONTROLOUTPUT out = outBefore;
    out.bySensor[2] = 200;
    out.dwWorkSeconds[2] = 4294967295u;
    EXPECT_EQ(RecordBytes(Stored<tagCONTROLOUTPUT>(ST_cfgControlOutput)), RecordBytes(out));
    tagEXTMONITOR ext = extBefore;
    ext.nDwell = 10;
    EXPECT_EQ(RecordBytes(Stored<tagEXTMONITOR>(ST_cfgExtMonitor)), RecordBytes(ext));
}

// The older sites' page limits and refuses alike; without its hardware record it reads nothing
// of the rows that record's cameras decide, so the external monitor the site keeps stays whole.
TEST_F(HardwarePageTest, OlderSitesPageRefusesValuesAndStoresNothingThatDidNotLoad)
{
    Open({"--version", "4.010"});
    const auto outBefore = Stored<tagCONTROLOUTPUT>(ST_cfgControlOutput);
    {
        CRemoteHardwareSetup page;
        RunPage(
            page,
            [&]
            {
                Type(page, P::IDC_CAMERA_NAME, std::string(40, 'n').c_str());
                EXPECT_EQ(BoxText(page, P::IDC_CAMERA_NAME).GetLength(), 13);
                Type(page, P::IDC_OUTPUT_SENSOR, "300");
                Click(page, P::IDC_SEND);
                EXPECT_EQ(m_boxes,
                          std::vector<std::string>{Key("_IDS_SETUP_INVALID_OUTPUT_SENSOR")});
                EXPECT_EQ(RecordBytes(Stored<tagCONTROLOUTPUT>(ST_cfgControlOutput)),
                          RecordBytes(outBefore));
            },
            "hardware-older-refused.png");
    }
    m_boxes.clear();
    m_sim.Kill(SIGKILL);
    SetupSiteFixture::TearDown();
    SetupSiteFixture::SetUp();
    Open({"--version", "4.010", "--refuse-file", "HWSetup.dat"}); // older sites' records are files
    const auto extBefore = Stored<tagEXTMONITOR>(ST_cfgExtMonitor);
    CRemoteHardwareSetup page;
    RunPage(
        page,
        [&]
        {
            EXPECT_FALSE(page.GetDlgItem(P::IDC_EXT_CAMERA_FIRST)->IsWindowEnabled());
            EXPECT_FALSE(page.GetDlgItem(P::IDC_SENSOR_ON_HOUR)->IsWindowEnabled());
            Click(page, P::IDC_SEND);
        },
        "hardware-older-not-loaded.png");
    EXPECT_EQ(m_boxes, std::vector<std::string>{Key("_IDS_MSG_C_FILE_HW")});
    EXPECT_EQ(RecordBytes(Stored<tagEXTMONITOR>(ST_cfgExtMonitor)), RecordBytes(extBefore));
}

// The model table, the linked presets or the external monitor that did not load: their controls
// take no edit Send would drop, and the operator is told once.
TEST_F(HardwarePageTest, RecordsThatDidNotLoadAreDisabledAndSaidSo)
{
    tagHWSETUP hw{};
    for (int c = 0; c < 4; ++c)
        hw.byCamera[c] = 0x11; // on, with a pan/tilt head
    hw.bySensorUse[0] = 1;
    const struct
    {
        int type;
        std::vector<UINT> disabled;
    } cases[] = {{ST_cfgCamPtzModel, {P::IDC_CAMERA_MODEL, P::IDC_CAMERA_PRESET}},
                 {ST_cfgSensorPreset, {P::IDC_SENSOR_PRESET, P::IDC_SENSOR_CAMERA_TEXT}},
                 {ST_cfgExtMonitor, {P::IDC_DWELL, P::IDC_EXT_CAMERA_FIRST}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        m_sim.Kill(SIGKILL);
        SetupSiteFixture::TearDown();
        fs::remove_all(m_dir / "data");
        SetupSiteFixture::SetUp();
        m_boxes.clear();
        SeedHardware(hw);
        Open({"--refuse-setup", std::to_string(c.type)});
        fs::create_directories(win::NativePath(Site().GetRemoteFolder()));
        WriteAll(win::NativePath(Site().GetRemoteFolder() + "LNKPST.ini"), std::string("[p]\n"));
        CRemoteHardwareSetupEx page;
        RunPage(
            page,
            [&]
            {
                for (UINT id : c.disabled)
                    EXPECT_FALSE(page.GetDlgItem(int(id))->IsWindowEnabled()) << id;
                Click(page, P::IDC_CAMERA_PTZ); // off and on: the lists stay as they were
                Click(page, P::IDC_CAMERA_PTZ);
                for (UINT id : c.disabled)
                    EXPECT_FALSE(page.GetDlgItem(int(id))->IsWindowEnabled()) << id;
            },
            "hardware-record-not-loaded.png");
        EXPECT_EQ(m_boxes, std::vector<std::string>{Key("_IDS_SETUP_LOAD_FAILED")});
    }
}
} // namespace

namespace
{
// Every heading and row text of both pages takes its key's text (the output group's heading by
// the page's own key), the linked presets have their heading, and the dwell list offers "1" to
// "10".
TEST_F(HardwarePageTest, HeadingsAndRowTextsTakeTheirKeysTexts)
{
    Open();
    for (const bool newer : {true, false})
    {
        SCOPED_TRACE(newer ? "newer" : "older");
        const std::vector<std::pair<UINT, const char*>> texts = {
            {1045, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CAMSETUP"},
            {1050, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_SENSORSETUP"},
            {1053, newer ? "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CAMSETUP"
                         : "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_CONTROLSETUP"},
            {P::IDC_OUTPUT_SEC_LABEL + 7, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC8"},
            {P::IDC_CAMERA_SWITCH, "_IDS_REMOTE_HARDWARE_SETUP_C_CHECK_CAMERA1"},
            {P::IDC_CAMERA_PTZ + 2, "_IDS_REMOTE_HARDWARE_SETUP_C_CHECK_PANTILT3"},
            {P::IDC_ROW_LABEL_S, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_S1"},
            {P::IDC_ROW_LABEL_M + 3, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_M4"},
            {P::IDC_ROW_LABEL_E + 7, "_IDS_REMOTE_HARDWARE_SETUP_C_STATIC_E8"},
        };
        std::unique_ptr<CHardwareSetupPage> page;
        if (newer)
            page = std::make_unique<CRemoteHardwareSetupEx>();
        else
            page = std::make_unique<CRemoteHardwareSetup>();
        RunPage(
            *page,
            [&]
            {
                for (const auto& t : texts)
                {
                    CString text;
                    page->GetDlgItemText(int(t.first), text);
                    EXPECT_EQ(std::string(text), Key(t.second)) << t.first;
                }
                if (newer)
                {
                    CString heading;
                    page->GetDlgItemText(1461, heading);
                    EXPECT_EQ(std::string(heading), Key("_IDS_PPHW_STATIC_SSPRST_SETUP"));
                    EXPECT_TRUE(Visible(*page, 1461));
                }
                else // the "~" separators of the sensor times
                {
                    CString separator;
                    page->GetDlgItemText(P::IDC_SENSOR_PRESET, separator);
                    EXPECT_EQ(std::string(separator),
                              Key("_IDS_REMOTE_HARDWARE_SETUP_C_STATICSEN_M1"));
                }
                auto* dwell = static_cast<CComboBox*>(page->GetDlgItem(P::IDC_DWELL));
                ASSERT_EQ(dwell->GetCount(), 10);
                CString first, last;
                dwell->GetLBText(0, first);
                dwell->GetLBText(9, last);
                EXPECT_EQ(std::string(first), "1");
                EXPECT_EQ(std::string(last), "10");
            },
            newer ? "hardware-texts.png" : "hardware-older-texts.png");
    }
}

// The older sites' page: an external-monitor box follows its camera's whole flags byte (a camera
// with the pan/tilt bit alone counts), and its bar stays whatever the camera count.
TEST_F(HardwarePageTest, OlderSitesExternalMonitorTakesAnyCameraFlags)
{
    tagHWSETUP seeded{};
    seeded.byCamera[0] = 0x01;
    seeded.byCamera[1] = 0x10; // the pan/tilt bit alone
    SeedHardware(seeded);
    m_context.m_nSiteModel = 1016;
    Open({"--version", "4.020"});
    const auto before = Stored<tagEXTMONITOR>(ST_cfgExtMonitor);
    CRemoteHardwareSetup page;
    RunPage(
        page,
        [&]
        {
            EXPECT_TRUE(Visible(page, P::IDC_EXT_BAR));
            EXPECT_TRUE(page.GetDlgItem(P::IDC_EXT_CAMERA_FIRST + 1)->IsWindowEnabled());
            EXPECT_TRUE(Checked(page, P::IDC_EXT_CAMERA_FIRST + 1));
            EXPECT_FALSE(page.GetDlgItem(P::IDC_EXT_CAMERA_FIRST + 2)->IsWindowEnabled());
            Click(page, P::IDC_SEND);
        },
        "hardware-older-external-monitor.png");
    EXPECT_TRUE(m_boxes.empty());
    // Send reads the camera rows back first: camera 2, shown off and left so, keeps its flags
    // and with them its box; the bits of cameras 3 and 4 without any flags go back as the site
    // has them. Nothing was changed: nothing changes.
    ASSERT_EQ(before.dwCameraMask & 0xF, 0xFu);
    EXPECT_EQ(RecordBytes(Stored<tagEXTMONITOR>(ST_cfgExtMonitor)), RecordBytes(before));
    EXPECT_EQ(Stored<tagHWSETUP>(ST_cfgHardware).byCamera[1], 0x10);
}
} // namespace
