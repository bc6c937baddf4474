// The uninstaller's confirmation, progress dialog and result on the offscreen platform.
#include "uninstall/RemovalTexts.h"
#include "uninstallui/RemovalDlg.h"

#include "TempHome.h"
#include "TestFiles.h"

#include "afx/AfxQt.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
// Drives the uninstaller without a user: the hook answers each message box at once and records it
// as "caption: text", so m_boxes holds the boxes in the order they came up.
class RemovalDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_shots = fs::current_path() / "screenshots";
        fs::create_directories(m_shots);
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                m_boxes.push_back(info.caption + ": " + info.text);
                // Yes/No questions get the answer the test chose in m_confirm; plain notices are
                // just acknowledged.
                return (info.type & MB_YESNO) ? m_confirm : IDOK;
            });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it has to be gone before the fixture is destroyed.
        AfxSetMessageBoxHook(nullptr);
        AfxSetModalHook(nullptr);
    }

    // n files and a list naming each, then their folder.
    void Install(int n)
    {
        // The list has n + 2 lines: this comment, one per file, and the folder, which comes last
        // so that it is empty by then.
        std::string list = "// test installation\n";
        for (int i = 0; i < n; ++i)
        {
            std::string name = "image/f" + std::to_string(i) + ".bmp";
            fs::create_directories(m_home.root + "/image");
            WriteAll(m_home.root + "/" + name, std::string("x"));
            list += "FILE image\\f" + std::to_string(i) + ".bmp\n";
        }
        list += "FILE image\\\n";
        WriteAll(m_home.root + "/flist.lst", list);
    }

    TempHome m_home;
    fs::path m_shots;
    std::vector<std::string> m_boxes;
    int m_confirm = IDYES;
};

TEST_F(RemovalDlgTest, YesRemovesTheListedFilesWithProgressAndSaysSo)
{
    Install(6);
    EXPECT_TRUE(RunUninstall(m_home.root, "Norvale Station", 50, 0));
    EXPECT_FALSE(fs::exists(m_home.root + "/image"));
    // One box asks for confirmation and one gives the result; a successful removal shows nothing
    // in between.
    ASSERT_EQ(m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes[0], "Remove the Norvale Station.: This will remove the Norvale Station from "
                          "your system.  Do you wish continue?");
    EXPECT_EQ(m_boxes[1], "Remove the Norvale Station.: Norvale Station has been removed.");
}

TEST_F(RemovalDlgTest, NoRemovesNothing)
{
    Install(2);
    m_confirm = IDNO;
    EXPECT_FALSE(RunUninstall(m_home.root, "X", 0, 0));
    EXPECT_TRUE(fs::exists(m_home.root + "/image/f0.bmp"));
    // After a No the question stays the only box: no result is announced.
    EXPECT_EQ(m_boxes.size(), 1u);
}

TEST_F(RemovalDlgTest, AMissingListIsReportedAndTheRemovalFails)
{
    // Install is not called, so there is no flist.lst. The confirmation still comes first, then
    // the error, then the failed result.
    EXPECT_FALSE(RunUninstall(m_home.root, "X", 0, 0));
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes[1], "Remove Error!: File list not found.");
    EXPECT_EQ(m_boxes[2], "Remove the X.: The X remove fail.");
}

TEST_F(RemovalDlgTest, EscapeStopsTheWorkerAndTheResultSaysTheRemovalIsIncomplete)
{
    // Enough entries, with a delay set below, that the removal is still under way when the keys
    // are sent.
    Install(400);
    CRemovalDlg dialog(m_home.root, "X");
    dialog.m_dwLineDelayMs = 5;
    dialog.m_dwCloseDelayMs = 0;
    // Escape and Enter once the first files are gone.
    std::function<void()> press = [&]
    {
        // Looks again every 5 ms until at least 3 entries are processed, which makes sure that the
        // stop hits a removal already begun.
        if (dialog.Processed() < 3)
        {
            QTimer::singleShot(5, press);
            return;
        }
        // A picture of the window while it works.
        EXPECT_TRUE(AfxSaveWindowPng(dialog.m_hWnd, (m_shots / "uninstall-progress.png").c_str()));
        dialog.SendMessage(WM_COMMAND, IDOK);     // Enter: ignored while removing
        dialog.SendMessage(WM_COMMAND, IDCANCEL); // Escape: stop, then close
    };
    // Has to be started before DoModal, which blocks here; the timer then fires inside the
    // dialog's own message loop.
    QTimer::singleShot(5, press);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(dialog.WasStopped());
    EXPECT_GE(dialog.Processed(), 3u);
    EXPECT_LT(dialog.Processed(), 400u);
    // The whole list is counted even though the run was cut short: 1 comment + 400 files + 1
    // folder.
    EXPECT_EQ(dialog.Lines(), 402u);
    // What the worker did not reach is still there.
    EXPECT_TRUE(fs::exists(m_home.root + "/image/f399.bmp"));
}
} // namespace
