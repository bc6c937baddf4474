// The modem page in a sheet of the test's own, driven by its controls against the site
// simulator: toggles, radios, keypad and lists reach the site byte for byte, the line type
// decides which fields take input, a failed load keeps Send off, a refused store and a refused
// edit are reported, and the site context takes only what the site stored.
#include "RecordBytes.h"
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"

#include "afx/AfxWin.h"
#include "afx/PropertySheet.h"
#include "afx/WaitCursor.h"
#include "devicesetup/RemoteModemSetup.h"
#include "devicesetup/RemoteSetupConsole.h"
#include "devicesetup/RemoteSetupSheetLink.h"
#include "devicesetup/SkinLayout.h"
#include "image/DibEx.h"
#include "lang/LangManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "setup/SetupManager.h"
#include "win/Message.h"

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using Page = CRemoteModemSetup;
using Bytes = std::vector<BYTE>;

class ModemPageTest : public PageSheetFixture
{
protected:
    void SetUp() override
    {
        PageSheetFixture::SetUp();
        m_console.m_bProductInfo = FALSE;
        g_pSkinLayout = &m_layout;
        // A 16-camera site with 16 sensors (model code 1).
        m_context.m_nSiteModel = 1016;
        m_context.m_nModelCode = 1;
        g_pSiteContext = &m_context;
    }
    void TearDown() override
    {
        g_pSkinLayout = nullptr;
        PageSheetFixture::TearDown();
    }
    // Shows the page in its own sheet, runs the steps on it and closes the sheet.
    void RunPage(const std::function<void(Page&)>& steps, const char* shot, CDibEx* pSkin = nullptr)
    {
        Page page;
        OnePageSheet sheet(&Site(), pSkin);
        sheet.AddPage(&page);
        g_pRemoteSetupSheet = &sheet;
        AfxSetModalHook(
            [&](CWnd& window) -> INT_PTR
            {
                if (&window != &sheet)
                    return IDCANCEL;
                steps(page);
                fs::create_directories(NORVALE_SCREENSHOT_DIR);
                AfxSaveWindowPng(sheet.m_hWnd,
                                 (std::string(NORVALE_SCREENSHOT_DIR) + "/" + shot).c_str());
                return IDCANCEL;
            });
        sheet.DoModal();
        g_pRemoteSetupSheet = nullptr;
    }
    // A click as the mouse makes it: a plain button by its own click, a skinned one by a press
    // and a release of the pointer.
    static void Click(Page& page, UINT id)
    {
        CWnd* control = page.GetDlgItem(int(id));
        ASSERT_TRUE(control) << id;
        if (dynamic_cast<CSkinButton*>(control) || control->GetStyle() & BS_OWNERDRAW)
        {
            control->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
            control->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        }
        else
            control->SendMessage(BM_CLICK);
    }
    static void Toggle(CSkinButton* button)
    {
        ASSERT_TRUE(button);
        button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
    // Another simulator with these options, on the same data folder.
    void Restart(std::vector<std::string> args)
    {
        m_sim.Kill(SIGKILL);
        TearDown();
        SetUp();
        m_boxes.clear();
        m_waitAtBox.clear();
        Open(std::move(args));
    }
    static bool Enabled(Page& page, UINT id) { return page.GetDlgItem(int(id))->IsWindowEnabled(); }
    Bytes Stored(const char* name) const { return ReadAll<Bytes>(SiteFile(name)); }
    Bytes StoredRecord(int type) const
    {
        return Stored(SetupManager::GetFileNameFromTypeName(type));
    }
    // Every camera on, sensors 1 and 12 and the motion of cameras 2 and 21 call out, 60 s.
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
    std::string SeedBlock(BOOL bByPhone)
    {
        tagBACKTEL block{};
        std::strcpy(block.szPhone1, "0212345678");
        std::strcpy(block.szAddress1, "10.0.0.5");
        block.nByPhone = bByPhone;
        const fs::path path = m_dir / (bByPhone ? "phone.seed" : "address.seed");
        WriteAll(path, std::string(reinterpret_cast<const char*>(&block), sizeof block));
        return std::string(CModemSetupModel::EMERGENCY_FILE) + "=" + path.string();
    }

    CSkinLayout m_layout;
};

// Toggles, the phone radio, the keypad, the transfer time and the bandwidth list, with the setup
// skin: each reaches its own bytes at the site, and the site context takes the stored record.
TEST_F(ModemPageTest, ClicksReachTheSite)
{
    Open();
    tagHWSETUP hw = SeedHardware();
    tagBACKTEL block{};
    std::memcpy(&block, Stored(CModemSetupModel::EMERGENCY_FILE).data(), sizeof block);
    tagSTREAMRATE rate{};
    ASSERT_TRUE(Site().LoadSetup(ST_cfgStreamRate, &rate));
    CDibEx skin;
    ASSERT_TRUE(skin.ReadDib(NORVALE_SKIN_DIR "/image/QD5Setup.Bmp"));
    RunPage(
        [&](Page& page)
        {
            EXPECT_TRUE(page.GetSensorButton(1)->GetCheck());
            EXPECT_FALSE(page.GetSensorButton(2)->GetCheck()); // "12" is not "1" and "2"
            EXPECT_TRUE(page.GetSensorButton(12)->GetCheck());
            EXPECT_TRUE(page.GetCameraButton(2)->GetCheck());
            EXPECT_TRUE(page.GetCameraButton(16)->GetStyle() & WS_VISIBLE);
            EXPECT_FALSE(page.GetCameraButton(21)->GetStyle() & WS_VISIBLE); // above the count
            EXPECT_TRUE(Enabled(page, Page::IDC_SEND));
            Toggle(page.GetSensorButton(2));
            Toggle(page.GetSensorButton(12));
            Toggle(page.GetCameraButton(3));
            Click(page, Page::IDC_BY_PHONE); // the keypad writes into the first number now
            EXPECT_EQ(page.GetKeypadTarget(), UINT(Page::IDC_PHONE1));
            EXPECT_TRUE(Enabled(page, Page::IDC_PHONE1));
            EXPECT_FALSE(Enabled(page, Page::IDC_ADDRESS1));
            for (UINT key : {UINT(Page::IDC_KEY_DEL), UINT(Page::IDC_KEY_DIGIT0),
                             UINT(Page::IDC_KEY_DIGIT1 + 2), UINT(Page::IDC_KEY_DIGIT1),
                             UINT(Page::IDC_KEY_DIGIT9), UINT(Page::IDC_KEY_BACK),
                             UINT(Page::IDC_KEY_DASH), UINT(Page::IDC_KEY_DIGIT1 + 4)})
                Click(page, key);
            CString phone;
            page.GetDlgItemText(Page::IDC_PHONE1, phone);
            EXPECT_STREQ(phone, "031-5");
            auto* list = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_BANDWIDTH));
            EXPECT_EQ(list->GetCount(), 11);
            EXPECT_EQ(list->GetCurSel(), 10); // "No Limit"
            list->SetCurSel(1);               // "16 Kbps"
            // More than the record's byte holds is refused, and nothing goes with it.
            page.SetDlgItemText(Page::IDC_TRANSFER_TIME, "300");
            Click(page, Page::IDC_SEND);
            EXPECT_EQ(m_boxes, std::vector<std::string>{Key("_IDS_SETUP_INVALID_TRANSFER_TIME")});
            EXPECT_EQ(StoredRecord(ST_cfgHardware), RecordBytes(hw));
            m_boxes.clear();
            page.SetDlgItemText(Page::IDC_TRANSFER_TIME, "255");
            Click(page, Page::IDC_SEND);
        },
        "modem-page.png", &skin);
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();

    std::memset(block.szPhone1, 0, sizeof block.szPhone1);
    std::strcpy(block.szPhone1, "031-5");
    block.nByPhone = 1;
    EXPECT_EQ(Stored(CModemSetupModel::EMERGENCY_FILE), RecordBytes(block));
    std::memset(hw.byEmergencySensor, 0, sizeof hw.byEmergencySensor);
    std::strcpy(reinterpret_cast<char*>(hw.byEmergencySensor), "1,2,");
    hw.dwEmergencyMotionMask = (1u << 1) | (1u << 2) | (1u << 20);
    hw.byTransferTime = 255; // a byte's most
    EXPECT_EQ(StoredRecord(ST_cfgHardware), RecordBytes(hw));
    EXPECT_EQ(RecordBytes(m_context.GetHardwareSetup()), RecordBytes(hw));
    EXPECT_TRUE(m_context.IsHardwareSetupLoaded());
    rate.nBandwidth = 9;
    EXPECT_EQ(StoredRecord(ST_cfgStreamRate), RecordBytes(rate));
}

// Without a line, the destination the block names decides which fields take input until a
// radio is clicked.
TEST_F(ModemPageTest, TheLineTypeDecidesWhichFieldsTakeInput)
{
    const struct
    {
        BOOL byPhone;
        bool phoneChecked, addressChecked, phones, addresses;
    } cases[] = {{TRUE, true, false, false, false}, {FALSE, false, false, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.byPhone);
        Restart({"--line-type", "4", "--seed-file", SeedBlock(c.byPhone)});
        RunPage(
            [&](Page& page)
            {
                EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_BY_PHONE) != 0, c.phoneChecked);
                EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_BY_ADDRESS) != 0, c.addressChecked);
                EXPECT_EQ(Enabled(page, Page::IDC_PHONE2), c.phones);
                EXPECT_EQ(Enabled(page, Page::IDC_ADDRESS2), c.addresses);
                EXPECT_EQ(page.GetKeypadTarget(), 0u);
                Click(page, Page::IDC_BY_ADDRESS);
                EXPECT_TRUE(page.IsDlgButtonChecked(Page::IDC_BY_ADDRESS));
                EXPECT_FALSE(Enabled(page, Page::IDC_PHONE1));
                EXPECT_TRUE(Enabled(page, Page::IDC_ADDRESS1));
            },
            c.byPhone ? "modem-page-no-line-phone.png" : "modem-page-no-line-address.png");
    }
}

// The site's model decides how many camera and sensor toggles show, a camera only while it is
// switched on.
TEST_F(ModemPageTest, TheSiteModelDecidesTheTogglesShown)
{
    Open();
    tagHWSETUP hw = SeedHardware();
    hw.byCamera[2] = 0x10; // a head, but switched off
    ASSERT_TRUE(Site().SaveSetup(ST_cfgHardware, &hw));
    const struct
    {
        int model, code;
        int cameras, sensors;
    } cases[] = {{1004, 2, 4, 4}, {1008, 0, 8, 8}, {1016, 1, 16, 16}, {1032, 1, 32, 16}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        m_context.m_nSiteModel = c.model;
        m_context.m_nModelCode = c.code;
        RunPage(
            [&](Page& page)
            {
                EXPECT_EQ(page.GetSensorCount(), c.sensors);
                for (int n = 1; n <= Page::SENSORS; ++n)
                    EXPECT_EQ((page.GetSensorButton(n)->GetStyle() & WS_VISIBLE) != 0,
                              n <= c.sensors)
                        << n;
                for (int n = 1; n <= Page::CAMERAS; ++n)
                    EXPECT_EQ((page.GetCameraButton(n)->GetStyle() & WS_VISIBLE) != 0,
                              n <= c.cameras && n != 3)
                        << n;
            },
            "modem-page-toggles.png");
    }
}

// The keypad writes into the number field last focused, or the field of the radio last clicked;
// the address fields never take it by focus.
TEST_F(ModemPageTest, TheKeypadWritesIntoTheFieldLastChosen)
{
    Open();
    RunPage(
        [&](Page& page)
        {
            auto focus = [&](UINT id)
            { page.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_SETFOCUS), 0); };
            auto text = [&](UINT id)
            {
                CString value;
                page.GetDlgItemText(int(id), value);
                return std::string(value);
            };
            Click(page, Page::IDC_KEY_DIGIT1); // no field chosen yet: nothing changes
            EXPECT_EQ(text(Page::IDC_PHONE1), "0212345678");
            focus(Page::IDC_PHONE2);
            Click(page, Page::IDC_KEY_DIGIT1 + 6);
            focus(Page::IDC_ADDRESS1); // not a keypad field
            Click(page, Page::IDC_KEY_DASH);
            EXPECT_EQ(text(Page::IDC_PHONE2), "02987654327-");
            EXPECT_EQ(text(Page::IDC_PHONE1), "0212345678");
            Click(page, Page::IDC_BY_ADDRESS);
            Click(page, Page::IDC_KEY_BACK);
            EXPECT_EQ(text(Page::IDC_ADDRESS1), "192.168.0.1");
            Click(page, Page::IDC_KEY_DEL);
            Click(page, Page::IDC_KEY_BACK); // nothing left to take
            Click(page, Page::IDC_KEY_DIGIT0);
            EXPECT_EQ(text(Page::IDC_ADDRESS1), "0");
            EXPECT_EQ(text(Page::IDC_PHONE2), "02987654327-");
        },
        "modem-page-keypad.png");
}

// An older site's list has no entry for code 8: nothing is selected and the code stays.
TEST_F(ModemPageTest, AnOlderSiteKeepsACodeItsListLacks)
{
    Open({"--version", "4.110 Alpha12"});
    tagSTREAMRATE rate{};
    rate.nBandwidth = 8;
    ASSERT_TRUE(Site().SaveSetup(ST_cfgStreamRate, &rate));
    RunPage(
        [&](Page& page)
        {
            auto* list = static_cast<CComboBox*>(page.GetDlgItem(Page::IDC_BANDWIDTH));
            EXPECT_EQ(list->GetCount(), 8);
            EXPECT_EQ(list->GetCurSel(), -1);
            Click(page, Page::IDC_SEND);
        },
        "modem-page-older.png");
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(StoredRecord(ST_cfgStreamRate), RecordBytes(rate));
}

// A record that did not load: the operator is told, and what it holds is never sent.
TEST_F(ModemPageTest, AFailedLoadIsToldAndNeverSent)
{
    const struct
    {
        const char* type;
        bool send, bandwidth;
    } cases[] = {{"2", false, true}, {"23", true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        Restart({"--refuse-setup", c.type});
        // Without its own record the page shows the site context's: camera 2 alone is on.
        tagHWSETUP known{};
        known.byCamera[1] = 0x01;
        m_context.SetHardwareSetup(known);
        const Bytes rate = StoredRecord(ST_cfgStreamRate);
        RunPage(
            [&](Page& page)
            {
                EXPECT_EQ(Enabled(page, Page::IDC_SEND), c.send);
                EXPECT_EQ(Enabled(page, Page::IDC_BANDWIDTH), c.bandwidth);
                if (!c.send)
                {
                    EXPECT_TRUE(page.GetCameraButton(2)->GetStyle() & WS_VISIBLE);
                    EXPECT_FALSE(page.GetCameraButton(1)->GetStyle() & WS_VISIBLE);
                }
                Click(page, Page::IDC_SEND);
            },
            c.send ? "modem-page-no-bandwidth.png" : "modem-page-no-hardware.png");
        EXPECT_EQ(m_boxes, std::vector<std::string>{Key("_IDS_SETUP_LOAD_FAILED")});
        EXPECT_EQ(StoredRecord(ST_cfgStreamRate), rate);
    }
}

// A refused store is reported and the context keeps what it had; a refused edit is reported and
// nothing goes.
TEST_F(ModemPageTest, RefusalsAreReported)
{
    Open({"--refuse-store", "2"});
    tagHWSETUP known{};
    known.byTransferTime = 9;
    m_context.SetHardwareSetup(known);
    RunPage(
        [&](Page& page)
        {
            Toggle(page.GetSensorButton(3));
            Click(page, Page::IDC_SEND);
        },
        "modem-page-refused.png");
    EXPECT_EQ(m_boxes, std::vector<std::string>{Key("_IDS_SETUP_SEND_FAILED")});
    // The wait cursor shows for the whole Send, its report included, and goes with it.
    EXPECT_EQ(m_waitAtBox, std::vector<BOOL>{TRUE});
    EXPECT_FALSE(AfxIsWaitCursorShown());
    EXPECT_EQ(RecordBytes(m_context.GetHardwareSetup()), RecordBytes(known));

    m_boxes.clear();
    const Bytes block = Stored(CModemSetupModel::EMERGENCY_FILE);
    RunPage(
        [&](Page& page)
        {
            Click(page, Page::IDC_BY_ADDRESS);
            page.SetDlgItemText(Page::IDC_ADDRESS1, "10.0.0.300");
            Click(page, Page::IDC_SEND);
            EXPECT_TRUE(Enabled(page, Page::IDC_SEND));
        },
        "modem-page-bad-address.png");
    EXPECT_EQ(m_boxes, std::vector<std::string>{Key("_IDS_STR_ENTER_IP")});
    EXPECT_EQ(Stored(CModemSetupModel::EMERGENCY_FILE), block);
}
} // namespace
