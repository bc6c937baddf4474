// The backup progress window and the console's backup link over the real backup thread: the
// window follows a backup to its end; the link runs what the Backup dialog chose.
#include "BackupDataSet.h"
#include "TempHome.h"
#include "WaitUntil.h"
#include "backup/BackupDlg.h"
#include "backup/BackupProgressDlg.h"
#include "backup/BackupThread.h"
#include "backup/ClientInfoFile.h"
#include "backup/StationBackupLink.h"
#include "logs/DialogSteps.h"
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
