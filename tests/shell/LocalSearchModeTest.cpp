// The console's search mode with no site connected: a data set of each search source on a drive
// of the station plays in the grid, each camera in its own tile, and leaving ends it.
#include "backup/BackupDlg.h"
#include "backup/BackupProgressDlg.h"
#include "backup/BackupThread.h"
#include "backup/SelectMediaDlg.h"
#include "backup/StationBackupLink.h"
#include "qdb/BackupDataSetSource.h"
#include "qdb/QUtil.h"
#include "win/Path.h"
#include "../playback/logs/DialogSteps.h"
#include <deque>
#include "live/DisplayManager.h"
#include "live/PlayAudioWaveOut.h"
#include "live/WaveOut.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "ctrl/CtrlMessages.h"
#include "image/WaterMark.h"
#include "playthreads/PlayThreadBackupDrive.h"
#include "playthreads/PlayThreadControl.h"
#include "qdb/QIFManager.h"
#include "session/SessionPool.h"
#include "shell/MainSkinDlg.h"
#include "shell/SearchControlIds.h"
#include "simmedia/SimDataSets.h"
#include "simmedia/SimStamp.h"

#include "FakeBackupLink.h"
#include "PumpUntil.h"
#include "TestFiles.h"
#include "TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
class LocalSearchModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::current_path(m_home.root);
        std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", m_home.root + "/image",
                              std::filesystem::copy_options::recursive);
        ASSERT_TRUE(m_console.Create(CMainDlg::IDD, nullptr));
        m_console.ShowWindow(SW_SHOW);
        m_console.m_bConnectDone = 1;
    }
    void TearDown() override
    {
        if (m_console.m_bSearchMode)
            m_console.LeaveSearchMode();
        m_console.DestroyWindow();
        FreeSessionGlobals();
        SetVideoViewMode(0);
    }
    // Whether the camera's tile shows the camera's picture of the clip's number.
    bool TileShows(int nCamera, DWORD dwFrame)
    {
        CDisplayManager* display = m_console.GetDisplayManager();
        if (!display || !display->GetView())
            return false;
        SIZE size{};
        const std::vector<BYTE> picture = display->GetView()->GetTilePicture(nCamera, &size);
        DWORD dwCamera = 0xFF, dwShown = 0;
        return !picture.empty() &&
               ReadSimStamp(picture.data(), size.cx, size.cy, &dwCamera, &dwShown) &&
               dwCamera == DWORD(nCamera) && dwShown == dwFrame;
    }

    // Writes a generated data set of the source type's kind onto the test's drive and enters
    // search mode over it with the cameras of the mask; its site information in `site`.
    void EnterDataSet(int nType, const SimDataSetOptions& options, DWORD dwCameras,
                      CQIFManager& site)
    {
        const std::string kind = SimDataSetKinds()[size_t(nType)];
        std::string error;
        EXPECT_TRUE(WriteSimDataSet(kind, Drive(), options, &error)) << error;
        const std::string folder = SimDataSetFolder(kind, Drive());
        EXPECT_TRUE(site.ReadQIF((folder + "/qsinfo.qif").c_str(), 0));
        EXPECT_TRUE(m_console.EnterLocalSearchMode(nType, folder.c_str(),
                                                   site.GetSiteInformation()->siteSUID, site,
                                                   dwCameras, CTime(2026, 9, 1, 10, 0, 0)));
    }
    std::string Drive() const { return m_home.root + "/drive"; }

    TempHome m_home;
    CMainSkinDlg m_console;
};
} // namespace

TEST_F(LocalSearchModeTest, ADataSetOfEachSourcePlaysInTheGrid)
{
    SimDataSetOptions options;
    options.nMonths = 1;
    options.nDaysPerMonth = 1;
    options.nSeconds = 2;
    const int kinds[] = {1003, 1004, 1002, 1006}; // the play data's kind per source type
    for (int nType = 0; nType < 4; ++nType)
    {
        SCOPED_TRACE(SimDataSetKinds()[size_t(nType)]);
        CQIFManager site;
        EnterDataSet(nType, options, 0x3, site);
        ASSERT_NE(m_console.GetPlayThread(), nullptr);
        EXPECT_EQ(m_console.GetPlayThread()->GetCurrentPlayDataInfo().nSourceKind, kinds[nType]);
        ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
        m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLAY, BN_CLICKED), 0);
        // Both cameras play on to their last pictures of the day, each in its own tile.
        EXPECT_TRUE(PumpUntil([&] { return TileShows(0, 9) && TileShows(1, 9); }));
        m_console.LeaveSearchMode();
        EXPECT_EQ(m_console.GetPlayThread(), nullptr);
    }
    // A folder without a data set enters nothing.
    CQIFManager none;
    EXPECT_FALSE(m_console.EnterLocalSearchMode(0, (Drive() + "/none").c_str(), GUID{}, none, 0x1,
                                                CTime(2026, 9, 1, 10, 0, 0)));
    EXPECT_EQ(m_console.GetPlayThread(), nullptr);
}

// Every entry makes a new wave output for the play thread it starts: the one before (kept by an
// entry that failed, or by the search it replaces) is gone, and no play thread holds it.
TEST_F(LocalSearchModeTest, EachEntryGivesItsPlayThreadANewWaveOutput)
{
    SimDataSetOptions options;
    options.nMonths = 1;
    options.nDaysPerMonth = 1;
    options.nSeconds = 2;
    const auto threadWaveOut = [&]() -> CWaveOut*
    {
        auto* player = dynamic_cast<CPlayAudioWaveOut*>(
            m_console.GetPlayThread() ? m_console.GetPlayThread()->GetAudioPlayer() : nullptr);
        return player ? player->GetWaveOut() : nullptr;
    };
    CQIFManager none;
    EXPECT_FALSE(m_console.EnterLocalSearchMode(0, (Drive() + "/none").c_str(), GUID{}, none, 0x1,
                                                CTime(2026, 9, 1, 10, 0, 0)));
    ASSERT_NE(m_console.GetWaveOut(), nullptr);
    HWND before = m_console.GetWaveOut()->GetSafeHwnd();
    for (int entry = 0; entry < 2; ++entry)
    {
        SCOPED_TRACE(entry);
        CQIFManager site;
        EnterDataSet(0, options, 0x3, site);
        ASSERT_NE(m_console.GetWaveOut(), nullptr);
        EXPECT_FALSE(::IsWindow(before)) << "the wave output before is deleted";
        EXPECT_NE(m_console.GetWaveOut()->GetSafeHwnd(), before);
        EXPECT_EQ(threadWaveOut(), m_console.GetWaveOut());
        before = m_console.GetWaveOut()->GetSafeHwnd();
    }
}

// A picture of data the station holds is saved and printed as the site's are; a backup of such
// data is the station's own, with the played data set's identity in its request.
TEST_F(LocalSearchModeTest, SaveAndBackupOfStationHeldData)
{
    SimDataSetOptions options;
    options.nMonths = 1;
    options.nDaysPerMonth = 1;
    options.nSeconds = 2;
    CQIFManager site;
    EnterDataSet(0, options, 0x3, site);
    ASSERT_TRUE(m_console.m_bSearchMode);
    auto owned = std::make_unique<FakeBackupLink>();
    FakeBackupLink* link = owned.get();
    m_console.m_pBackupLink = std::move(owned);
    ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLAY, BN_CLICKED), 0);
    ASSERT_TRUE(PumpUntil([&] { return TileShows(0, 9); }));
    ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));

    // No tile: a backup of the span, done by the station for the played data set.
    link->choice.nKind = CSaveBackupLink::KIND_BACKUP;
    const LONG day = m_console.GetPlayTime().GetTotalDay();
    link->choice.request.nStartDay = link->choice.request.nEndDay = day;
    link->choice.request.nEndCSec = 8639999;
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(1228, BN_CLICKED), 0);
    ASSERT_EQ(link->setups, std::vector<int>{6}) << "backup and AVI";
    ASSERT_EQ(link->stationBackups, 1);
    EXPECT_EQ(std::memcmp(&link->stationRequest.siteSUID, &site.GetSiteInformation()->siteSUID,
                          sizeof(GUID)),
              0);
    EXPECT_EQ(link->stationRequest.nSourceKind, 1003);
    EXPECT_EQ(std::string(link->stationRequest.szDataPath),
              m_console.GetPlayThread()->GetCurrentPlayDataInfo().szDataPath);
    // As the station's time backup ends, the console runs the CD writing tool for it.
    m_console.SendMessage(CMainDlg::WM_BACKUP_ANIMATION, 101, 1011);
    m_console.SendMessage(CMainDlg::WM_BACKUP_ANIMATION, 101, 1012);
    EXPECT_EQ(link->cdTools, 1);

    // Camera 1 enlarged: its picture saved on drive E, named by the picture's time and tile.
    m_console.OnSearchTileSelect(0);
    ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
    std::filesystem::create_directories(m_home.root + "/drives/e");
    link->choice = {};
    link->choice.request.media[0].szDrive[0] = 'E';
    AnswerDialogsWithOk();
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(1228, BN_CLICKED), 0);
    AfxSetModalHook(nullptr);
    EXPECT_EQ(link->setups.back(), 7);
    const CString name =
        CMainDlg::SavedPictureName(m_console.GetDisplayManager()->GetView()->GetTileTime(0), 0);
    const std::string saved = ReadAll(m_home.root + "/drives/e/" + name.GetString());
    ASSERT_GT(saved.size(), CWaterMark::MARK_BYTES);
    EXPECT_EQ(saved.compare(0, 2, "\xFF\xD8"), 0) << "a JPEG file";
}

// Save over a played backup data set of cameras 1 to 4 backs the period up on the station: as
// recorded data to drive D, then as AVI files of the four cameras in a folder chosen in Select
// Media; the progress window follows each backup to its end.
TEST_F(LocalSearchModeTest, SaveBacksThePlayedPeriodUpToAFolderAndToAviFiles)
{
    SimDataSetOptions options;
    options.nCameras = 4;
    options.nMonths = 1;
    options.nDaysPerMonth = 1;
    options.nSeconds = 4;
    CQIFManager site;
    EnterDataSet(0, options, 0xF, site);
    ASSERT_TRUE(m_console.m_bSearchMode);
    ASSERT_TRUE(PumpUntil([&] { return m_console.GetPlayThread()->IsPossibleTimeChange(); }));
    auto* link = dynamic_cast<CStationBackupLink*>(m_console.m_pBackupLink.get());
    ASSERT_NE(link, nullptr);
    const std::string driveD = win::DriveRoot('d');
    std::filesystem::create_directories(driveD);
    std::deque<Step> steps;
    AnswerDialogsWithSteps(steps);
    auto backUp = [&](const char* what)
    {
        m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SAVE, BN_CLICKED), 0);
        EXPECT_TRUE(steps.empty()) << what;
        link->ShowBackupProgress();
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                return !link->IsBackupProcess() &&
                       ItemText(*link->GetProgressWindow(), CBackupProgressDlg::IDC_PERCENT) ==
                           "100%";
            }))
            << what;
        EXPECT_EQ(link->GetThread()->GetLastState(), BACKUP_STATE_DONE)
            << what << ": " << link->GetThread()->GetLastError();
    };

    steps.push_back(
        [&](CWnd& dlg) -> INT_PTR
        {
            EXPECT_EQ(dlg.IsDlgButtonChecked(CBackupDlg::IDC_TIME), UINT(BST_CHECKED));
            SelectCombo(dlg, CBackupDlg::IDC_DRIVES, 1); // C:, then D:
            Click(dlg, IDOK);
            return IDCANCEL;
        });
    // The time backup is held at its source while the console runs the backup animation, whose
    // double click shows the progress window; let go, the backup ends and both go.
    HANDLE hGo = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    link->GetThread()->SetSourceFactory(
        [hGo](const tagBACKUP_SOURCE& source) -> std::unique_ptr<IBackupFrameSource>
        {
            WaitForSingleObject(hGo, DWORD(kWaitUntilLimit.count()));
            auto pSource = std::make_unique<CBackupDataSetSource>();
            if (!pSource->Open(source, source.pSiteInfo))
                return nullptr;
            return pSource;
        });
    m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SAVE, BN_CLICKED), 0);
    EXPECT_TRUE(PumpUntil([&] { return m_console.IsBackupAnimationShown(); }));
    m_console.SendMessage(WM_CTRL_ISEARCH, CMainDlg::IDC_BACKUP_ANIMATION, WM_LBUTTONDBLCLK);
    EXPECT_TRUE(link->GetProgressWindow()->IsWindowVisible());
    SetEvent(hGo);
    EXPECT_TRUE(PumpUntil(
        [&]
        {
            return !link->IsBackupProcess() && !m_console.IsBackupAnimationShown() &&
                   !link->GetProgressWindow()->IsWindowVisible();
        }));
    EXPECT_EQ(ItemText(*link->GetProgressWindow(), CBackupProgressDlg::IDC_PERCENT), "100%");
    EXPECT_EQ(link->GetThread()->GetLastState(), BACKUP_STATE_DONE)
        << link->GetThread()->GetLastError();

    const std::string copied =
        driveD + "/Qdb/BACKUP/" +
        std::string(CQUtil::SUIDToString(site.GetSiteInformation()->siteSUID));
    EXPECT_TRUE(std::filesystem::exists(copied + "/qsinfo.qif")) << copied;

    steps.push_back(
        [&](CWnd& dlg) -> INT_PTR
        {
            dlg.CheckRadioButton(CBackupDlg::IDC_FLOPPY, CBackupDlg::IDC_AVI, CBackupDlg::IDC_AVI);
            Click(dlg, CBackupDlg::IDC_AVI);
            for (UINT box = 0; box < 4; ++box)
            {
                dlg.CheckDlgButton(CBackupDlg::IDC_CAMERA_FIRST + box, BST_CHECKED);
                Click(dlg, CBackupDlg::IDC_CAMERA_FIRST + box);
            }
            Click(dlg, CBackupDlg::IDC_SELECT_MEDIA);
            EXPECT_TRUE(Enabled(dlg, IDOK));
            Click(dlg, IDOK);
            return IDCANCEL;
        });
    steps.push_back(
        [&](CWnd& select) -> INT_PTR
        {
            select.SetDlgItemText(CSelectMediaDlg::IDC_FOLDER, "d:\\avi");
            select.SetDlgItemText(CSelectMediaDlg::IDC_FILE_NAME, "clip");
            Click(select, IDOK);
            return IDCANCEL;
        });
    backUp("AVI backup");
    int avis = 0;
    if (std::filesystem::exists(driveD + "/avi"))
        for (const auto& entry : std::filesystem::directory_iterator(driveD + "/avi"))
            avis += entry.path().extension() == ".avi" && entry.file_size() > 0;
    EXPECT_GE(avis, 1);
    AfxSetModalHook(nullptr);
    CloseHandle(hGo);
}

// Without the search window the console's Close waits while a data set plays; play that ends by
// itself at the recordings' end or start frees it again as Stop does, and leaves neither Play
// nor BPlay lit.
TEST_F(LocalSearchModeTest, PlayEndingByItselfFreesCloseAndReleasesThePlayButtons)
{
    SimDataSetOptions options;
    options.nMonths = 1;
    options.nDaysPerMonth = 1;
    options.nSeconds = 2;
    CQIFManager site;
    EnterDataSet(0, options, 0x3, site);
    CPlayThreadControl* thread = m_console.GetPlayThread();
    ASSERT_NE(thread, nullptr);
    CWnd* close = m_console.GetDlgItem(3);
    ASSERT_NE(close, nullptr);
    const auto lit = [&](UINT id)
    {
        CSkinButton* b = m_console.GetButton(id);
        return b && b->GetCheck();
    };
    for (UINT play : {UINT(IDC_PLAY), UINT(IDC_BACK_PLAY)})
    {
        ASSERT_TRUE(PumpUntil([&] { return thread->IsPossibleTimeChange(); }));
        m_console.SendMessage(WM_COMMAND, MAKEWPARAM(play, BN_CLICKED), 0);
        EXPECT_FALSE(close->IsWindowEnabled()) << play;
        if (play == IDC_PLAY)
        {
            ASSERT_TRUE(PumpUntil([&] { return TileShows(0, 9) && TileShows(1, 9); }));
        }
        EXPECT_TRUE(PumpUntil(
            [&]
            {
                return thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED &&
                       close->IsWindowEnabled() && !lit(IDC_PLAY) && !lit(IDC_BACK_PLAY);
            }))
            << play;
    }
}

namespace
{
// The play thread of a removable disk or of stored live pictures, noting each status the
// user-interface thread tells it and when (its own loop's statuses are left out).
class NotingPlayThread : public CPlayThreadBackupDrive
{
public:
    struct Told
    {
        int status;
        std::chrono::steady_clock::time_point at;
    };
    NotingPlayThread(CPlaybackConsole* pConsole, LPCSTR pszFolder, const GUID& suid,
                     const CQIFManager* pSiteInfo, int bNowScreen)
        : CPlayThreadBackupDrive(pConsole, pszFolder, suid, pSiteInfo, bNowScreen)
    {
    }
    // The loop ends before the notes go.
    ~NotingPlayThread() override { EndThread(); }
    using CPlayThreadBackupDrive::SetPlayStatus;
    void SetPlayStatus(int nStatus, void* pData) override
    {
        if (std::this_thread::get_id() == m_uiThread)
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_told.push_back({nStatus, std::chrono::steady_clock::now()});
        }
        CPlayThreadBackupDrive::SetPlayStatus(nStatus, pData);
    }
    std::vector<Told> TakeTold()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::exchange(m_told, {});
    }

private:
    const std::thread::id m_uiThread = std::this_thread::get_id();
    std::mutex m_lock;
    std::vector<Told> m_told;
};
} // namespace

// Play on stored live pictures held before a jump (the thread paused) first takes them to the
// day's start and stops, 10 ms apart, so that the play starts from a settled position; on
// another source, or from a stopped thread, Play only plays.
TEST_F(LocalSearchModeTest, PlayOnPausedStoredLivePicturesFirstGoesToTheDaysStartAndStops)
{
    SimDataSetOptions options;
    options.nMonths = 1;
    options.nDaysPerMonth = 1;
    options.nSeconds = 2;
    NotingPlayThread* noting = nullptr;
    m_console.m_makeLocalPlayThread = [&](int nType, CPlaybackConsole* pConsole, LPCSTR pszFolder,
                                          const GUID& suid, const CQIFManager* pSiteInfo)
    {
        // As the console's own maker makes them: stored live pictures decoded from JPEG.
        auto thread =
            std::make_unique<NotingPlayThread>(pConsole, pszFolder, suid, pSiteInfo, nType == 2);
        if (nType == 2)
            thread->ChangeDecompressType(121, 202);
        noting = thread.get();
        return std::unique_ptr<CPlayThreadLocal>(std::move(thread));
    };
    using S = CQThreadPlay;
    struct Case
    {
        int source; // the source type: 1 a removable disk, 2 stored live pictures
        int held;   // the thread's status when Play is pressed
        std::vector<int> told;
    } cases[] = {
        {2, S::STATUS_PAUSE, {S::STATUS_DAY_START, S::STATUS_STOPPED, S::STATUS_PLAY}},
        {2, S::STATUS_STOPPED, {S::STATUS_PLAY}},
        {1, S::STATUS_PAUSE, {S::STATUS_PLAY}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "source " << c.source << ", status " << c.held);
        CQIFManager site;
        // As the Search Mode Select dialog leaves it.
        m_console.SetSearchSourceType(c.source);
        EnterDataSet(c.source, options, 0x3, site);
        ASSERT_NE(noting, nullptr);
        ASSERT_EQ(m_console.GetPlayThread(), noting);
        ASSERT_TRUE(PumpUntil([&] { return noting->IsPossibleTimeChange(); }));
        noting->SetPlayStatus(c.held, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return noting->GetCurrPlayStatus() == c.held; }));
        noting->TakeTold();
        m_console.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_PLAY, BN_CLICKED), 0);
        const std::vector<NotingPlayThread::Told> told = noting->TakeTold();
        std::vector<int> statuses;
        for (const auto& t : told)
            statuses.push_back(t.status);
        EXPECT_EQ(statuses, c.told);
        if (statuses.size() == 3)
        {
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(told[1].at - told[0].at);
            EXPECT_GE(waited.count(), 10) << "the wait between the day's start and the stop";
        }
        m_console.LeaveSearchMode();
        noting = nullptr;
    }
}
