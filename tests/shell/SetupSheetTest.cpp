// The local setup sheet driven headless: its pages, what OK stores and what Cancel leaves, the
// line type's notice to the health monitor, the date format file.
#include "FakeMonitor.h"
#include "TempHome.h"
#include "TestFiles.h"

#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"
#include "lang/LangManager.h"
#include "session/ModemConfig.h"
#include "session/SessionPool.h"
#include "shell/MainSkinDlg.h"
#include "shell/OemProfile.h"
#include "shell/ProgramPassword.h"
#include "shell/SetupSheet.h"
#include "sites/ClientConfig.h"
#include "sites/MonitorNotify.h"
#include "sites/NetworkPortDlg.h"
#include "win/Path.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// Drives the setup sheet without a user and checks what it leaves behind. Each fixture test puts a
// lambda in m_operator; Run() builds the sheet and calls DoModal, and the modal hook from SetUp
// hands the sheet to that lambda, which fills in pages and presses a button. The test then
// compares stored files, the fixture's console and the globals with what was entered. Message
// boxes and nested dialogs are answered by the hooks and recorded. The two tests at the end need
// no window: they check the About page's static text functions.
tagRECONNECTSITE Waiting(const char* code)
{
    // The braces zero the whole entry, so only the code is set; snprintf cuts a code that is too
    // long and still terminates it.
    tagRECONNECTSITE entry{};
    std::snprintf(entry.site.szSiteCode, sizeof entry.site.szSiteCode, "%s", code);
    return entry;
}

// Swaps the program's globals for members of this object and puts them back afterwards, so each
// test starts from its own console, profile and temporary home.
class SetupSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_shots = fs::path(NORVALE_SCREENSHOT_DIR);
        fs::create_directories(m_shots);
        ASSERT_TRUE(win::EnterStationRoot());
        fs::create_directories(m_home.root + "/data");
        // The tests compare captions and messages with CLangManager::LoadString, so the language
        // has to be loaded before a sheet is built.
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        m_savedProfile = g_pOemProfile;
        g_pOemProfile = &m_profile;
        m_savedConsole = g_pMainDlg;
        g_pMainDlg = &m_console;
        // LAN mode is the starting point because the reconnection controls are disabled in
        // telephone mode; tests of the telephone line change the flag themselves.
        m_savedLan = g_bLanMode;
        g_bLanMode = TRUE;
        m_console.m_autoReconnect.LoadOptions(m_home.root + "/data/AutomatedConnect.Dat",
                                              m_home.root + "/data/AutomatedConnectList.Dat");
        // Answers each message box with OK so that no test waits for a user. Text and caption go
        // in at the same index of their vectors.
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                m_boxes.push_back(info.text);
                m_captions.push_back(info.caption);
                return IDOK;
            });
        // Takes the place of the modal loop. The operators return IDCANCEL even after pressing OK,
        // and Run() is still expected to give IDOK: the pressed button decides the result, and the
        // hook's value counts only when no button ended the sheet.
        AfxSetModalHook(
            [this](CWnd& window) -> INT_PTR
            {
                // The sheet itself goes to the test's operator; without one it is cancelled. Other
                // dialogs opened from the sheet fall through to the branches below, which note a
                // name and cancel them.
                if (auto* sheet = dynamic_cast<CSetupSheet*>(&window))
                    return m_operator ? m_operator(*sheet) : IDCANCEL;
                if (dynamic_cast<CNetworkPortDlg*>(&window))
                    m_nested.push_back("ports");
                else if (dynamic_cast<CProgramPasswordDlg*>(&window))
                {
                    // A window of its own over the sheet: owned by it and framed.
                    CRect outer, inner;
                    // A window with a border is wider outside than its client area; equal widths
                    // mean that it has no frame.
                    window.GetWindowRect(&outer);
                    window.GetClientRect(&inner);
                    const bool framed = outer.Width() > inner.Width();
                    const HWND owner = ::GetParent(window.m_hWnd);
                    // FromHandlePermanent finds only a window that has a lasting CWnd object, so
                    // the cast tests the real sheet object and not a temporary wrapper. The null
                    // check comes first because a dialog may have no owner.
                    const bool overSheet =
                        owner && dynamic_cast<CSetupSheet*>(CWnd::FromHandlePermanent(owner));
                    // Each property that is lacking adds a suffix, so a plain "password" in
                    // m_nested proves both frame and owner in one comparison.
                    m_nested.push_back(std::string("password") + (framed ? "" : " unframed") +
                                       (overSheet ? "" : " not over the sheet"));
                }
                else
                    m_nested.push_back("other");
                return IDCANCEL;
            });
    }
    void TearDown() override
    {
        // The hooks capture this and the globals point at members, so both must be undone before
        // the fixture is destroyed.
        AfxSetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
        g_pMainDlg = m_savedConsole;
        g_pOemProfile = m_savedProfile;
        g_bLanMode = m_savedLan;
    }
    // Runs the sheet as the connection controller does: first page About.
    INT_PTR Run()
    {
        CSetupSheet sheet(CSetupSheet::DEFAULT_CAPTION, nullptr, 1);
        sheet.SetActivePage(0);
        const INT_PTR result = sheet.DoModal();
        // The sheet is a local object, so the flag is copied out before it goes.
        m_changed = sheet.m_general.m_bChanged;
        return result;
    }
    void Shot(CWnd& window, const char* name)
    {
        EXPECT_TRUE(AfxSaveWindowPng(window.m_hWnd, (m_shots / name).c_str()));
    }
    static std::string Text(CWnd& page, int id)
    {
        CString text;
        page.GetDlgItemText(id, text);
        return std::string(text);
    }
    // Acts as a user's click would: it flips the box first and then sends the notice, because the
    // WM_COMMAND sent straight to the page does not change the button. A handler that reads the
    // box thus sees the new state. The control must exist on the page, as its pointer is used
    // unchecked.
    static void Click(CWnd& page, int id)
    {
        page.CheckDlgButton(id, page.IsDlgButtonChecked(id) == BST_CHECKED ? BST_UNCHECKED
                                                                           : BST_CHECKED);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
    }
    // Chooses a line type: clears the radio buttons with ids from IDC_LINE_PSTN to IDC_LINE_LAN,
    // checks the one given and then notifies the page.
    static void Pick(CWnd& page, int id)
    {
        page.CheckRadioButton(CSetupModem::IDC_LINE_PSTN, CSetupModem::IDC_LINE_LAN, id);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                         reinterpret_cast<LPARAM>(page.GetDlgItem(id)->m_hWnd));
    }
    // Loads into a new object, so the answer comes from storage and not from the console's copy in
    // m_clientConfig.
    CClientConfig StoredOptions()
    {
        CClientConfig config;
        config.Load();
        return config;
    }

    // Declared first, so the temporary home is made before the console and outlives it.
    TempHome m_home;
    fs::path m_shots;
    COemProfile m_profile;
    COemProfile* m_savedProfile = nullptr;
    CMainSkinDlg m_console;
    CMainDlg* m_savedConsole = nullptr;
    BOOL m_savedLan = TRUE;
    std::vector<std::string> m_boxes, m_captions;
    std::vector<std::string> m_nested; // the dialogs the sheet ran
    // Replaced by a test before each Run(); it may call EXPECT but reports back through captured
    // variables or the fixture's members.
    std::function<INT_PTR(CSetupSheet&)> m_operator;
    int m_changed = 0;
};

TEST_F(SetupSheetTest, OpensOnAboutWithFourNamedTabsAndNeitherApplyNorHelp)
{
    m_operator = [&](CSetupSheet& sheet)
    {
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(sheet.GetPageCount(), 4);
        EXPECT_EQ(sheet.GetDlgItem(ID_APPLY_NOW), nullptr);
        EXPECT_EQ(sheet.GetDlgItem(IDHELP), nullptr);
        // The labels are read from the tab control itself, so the test sees what the sheet shows
        // and not just what the pages were given.
        const HWND tabs = reinterpret_cast<HWND>(sheet.SendMessage(PSM_GETTABCONTROL));
        std::vector<std::string> names;
        for (int i = 0; i < 4; ++i)
        {
            char text[64] = {};
            TCITEM item{};
            // TCIF_TEXT asks for the label only; it is copied into the buffer given by pszText, at
            // most cchTextMax characters with the terminator.
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            ::SendMessage(tabs, TCM_GETITEM, WPARAM(i), reinterpret_cast<LPARAM>(&item));
            names.push_back(text);
        }
        EXPECT_EQ(names[1], std::string(CLangManager::LoadString("_IDS_SETUP_QD2000_CAPTION")));
        EXPECT_EQ(names[2], std::string(CLangManager::LoadString("_IDS_SETUP_MODEM_CAPTION")));
        EXPECT_EQ(names[3], std::string(CLangManager::LoadString("_IDS_SETUP_OTHERS_CAPTION")));
        EXPECT_EQ(names[0], "About " + std::string(m_profile.GetModelName()));
        // The About page lists drive C (the station's own) with its space.
        auto* drives = static_cast<CListBox*>(sheet.m_about.GetDlgItem(CSetupAbout::IDC_DRIVES));
        // EXPECT does not stop the test, so the pointer and the count are checked again before the
        // first line is read.
        EXPECT_TRUE(drives && drives->GetCount() >= 3);
        CString line;
        if (drives && drives->GetCount() > 0)
            drives->GetText(0, line);
        EXPECT_EQ(std::string(line), "C DRIVE");
        // The system and the computer the station really runs on.
        utsname system{};
        EXPECT_EQ(::uname(&system), 0);
        // rfind with position 0 can match only at the start, so a result of 0 means "begins with
        // this". The rest of the text depends on the machine and is left open.
        EXPECT_EQ(Text(sheet.m_about, CSetupAbout::IDC_SYSTEM)
                      .rfind(std::string("SYSTEM :\n    ") + system.sysname + "\n    Version ", 0),
                  0u);
        EXPECT_EQ(Text(sheet.m_about, CSetupAbout::IDC_COMPUTER)
                      .rfind(std::string("COMPUTER :\n    ") + system.nodename + " (", 0),
                  0u);
        EXPECT_EQ(sheet.m_about.GetIcon(), nullptr); // no "icon.ico" in this station
        Shot(sheet, "setup-about.png");
        // Index 0 stays empty because the About page has its picture already; the loop starts at
        // page 1.
        const char* shots[] = {nullptr, "setup-general.png", "setup-modem.png", "setup-etc.png"};
        for (int page = 1; page < 4; ++page)
        {
            EXPECT_TRUE(sheet.SetActivePage(page));
            Shot(sheet, shots[page]);
        }
        return IDCANCEL;
    };
    EXPECT_EQ(Run(), IDCANCEL);
}

// The remote setup's pages reach this sheet and the program's string table only through the
// console's interface.
TEST_F(SetupSheetTest, TheRemoteSetupOpensThisSheetAndReadsTheStringTableThroughTheConsole)
{
    // Calling through the base class reference proves that the interface alone is enough to reach
    // both services.
    CRemoteSetupConsole& console = m_console;
    int shown = 0;
    m_operator = [&](CSetupSheet&)
    {
        ++shown;
        return IDCANCEL;
    };
    // The console builds the sheet here, not Run(), yet the same modal hook catches it and calls
    // the operator.
    console.OpenLocalSetup();
    EXPECT_EQ(shown, 1);
    const struct
    {
        // The last row is an id without a string, which must give an empty text.
        UINT id;
        const char* text;
    } texts[] = {{IDS_VERSION, "5.3.1838.1"},
                 {IDS_ICON_FILE, "icon.ico"},
                 {IDS_VERSION_4010_PATCH1, "4.010 Patch 1"},
                 {IDS_HARDWARE_SEND_FAILED, "The hardware setup could not be sent to the site."},
                 {1, ""}};
    for (const auto& t : texts)
        EXPECT_EQ(std::string(console.LoadResString(t.id)), t.text) << t.id;
}

TEST_F(SetupSheetTest, AboutPageDrawsTheProgramsIconAtItsPlace)
{
    // The file must exist before the sheet opens. It holds PNG data under an .ico name, which is
    // why the format is passed to save() explicitly.
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(qRgb(200, 0, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString(m_home.root + "/icon.ico"), "PNG"));
    m_operator = [&](CSetupSheet& sheet)
    {
        EXPECT_NE(sheet.m_about.GetIcon(), nullptr);
        CRect place;
        sheet.m_about.GetDlgItem(CSetupAbout::IDC_ICON_PLACE)->GetWindowRect(&place);
        // GetWindowRect gives screen coordinates while the grabbed picture starts at the page's
        // own corner, so the rectangle is converted before it is used as a pixel position.
        sheet.m_about.ScreenToClient(&place);
        const QImage page = AfxGrabWindow(sheet.m_about.m_hWnd);
        // The icon is 32 pixels square, so an offset of 16 samples its middle, away from any edge.
        EXPECT_EQ(page.pixel(place.left + 16, place.top + 16), qRgb(200, 0, 0));
        return IDCANCEL;
    };
    EXPECT_EQ(Run(), IDCANCEL);
}

TEST_F(SetupSheetTest, GeneralOkStoresTheOptionsAndCancelStoresNothing)
{
    // Sixty seconds is the least that is stored: "30" is raised to 60 and an empty field also
    // becomes 60, while "61" and "600" stay as typed.
    const struct
    {
        const char* typed;
        int stored;
    } cases[] = {{"30", 60}, {"61", 61}, {"", 60}, {"600", 600}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        m_operator = [&](CSetupSheet& sheet)
        {
            sheet.SetActivePage(1);
            CSetupGeneral& page = sheet.m_general;
            page.SetDlgItemText(CSetupGeneral::IDC_AUTO_CONNECT_TIME, c.typed);
            Click(page, CSetupGeneral::IDC_SAVE_NOW_SCREEN);
            page.SetDlgItemText(CSetupGeneral::IDC_RETRY_COUNT, "4");
            sheet.PressButton(PSBTN_OK);
            return IDCANCEL;
        };
        // The click flips the option from whatever the previous round stored, so the expected
        // value is "different from before" rather than a fixed one.
        const CClientConfig before = StoredOptions();
        EXPECT_EQ(Run(), IDOK);
        EXPECT_EQ(m_changed, 1);
        const CClientConfig after = StoredOptions();
        EXPECT_EQ(after.GetAutoConnectSeconds(), c.stored);
        EXPECT_NE(after.GetSaveNowScreen(), before.GetSaveNowScreen());
        // OK must reach the running console as well as the file; otherwise the new time would not
        // count until the options were loaded again.
        EXPECT_EQ(m_console.m_clientConfig.GetAutoConnectSeconds(), c.stored);
        EXPECT_EQ(m_console.GetAutoReconnect().GetRetryCount(), 4);
    }
    // Cancel: the file stays byte for byte.
    const std::string stored = ReadAll(win::NativePath(CClientConfig::FILE_NAME));
    // Changes a text and a check box, so that either one being stored would alter the file.
    m_operator = [&](CSetupSheet& sheet)
    {
        sheet.SetActivePage(1);
        sheet.m_general.SetDlgItemText(CSetupGeneral::IDC_AUTO_CONNECT_TIME, "900");
        Click(sheet.m_general, CSetupGeneral::IDC_STATUS_BAR);
        sheet.PressButton(PSBTN_CANCEL);
        return IDCANCEL;
    };
    EXPECT_EQ(Run(), IDCANCEL);
    EXPECT_EQ(ReadAll(win::NativePath(CClientConfig::FILE_NAME)), stored);
    // Covers all the runs above: raising a time that is too short to 60 happens without a message.
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(SetupSheetTest, ReconnectionOptionsSavedEmptyTheQueuesAndACountOfZeroIsRefused)
{
    CAutoReconnectManager& reconnect = m_console.GetAutoReconnect();
    reconnect.SetOptions(TRUE, 2);
    const tagRECONNECTSITE a = Waiting("100-001"), b = Waiting("100-002");
    // Refills the list before a run that needs waiting sites. The ASSERT inside leaves only this
    // lambda, not the test.
    const auto queue = [&]
    {
        reconnect.AddSite(&a, 0);
        reconnect.AddSite(&b, 0);
        ASSERT_EQ(reconnect.GetListCount(), 2);
    };
    queue();
    // One visit to the General page: optionally flips the reconnection box, types the count and
    // presses OK. The sheet closes with IDOK even when the count is refused.
    const auto run = [&](bool toggle, const char* count)
    {
        m_operator = [&](CSetupSheet& sheet)
        {
            sheet.SetActivePage(1);
            CSetupGeneral& page = sheet.m_general;
            // The count field must be enabled exactly when the reconnection box is ticked,
            // whichever state the previous run left.
            EXPECT_TRUE(
                page.GetDlgItem(CSetupGeneral::IDC_RETRY_COUNT)->IsWindowEnabled() ==
                (page.IsDlgButtonChecked(CSetupGeneral::IDC_AUTO_RECONNECT) == BST_CHECKED));
            if (toggle)
                Click(page, CSetupGeneral::IDC_AUTO_RECONNECT);
            page.SetDlgItemText(CSetupGeneral::IDC_RETRY_COUNT, count);
            sheet.PressButton(PSBTN_OK);
            return IDCANCEL;
        };
        EXPECT_EQ(Run(), IDOK);
    };
    // Kept on with another count: the queues start afresh.
    run(false, "3");
    EXPECT_TRUE(reconnect.IsEnabled());
    EXPECT_EQ(reconnect.GetRetryCount(), 3);
    EXPECT_EQ(reconnect.GetListCount(), 0);
    queue();
    // A count of 0 is refused and changes nothing.
    run(true, "0");
    // ASSERT, because the next line indexes the vector.
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0],
              std::string(CLangManager::LoadString("_IDS_STR_RECONNECT_RETRY_CNT_LIMIT")));
    // This run had also unticked the box, so staying enabled with both sites waiting shows that a
    // refused count discards the whole reconnection change.
    EXPECT_TRUE(reconnect.IsEnabled());
    EXPECT_EQ(reconnect.GetListCount(), 2);
    // Switched off: the sites waiting for reconnection go with it.
    run(true, "3");
    EXPECT_FALSE(reconnect.IsEnabled());
    EXPECT_EQ(reconnect.GetListCount(), 0);
}

TEST_F(SetupSheetTest, LanLineTypeIsStoredAndToldToTheMonitorAndFreesTheReconnectionControls)
{
    // Telephone mode is set in both places, the running flag and the stored file, so that the
    // change to LAN can be seen in each.
    g_bLanMode = FALSE;
    CModemConfig telephone;
    telephone.SetLineType(CModemConfig::LINE_PSTN);
    ASSERT_TRUE(telephone.Save());
    CFakeMonitor monitor;
    // The window and the file carrying its title must both be in place before Run(), since the
    // notice has been received by the time Run() returns.
    ASSERT_TRUE(monitor.Create(CFakeMonitor::IDD));
    WriteAll(m_home.root + "/health.pid", std::string(CFakeMonitor::TITLE));
    m_operator = [&](CSetupSheet& sheet)
    {
        sheet.SetActivePage(1);
        EXPECT_FALSE(
            sheet.m_general.GetDlgItem(CSetupGeneral::IDC_AUTO_RECONNECT)->IsWindowEnabled());
        sheet.SetActivePage(2);
        EXPECT_EQ(sheet.m_modem.IsDlgButtonChecked(CSetupModem::IDC_LINE_PSTN), UINT(BST_CHECKED));
        EXPECT_TRUE(sheet.m_modem.GetDlgItem(CSetupModem::IDC_MODEM_NAME)->IsWindowEnabled());
        Pick(sheet.m_modem, CSetupModem::IDC_LINE_LAN);
        EXPECT_FALSE(sheet.m_modem.GetDlgItem(CSetupModem::IDC_MODEM_NAME)->IsWindowEnabled());
        Shot(sheet, "setup-modem-lan.png");
        // Returning to the General page before OK shows that the choice already frees the
        // reconnection box while nothing has been stored yet.
        sheet.SetActivePage(1);
        EXPECT_TRUE(
            sheet.m_general.GetDlgItem(CSetupGeneral::IDC_AUTO_RECONNECT)->IsWindowEnabled());
        sheet.PressButton(PSBTN_OK);
        return IDCANCEL;
    };
    EXPECT_EQ(Run(), IDOK);
    CModemConfig stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.GetLineType(), CModemConfig::LINE_LAN);
    EXPECT_TRUE(g_bLanMode);
    // Exactly one notice: neither choosing the radio button nor OK may send an extra one.
    EXPECT_EQ(monitor.Received(WM_MONITOR_LINE_CHANGED), 1);
    monitor.DestroyWindow();
}

TEST_F(SetupSheetTest, TelephoneLineTypeSwitchesReconnectionOffAndClearsItsQueues)
{
    CAutoReconnectManager& reconnect = m_console.GetAutoReconnect();
    // A count of 5 is set so that the later value of 1 shows a reset and not a count that was
    // never touched.
    reconnect.SetOptions(TRUE, 5);
    const tagRECONNECTSITE a = Waiting("100-001");
    reconnect.AddSite(&a, 0);
    // No monitor window and no "health.pid": nothing breaks.
    m_operator = [&](CSetupSheet& sheet)
    {
        sheet.SetActivePage(2);
        Pick(sheet.m_modem, CSetupModem::IDC_LINE_PSTN);
        sheet.PressButton(PSBTN_OK);
        return IDCANCEL;
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_FALSE(g_bLanMode);
    EXPECT_FALSE(reconnect.IsEnabled());
    // Switching to the telephone line does not keep the old count: 5 becomes 1.
    EXPECT_EQ(reconnect.GetRetryCount(), 1);
    EXPECT_EQ(reconnect.GetListCount(), 0);
    CModemConfig stored;
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.GetLineType(), CModemConfig::LINE_PSTN);
}

TEST_F(SetupSheetTest, DdnsButtonRaisesTheRunningClientOrSaysWhyItCouldNotStartIt)
{
    // Only the object exists at first; its window is created between the two presses, so the first
    // press finds no client and the second does.
    CFakeMonitor client;
    m_operator = [&](CSetupSheet& sheet)
    {
        sheet.SetActivePage(2);
        const auto press = [&]
        {
            sheet.m_modem.SendMessage(
                WM_COMMAND, MAKEWPARAM(CSetupModem::IDC_DDNS, BN_CLICKED),
                reinterpret_cast<LPARAM>(sheet.m_modem.GetDlgItem(CSetupModem::IDC_DDNS)->m_hWnd));
        };
        // No client window and no program in the station: the system's reason, once.
        press();
        EXPECT_EQ(m_boxes.size(), 1u);
        // A client window: it is brought up, nothing is started.
        EXPECT_TRUE(client.Create(CFakeMonitor::IDD));
        // The title is what marks this window as the client, so it is set before the second press.
        client.SetWindowText(CSetupModem::DDNS_TITLE);
        press();
        // The count is still 1, so the second press raised no further message; the WM_SYSCOMMAND
        // received shows that the window was addressed instead.
        EXPECT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(client.Received(WM_SYSCOMMAND), 1);
        return IDCANCEL;
    };
    EXPECT_EQ(Run(), IDCANCEL);
    ASSERT_EQ(m_captions.size(), 1u);
    EXPECT_EQ(m_captions[0], "Error");
    EXPECT_FALSE(m_boxes[0].empty());
    client.DestroyWindow();
}

TEST_F(SetupSheetTest, OkWithoutVisitingTheModemPageLeavesTheLineTypeAlone)
{
    // The flag differs from the fixture's TRUE, so an OK that applied LAN mode by itself would
    // show.
    g_bLanMode = FALSE;
    m_operator = [&](CSetupSheet& sheet)
    {
        sheet.SetActivePage(3);
        sheet.PressButton(PSBTN_OK);
        return IDCANCEL;
    };
    EXPECT_EQ(Run(), IDOK);
    EXPECT_FALSE(g_bLanMode);
    // The modem page was never shown, so OK must not write its file either; a file here would hold
    // a line type nobody chose.
    EXPECT_FALSE(fs::exists(win::NativePath(CModemConfig::FILE_NAME)));
}

TEST_F(SetupSheetTest, EtcPageStoresTheDateFormatAndRunsThePortAndPasswordDialogs)
{
    m_operator = [&](CSetupSheet& sheet)
    {
        sheet.SetActivePage(3);
        CSetupOthers& page = sheet.m_others;
        // Both buttons open dialogs of their own, which the modal hook records and cancels at
        // once, so control returns here with the sheet still open.
        page.SendMessage(
            WM_COMMAND, MAKEWPARAM(CSetupOthers::IDC_NETWORK_PORTS, BN_CLICKED),
            reinterpret_cast<LPARAM>(page.GetDlgItem(CSetupOthers::IDC_NETWORK_PORTS)->m_hWnd));
        page.SendMessage(
            WM_COMMAND, MAKEWPARAM(CSetupOthers::IDC_PASSWORD, BN_CLICKED),
            reinterpret_cast<LPARAM>(page.GetDlgItem(CSetupOthers::IDC_PASSWORD)->m_hWnd));
        // SetCurSel sends no selection notice, so the format is stored only if the page reads the
        // combo box when OK is pressed.
        static_cast<CComboBox*>(page.GetDlgItem(CSetupOthers::IDC_DATE_FORMAT))->SetCurSel(2);
        sheet.PressButton(PSBTN_OK);
        return IDCANCEL;
    };
    EXPECT_EQ(Run(), IDOK);
    // No program password yet: the change dialog opens at once.
    EXPECT_EQ(m_nested, (std::vector<std::string>{"ports", "password"}));
    // The file is four bytes, index 2 with its low byte first. The length is given because the
    // text would otherwise end at the first zero byte.
    EXPECT_EQ(ReadAll(win::NativePath(m_home.root + CSetupOthers::DATE_FORMAT_FILE)),
              std::string("\x02\0\0\0", 4));
    EXPECT_EQ(m_console.GetDateFormat(), 2);
}

TEST(SetupAboutLines, DrivesAreDescribedByTheirType)
{
    // Shown in megabytes, 8 TB is 8 * 1048576 = 8388608 and the free space is 3. Both constants
    // are 64 bits wide because the total does not fit in 32.
    const ULONGLONG total = 8ull << 40, free = 3ull << 20; // 8 TB, 3 MB
    using Lines = std::vector<std::string>;
    // The letter matters as well as the type: removable A is the floppy drive and gets no space
    // lines, while removable B does. A network drive gives only its name even when its space is
    // known, and an unknown or rootless drive gives no lines.
    const struct
    {
        char letter;
        UINT type;
        bool space;
        Lines lines;
    } cases[] = {
        {'A', DRIVE_REMOVABLE, true, {"A DRIVE", "    F.D.D"}},
        {'B',
         DRIVE_REMOVABLE,
         true,
         {"B DRIVE", "    <Removable Drive>", "    Total Space : 8388608 MB",
          "    Free  Space : 3 MB"}},
        {'B', DRIVE_REMOVABLE, false, {"B DRIVE", "    <Removable Drive>"}},
        {'C', DRIVE_FIXED, false, {"C DRIVE"}},
        {'N', DRIVE_REMOTE, true, {"N DRIVE"}},
        {'E', DRIVE_CDROM, false, {"E DRIVE", "    CD-ROM"}},
        {'R', DRIVE_RAMDISK, false, {"R DRIVE", "    RAM DRIVE"}},
        {'X', DRIVE_UNKNOWN, true, {}},
        {'Y', DRIVE_NO_ROOT_DIR, true, {}},
    };
    // Rows without space pass null for both sizes, which must leave out the space lines and not
    // print zeros.
    for (const auto& c : cases)
        EXPECT_EQ(CSetupAbout::DriveLines(c.letter, c.type, c.space ? &total : nullptr,
                                          c.space ? &free : nullptr),
                  c.lines)
            << c.letter << " type " << c.type;
}

TEST(SetupAboutLines, SystemAndComputerTexts)
{
    OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    version.dwMajorVersion = 4;
    const struct
    {
        // The platform picks the name, and for VER_PLATFORM_WIN32_WINDOWS the minor number decides
        // further: 0 gives Windows 95 and 10 gives Windows 98. Platform 7 stands for a value that
        // is not known.
        DWORD platform, minor;
        const char* text;
    } systems[] = {{VER_PLATFORM_WIN32s, 0, "SYSTEM :\n    Windows 3.1\n    Version 4.0 "},
                   {VER_PLATFORM_WIN32_WINDOWS, 0, "SYSTEM :\n    Windows 95\n    Version 4.0 "},
                   {VER_PLATFORM_WIN32_WINDOWS, 10, "SYSTEM :\n    Windows 98\n    Version 4.10 "},
                   {VER_PLATFORM_WIN32_NT, 0, "SYSTEM :\n    Windows NT\n    Version 4.0 "},
                   {7, 0, "SYSTEM :\n    Unknown\n    Version 4.0 "}};
    for (const auto& s : systems)
    {
        version.dwPlatformId = s.platform;
        version.dwMinorVersion = s.minor;
        EXPECT_EQ(CSetupAbout::SystemText(version), s.text);
    }
    // Memory is given in bytes and shown in megabytes: 512 << 20 bytes become 512MB.
    EXPECT_EQ(CSetupAbout::ComputerText(PROCESSOR_INTEL_PENTIUM, SIZE_T(512) << 20),
              "COMPUTER :\n    Intel Pentium\n    512MB RAM");
    // A processor type without a name of its own reads "Unknown". SIZE_T is applied before the
    // shift because 16 << 30 would overflow an int; the result is 16 * 1024 = 16384MB.
    EXPECT_EQ(CSetupAbout::ComputerText(PROCESSOR_AMD_X8664, SIZE_T(16) << 30),
              "COMPUTER :\n    Unknown\n    16384MB RAM");

    // Linux: its own name and release, the host name and the machine.
    utsname host{};
    std::strcpy(host.sysname, "Linux");
    std::strcpy(host.release, "6.1.0-18-amd64");
    std::strcpy(host.nodename, "station-7");
    std::strcpy(host.machine, "x86_64");
    // The version is the first two numbers of the release, 6.1, followed by the full release
    // string.
    EXPECT_EQ(CSetupAbout::SystemText(host), "SYSTEM :\n    Linux\n    Version 6.1 6.1.0-18-amd64");
    EXPECT_EQ(CSetupAbout::ComputerText(host, SIZE_T(8) << 30),
              "COMPUTER :\n    station-7 (x86_64)\n    8192MB RAM");
    // A release that does not start with numbers gives version 0.0, and its text is still shown.
    std::strcpy(host.release, "odd");
    EXPECT_EQ(CSetupAbout::SystemText(host), "SYSTEM :\n    Linux\n    Version 0.0 odd");
}
} // namespace
