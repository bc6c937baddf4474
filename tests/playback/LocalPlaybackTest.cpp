// Local sources: the client information file in the station root, and the play threads of
// backup data sets, removable disks, stored live pictures and kept remote-search data playing
// through the engine into the console, with their sound.
#include "PictureDifference.h"
#include "ddraw/DDraw.h"
#include "live/DDrawRenderer.h"
#include "live/DisplayManager.h"
#include "live/VideoViewDlg.h"
#include "live/WaveOut.h"
#include "backup/ClientInfoFile.h"
#include "playthreads/PlayThreadBackupDrive.h"
#include "playthreads/PlayThreadBoxUnit.h"
#include "playthreads/PlayThreadLocalFactory.h"
#include "playthreads/PlayThreadZidiruLocal.h"
#include "session/PlayedSecond.h"
#include "simmedia/SimDataSets.h"
#include "session/SessionConsole.h"
#include "fakeconsole/FakeSessionConsole.h"
#include "simmedia/SimStamp.h"
#include "afx/AfxQt.h"
#include "win/File.h"
#include "win/Message.h"
#include "wmm/WaveOut.h"

#include "DisplayPlaybackConsole.h"
#include "PlaybackConsoleStub.h"
#include "TempHome.h"
#include "WaitUntil.h"
#include "WaveOutConsoleStub.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(ClientInfoFile, ReadsTheRecordFromTheWindowsFolderOfTheStationRoot)
{
    TempHome home;
    const std::string path = CClientInfoFile::GetPath().GetString();
    char szWindows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectoryA(szWindows, sizeof szWindows), 0u);
    const std::string folder = win::NativePath(std::string(szWindows) + "\\ConfigQFT");
    EXPECT_EQ(win::NativePath(path), folder + "/CfgClientInfo.cfq");
    // The Windows folder is the station root's own, and the folder is made there.
    EXPECT_EQ(folder.rfind(home.root + "/", 0), 0u) << folder;
    EXPECT_TRUE(fs::is_directory(folder));

    CClientInfoFile missing;
    EXPECT_FALSE(missing.Read());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(missing.GetRecord()), 44),
              std::string(44, '\0'));

    struct Case
    {
        std::string content;
        std::string record;
    };
    const std::string full = "ABCDEFGH" + std::string(36, 'x');
    for (const Case& c :
         {Case{"ABCDEFGH", "ABCDEFGH" + std::string(36, '\0')}, Case{full + "more", full}})
    {
        WriteStationFile(path, c.content);
        CClientInfoFile file;
        EXPECT_TRUE(file.Read());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetRecord()), 44), c.record);
    }
}

namespace
{
const SimDataSetOptions& SmallSets()
{
    static const SimDataSetOptions options = []
    {
        SimDataSetOptions o;
        o.nCameras = 2;
        o.nMonths = 2;
        o.nDaysPerMonth = 1;
        o.nSeconds = 2;
        o.nFps = 5;
        return o;
    }();
    return options;
}

constexpr DWORD kPictureCSec = 20;          // 5 pictures a second
constexpr DWORD kStartCSec = 10 * 360000;   // camera c from 10:00 + c minutes
constexpr DWORD kCameraCSec = 6000;         //
constexpr ULONGLONG kPcmBytesPerCSec = 160; // 8 kHz, 16-bit mono

LONG FirstDay()
{
    CQTime t;
    TIME_ZONE_INFORMATION utc{};
    t.SetLocalTime(SmallSets().nStartYear, SmallSets().nStartMonth, 1, 0, 0, 0, 0, &utc, 0);
    return t.GetTotalDay();
}

struct Shown
{
    int nCamera;
    DWORD dwStampCamera;
    DWORD dwStampFrame;
    CQTime time;
    ULONGLONG qwHeard;         // sound bytes heard when it was shown
    std::vector<BYTE> picture; // packed YUY2
};

// The console of a local play; pictures are read back from their stamps. A thread given its
// play position shows the day of the position only: the data sets' first day, then the day of
// each move of the test, which sets it as the console's moves do.
class LocalConsole : public CPlaybackConsoleStub
{
public:
    LocalConsole() { m_position.Set(CQTime(FirstDay(), 0)); }
    BOOL ShowPlayFrame(const BYTE* pPicture, int nWidth, int nHeight, int nCamera,
                       const CQTime& time) override
    {
        Shown s{nCamera, 0xFF, 0xFFFFFF, time, m_heard ? m_heard() : 0, {}};
        ReadSimStamp(pPicture, nWidth, nHeight, &s.dwStampCamera, &s.dwStampFrame);
        s.picture.assign(pPicture, pPicture + size_t(nWidth) * nHeight * 2);
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.push_back(s);
        return TRUE;
    }
    std::vector<Shown> GetShown()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_shown;
    }
    std::function<ULONGLONG()> m_heard;
    CPlayPosition m_position;

private:
    std::mutex m_lock;
    std::vector<Shown> m_shown;
};

// The search source type of a data set kind.
int SourceType(const std::string& kind)
{
    return kind == "BACKUP" ? 0 : kind == "Qdb" ? 1 : kind == "NOWSCREEN" ? 2 : 3;
}

// A thread of the console's, given its play position as the console gives its own.
std::unique_ptr<CPlayThreadLocal> MakeThread(const std::string& kind, LocalConsole* pConsole,
                                             const std::string& folder, const CQIFManager& site)
{
    std::unique_ptr<CPlayThreadLocal> thread = CreatePlayThreadLocal(
        SourceType(kind), pConsole, folder.c_str(), site.GetSiteInformation()->siteSUID, &site);
    if (thread)
        thread->SetPlayPosition(&pConsole->m_position);
    return thread;
}

class LocalPlayback : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_drive.emplace("local-sets");
        for (const std::string& kind : SimDataSetKinds())
        {
            std::string error;
            ASSERT_TRUE(WriteSimDataSet(kind, s_drive->String(), SmallSets(), &error)) << error;
        }
    }
    static void TearDownTestSuite() { s_drive.reset(); }
    static std::string Folder(const std::string& kind)
    {
        return SimDataSetFolder(kind, s_drive->String());
    }
    static CQIFManager Site(const std::string& kind)
    {
        CQIFManager site;
        EXPECT_TRUE(site.ReadQIF((Folder(kind) + "/qsinfo.qif").c_str(), 0));
        return site;
    }
    // Runs a status to its end; the pictures shown by then.
    static std::vector<Shown> Run(CPlayThreadLocal& thread, LocalConsole& console, int nStatus,
                                  const CQTime* pAt = nullptr)
    {
        EXPECT_TRUE(WaitUntil([&] { return thread.IsPossibleTimeChange() != FALSE; }));
        if (pAt)
        {
            console.m_position.Set(*pAt);
            thread.SetPlayFirst();
            thread.SetPlayStartTime(*pAt);
        }
        const size_t before = console.GetShown().size();
        thread.SetPlayStatus(nStatus, nullptr);
        // A play ends by itself at the end of the data; a step or a jump after its picture.
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                return thread.GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED &&
                       thread.GetNextPlayStatus() == CQThreadPlay::STATUS_NONE &&
                       console.GetShown().size() > before;
            }));
        return console.GetShown();
    }
    static inline std::optional<TempFolder> s_drive;
};
} // namespace

TEST_F(LocalPlayback, EachSourcePlaysItsDataSetAndJumpsWithinTheDay)
{
    struct Case
    {
        const char* pszKind;
        int nSourceKind;
        bool bKeysBack; // backward steps show key frames only
    };
    for (const Case& c : {Case{"BACKUP", 1003, false}, Case{"Qdb", 1004, false},
                          Case{"NOWSCREEN", 1002, false}, Case{"REMOTESEARCH", 1006, true}})
    {
        SCOPED_TRACE(c.pszKind);
        LocalConsole console;
        const CQIFManager site = Site(c.pszKind);
        auto thread = MakeThread(c.pszKind, &console, Folder(c.pszKind), site);
        ASSERT_TRUE(thread->IsReadControllerCreate());
        EXPECT_EQ(thread->GetCurrentPlayDataInfo().nSourceKind, c.nSourceKind);
        EXPECT_EQ(std::string(thread->GetCurrentPlayDataInfo().szDataPath), Folder(c.pszKind));
        EXPECT_NE(thread->GetCurrentPlayDataInfo().pIndexManager, nullptr);
        EXPECT_EQ(thread->GotoPlayTime(0), CQThreadPlay::RESULT_NOT_SUPPORTED);
        const LONG day = FirstDay();
        DWORD dwDays = 0;
        EXPECT_EQ(thread->GetMonthInDay(CQTime(day + 5, 0), 0, &dwDays), 0);
        EXPECT_EQ(dwDays, 1u); // the first of the month only
        EXPECT_EQ(thread->GetMonthInDay(CQTime(day + 65, 0), 0, &dwDays), 0);
        EXPECT_EQ(dwDays, 0u);

        thread->SelectCameras(0x2);
        ASSERT_TRUE(thread->CreateQThread(nullptr, 0));
        // Camera 2 plays its ten pictures of the day in order; the next day's are not shown.
        const CQTime midnight(day, 0);
        std::vector<Shown> shown = Run(*thread, console, CQThreadPlay::STATUS_PLAY, &midnight);
        ASSERT_EQ(shown.size(), 10u);
        for (size_t i = 0; i < shown.size(); ++i)
        {
            EXPECT_EQ(shown[i].nCamera, 1);
            EXPECT_EQ(shown[i].dwStampCamera, 1u);
            EXPECT_EQ(shown[i].dwStampFrame, DWORD(i));
            EXPECT_EQ(shown[i].time,
                      CQTime(day, LONG(kStartCSec + kCameraCSec + i * kPictureCSec)));
        }
        // A step back to a dependent picture is decoded up from its key frame (kept remote-search
        // data steps back to key frames only); the day's end and start jump to its last and
        // first pictures.
        const CQTime between(day, LONG(kStartCSec + kCameraCSec + 7 * kPictureCSec + 5));
        shown = Run(*thread, console, CQThreadPlay::STATUS_STEP_BACKWARD, &between);
        EXPECT_EQ(shown.back().dwStampFrame, c.bKeysBack ? 0u : 7u);
        if (!c.bKeysBack)
        {
            shown = Run(*thread, console, CQThreadPlay::STATUS_STEP_BACKWARD);
            EXPECT_EQ(shown.back().dwStampFrame, 6u);
        }
        shown = Run(*thread, console, CQThreadPlay::STATUS_DAY_END);
        EXPECT_EQ(shown.back().dwStampFrame, 9u);
        EXPECT_EQ(shown.back().time.GetTotalDay(), day);
        shown = Run(*thread, console, CQThreadPlay::STATUS_DAY_START);
        EXPECT_EQ(shown.back().dwStampFrame, 0u);
        shown = Run(*thread, console, CQThreadPlay::STATUS_STEP_FORWARD);
        EXPECT_EQ(shown.back().dwStampFrame, 1u);
        for (const Shown& s : shown)
            EXPECT_EQ(s.dwStampCamera, 1u);
        // The next month's day plays too once the console shows it.
        const CQTime next(day + 30, 0);
        shown = Run(*thread, console, CQThreadPlay::STATUS_STEP_FORWARD, &next);
        EXPECT_EQ(shown.back().time.GetTotalDay(), day + 30);
    }
}

// A jump between two key frames shows the picture asked and the pictures after it each as it is
// decoded from its key frame (camera 2's ten pictures of the day: one key frame, then pictures
// each depending on the one before). The stamp of each picture shown tells its time.
TEST_F(LocalPlayback, AfterAJumpBetweenKeyFramesEachPictureIsDecodedFromItsKeyFrame)
{
    for (const std::string& kind : SimDataSetKinds())
    {
        SCOPED_TRACE(kind);
        LocalConsole console;
        const CQIFManager site = Site(kind);
        auto thread = MakeThread(kind, &console, Folder(kind), site);
        ASSERT_TRUE(thread->IsReadControllerCreate());
        thread->SelectCameras(0x2);
        ASSERT_TRUE(thread->CreateQThread(nullptr, 0));
        const LONG day = FirstDay();
        const auto at = [&](int k)
        { return CQTime(day, LONG(kStartCSec + kCameraCSec + k * kPictureCSec)); };
        const CQTime midnight(day, 0);
        const std::vector<Shown> clean =
            Run(*thread, console, CQThreadPlay::STATUS_PLAY, &midnight);
        ASSERT_EQ(clean.size(), 10u);
        const auto expectClean =
            [&](const std::vector<Shown>& shown, size_t from, int first, const char* what)
        {
            ASSERT_GT(shown.size(), from) << what;
            for (size_t i = from; i < shown.size(); ++i)
            {
                const int k = first + int(i - from);
                EXPECT_EQ(shown[i].time, at(k)) << what << " " << k;
                EXPECT_EQ(shown[i].dwStampFrame, DWORD(k)) << what << " " << k;
                EXPECT_LT(MeanDifference(shown[i].picture, clean[size_t(k)].picture), kSamePicture)
                    << what << " " << k;
            }
        };
        // A play from the fifth picture to the day's last; a step to the third, and the next.
        const CQTime fifth = at(5);
        size_t before = console.GetShown().size();
        expectClean(Run(*thread, console, CQThreadPlay::STATUS_PLAY, &fifth), before, 5, "play");
        const CQTime third = at(3);
        before = console.GetShown().size();
        expectClean(Run(*thread, console, CQThreadPlay::STATUS_STEP_FORWARD, &third), before, 3,
                    "step");
        before = console.GetShown().size();
        expectClean(Run(*thread, console, CQThreadPlay::STATUS_STEP_FORWARD), before, 4,
                    "next step");
        thread->Exit();
        WaitForSingleObject(thread->GetEndEvent(), INFINITE);
    }
}

TEST_F(LocalPlayback, ABackupSetPlaysWithItsSoundAndEachPictureWaitsForIt)
{
    AfxEnsureApplication();
    // One recorded day: the sound heard is exactly that of camera 1's day.
    TempFolder drive("local-sound");
    SimDataSetOptions options = SmallSets();
    options.nMonths = 1;
    std::string error;
    ASSERT_TRUE(WriteSimDataSet("BACKUP", drive.String(), options, &error)) << error;
    const std::string folder = SimDataSetFolder("BACKUP", drive.String());
    CQIFManager site;
    ASSERT_TRUE(site.ReadQIF((folder + "/qsinfo.qif").c_str(), 0));

    // What is to be heard: camera 1's sound frames in order.
    std::vector<BYTE> expected;
    {
        CRCBoxUnitSearch2 source;
        ASSERT_EQ(source.Create(folder.c_str(), site.GetSiteInformation()->siteSUID, &site), 0);
        source.SetCameraSelect(0x1);
        const CQTime start(FirstDay(), 0);
        CQFrame2* p = nullptr;
        for (int r = source.ReadFrame(0xE30000, &start, -1, nullptr, &p); r == 0;
             r = source.ReadFrame(0x420000, nullptr, -1, nullptr, &p))
        {
            std::unique_ptr<CQFrame2> frame(p);
            BYTE* pSound = nullptr;
            DWORD dwSound = 0;
            if (frame->GetIndex()->IsAudioFrame() && frame->GetAudioBuffer(&pSound, &dwSound))
                expected.insert(expected.end(), pSound, pSound + dwSound);
        }
    }
    ASSERT_EQ(expected.size(), size_t(options.nSeconds) * 100 * kPcmBytesPerCSec);

    auto recording = std::make_shared<wmm::WaveRecording>();
    const wmm::WaveDeviceMaker previous =
        wmm::SetWaveDeviceMakerForTest(wmm::MakeRecordingWaveDevices(recording));
    WaveOutConsoleStub waveConsole;
    auto wave = std::make_unique<CWaveOut>(nullptr, &waveConsole);
    LocalConsole console;
    console.m_heard = [&] { return recording->PlayedBytes(); };
    {
        CPlayThreadBoxUnit thread(&console, folder.c_str(), site.GetSiteInformation()->siteSUID,
                                  &site);
        ASSERT_TRUE(thread.IsReadControllerCreate());
        EXPECT_EQ(thread.AttachWaveOut(nullptr), CQThreadPlay::RESULT_NO_WAVE_OUT);
        ASSERT_EQ(thread.AttachWaveOut(wave.get()), 0);
        thread.EnableAudio(true);
        thread.SetAudioPlayback(1, 0);
        thread.SelectCameras(0x1);
        ASSERT_TRUE(thread.CreateQThread(nullptr, 0));
        thread.SetPlayFirst();
        thread.SetPlayStartTime(CQTime(FirstDay(), 0));
        thread.SetPlayStatus(CQThreadPlay::STATUS_PLAY, nullptr);
        const auto pump = [&](auto done)
        {
            return WaitUntil(
                [&]
                {
                    win::DispatchPending();
                    return done();
                });
        };
        ASSERT_TRUE(pump([&] { return console.GetShown().size() == 10u; }));
        // The sound is heard in order up to the last picture at least; the play stops at the
        // end of the data and with it the sound past the last picture.
        const size_t nUpToLast = 9 * kPictureCSec * kPcmBytesPerCSec;
        ASSERT_TRUE(pump([&] { return recording->Heard().size() >= nUpToLast; }))
            << recording->Heard().size() << " of " << expected.size();
        ASSERT_TRUE(
            pump([&] { return thread.GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; }));
        const std::vector<BYTE> heard = recording->Heard();
        ASSERT_LE(heard.size(), expected.size());
        EXPECT_TRUE(std::equal(heard.begin(), heard.end(), expected.begin()));
        const std::vector<Shown> shown = console.GetShown();
        for (size_t i = 0; i < shown.size(); ++i)
        {
            EXPECT_EQ(shown[i].dwStampFrame, DWORD(i));
            // Every picture after the first waits until the sound of its time is heard (a
            // centisecond of the clock's rounding allowed).
            if (i > 0)
            {
                EXPECT_GE(shown[i].qwHeard + kPcmBytesPerCSec, i * kPictureCSec * kPcmBytesPerCSec)
                    << i << ", underruns " << recording->Underruns();
            }
        }
        thread.SetPlayStatus(CQThreadPlay::STATUS_STOPPED, nullptr);
        thread.Exit();
        ASSERT_TRUE(
            pump([&] { return WaitForSingleObject(thread.GetEndEvent(), 0) == WAIT_OBJECT_0; }));
    }
    wave.reset();
    win::DispatchPending();
    wmm::SetWaveDeviceMakerForTest(previous);
}

TEST_F(LocalPlayback, AThreadIsNotCreatedForAFolderItCannotPlayOrRecord)
{
    LocalConsole console;
    const CQIFManager site = Site("BACKUP");
    const GUID suid = site.GetSiteInformation()->siteSUID;
    CPlayThreadBoxUnit missing(&console, (Folder("BACKUP") + "-gone").c_str(), suid, &site);
    EXPECT_FALSE(missing.IsReadControllerCreate());
    EXPECT_EQ(CreatePlayThreadLocal(4, &console, Folder("BACKUP").c_str(), suid, &site), nullptr);
    CPlayThreadBackupDrive none(&console, nullptr, suid, &site, 0);
    EXPECT_FALSE(none.IsReadControllerCreate());
    DWORD dwDays = 7;
    EXPECT_EQ(none.GetMonthInDay(CQTime(FirstDay(), 0), 0, &dwDays), 0);
    EXPECT_EQ(dwDays, 0u);

    // A folder longer than the play record keeps (259 bytes) is never recorded cut to another
    // folder's name: the thread is not created and the record holds no folder.
    const std::string longFolder = Folder("BACKUP") + "/" + std::string(300, 'd');
    CPlayThreadBoxUnit tooLong(&console, longFolder.c_str(), suid, &site);
    EXPECT_FALSE(tooLong.IsReadControllerCreate());
    EXPECT_STREQ(tooLong.GetCurrentPlayDataInfo().szDataPath, "");
}

// The second a played picture is shown with is made once per second, never kept past it: each
// field that changes gives the time CTime makes of it.
TEST(PlayedSecond, EachChangedFieldGivesItsOwnTime)
{
    TempHome home;
    const SYSTEMTIME base{2026, 3, 0, 29, 1, 59, 59, 0};
    const auto with = [&](auto change)
    {
        SYSTEMTIME st = base;
        change(st);
        return st;
    };
    const SYSTEMTIME steps[] = {
        base,
        with([](SYSTEMTIME& st) { st.wMilliseconds = 500; }), // the same second
        with([](SYSTEMTIME& st) { st.wSecond = 58; }),
        with([](SYSTEMTIME& st) { st.wMinute = 58; }),
        with([](SYSTEMTIME& st) { st.wHour = 2; }),
        with([](SYSTEMTIME& st) { st.wDay = 28; }),
        with([](SYSTEMTIME& st) { st.wMonth = 4; }),
        with([](SYSTEMTIME& st) { st.wYear = 2025; }),
        base,
    };
    CPlayedSecond second;
    for (const SYSTEMTIME& st : steps)
        EXPECT_EQ(second.Get(st).GetTime(), CTime(st).GetTime())
            << st.wYear << "-" << st.wMonth << "-" << st.wDay << " " << st.wHour << ":"
            << st.wMinute << ":" << st.wSecond;
}

// The video view of a search over a 1280 x 960 screen, as the console shows it, for the cameras
// of a set in a division.
struct SearchScreen
{
    TempHome home;
    CFakeSessionConsole owner;
    CDisplayManager display{&owner};
    SearchScreen(DWORD dwCameras, int nDivision)
    {
        AfxEnsureApplication();
        DDrawSetScreenSize(1280, 960);
        DDrawResetState();
        owner.m_pDisplayManager = &display;
        g_pMainDlgLink = &owner;
        display.SetDisplayAreas(0, 0, 1280, 960, 0, 0, 1280, 960);
        display.CreateView();
        SetVideoViewMode(2);
        display.SetCameraSet(CBitSet(CDisplayManager::TILES, dwCameras));
        display.SetDivision(nDivision);
    }
    ~SearchScreen()
    {
        display.DestroyView();
        QCoreApplication::processEvents();
        g_pMainDlgLink = nullptr;
        SetVideoViewMode(0);
        DDrawSetScreenSize(1920, 1200);
    }
    // Tile nTile's picture carries the stamp of its camera's frame dwFrame.
    bool TileShows(int nTile, DWORD dwFrame)
    {
        SIZE size{};
        const std::vector<BYTE> picture = display.GetView()->GetTilePicture(nTile, &size);
        DWORD dwCamera = 0xFF, dwShown = 0;
        return !picture.empty() &&
               ReadSimStamp(picture.data(), size.cx, size.cy, &dwCamera, &dwShown) &&
               dwCamera == DWORD(nTile) && dwShown == dwFrame;
    }
};

// The road of a played picture to the screen: the play thread, the console's hand-over and the
// display manager put each camera's pictures into its own tile of the video view.
TEST_F(LocalPlayback, EachCamerasPicturesReachItsTileOfTheVideoView)
{
    SearchScreen screen(0x3, 4);
    CDisplayPlaybackConsole console(screen.display, &screen.owner);
    const CQIFManager site = Site("Qdb");
    CPlayThreadBackupDrive thread(&console, Folder("Qdb").c_str(),
                                  site.GetSiteInformation()->siteSUID, &site, 0);
    console.SetThread(&thread);
    ASSERT_TRUE(thread.IsReadControllerCreate());
    thread.SelectCameras(0x3);
    ASSERT_TRUE(thread.CreateQThread(nullptr, 0));
    thread.SetPlayFirst();
    thread.SetPlayStartTime(CQTime(FirstDay(), 0));
    thread.SetPlayStatus(CQThreadPlay::STATUS_PLAY, nullptr);
    // Each tile ends on its camera's last picture of the day. The play thread counts a picture
    // after it reaches its tile: the count is awaited too.
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            QCoreApplication::processEvents();
            return screen.TileShows(0, 9) && screen.TileShows(1, 9) &&
                   console.m_nShown.load() >= 20;
        }));
    EXPECT_GE(console.m_nShown.load(), 20);
    thread.Exit();
    WaitForSingleObject(thread.GetEndEvent(), INFINITE);
}

// A console that counts the pictures it is handed: none, once the play thread has a sink.
class CountingConsole : public CPlaybackConsoleStub
{
public:
    BOOL ShowPlayPlanes(const CDecodedPicture&, int, const CQTime&) override
    {
        ++m_nPictures;
        return TRUE;
    }
    BOOL ShowPlayFrame(const BYTE*, int, int, int, const CQTime&) override
    {
        ++m_nPictures;
        return TRUE;
    }
    std::atomic<long> m_nPictures{0};
};

// Played pictures go from the play thread straight to the display manager, and a tile shows a
// picture of the position played or none: a jump (even with the play stopped) and a camera
// taken away or up clear the tiles, and a step then brings the new position's pictures only.
TEST_F(LocalPlayback, TilesShowAPictureOfThePositionPlayedOrNone)
{
    SearchScreen screen(0x3, 4);
    CountingConsole console;
    const CQIFManager site = Site("Qdb");
    CPlayThreadBackupDrive thread(&console, Folder("Qdb").c_str(),
                                  site.GetSiteInformation()->siteSUID, &site, 0);
    thread.SetPictureSink(&screen.display, 0);
    thread.SelectCameras(0x3);
    ASSERT_TRUE(thread.CreateQThread(nullptr, 0));
    CVideoViewDlg& view = *screen.display.GetView();
    const auto blank = [&](int nTile)
    {
        QCoreApplication::processEvents();
        SIZE size{};
        const std::vector<BYTE> picture = view.GetTilePicture(nTile, &size);
        DWORD dwCamera = 0, dwFrame = 0;
        return (picture.empty() ||
                !ReadSimStamp(picture.data(), size.cx, size.cy, &dwCamera, &dwFrame)) &&
               view.GetTileTime(nTile).GetTime() == 0;
    };
    const auto showing = [&](int nTile, DWORD dwFrame)
    {
        QCoreApplication::processEvents();
        return screen.TileShows(nTile, dwFrame) && view.GetTileTime(nTile).GetTime() != 0;
    };
    const LONG day = FirstDay();
    thread.MoveTo(CQTime(day, 0));
    thread.SetPlayStatus(CQThreadPlay::STATUS_PLAY, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return showing(0, 9) && showing(1, 9); }));
    ASSERT_TRUE(
        WaitUntil([&] { return thread.GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; }));

    // Camera 2's fifth picture: the move alone clears both tiles; the step shows camera 2 there,
    // and camera 1, which recorded nothing after it, stays empty.
    thread.MoveTo(CQTime(day, LONG(kStartCSec + kCameraCSec + 5 * kPictureCSec)));
    EXPECT_TRUE(WaitUntil([&] { return blank(0) && blank(1); }));
    thread.SetPlayStatus(CQThreadPlay::STATUS_STEP_FORWARD, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return showing(1, 5); }));
    EXPECT_TRUE(
        WaitUntil([&] { return thread.GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; }));
    EXPECT_TRUE(blank(0));

    // Camera 2 taken away and up again: its tile waits for a picture of the time shown.
    thread.SelectCameras(0x1);
    EXPECT_TRUE(WaitUntil([&] { return blank(1); }));
    thread.SelectCameras(0x3);
    const auto stopped = [&] { return thread.GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; };
    thread.MoveTo(CQTime(day, LONG(kStartCSec + kCameraCSec + 5 * kPictureCSec)));
    thread.SetPlayStatus(CQThreadPlay::STATUS_PLAY, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return showing(1, 9) && stopped(); }));
    // The day's start: camera 2's picture of 10:01 goes with the jump.
    thread.SetPlayStatus(CQThreadPlay::STATUS_DAY_START, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return showing(0, 0); }));
    EXPECT_TRUE(
        WaitUntil([&] { return thread.GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED; }));
    EXPECT_TRUE(blank(1)) << "the day's first picture is camera 1's";
    thread.Exit();
    WaitForSingleObject(thread.GetEndEvent(), INFINITE);
    EXPECT_EQ(console.m_nPictures.load(), 0) << "the console is not on the pictures' road";
}

// A played picture reaches the view in the decoder's planes and is packed only when read: Save's
// zoomed picture and the tile's bytes are exactly those of the packed hand-over, also once the
// play thread and its decoders are gone.
TEST_F(LocalPlayback, APictureHandedOverInPlanesReadsAsThePackedOne)
{
    SearchScreen screen(0x1, 1);
    struct Read
    {
        std::vector<BYTE> zoomed;
        std::vector<BYTE> tile;
        long nPlanes = 0;
    };
    const auto stepOnce = [&](bool bPackedOnly)
    {
        Read read;
        {
            CDisplayPlaybackConsole console(screen.display, &screen.owner);
            console.m_bPackedOnly = bPackedOnly;
            const CQIFManager site = Site("Qdb");
            CPlayThreadBackupDrive thread(&console, Folder("Qdb").c_str(),
                                          site.GetSiteInformation()->siteSUID, &site, 0);
            console.SetThread(&thread);
            thread.SelectCameras(0x1);
            EXPECT_TRUE(thread.CreateQThread(nullptr, 0));
            thread.SetPlayFirst();
            thread.SetPlayStartTime(CQTime(FirstDay(), 0));
            thread.SetPlayStatus(CQThreadPlay::STATUS_STEP_FORWARD, nullptr);
            EXPECT_TRUE(WaitUntil([&] { return console.m_nShown.load() >= 1; }));
            thread.Exit();
            WaitForSingleObject(thread.GetEndEvent(), INFINITE);
            read.nPlanes = console.m_nPlanes.load();
        }
        // The first reader packs the planes: Save's zoomed picture, then the tile's bytes.
        SIZE zoom{}, scale{640, 480};
        CVideoViewDlg& view = *screen.display.GetView();
        if (const BYTE* p = view.GetZoomedPicture(0, &zoom, &scale, TRUE))
            read.zoomed.assign(p, p + size_t(zoom.cx) * zoom.cy * 2);
        read.tile = view.GetTilePicture(0, nullptr);
        EXPECT_TRUE(screen.TileShows(0, 0));
        view.BlankTile(0); // the next step's picture cannot be this one left behind
        return read;
    };
    const Read planes = stepOnce(false);
    const Read packed = stepOnce(true);
    EXPECT_GE(planes.nPlanes, 1);
    EXPECT_EQ(packed.nPlanes, 0);
    ASSERT_FALSE(packed.zoomed.empty());
    EXPECT_EQ(planes.zoomed, packed.zoomed);
    EXPECT_EQ(planes.zoomed, planes.tile);
    EXPECT_EQ(planes.tile, packed.tile);
}
