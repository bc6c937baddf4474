// The console's small commands: "?" opens the help file below the current directory, the
// language's help, the two panel buttons without effect, the modem transfer's progress in KB.
#include "session/LanguageFile.h"
#include "live/SkinButton.h"
#include "search/SearchModeSelectDlg.h"
#include "shell/MainSkinDlg.h"

#include "PumpUntil.h"
#include "TempHome.h"

#include "afx/AfxQt.h"
#include "afx/CommCtrl.h"
#include "afx/WinApp.h"
#include "win/HtmlHelp.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
class ConsoleHelp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::current_path(home.root);
        std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", home.root + "/image",
                              std::filesystem::copy_options::recursive);
        win::SetHtmlHelpHookForTest([this](const std::string& file) { opened.push_back(file); });
        ASSERT_TRUE(console.Create(CMainDlg::IDD, nullptr));
        console.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        console.DestroyWindow();
        win::SetHtmlHelpHookForTest({});
    }
    void Command(UINT id) { console.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

    TempHome home;
    CMainSkinDlg console;
    std::vector<std::string> opened;
};

TEST_F(ConsoleHelp, HelpOpensTheManualBelowTheCurrentDirectory)
{
    TempFolder elsewhere("started-here");
    std::filesystem::create_directories(elsewhere / "manual");
    std::ofstream(elsewhere / "manual/help.chm") << "manual";
    std::filesystem::current_path(elsewhere.Path());
    Command(IDC_HELP_BUTTON);
    EXPECT_EQ(opened, std::vector<std::string>{elsewhere / "manual/help.chm"});
    // The panel buttons belong to the other layout: nothing here.
    Command(IDC_PANEL_DOWN);
    Command(IDC_PANEL_UP);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(console.IsWindowVisible());
    std::filesystem::current_path(home.root);
}

// Help without its file opens nothing and shows nothing; Search without a site opens the choice
// of the station's own recordings, which a cancel leaves as it was.
TEST_F(ConsoleHelp, HelpWithoutItsFileDoesNothingAndSearchWithoutASiteAsksForASource)
{
    std::vector<std::string> boxes;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& box)
        {
            boxes.push_back(box.text);
            EXPECT_EQ(box.type, UINT(MB_OK));
            return IDOK;
        });
    std::vector<UINT> dialogs;
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            if (auto* dialog = dynamic_cast<CDialog*>(&window))
                dialogs.push_back(dialog->m_nIDTemplate);
            return IDCANCEL;
        });
    Command(IDC_HELP_BUTTON); // no "Manual\help.chm" in this station
    Command(IDC_SEARCH);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(dialogs, std::vector<UINT>{CSearchModeSelectDlg::IDD});
    EXPECT_FALSE(console.m_bSearchMode);
    EXPECT_TRUE(opened.empty());
    for (UINT id : {UINT(IDC_HELP_BUTTON), UINT(IDC_SEARCH)})
        EXPECT_EQ(console.GetButton(id)->GetStateCell(), 0) << id;
    AfxSetModalHook(nullptr);
    AfxSetMessageBoxHook(nullptr);
}

// F1, wherever the focus is in the console, raises the application's Help command, whose
// framework handler opens the program's help file; without the file nothing opens.
TEST_F(ConsoleHelp, F1OpensTheProgramsHelpFile)
{
    const std::string help = home.root + "/norvale.chm";
    std::ofstream(help) << "help";
    CWinApp* app = AfxGetApp();
    ASSERT_NE(app, nullptr);
    const std::string savedPath = app->m_pszHelpFilePath ? app->m_pszHelpFilePath : "";
    CWnd* savedMain = app->m_pMainWnd;
    app->SetHelpFilePath(help.c_str());
    app->m_pMainWnd = &console;
    QWindow* window = AfxWidgetOf(console.m_hWnd)->windowHandle();
    ASSERT_NE(window, nullptr);
    for (HWND focus : {console.m_hWnd, console.GetButton(IDC_CAMERA_TOGGLE)->GetSafeHwnd()})
    {
        ::SetFocus(focus);
        QTest::keyClick(window, Qt::Key_F1);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{help, help}));
    std::filesystem::remove(help);
    QTest::keyClick(window, Qt::Key_F1);
    EXPECT_EQ(opened.size(), 2u);
    app->m_pMainWnd = savedMain;
    app->SetHelpFilePath(savedPath.c_str());
}

TEST_F(ConsoleHelp, ShowHelpOpensTheHelpOfTheLanguageChosenAtStart)
{
    const CString saved = g_strLanguageFile;
    const struct
    {
        const char* language;
        std::vector<std::string> expected;
    } cases[] = {
        {"English(US).txt", {home.root + "/Manual/help.chm"}},
        {"Korean.txt", {home.root + "/VezeduvEraduvKor.chm"}},
        {"Japanese.txt", {}},
        {"Chinese.txt", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.language);
        opened.clear();
        g_strLanguageFile = c.language;
        console.ShowHelp("::/start.htm");
        EXPECT_EQ(opened, c.expected);
    }
    g_strLanguageFile = saved;
}

// From the modem link's thread, in KB: the start sets the range, then the position follows.
TEST_F(ConsoleHelp, TransferProgressShowsKilobytes)
{
    HWND bar = ::GetDlgItem(console.m_hWnd, IDC_PROGRESS);
    ASSERT_NE(bar, nullptr);
    const auto range = [&] { return ::SendMessage(bar, PBM_GETRANGE, FALSE, 0); };
    const auto pos = [&] { return ::SendMessage(bar, PBM_GETPOS, 0, 0); };
    const struct
    {
        long total, done;
        LRESULT range, pos; // after the call
    } steps[] = {
        {500, 0, 1, 0},     // a transfer under 1 KB still has a range of 1
        {500, 500, 1, 1},   // and shows 1 once anything arrived
        {8192, 0, 8, 1},    // a new transfer: 8 KB
        {8192, 4096, 8, 4}, //
        {0, 100, 8, 4},     // nothing
        {0, 0, 8, 0},       // cleared
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(std::to_string(s.total) + " " + std::to_string(s.done));
        std::thread link([&] { console.UpdateTransferProgress(s.total, s.done); });
        link.join();
        EXPECT_TRUE(PumpUntil([&] { return range() == s.range && pos() == s.pos; }))
            << range() << " " << pos();
    }
}
} // namespace
