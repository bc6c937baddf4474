// The backup progress window and the console's backup link over the real backup thread: the
// window follows a backup to its end; the link runs what the Backup dialog chose.
#include "BackupDataSet.h"
#include "DiscImage.h"
#include "TempHome.h"
#include "WaitUntil.h"
#include "backup/BackupDlg.h"
#include "backup/BackupProgressDlg.h"
#include "backup/BackupThread.h"
#include "backup/CdWriteTool.h"
#include "backup/ClientInfoFile.h"
#include "backup/StationBackupLink.h"
#include "logs/DialogSteps.h"
#include "afx/AfxWin.h"
#include "qdb/QUtil.h"
#include "session/WaitWithMessagePump.h"
#include "win/Path.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
// Pumps the windows' messages until done() holds.
bool PumpUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + kWaitUntilLimit;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        WaitWithMessagePump(1);
    }
    return true;
}
} // namespace

// The window follows a real backup it never showed: done leaves it hidden at 100%, with
// nothing left; Escape only hides it.
TEST(BackupProgress, ARealBackupEndsAtAHundredPercent)
{
    TempHome home;
    const BackupDataSetSpec spec;
    ASSERT_TRUE(WriteBackupDataSet("C:\\Qdb\\NOWSCREEN\\set", spec));
    std::filesystem::create_directories(win::DriveRoot('d'));
    CBackupThread thread;
    CBackupProgressDlg progress(nullptr);
    ASSERT_TRUE(progress.Create(&thread, nullptr));
    thread.SetProgressWindow(progress.m_hWnd);
    BACKUP_SCHEDULE3 s{};
    s.nStartDay = s.nEndDay = spec.nDay;
    s.nStartCSec = spec.nFirstCSec;
    s.nEndCSec = spec.nFirstCSec + spec.nFrames * spec.nStepCSec;
    std::strcpy(s.media[0].szDrive, "d:");
    s.media[0].nType = MEDIA_LOCAL;
    ASSERT_TRUE(thread.Init(nullptr, nullptr, nullptr, nullptr, "C:\\Qdb\\NOWSCREEN\\set",
                            spec.suid, 1002, nullptr, 1));
    ASSERT_TRUE(thread.StartBackup(s, nullptr));
    CString caption;
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            progress.GetWindowText(caption);
            return !thread.IsBackupProcess() && std::string(caption) == Lang("_IDS_SZ_DONE");
        }));
    EXPECT_EQ(ItemText(progress, CBackupProgressDlg::IDC_PERCENT), "100%");
    EXPECT_EQ(ItemText(progress, CBackupProgressDlg::IDC_LEFT), "00:00:00.000");
    EXPECT_FALSE(progress.IsWindowVisible());
    progress.ShowWindow(SW_SHOW);
    progress.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_FALSE(progress.IsWindowVisible());
    EXPECT_TRUE(progress.m_hWnd != nullptr) << "hidden, not destroyed";
    progress.DestroyWindow();
}

// The console's Save reaches the dialog and the thread through the link: a time backup chosen
// in the dialog runs on the thread with its progress window to the end; the AVI caption and
// camera names go into the record the thread burns into pictures.
TEST(BackupLink, TheLinkRunsTheChosenBackup)
{
    TempHome home;
    std::filesystem::create_directories(win::DriveRoot('d'));
    std::deque<Step> steps;
    AnswerDialogsWithSteps(steps);
    const BackupDataSetSpec spec;
    ASSERT_TRUE(WriteBackupDataSet("C:\\Qdb\\NOWSCREEN\\set", spec));
    tagPLAYDATAINFO played{};
    played.siteSUID = spec.suid;
    played.nSourceKind = 1002;
    std::strcpy(played.szDataPath, "C:\\Qdb\\NOWSCREEN\\set");
    CStationBackupLink link("Station",
                            [&](tagPLAYDATAINFO* pInfo)
                            {
                                *pInfo = played;
                                return TRUE;
                            });
    ASSERT_TRUE(link.Create(nullptr));

    CSaveBackupLink::tagDIALOGSETUP setup{};
    setup.playPosition = {2026, 3, 2, 10, 8, 30, 15, 0};
    setup.astrTitles[2] = "Gate";
    setup.nAllowedKinds = CSaveBackupLink::ALLOW_BACKUP | CSaveBackupLink::ALLOW_AVI;
    steps.push_back(
        [&](CWnd& wnd) -> INT_PTR
        {
            EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_CAMERA_FIRST + 2), "Gate");
            SelectCombo(wnd, CBackupDlg::IDC_DRIVES, 1);
            Click(wnd, IDOK);
            return IDCANCEL;
        });
    CSaveBackupLink::tagCHOICE choice;
    ASSERT_EQ(link.RunBackupDialog(setup, &choice), IDOK);
    EXPECT_EQ(choice.nKind, CSaveBackupLink::KIND_BACKUP);
    EXPECT_EQ(choice.nCompressor, 0) << "the first caption pattern";
    EXPECT_EQ(choice.strCompressor, "[<NO>] [<NC>] [<DT>] [<TM>]");

    // The data set's own period, on drive D as chosen.
    BACKUP_SCHEDULE3 request = choice.request;
    request.nStartDay = request.nEndDay = spec.nDay;
    request.nStartCSec = spec.nFirstCSec;
    request.nEndCSec = spec.nFirstCSec + spec.nFrames * spec.nStepCSec;
    ASSERT_TRUE(link.StartStationBackup(nullptr, played, nullptr, TRUE, request, nullptr));
    link.ShowBackupProgress();
    CBackupProgressDlg& progress = *link.GetProgressWindow();
    EXPECT_TRUE(progress.IsWindowVisible());
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            return !link.IsBackupProcess() &&
                   ItemText(progress, CBackupProgressDlg::IDC_PERCENT) == "100%";
        }));
    EXPECT_FALSE(progress.IsWindowVisible()) << "hidden at the end";
    EXPECT_EQ(link.GetBackupType(), BACKUP_TYPE_MEDIA);
    EXPECT_TRUE(std::filesystem::exists(win::DriveRoot('d') + "/Qdb/BACKUP/" +
                                        std::string(CQUtil::SUIDToString(spec.suid))));

    CSaveBackupLink::tagCHOICE avi;
    avi.nAviSize = 10;
    avi.strCompressor = "[<NO>] [<NC>] [<DT>] [<TM>] and a pattern too long";
    std::vector<std::string> titles(40, "Cam");
    titles[0] = std::string(40, 'x');
    const tagBACKUP_DATA_EX ex = CStationBackupLink::MakeDataEx(avi, titles);
    EXPECT_EQ(ex.nVersion, 1);
    EXPECT_EQ(ex.nCaptionPlace, 10);
    EXPECT_EQ(std::string(ex.szCaptionPattern), avi.strCompressor.substr(0, 31));
    EXPECT_EQ(std::string(ex.szCameraName[0]), std::string(31, 'x'));
    EXPECT_STREQ(ex.szCameraName[31], "Cam");

    // The station's identity for a site's backup: the first 8 bytes of the client file.
    EXPECT_STREQ(link.ReadClientInfo(), "") << "no file yet";
    std::ofstream(win::NativePath(std::string(CClientInfoFile::GetPath())), std::ios::binary)
        << "STATION7-and-the-rest-of-the-record-of-44-b";
    EXPECT_STREQ(link.ReadClientInfo(), "STATION7");
    AfxSetModalHook(nullptr);
    EXPECT_TRUE(steps.empty());
}

namespace
{
// The files under a folder by their places in it ("/Qdb/..."), with their bytes.
std::map<std::string, std::string> FilesUnder(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files["/" + entry.path().lexically_relative(folder).string()] = ReadAll(entry.path());
    return files;
}
} // namespace

// Time backups onto CD drive E, whose writer is a disc image: at each backup's end (as the
// console's backup animation ends) its files go onto the disc, where they read back byte for
// byte; the second backup is a session of its own that keeps the first's files. A writer that
// fails or is missing is told, and the backup's files stay in the drive's folder.
TEST(BackupLink, TimeBackupsOntoACdDriveGoOntoTheDisc)
{
    if (CdFormatCommand().empty())
        GTEST_SKIP() << "xorriso is not installed (scripts/deps installs it)";
    TempHome home;
    std::vector<std::string> boxes;
    AfxSetMessageBoxHook(
        [&](const AfxMessageBoxInfo& info)
        {
            boxes.push_back(info.text);
            return IDOK;
        });
    const BackupDataSetSpec spec;
    ASSERT_TRUE(WriteBackupDataSet("C:\\Qdb\\NOWSCREEN\\set", spec));
    const std::string cd = home.root + "/cd", disc = home.root + "/disc.iso";
    std::filesystem::create_directories(cd);
    ScopedEnv drive("NORVALE_DRIVE_E", ("cdrom:" + cd).c_str());
    const auto setWriter = [](const std::string& writer)
    {
        CQUtil::SetRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\SETTINGS", "CdWriter",
                            writer.c_str());
    };
    setWriter("stdio:" + disc);
    tagPLAYDATAINFO played{};
    played.siteSUID = spec.suid;
    played.nSourceKind = 1002;
    std::strcpy(played.szDataPath, "C:\\Qdb\\NOWSCREEN\\set");
    CStationBackupLink link("Station", nullptr);
    ASSERT_TRUE(link.Create(nullptr));
    // Frames `from` to `to` backed up onto drive E, the end handled as the console does.
    const auto backUp = [&](int from, int to)
    {
        BACKUP_SCHEDULE3 request{};
        request.nStartDay = request.nEndDay = spec.nDay;
        request.nStartCSec = spec.nFirstCSec + from * spec.nStepCSec;
        request.nEndCSec = spec.nFirstCSec + to * spec.nStepCSec;
        std::strcpy(request.media[0].szDrive, "E:");
        request.media[0].nType = MEDIA_LOCAL;
        request.byOverwrite = 1;
        ASSERT_TRUE(link.StartStationBackup(nullptr, played, nullptr, TRUE, request, nullptr));
        ASSERT_TRUE(PumpUntil([&] { return !link.IsBackupProcess(); }));
        ASSERT_EQ(link.GetThread()->GetLastState(), BACKUP_STATE_DONE)
            << link.GetThread()->GetLastError();
        link.RunCdFormatTool(nullptr);
        EXPECT_TRUE(PumpUntil([&] { return link.GetProgressWindow()->GetCdToolsRunning() == 0; }));
    };

    backUp(0, 10);
    const auto first = FilesUnder(cd);
    ASSERT_GE(first.size(), 3u) << "a box, the site information and the schedule";
    EXPECT_EQ(ReadDiscImage(disc), first);
    // Once per backup: a second end of the same one writes nothing more.
    link.RunCdFormatTool(nullptr);
    EXPECT_EQ(link.GetProgressWindow()->GetCdToolsRunning(), 0);
    backUp(30, 39);
    const auto both = FilesUnder(cd);
    EXPECT_GT(both.size(), first.size());
    EXPECT_EQ(ReadDiscImage(disc), both);
    EXPECT_EQ(ReadDiscImage(disc, 1), first);
    EXPECT_TRUE(boxes.empty());

    // The messages' texts, for this part only.
    WriteAll(home.root + "/Disc.txt", std::string("_IDS_MSG_CD_WRITE_FAIL=Not written.\n"
                                                  "_IDS_MSG_CD_WRITER_MISSING=No writer.\n"
                                                  "_IDS_MSG_CD_BACKUP_STAYS=Kept in %s.\n"));
    WriteAll(home.root + "/None.txt", std::string());
    struct Language
    {
        explicit Language(const std::string& path) : none(path + "/None.txt")
        {
            CLangManager::LoadLanguage((path + "/Disc.txt").c_str(), 2);
        }
        ~Language() { CLangManager::LoadLanguage(none.c_str(), 2); }
        std::string none;
    } scoped(home.root);
    setWriter("stdio:" + home.root + "/no such folder/disc.iso");
    backUp(0, 10);
    EXPECT_EQ(boxes, std::vector<std::string>{"Not written.\nKept in " + cd + "."});
    {
        ScopedEnv path("PATH", (home.root + "/nothing").c_str());
        backUp(0, 10);
    }
    EXPECT_EQ(boxes.back(), "No writer.\nKept in " + cd + ".");
    const auto names = [](const std::map<std::string, std::string>& files)
    {
        std::set<std::string> keys;
        for (const auto& file : files)
            keys.insert(file.first);
        return keys;
    };
    EXPECT_EQ(names(FilesUnder(cd)), names(both)) << "the files stay";
    AfxSetMessageBoxHook(nullptr);
}
