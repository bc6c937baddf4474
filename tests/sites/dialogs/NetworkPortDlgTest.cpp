// The network port settings dialog driven headless: defaults, the user-management port saved on
// its own, the rows checked before any is written, Cancel.
#include "OneDialogTest.h"
#include "TempHome.h"
#include "TestFiles.h"

#include "afx/AfxWin.h"
#include "lang/LangManager.h"
#include "sites/NetworkPortDlg.h"
#include "sites/PortSettings.h"
#include "win/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace
{
// Drives the network port dialog on a throw-away station and reads back the two places it saves
// to. The rows go to registry values under portsettings::KEY and the user-management port goes to
// CLIENT_PORT_FILE, so one can be saved while the other is refused. Run() is one visit to the
// dialog: it types the edits and presses a button. The station lasts for a whole test, so a later
// visit starts from what the earlier ones saved.
class NetworkPortDlgTest : public OneDialogTest<CNetworkPortDlg>
{
protected:
    void SetUp() override
    {
        OneDialogTest::SetUp();
        ASSERT_TRUE(win::EnterStationRoot());
        fs::create_directories(m_home.root + "/drives/c/QDB");
    }
    static std::string Reg(const char* name)
    {
        return ReadPortRegValue(HKEY_LOCAL_MACHINE, portsettings::KEY, name);
    }
    // Runs the dialog once with these edits (row index, text; -1 the user-management port),
    // then the button.
    void Run(std::vector<std::pair<int, const char*>> edits, int button = IDOK)
    {
        // The lambda refers to Run's own parameters and is good only until Run returns; the next
        // Run replaces it.
        m_operator = [&](CNetworkPortDlg& dlg)
        {
            for (const auto& [row, text] : edits)
                dlg.SetDlgItemText(row < 0 ? UINT(CNetworkPortDlg::IDC_USER_MGMT_PORT)
                                           : CNetworkPortDlg::ROW_EDITS[size_t(row)],
                                   text);
            dlg.SendMessage(WM_COMMAND, WPARAM(button));
            // Ends the dialog if the button has left it open, as after a refusal.
            return IDCANCEL;
        };
        CNetworkPortDlg dlg;
        dlg.DoModal();
    }

    TempHome m_home;
};

TEST_F(NetworkPortDlgTest, FreshStationGetsTheDefaults)
{
    // Nothing is typed and OK is not pressed, so the defaults found in the registry afterwards do
    // not come from a save.
    m_operator = [&](CNetworkPortDlg& dlg)
    {
        CString text;
        dlg.GetDlgItemText(CNetworkPortDlg::IDC_USER_MGMT_PORT, text);
        EXPECT_EQ(std::string(text), "8082");
        dlg.GetDlgItemText(CNetworkPortDlg::ROW_EDITS[CNetworkPortDlg::UPGRADE_ROW], text);
        EXPECT_EQ(std::string(text), "1");
        EXPECT_TRUE(AfxSaveWindowPng(dlg.m_hWnd, (m_shots / "network-ports.png").c_str()));
        return IDCANCEL;
    };
    CNetworkPortDlg dlg;
    dlg.DoModal();
    for (const auto& value : portsettings::VALUES)
        EXPECT_EQ(Reg(value.name), value.defaultValue);
    // The 8082 in the field is only shown; without a save there is no file.
    EXPECT_FALSE(fs::exists(win::NativePath(portsettings::CLIENT_PORT_FILE)));
}

TEST_F(NetworkPortDlgTest, RefusedRowsWriteNothingButTheUserPortIsSavedOnItsOwn)
{
    // All four go into row 0. "8081" and "1" are numbers a port can have and are refused all the
    // same; "1" is what the upgrade row holds by default.
    const char* rows[] = {"8081", "1", "", "70000"};
    int port = 9000;
    for (const char* value : rows)
    {
        m_boxes.clear();
        // A new number each round, 9001 to 9004, so the file check cannot pass on the value of the
        // round before. The string needs a name because the edits hold bare pointers into it.
        const std::string user = std::to_string(++port);
        Run({{0, value}, {-1, user.c_str()}});
        ASSERT_EQ(m_boxes.size(), 1u) << value;
        EXPECT_EQ(m_boxes[0], std::string(CLangManager::LoadString("_IDS_MSG_INPUT_FAIL_PORT")));
        EXPECT_EQ(Reg("Main_Control_Port"), "8080") << value;
        EXPECT_EQ(ReadStationFile(portsettings::CLIENT_PORT_FILE), user) << value;
    }
    // A cleared or zero user-management port is saved as 1; the rows go on by themselves.
    for (const char* cleared : {"", "0", "000"})
    {
        m_boxes.clear();
        // Put back each round, so that the "1" found afterwards was written by this round.
        WriteStationFile(portsettings::CLIENT_PORT_FILE, "9082");
        Run({{0, "7080"}, {-1, cleared}});
        EXPECT_TRUE(m_boxes.empty()) << cleared;
        EXPECT_EQ(ReadStationFile(portsettings::CLIENT_PORT_FILE), "1") << cleared;
        EXPECT_EQ(Reg("Main_Control_Port"), "7080") << cleared;
    }
    // A number no port can have is not saved and is said; valid rows are still written.
    m_boxes.clear();
    Run({{0, "6080"}, {-1, "65536"}});
    EXPECT_EQ(m_boxes.size(), 1u);
    // Still the "1" of the loop above: 65536 is one more than the highest port and leaves the file
    // as it was.
    EXPECT_EQ(ReadStationFile(portsettings::CLIENT_PORT_FILE), "1");
    EXPECT_EQ(Reg("Main_Control_Port"), "6080");
}

// Digits count up to the first other character, so "12ab" is 12 and "08082" is 8082. No digits or
// a zero give 1. Anything above 65535 gives -1, also a number too long for 64 bits.
TEST(NetworkPortText, UserManagementPortAsTheFieldReads)
{
    const struct
    {
        const char* text;
        int port;
    } cases[] = {{"8082", 8082}, {"08082", 8082},  {"", 1},       {"0", 1},
                 {" 42", 42},    {"65535", 65535}, {"65536", -1}, {"99999999999999999999", -1},
                 {"12ab", 12},   {"ab", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(CNetworkPortDlg::UserMgmtPortFromText(c.text), c.port) << c.text;
}

TEST_F(NetworkPortDlgTest, ValidSetIsWrittenAndCancelWritesNothing)
{
    Run({{0, "08080"}, {8, "7000"}, {-1, "9082"}});
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_EQ(Reg("Main_Control_Port"), "08080"); // "08080" and "8080" are different texts
    EXPECT_EQ(Reg("Emergency_Connect"), "7000");
    EXPECT_EQ(ReadStationFile(portsettings::CLIENT_PORT_FILE), "9082");

    // Both values would be accepted with OK, so it is Cancel alone that keeps them out.
    Run({{0, "9999"}, {-1, "9999"}}, IDCANCEL);
    EXPECT_EQ(Reg("Main_Control_Port"), "08080");
    EXPECT_EQ(ReadStationFile(portsettings::CLIENT_PORT_FILE), "9082");
}
} // namespace
