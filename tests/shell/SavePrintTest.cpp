// Save and Print of search mode against a simulated site of four cameras: the enlarged played
// picture saved as a marked JPEG file under a free name on the chosen drive, backups offered by
// the site's version and sent to the site, the picture printed (to a PDF file read back with
// pdftoppm); and the console's window commands: the backup animation, the two-way audio
// program, minimise.
#include "SearchConsoleTest.h"
#include "FakeBackupLink.h"
#include "PumpUntil.h"
#include "TempFolder.h"
#include "TestFiles.h"

#include "afx/PrintDialog.h"
#include "ctrl/CtrlMessages.h"
#include "ctrl/ProcessManager.h"
#include "live/SkinButton.h"
#include "afx/Time.h"
#include "image/WaterMark.h"
#include "lang/LangManager.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "playthreads/PlayThreadZidiruRemote.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "shell/ImageOutputOptionsDlg.h"
#include "shell/SearchControlIds.h"

#include <QImage>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<fs::path> FilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The mark the file ends with is the mark of everything before it.
bool CarriesItsMark(const std::string& file)
{
    if (file.size() <= CWaterMark::MARK_BYTES)
        return false;
    const size_t body = file.size() - CWaterMark::MARK_BYTES;
    CWaterMark mark;
    return mark.MkWaterMark_Image(reinterpret_cast<const BYTE*>(file.data()), body, nullptr) &&
           std::memcmp(mark.GetMark(), file.data() + body, CWaterMark::MARK_BYTES) == 0;
}

TEST(SaveNamesTest, NamesFreeTargetsAndOfferedKinds)
{
    EXPECT_STREQ(CMainDlg::SavedPictureName(CTime(2025, 12, 2, 10, 4, 5), 2),
                 "2025120203-100405.jpg");
    EXPECT_STREQ(CMainDlg::SavedPictureName(CTime(2026, 1, 9, 23, 0, 59), 35),
                 "2026010936-230059.jpg");

    // A taken name gets the next number of the counter the whole run shares, first free wins.
    TempFolder dir;
    const std::string a = dir / "2025120203-100405.jpg";
    EXPECT_STREQ(CMainDlg::FreeSaveTarget(a.c_str()), a.c_str());
    WriteAll(a, std::string("x"));
    const CString first = CMainDlg::FreeSaveTarget(a.c_str());
    ASSERT_EQ(first.GetLength(), int(a.size()) + 3);
    EXPECT_EQ(first.Left(int(a.size()) - 4), CString(a.substr(0, a.size() - 4).c_str()));
    EXPECT_EQ(first.Mid(first.GetLength() - 4), CString(".jpg"));
    const int n = std::atoi(first.Mid(first.GetLength() - 6, 2));
    WriteAll(first.GetString(), std::string("x"));
    CString expected;
    expected.Format("%s_%.2d.jpg", a.substr(0, a.size() - 4).c_str(), n + 1);
    EXPECT_STREQ(CMainDlg::FreeSaveTarget(a.c_str()), expected);
    // Another picture's first collision takes the counter on.
    const std::string b = dir / "2025120201-090000.jpg";
    WriteAll(b, std::string("x"));
    expected.Format("%s_%.2d.jpg", b.substr(0, b.size() - 4).c_str(), n + 2);
    EXPECT_STREQ(CMainDlg::FreeSaveTarget(b.c_str()), expected);

    // Kinds by tile, data type and site version; versions compare by their numbers ("Patch10"
    // is above "Patch4", though it sorts below it as text).
    struct Case
    {
        BOOL tile;
        int type;
        const char* version;
        int kinds;
    } cases[] = {
        {FALSE, 1005, "4.030-Patch3", 0},
        {TRUE, 1005, "4.030-Patch3", 1},
        {FALSE, 1005, "4.030-Patch4", 2},
        {TRUE, 1005, "4.030-Patch4", 3},
        {FALSE, 1005, "4.030-Patch10", 2},
        {FALSE, 1005, "4.050", 2},
        {FALSE, 1005, "4.050-Patch1", 6},
        {TRUE, 1005, "4.130 Patch5 Alpha1", 7},
        {FALSE, 1005, "", 0},
        {FALSE, 1004, "", 4},
        {TRUE, 1004, "", 5},
        {FALSE, 1003, "", 6},
        {TRUE, 1006, "", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMainDlg::SaveAllowedKinds(c.tile, c.type, c.version), c.kinds)
            << c.tile << " " << c.type << " " << c.version;
}

TEST(SaveNamesTest, WatermarkReplacesTheFileWholeOrLeavesIt)
{
    TempFolder dir;
    const std::string picture = dir / "p.jpg";
    const std::string body = "\xFF\xD8 picture bytes \xFF\xD9";
    WriteAll(picture, body);
    ASSERT_TRUE(CMainDlg::WatermarkFile(picture.c_str()));
    const std::string marked = ReadAll(picture);
    EXPECT_EQ(marked.size(), body.size() + CWaterMark::MARK_BYTES);
    EXPECT_EQ(marked.compare(0, body.size(), body), 0);
    EXPECT_TRUE(CarriesItsMark(marked));
    // A changed byte no longer matches its mark.
    std::string changed = marked;
    changed[3] ^= 1;
    EXPECT_FALSE(CarriesItsMark(changed));
    // Nothing to mark: FALSE, the file as it was, nothing left beside it.
    const std::string empty = dir / "empty.jpg";
    WriteAll(empty, std::string(""));
    EXPECT_FALSE(CMainDlg::WatermarkFile(empty.c_str()));
    EXPECT_FALSE(CMainDlg::WatermarkFile((dir / "missing.jpg").c_str()));
    EXPECT_EQ(ReadAll(empty), "");
    EXPECT_EQ(FilesIn(dir.Path()).size(), 2u);
}

class SavePrintTest : public SearchConsoleTest
{
protected:
    void SetUp() override
    {
        SearchConsoleTest::SetUp();
        auto link = std::make_unique<FakeBackupLink>();
        m_link = link.get();
        m_console.m_pBackupLink = std::move(link);
    }
    void TearDown() override
    {
        AfxSetModalHook(nullptr);
        AfxSetPrintToFile(nullptr);
        SearchConsoleTest::TearDown();
    }
    // Search mode with camera 1's first picture enlarged (tile index 0).
    void EnterWithEnlargedTile()
    {
        ASSERT_TRUE(m_console.EnterSearchMode(0, CTime(2025, 12, 2, 10, 0, 0)));
        for (UINT i = 0; i < 4; ++i)
            if (CSkinButton* b = m_console.GetButton(IDC_SEARCH_CAMERA_FIRST + i))
                b->SetCheck(TRUE);
        Command(IDC_SEARCH_CAMERA_FIRST);
        ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
        Command(IDC_FIRST_FRAME);
        CDisplayManager* display = m_console.GetDisplayManager();
        ASSERT_NE(display, nullptr);
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                SIZE size{};
                return display->GetView() && !display->GetView()->GetTilePicture(0, &size).empty();
            }));
        m_console.OnSearchTileSelect(0);
        ASSERT_EQ(g_nZoomedLiveTile, 0);
        ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
    }
    void Command(UINT id) { m_console.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    void ChoosePicture(char drive)
    {
        m_link->choice = {};
        m_link->choice.nKind = CSaveBackupLink::KIND_PICTURE;
        m_link->choice.request.media[0].szDrive[0] = drive;
        m_link->choice.request.media[0].szDrive[1] = ':';
    }
    CTime TileTime() { return m_console.GetDisplayManager()->GetView()->GetTileTime(0); }

    FakeBackupLink* m_link = nullptr;
};

TEST_F(SavePrintTest, SavePutsTheMarkedPictureOnTheDriveUnderAFreeName)
{
    EnterWithEnlargedTile();
    const fs::path drive = fs::path(m_home.root) / "drives" / "e";
    fs::create_directories(drive);
    AnswerDialogsWithOk();
    ChoosePicture('E');
    Command(1228);
    ASSERT_EQ(m_link->setups, std::vector<int>{7}) << "picture, backup and AVI for this site";
    const std::string name = CMainDlg::SavedPictureName(TileTime(), 0).GetString();
    ASSERT_EQ(name.substr(8, 3), "01-");
    const std::vector<fs::path> saved = FilesIn(drive);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].filename().string(), name);
    const std::string file = ReadAll(saved[0]);
    EXPECT_TRUE(CarriesItsMark(file));
    QImage picture;
    ASSERT_TRUE(
        picture.loadFromData(reinterpret_cast<const uchar*>(file.data()), int(file.size()), "JPG"));
    EXPECT_EQ(picture.size(), QSize(m_console.m_rcEnlarged.right, m_console.m_rcEnlarged.bottom));
    fs::create_directories(NORVALE_SCREENSHOT_DIR);
    picture.save(QString(NORVALE_SCREENSHOT_DIR) + "/saved-picture.png");
    // The same picture again: a new name beside it; the working copy is gone each time.
    Command(1228);
    const std::vector<fs::path> both = FilesIn(drive);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[1].filename().string().substr(0, name.size() - 4) + ".jpg", name);
    EXPECT_EQ(both[1].filename().string().size(), name.size() + 3);
    EXPECT_TRUE(FilesIn(fs::path(m_home.root) / "tempData").empty());
    EXPECT_TRUE(m_boxes.empty());

    // A drive that is not there: the operator is told, nothing is written.
    ChoosePicture('Q');
    Command(1228);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find("\n"), std::string::npos);
    EXPECT_TRUE(FilesIn(fs::path(m_home.root) / "tempData").empty());
    // Cancel in the dialog: nothing either.
    m_link->answer = IDCANCEL;
    ChoosePicture('E');
    Command(1228);
    EXPECT_EQ(FilesIn(drive).size(), 2u);
}

TEST_F(SavePrintTest, BackupsGoToTheSiteOrWaitForTheRunningOne)
{
    EnterWithEnlargedTile();
    m_console.OnSearchTileSelect(0); // back to the grid: no tile selected
    ASSERT_EQ(g_nZoomedLiveTile, -1);
    m_link->choice = {};
    m_link->choice.nKind = CSaveBackupLink::KIND_BACKUP;
    Command(1228);
    ASSERT_EQ(m_link->setups, std::vector<int>{6}) << "backup and AVI, no picture";
    ASSERT_TRUE(PumpUntil([&] { return Log().find("backup bytes=") != std::string::npos; }));
    EXPECT_TRUE(m_boxes.empty()) << "the site took it";
    EXPECT_EQ(m_link->stationBackups, 0);
    EXPECT_EQ(m_link->cameras, 4) << "a box for each of the site's cameras";
    // The console's status line says the site took it, and lets it go after a while.
    EXPECT_EQ(std::string(m_console.GetStatusText()),
              std::string(CLangManager::LoadString("_IDS_MSG_SITE_BACKUP_TAKEN")));
    Shot("search-site-backup-taken.png");
    m_console.SendMessage(WM_TIMER, CMainDlg::TIMER_STATUS_TEXT, 0);
    EXPECT_TRUE(m_console.GetStatusText().IsEmpty());

    // A backup running: No keeps it and ends the command; Yes stops it first.
    m_link->busy = TRUE;
    int answer = IDNO;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& box)
        {
            m_boxes.push_back(box.text);
            return (box.type & MB_YESNO) == MB_YESNO ? answer : IDOK;
        });
    Command(1228);
    EXPECT_EQ(m_link->setups.size(), 1u);
    EXPECT_EQ(m_link->stops, 0);
    answer = IDYES;
    m_link->answer = IDCANCEL;
    Command(1228);
    EXPECT_EQ(m_link->stops, 1);
    EXPECT_EQ(m_link->setups.size(), 2u);
}

TEST_F(SavePrintTest, PrintPutsThePictureOnThePage)
{
    EnterWithEnlargedTile();
    TempFolder dir;
    const std::string pdf = dir / "page.pdf";
    AfxSetPrintToFile(pdf.c_str());
    AnswerDialogsWithOk();
    Command(1229);
    ASSERT_TRUE(fs::exists(pdf));
    // The page drawn back as pixels: the picture is the one large coloured area on it.
    const std::string command =
        "pdftoppm -r 40 -png -singlefile '" + pdf + "' '" + (dir / "page") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    QImage page(QString::fromStdString(dir / "page.png"));
    ASSERT_FALSE(page.isNull());
    page = page.convertToFormat(QImage::Format_RGB32);
    fs::create_directories(NORVALE_SCREENSHOT_DIR);
    page.save(QString(NORVALE_SCREENSHOT_DIR) + "/printed-page.png");
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
        {
            const QRgb p = page.pixel(x, y);
            inked += qRed(p) + qGreen(p) + qBlue(p) < 3 * 235;
        }
    EXPECT_GT(inked, page.width() * page.height() / 20) << "the picture fills part of the page";
}

TEST_F(SavePrintTest, BackupAnimationRunsFromTheFirstStartToTheLastStop)
{
    const auto post = [&](WPARAM source, LPARAM state)
    { m_console.SendMessage(CMainDlg::WM_BACKUP_ANIMATION, source, state); };
    post(101, 1011);
    EXPECT_TRUE(m_console.IsBackupAnimationShown());
    post(102, 1011);
    post(101, 1012);
    EXPECT_TRUE(m_console.IsBackupAnimationShown()) << "source 102 still runs";
    post(102, 1012);
    EXPECT_FALSE(m_console.IsBackupAnimationShown());
    EXPECT_EQ(m_link->cdTools, 0);
    // A stop without a start hides it; the CD tool the dialog chose runs at each hide.
    post(101, 1011);
    m_console.m_nCdToolOption = 1;
    post(101, 1012);
    EXPECT_FALSE(m_console.IsBackupAnimationShown());
    EXPECT_EQ(m_link->cdTools, 1);
    post(103, 1011);
    EXPECT_FALSE(m_console.IsBackupAnimationShown());
    // A double click shows the progress of a running backup of recorded data only.
    m_console.SendMessage(WM_CTRL_ISEARCH, CMainDlg::IDC_BACKUP_ANIMATION, WM_LBUTTONDBLCLK);
    EXPECT_EQ(m_link->progress, 0);
    m_link->type = 1;
    m_console.SendMessage(WM_CTRL_ISEARCH, CMainDlg::IDC_BACKUP_ANIMATION, WM_LBUTTONDBLCLK);
    EXPECT_EQ(m_link->progress, 1);
}

TEST_F(SavePrintTest, TwoWayAudioStartsItsProgramOnceAndSaysWhenItIsMissing)
{
    Command(1193);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], CLangManager::LoadString("_IDS_MSG_CALL_FAIL").GetString());
    // The program of the station's folder gets "CLIENT" and the site's address; a second press
    // ends the first one before it starts again.
    const std::string program = m_home.root + "/p2p";
    WriteAll(program, std::string("#!/bin/sh\necho \"$1 $2\" >> p2p-runs.txt\nexec sleep 60\n"));
    chmod(program.c_str(), 0755);
    Command(1193);
    const std::string runs = m_home.root + "/p2p-runs.txt";
    ASSERT_TRUE(PumpUntil(
        [&] { return fs::exists(runs) && ReadAll(runs).find('\n') != std::string::npos; }));
    EXPECT_EQ(ReadAll(runs), "CLIENT 127.0.0.1\n");
    Command(1193);
    ASSERT_TRUE(PumpUntil(
        [&] { return ReadAll(runs).size() == 2 * std::string("CLIENT 127.0.0.1\n").size(); }));
    EXPECT_EQ(m_boxes.size(), 1u);
    m_console.m_pProcessManager->KillProcess();
    // An address that would read as more than one argument starts nothing.
    std::string address;
    {
        CSessionPoolLock pool;
        address = g_pServiceManager->GetSiteAddress();
        g_pServiceManager->SetSiteAddress("127.0.0.1 --other");
    }
    Command(1193);
    {
        CSessionPoolLock pool;
        g_pServiceManager->SetSiteAddress(address);
    }
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_FALSE(m_console.m_pProcessManager->IsRun());
    // Nor does a station folder whose name holds a quote: the line would end the program's name
    // there and hand it the folder's words.
    const std::string quoted = m_home.root + "/a\" CLIENT z";
    fs::create_directories(quoted);
    fs::copy_file(program, quoted + "/p2p");
    {
        ScopedEnv home("NORVALE_HOME", quoted.c_str());
        Command(1193);
    }
    EXPECT_EQ(m_boxes.size(), 3u);
    EXPECT_FALSE(m_console.m_pProcessManager->IsRun());
    EXPECT_FALSE(fs::exists(quoted + "/p2p-runs.txt"));
}
} // namespace

namespace
{
TEST_F(SavePrintTest, MinimiseWaitsForTheVideoViewAndMaximiseBringsTheConsoleBack)
{
    CDisplayManager* display = m_console.GetDisplayManager();
    ASSERT_NE(display, nullptr);
    display->GetView()->ShowWindow(SW_SHOW);
    ASSERT_TRUE(display->GetView() && display->GetView()->IsWindowVisible());
    Command(1191);
    EXPECT_FALSE(m_console.IsIconic()) << "the pictures stay in view";
    display->GetView()->ShowWindow(SW_HIDE);
    Command(1191);
    EXPECT_TRUE(PumpUntil([&] { return m_console.IsIconic() != FALSE; }));
    Command(1192);
    EXPECT_TRUE(PumpUntil([&] { return !m_console.IsIconic(); }));
    CRect placed;
    m_console.GetWindowRect(&placed);
    EXPECT_EQ(placed, CRect(0, 0, CMainDlg::CONSOLE_WIDTH, CMainDlg::CONSOLE_HEIGHT));
}
} // namespace
