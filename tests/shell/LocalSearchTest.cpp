// Search with no site connected: the Search Mode Select dialog lists the data sets of each
// source on the chosen drive (here a removable disk given as a folder), and the chosen one plays
// in the console's grid through its source's play thread, with its sound. The data sets are
// generated: two cameras recording 10:00 and 10:01 on the first day of one month, with sound.
#include "PumpUntil.h"
#include "SearchFace.h"
#include "TempFolder.h"
#include "TempHome.h"
#include "ScreenRed.h"

#include "afx/AfxQt.h"
#include "afx/CommCtrl.h"
#include "lang/LangManager.h"
#include "live/SkinButton.h"
#include "live/VideoViewDlg.h"
#include "live/WaveOut.h"
#include "playthreads/PlayThreadControl.h"
#include "qdb/QUtil.h"
#include "search/SearchModeSelectDlg.h"
#include "shell/MainSkinDlg.h"
#include "shell/SearchControlIds.h"
#include "simmedia/SimDataSets.h"
#include "wmm/Mixer.h"
#include "wmm/WaveOut.h"

#include <QFontMetrics>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
SimDataSetOptions SmallSets()
{
    SimDataSetOptions o;
    o.nCameras = 2;
    o.nMonths = 1;
    o.nDaysPerMonth = 1;
    o.nSeconds = 2;
    o.nFps = 5;
    return o;
}

// The kinds in the order of the source types.
const char* const kKinds[SST_COUNT] = {"BACKUP", "Qdb", "NOWSCREEN", "REMOTESEARCH"};
const UINT kRadio[SST_COUNT] = {
    CSearchModeSelectDlg::IDC_BACKUP_DATA, CSearchModeSelectDlg::IDC_REMOVABLE_HDD,
    CSearchModeSelectDlg::IDC_SITE_NOWSCREEN, CSearchModeSelectDlg::IDC_SITE_SEARCH_DATA};

// A mixer whose speakers have a wave output line with a mute control, muted or not.
std::shared_ptr<wmm::FakeMixer> TestMixer(bool bMuted)
{
    auto mixer = std::make_shared<wmm::FakeMixer>();
    mixer->AddDestination(MIXERLINE_COMPONENTTYPE_DST_SPEAKERS, 2, "Master");
    const DWORD mute = mixer->AddSource(0, MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT, 2, "PCM").second;
    mixer->SetValue(mute, bMuted ? 1 : 0);
    return mixer;
}

QWindow* WindowOf(HWND hwnd)
{
    return AfxWidgetOf(hwnd)->window()->windowHandle();
}

QPoint InWindow(HWND control, QPoint client)
{
    QWidget* w = AfxWidgetOf(control);
    return w->mapTo(w->window(), client);
}

// The operator's hand on the dialog: real clicks on its list, button clicks, the drive combo.
struct Hand
{
    CSearchModeSelectDlg& dlg;

    CListCtrl& List() { return *static_cast<CListCtrl*>(dlg.GetDlgItem(dlg.IDC_DATA_SET_LIST)); }
    void Click(UINT id)
    {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(dlg.GetDlgItem(id)->m_hWnd));
    }
    void Drive(int index)
    {
        auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(dlg.IDC_DRIVE));
        combo->SetCurSel(index);
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(dlg.IDC_DRIVE, CBN_SELCHANGE),
                        LPARAM(combo->m_hWnd));
    }
    QPoint OnRow(int row)
    {
        RECT r{};
        List().SendMessage(LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
        return QPoint(40, (r.top + r.bottom) / 2);
    }
    QPoint BelowRows() { return QPoint(40, 200); }
    void ListClick(QPoint at)
    {
        QTest::mouseClick(WindowOf(List().m_hWnd), Qt::LeftButton, {}, InWindow(List().m_hWnd, at));
    }
    void ListDoubleClick(QPoint at)
    {
        QTest::mouseDClick(WindowOf(List().m_hWnd), Qt::LeftButton, {},
                           InWindow(List().m_hWnd, at));
    }
    bool OkEnabled() { return dlg.GetDlgItem(IDOK)->IsWindowEnabled() != FALSE; }
    std::vector<std::string> Rows(int column)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < List().GetItemCount(); ++i)
            rows.emplace_back(List().GetItemText(i, column));
        return rows;
    }
};

class LocalSearchTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_disk.emplace("removable-disk");
        for (const char* kind : kKinds)
        {
            std::string error;
            ASSERT_TRUE(WriteSimDataSet(kind, s_disk->String(), SmallSets(), &error)) << error;
        }
        // A folder of backup AVI files beside the data sets is never one.
        std::filesystem::create_directories(s_disk->String() + "/Qdb/BACKUP_AVI");
    }
    static void TearDownTestSuite() { s_disk.reset(); }

    void SetUp() override
    {
        std::filesystem::current_path(m_home.root);
        std::filesystem::copy(std::string(NORVALE_SKIN_DIR) + "/image", m_home.root + "/image",
                              std::filesystem::copy_options::recursive);
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        m_previousWave = wmm::SetWaveDeviceMakerForTest(wmm::MakeRecordingWaveDevices(m_heard));
        // No mixer (no speakers line) unless a test gives one: the machine's own stays out.
        wmm::SetMixerBackendForTest(std::make_shared<wmm::FakeMixer>());
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& box)
            {
                m_boxes.push_back(box.text);
                return IDOK;
            });
        AfxSetModalHook(
            [this](CWnd& window) -> INT_PTR
            {
                auto* dlg = dynamic_cast<CSearchModeSelectDlg*>(&window);
                if (!dlg || !m_operator)
                    return IDCANCEL;
                Hand hand{*dlg};
                return m_operator(hand);
            });
        ASSERT_TRUE(m_console.Create(CMainDlg::IDD, nullptr));
        m_console.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        if (m_console.m_bSearchMode)
            m_console.LeaveSearchMode();
        m_console.DestroyWindow();
        AfxSetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
        wmm::SetWaveDeviceMakerForTest(m_previousWave);
        wmm::SetMixerBackendForTest(nullptr);
    }
    void Command(UINT id) { m_console.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The data set of the source on the disk chosen in the dialog (a double click on its row).
    void SearchDataSet(int nType)
    {
        m_operator = [nType](Hand& hand) -> INT_PTR
        {
            hand.Drive(1);
            hand.Click(kRadio[nType]);
            // A double click on the row ends the dialog with it at once.
            hand.ListDoubleClick(hand.OnRow(0));
            return IDCANCEL; // not reached: the dialog has ended
        };
        Command(IDC_SEARCH);
    }
    // Cameras 1 and 2 in the grid, then back at the day's first picture, stopped there.
    void PlayGridThenFirst(CPlayThreadControl& thread)
    {
        CDisplayManager* display = m_console.GetDisplayManager();
        const CQTime first = m_console.GetPlayTime();
        CheckSearchCameras(m_console, 0x3, 2);
        Command(IDC_PLAY);
        ASSERT_TRUE(PumpUntil([&] { return TilePictured(display, 0) && TilePictured(display, 1); }))
            << "both cameras in the grid";
        ASSERT_TRUE(PumpUntil([&] { return thread.IsPossibleTimeChange() != FALSE; }));
        Command(IDC_FIRST_FRAME);
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                return m_console.GetPlayTime() == first &&
                       thread.GetNextPlayStatus() == CQThreadPlay::STATUS_NONE &&
                       thread.GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED;
            }));
    }
    // The operator's click on the tile's picture: the view enlarges it.
    bool ClickTile(int nTile)
    {
        CVideoViewDlg* view = m_console.GetDisplayManager()->GetView();
        const CPoint at = view->GetTileRect(nTile).CenterPoint();
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        return PumpUntil([&] { return view->m_nEnlargedTile == nTile + 1; });
    }
    static std::string SetName(const char* kind)
    {
        return std::string(CQUtil::SUIDToString(SimDataSetSUID(kind)));
    }

    static inline std::optional<TempFolder> s_disk;
    TempHome m_home;
    // The disk as drive E, C being the station's own (no data sets).
    ScopedEnv m_drive{"NORVALE_DRIVE_E", ("removable:" + s_disk->String()).c_str()};
    std::shared_ptr<wmm::WaveRecording> m_heard = std::make_shared<wmm::WaveRecording>();
    wmm::WaveDeviceMaker m_previousWave;
    std::function<INT_PTR(Hand&)> m_operator;
    std::vector<std::string> m_boxes;
    CMainSkinDlg m_console;
};
} // namespace

TEST_F(LocalSearchTest, TheDialogListsEachSourceOfTheChosenDriveAndTellsTheConsole)
{
    std::vector<int> consoleTypes;
    m_operator = [&](Hand& hand) -> INT_PTR
    {
        CSearchModeSelectDlg& dlg = hand.dlg;
        CString caption;
        dlg.GetWindowText(caption);
        EXPECT_EQ(std::string(caption), "Search Mode Select");
        // Drive C comes first and holds nothing: the backup source is chosen, empty.
        auto* combo = static_cast<CComboBox*>(dlg.GetDlgItem(dlg.IDC_DRIVE));
        EXPECT_EQ(combo->GetCount(), 2);
        EXPECT_EQ(combo->GetCurSel(), 0);
        EXPECT_EQ(dlg.IsDlgButtonChecked(dlg.IDC_BACKUP_DATA), BST_CHECKED);
        EXPECT_EQ(dlg.GetSourceType(), SST_BACKUP_DATA);
        EXPECT_TRUE(hand.Rows(0).empty());
        EXPECT_FALSE(hand.OkEnabled());

        hand.Drive(1);
        EXPECT_EQ(dlg.GetSourceFolder(), "E:\\Qdb\\BACKUP");
        for (int type = 0; type < SST_COUNT; ++type)
        {
            SCOPED_TRACE(kKinds[type]);
            hand.Click(kRadio[type]);
            consoleTypes.push_back(m_console.m_nSearchSource);
            // One data set each: the removable disk's source (the Qdb folder itself) lists
            // neither the other sources nor the AVI folder.
            EXPECT_EQ(hand.Rows(2), std::vector<std::string>{SetName(kKinds[type])});
            EXPECT_EQ(hand.Rows(1), std::vector<std::string>{"2026/09/01 10:00~2026/09/01 10:01"})
                << "the console's first date format";
            EXPECT_EQ(hand.Rows(0).size(), 1u);
            EXPECT_FALSE(hand.OkEnabled()) << "a new source has no row chosen";
            hand.ListClick(hand.OnRow(0));
            EXPECT_TRUE(hand.OkEnabled());
            EXPECT_EQ(dlg.GetSelectedRow(), 0);
            hand.ListClick(hand.BelowRows());
            EXPECT_FALSE(hand.OkEnabled()) << "a click below the rows chooses none";
            EXPECT_EQ(dlg.GetSelectedRow(), -1);
        }
        // The periods follow the console's date format.
        for (const auto& [format, period] : {std::pair{1, "09/01/2026 10:00~09/01/2026 10:01"},
                                             std::pair{2, "01/09/2026 10:00~01/09/2026 10:01"}})
        {
            m_console.SetDateFormat(format);
            hand.Click(kRadio[SST_SITE_SEARCH_DATA]);
            EXPECT_EQ(hand.Rows(1), std::vector<std::string>{period});
        }
        // No column cuts its row's text, measured in the list's own font.
        QWidget* host = AfxWidgetOf(hand.List().m_hWnd);
        QWidget* view = host->focusProxy() ? host->focusProxy() : host;
        const QFontMetrics metrics(view->font());
        int total = 0;
        for (int column = 0; column < 3; ++column)
            total += hand.List().GetColumnWidth(column);
        CRect list;
        hand.List().GetClientRect(&list);
        EXPECT_LE(total, list.Width()) << "a row shows whole, without scrolling";
        for (int column = 0; column < 3; ++column)
            EXPECT_GT(hand.List().GetColumnWidth(column),
                      metrics.horizontalAdvance(QString::fromStdString(hand.Rows(column).at(0))))
                << column;
        // Back on drive C the current source is scanned there: nothing of drive E stays.
        hand.Drive(0);
        EXPECT_EQ(dlg.GetSourceFolder(), "C:\\Qdb\\REMOTESEARCH");
        EXPECT_TRUE(hand.Rows(0).empty());
        return IDCANCEL;
    };
    Command(IDC_SEARCH);
    EXPECT_EQ(consoleTypes, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(m_console.m_bSearchMode);
    EXPECT_EQ(m_console.GetPlayThread(), nullptr);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(LocalSearchTest, EachSourcePlaysItsDataSetInTheGridWithItsSound)
{
    struct Case
    {
        int type;
        int sourceKind;
    } cases[] = {{SST_BACKUP_DATA, 1003},
                 {SST_REMOVABLE_HDD, 1004},
                 {SST_SITE_NOWSCREEN, 1002},
                 {SST_SITE_SEARCH_DATA, 1006}};
    CDisplayManager* display = m_console.GetDisplayManager();
    ASSERT_NE(display, nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(kKinds[c.type]);
        m_operator = [&](Hand& hand) -> INT_PTR
        {
            hand.Drive(1);
            hand.Click(kRadio[c.type]);
            // A double click on the row ends the dialog with it at once.
            hand.ListDoubleClick(hand.OnRow(0));
            return IDCANCEL; // not reached: the dialog has ended
        };
        Command(IDC_SEARCH);
        ASSERT_TRUE(m_console.m_bSearchMode);
        CPlayThreadControl* thread = m_console.GetPlayThread();
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(thread->GetCurrentPlayDataInfo().nSourceKind, c.sourceKind);
        EXPECT_TRUE(PumpUntil([&] { return !m_console.IsMonthDaysWaiting(); }));
        EXPECT_EQ(m_console.GetMonthDayMask(), 1u) << "the first of the month is recorded";
        // The play position is the data set's first recording, in the site's time.
        TIME_ZONE_INFORMATION zone{};
        m_console.GetPlaySiteTimeZone(&zone);
        SYSTEMTIME at{};
        m_console.GetPlayTime().GetLocalSystemTime(&zone, &at, nullptr);
        EXPECT_EQ(std::vector<int>({at.wYear, at.wMonth, at.wDay, at.wHour, at.wMinute}),
                  std::vector<int>({2026, 9, 1, 10, 0}));

        const CQTime first = m_console.GetPlayTime();
        CheckSearchCameras(m_console, 0x3, 2);
        Command(IDC_PLAY);
        ASSERT_TRUE(PumpUntil([&] { return TilePictured(display, 0) && TilePictured(display, 1); }))
            << "both cameras in the grid";
        // From the day's start again, the first camera enlarged plays alone with its sound,
        // the line unmuted.
        ASSERT_TRUE(PumpUntil([&] { return thread->IsPossibleTimeChange() != FALSE; }));
        Command(IDC_FIRST_FRAME);
        ASSERT_TRUE(PumpUntil(
            [&]
            {
                return m_console.GetPlayTime() == first &&
                       thread->GetNextPlayStatus() == CQThreadPlay::STATUS_NONE &&
                       thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED;
            }));
        const ULONGLONG heard = m_heard->PlayedBytes();
        // No mixer: the audio play options' own "audio enabled" goes with the enlarged camera.
        ASSERT_TRUE(ClickTile(0));
        // A raised speed goes back to normal as the sound plays, on the console's face too.
        Command(IDC_SPEED_UP);
        ASSERT_EQ(m_console.GetSkipCount(), 1);
        Command(IDC_PLAY);
        ASSERT_TRUE(PumpUntil([&] { return m_heard->PlayedBytes() > heard; }))
            << "the sound of camera 1 is heard";
        EXPECT_TRUE(PumpUntil([&] { return m_console.GetSkipCount() == 0; }));
        m_console.LeaveSearchMode();
        EXPECT_EQ(m_console.GetPlayThread(), nullptr);
    }
    EXPECT_TRUE(m_boxes.empty());
}

// With a mixer the volume window's mute decides: unmuted, camera 1 enlarged by a click is heard
// and shows the red sound mark (with the watermark proof display on); a search camera button then
// lays the grid out again without sound. Muted in the volume window, nothing is heard.
TEST_F(LocalSearchTest, TheEnlargedCameraIsHeardUnlessTheVolumeWindowMutesIt)
{
    CClientConfig options = m_console.GetClientOptions();
    options.SetWatermarkProof(TRUE);
    m_console.SetClientOptions(options);
    CDisplayManager* display = m_console.GetDisplayManager();
    ASSERT_NE(display, nullptr);
    for (const bool muted : {false, true})
    {
        SCOPED_TRACE(muted ? "muted" : "unmuted");
        wmm::SetMixerBackendForTest(TestMixer(muted));
        SearchDataSet(SST_BACKUP_DATA);
        ASSERT_TRUE(m_console.m_bSearchMode);
        CPlayThreadControl* thread = m_console.GetPlayThread();
        ASSERT_NE(thread, nullptr);
        ASSERT_NO_FATAL_FAILURE(PlayGridThenFirst(*thread));
        const CQTime first = m_console.GetPlayTime();
        // The volume window as the operator opens it: its mute is taken up.
        Command(IDC_AUDIO_PLAY_SET);
        EXPECT_EQ(m_console.GetAudioOptions().GetRecord()->nAudioEnabled, muted ? 0 : 1);
        const int opens = m_heard->Opens();
        const ULONGLONG heard = m_heard->PlayedBytes();
        ASSERT_TRUE(ClickTile(0));
        Command(IDC_PLAY);
        if (muted)
        {
            ASSERT_TRUE(PumpUntil(
                [&]
                {
                    return m_console.GetPlayTime() != first &&
                           thread->GetNextPlayStatus() == CQThreadPlay::STATUS_NONE &&
                           thread->GetCurrPlayStatus() == CQThreadPlay::STATUS_STOPPED;
                }))
                << "played to the data set's end";
            EXPECT_EQ(m_heard->Opens(), opens) << "no sound device opened";
            EXPECT_FALSE(thread->IsAudioPlaying());
        }
        else
        {
            ASSERT_TRUE(PumpUntil([&] { return m_heard->PlayedBytes() > heard; }))
                << "the sound of camera 1 is heard";
            EXPECT_EQ(thread->GetAudioPlayingCamera(), 0);
            // The mark at the enlarged picture's bottom right.
            const CRect view = display->GetView()->GetViewRect();
            const CRect corner(view.right - view.Width() / 8, view.bottom - view.Height() / 6,
                               view.right, view.bottom);
            EXPECT_TRUE(PumpUntil([&] { return RedScreenPixels(corner) > 0; })) << "the sound mark";
            // Camera 2 taken up while camera 1 is enlarged: the grid again, and silence.
            CheckSearchCameras(m_console, 0x3, 2);
            EXPECT_TRUE(PumpUntil(
                [&]
                {
                    return !thread->IsAudioEnabled() &&
                           thread->GetAudioPlayer()->GetAudioState() != CPlayAudio2::AUDIO_PLAYING;
                }))
                << "the old camera's sound goes on under the grid";
        }
        m_console.LeaveSearchMode();
    }
    EXPECT_TRUE(m_boxes.empty());
}

// OK with no row chosen, a data set that is gone by then and a folder not named by a site's id
// leave the console as it was.
// While the dialog is open no search is entered from under it (a recorded camera shown by a
// site's event, say); the data set the dialog then gives is searched.
TEST_F(LocalSearchTest, NoSearchIsEnteredUnderTheOpenDialog)
{
    const std::string folder = "E:\\Qdb\\BACKUP\\" + SetName("BACKUP");
    const CTime start(2026, 9, 1, 10, 0, 0);
    BOOL enteredUnder = TRUE;
    m_operator = [&](Hand& hand) -> INT_PTR
    {
        enteredUnder = m_console.EnterLocalDataSet(SST_BACKUP_DATA, folder, start) ||
                       m_console.EnterSearchMode(0, start);
        EXPECT_EQ(m_console.GetPlayThread(), nullptr);
        hand.Drive(1);
        hand.Click(kRadio[SST_BACKUP_DATA]);
        hand.ListDoubleClick(hand.OnRow(0));
        return IDCANCEL; // not reached: the dialog has ended
    };
    Command(IDC_SEARCH);
    EXPECT_FALSE(enteredUnder);
    ASSERT_TRUE(m_console.m_bSearchMode);
    ASSERT_NE(m_console.GetPlayThread(), nullptr);
    EXPECT_EQ(m_console.GetPlayThread()->GetCurrentPlayDataInfo().nSourceKind, 1003);
}

TEST_F(LocalSearchTest, NoDataSetNoSearch)
{
    m_operator = [](Hand& hand) -> INT_PTR
    {
        hand.Drive(1);
        hand.Click(IDOK);
        EXPECT_EQ(hand.dlg.GetSourceType(), SST_BACKUP_DATA);
        return IDCANCEL;
    };
    Command(IDC_SEARCH);
    EXPECT_FALSE(m_console.m_bSearchMode);
    const CTime start(2026, 9, 1, 10, 0, 0);
    EXPECT_FALSE(m_console.EnterLocalDataSet(SST_BACKUP_DATA, "E:\\Qdb\\BACKUP\\missing", start));
    EXPECT_FALSE(m_console.EnterLocalDataSet(SST_REMOVABLE_HDD, "E:\\Qdb\\BACKUP_AVI", start));
    EXPECT_FALSE(m_console.m_bSearchMode);
    EXPECT_EQ(m_console.GetPlayThread(), nullptr);
}

// The start time handed to the console carries the first recording's fields: on a summer day
// of a zone with daylight saving they are read back as they were (taking daylight saving as
// never in force put them an hour late).
TEST(SearchModeSelectDlg, TheStartTimeKeepsItsFieldsInSummer)
{
    {
        ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
        for (const SYSTEMTIME& first :
             {SYSTEMTIME{2026, 7, 0, 14, 9, 30, 15, 0}, SYSTEMTIME{2026, 12, 0, 14, 9, 30, 15, 0}})
        {
            const CTime start = CSearchModeSelectDlg::StartTimeOf(first);
            EXPECT_EQ(std::vector<int>({start.GetYear(), start.GetMonth(), start.GetDay(),
                                        start.GetHour(), start.GetMinute(), start.GetSecond()}),
                      std::vector<int>({2026, first.wMonth, 14, 9, 30, 15}));
        }
    }
    tzset();
}
