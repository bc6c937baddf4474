// The backup dialog and its Select Media dialog, driven as the operator would: the kinds a
// caller allows, the period and its file divisions, the drive or the AVI file, the cameras of
// two pages, the caption menus, and the schedule record left behind by OK.
#include "DialogSteps.h"
#include "SimSiteSession.h"
#include "SiteTexts.h"
#include "SiteSimProcess.h"
#include "TempFolder.h"
#include "TempHome.h"
#include "WaitUntil.h"
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"
#include "afx/Menu.h"
#include "afx/PathDialog.h"
#include "lang/LangManager.h"
#include "backup/BackupConsole.h"
#include "backup/BackupCompressors.h"
#include "backup/BackupDlg.h"
#include "backup/BackupProgressDlg.h"
#include "backup/CdWriteTool.h"
#include "backup/SelectMediaDlg.h"
#include "qdb/QUtil.h"
#include "session/LanguageFile.h"
#include "session/ServiceManager.h"
#include "session/SessionPool.h"
#include "session/SiteContext.h"
#include "tools/QTime.h"
#include "win/Path.h"
#include "win/Process.h"
#include "win/Sync.h"

#include <QFontMetrics>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

void Command(CWnd& dlg, UINT id)
{
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

bool Visible(CWnd& dlg, UINT id)
{
    return (dlg.GetDlgItem(id)->GetStyle() & WS_VISIBLE) != 0;
}

void CheckCamera(CWnd& dlg, int box)
{
    dlg.CheckDlgButton(CBackupDlg::IDC_CAMERA_FIRST + box, BST_CHECKED);
    Click(dlg, CBackupDlg::IDC_CAMERA_FIRST + box);
}

std::vector<std::pair<std::string, int>> Divisions(CWnd& dlg)
{
    auto* list = static_cast<CComboBox*>(dlg.GetDlgItem(CBackupDlg::IDC_DIVISION));
    std::vector<std::pair<std::string, int>> entries;
    for (int i = 0; i < list->GetCount(); ++i)
    {
        CString text;
        list->GetLBText(i, text);
        entries.emplace_back(std::string(text), int(list->GetItemData(i)));
    }
    return entries;
}

CQTime Utc(int year, int month, int day, int hour, int minute)
{
    const TIME_ZONE_INFORMATION utc{};
    CQTime t;
    t.SetLocalTime(year, month, day, hour, minute, 0, 0, &utc, 1);
    return t;
}

class FakeConsole : public CBackupConsole
{
public:
    std::string GetModelName() override { return "Station"; }
    BOOL GetPlayDataInfo(tagPLAYDATAINFO* pInfo) override
    {
        *pInfo = info;
        return TRUE;
    }
    void SetLastBackupKind(int nKind) override { lastKind = nKind; }
    void WatchCdTool(HANDLE hProcess, int nJob) override { cdTools.push_back({hProcess, nJob}); }

    tagPLAYDATAINFO info{};
    int lastKind = -1;
    std::vector<std::pair<HANDLE, int>> cdTools; // the started CD writing jobs
};

class BackupDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_shots);
        std::filesystem::create_directories(win::DriveRoot('d'));
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                m_boxes.push_back(info.text);
                return IDOK;
            });
        AnswerDialogsWithSteps(m_steps);
        m_console.info.siteSUID = {0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}};
        for (int i = 0; i < CBackupDlg::CAMERAS; ++i)
            m_titles.push_back("Camera " + std::to_string(i + 1));
    }
    void TearDown() override
    {
        AfxSetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
        AfxSetPathDialogHook(nullptr);
        EXPECT_TRUE(m_steps.empty()) << "dialogs that did not open";
    }

    // Runs the backup dialog at 8:30:15 on 10 March 2026, each dialog taking the next step.
    INT_PTR Run(CBackupDlg& dlg, int allowed, std::vector<Step> steps)
    {
        m_steps.assign(steps.begin(), steps.end());
        std::vector<const char*> titles;
        for (const std::string& t : m_titles)
            titles.push_back(t.c_str());
        dlg.SetCameraTitles(titles.data(), int(titles.size()));
        dlg.SetConsole(&m_console);
        dlg.SetRemoteSite(0);
        dlg.SetAviToDrive(FALSE);
        return dlg.RunModal(allowed);
    }
    std::string Shot(const char* name) const { return m_shots + "/" + name; }

    TempHome m_home;
    const std::string m_shots = std::filesystem::current_path().string() + "/screenshots";
    const TIME_ZONE_INFORMATION m_utc{};
    const SYSTEMTIME m_playTime = Local(2026, 3, 10, 8, 30, 15);
    FakeConsole m_console;
    std::vector<std::string> m_titles;
    std::deque<Step> m_steps;
    std::vector<std::string> m_boxes;
};
} // namespace

// The file divisions follow the period: the whole period first unless it is a standard one,
// then the standard divisions it holds.
TEST(BackupDivisions, FollowThePeriod)
{
    CLangManager::LoadLanguage(
        (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
    using E = std::vector<std::pair<std::string, int>>;
    const std::string h24 = Lang("_IDS_BACKUPFILE_DIV_24H"), h12 = Lang("_IDS_BACKUPFILE_DIV_12H"),
                      m60 = Lang("_IDS_BACKUPFILE_DIV_60M"), m30 = Lang("_IDS_BACKUPFILE_DIV_30M"),
                      m10 = Lang("_IDS_BACKUPFILE_DIV_10M"), m5 = Lang("_IDS_BACKUPFILE_DIV_5M");
    struct
    {
        int minutes;
        bool korean;
        E expected;
    } cases[] = {
        {1, false, {{"1M", 1}}},
        {4, false, {{"4M", 4}}},
        {5, false, {{m5, 5}}},
        {60, false, {{m60, 60}, {m30, 30}, {m10, 10}, {m5, 5}}},
        {125, false, {{"2H 5M", 125}, {m60, 60}, {m30, 30}, {m10, 10}, {m5, 5}}},
        {125, true, {{"2시간 5분", 125}, {m60, 60}, {m30, 30}, {m10, 10}, {m5, 5}}},
        {45, true, {{"45분", 45}, {m30, 30}, {m10, 10}, {m5, 5}}},
        {1440, false, {{h24, 1440}, {h12, 720}, {m60, 60}, {m30, 30}, {m10, 10}, {m5, 5}}},
        {3000,
         false,
         {{"50H 0M", 3000}, {h24, 1440}, {h12, 720}, {m60, 60}, {m30, 30}, {m10, 10}, {m5, 5}}},
    };
    for (const auto& c : cases)
    {
        E got;
        for (const auto& e : CBackupDlg::DivisionEntries(c.minutes, c.korean))
            got.emplace_back(e.text, e.minutes);
        EXPECT_EQ(got, c.expected) << c.minutes;
    }
}

// The full layout (cameras, AVI) goes to sites newer than 4.050 by version number: a text
// comparison would call "10.000" older and "4.050" itself newer than "4.050-".
TEST(BackupDivisions, FullLayoutByVersionNumber)
{
    struct
    {
        const char* version;
        BOOL full;
    } cases[] = {
        {"4.050", FALSE},       {"4.049", FALSE}, {"4.030-Patch4", FALSE}, {"4.051", TRUE},
        {"4.050-Patch1", TRUE}, {"10.000", TRUE}, {"4.130 Patch5", TRUE},  {"", FALSE},
        {"garbage", FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBackupDlg::IsFullLayoutVersion(c.version), c.full) << c.version;
}

// A time backup of 8:30 to 10:35 on drive D: the period in the site's zone, the first medium,
// overwrite and priority, and the kind given to the console; no AVI bytes.
TEST_F(BackupDlgTest, TimeBackupFillsTheSchedule)
{
    CBackupDlg dlg(0, 0, &m_utc, &m_playTime, nullptr);
    const INT_PTR result =
        Run(dlg, CBackupDlg::ALLOW_TIME | CBackupDlg::ALLOW_AVI,
            {[&](CWnd& wnd) -> INT_PTR
             {
                 EXPECT_EQ(wnd.IsDlgButtonChecked(CBackupDlg::IDC_TIME), UINT(BST_CHECKED));
                 EXPECT_FALSE(Enabled(wnd, CBackupDlg::IDC_FLOPPY));
                 EXPECT_TRUE(Enabled(wnd, CBackupDlg::IDC_START_DATE));
                 EXPECT_FALSE(Enabled(wnd, CBackupDlg::IDC_CAMERA_FIRST));
                 // The pickers start at the play time; the empty period becomes one minute long
                 // (seconds are not part of it).
                 const SYSTEMTIME end = PickerTime(wnd, CBackupDlg::IDC_END_TIME);
                 EXPECT_EQ(end.wHour * 60 + end.wMinute, 8 * 60 + 31);
                 EXPECT_EQ(Divisions(wnd), (std::vector<std::pair<std::string, int>>{{"1M", 1}}));
                 EXPECT_TRUE(Visible(wnd, CBackupDlg::IDC_DRIVES));
                 EXPECT_FALSE(Visible(wnd, CBackupDlg::IDC_SELECT_MEDIA));
                 EXPECT_TRUE(Visible(wnd, CBackupDlg::IDC_CALC_SIZE));
                 EXPECT_FALSE(Enabled(wnd, CBackupDlg::IDC_CALC_SIZE)) << "no site to ask";
                 EXPECT_FALSE(Enabled(wnd, CBackupDlg::IDC_FORMAT_CD)) << "no CD drive chosen";

                 SetPeriodPicker(wnd, CBackupDlg::IDC_END_DATE, CBackupDlg::IDC_END_TIME,
                                 Local(2026, 3, 10, 10, 35, 40));
                 const auto divisions = Divisions(wnd);
                 EXPECT_EQ(divisions.size(), 5u);
                 EXPECT_EQ(divisions.front(), (std::pair<std::string, int>{"2H 5M", 125}));
                 auto* drives = static_cast<CComboBox*>(wnd.GetDlgItem(CBackupDlg::IDC_DRIVES));
                 EXPECT_EQ(drives->GetCount(), 2); // C and D
                 SelectCombo(wnd, CBackupDlg::IDC_DRIVES, 1);
                 EXPECT_FALSE(Enabled(wnd, CBackupDlg::IDC_CALC_SIZE)) << "still no site";
                 wnd.CheckDlgButton(CBackupDlg::IDC_OVERWRITE, BST_CHECKED);
                 EXPECT_TRUE(Enabled(wnd, IDOK));
                 EXPECT_TRUE(AfxSaveWindowPng(wnd.m_hWnd, Shot("backup-time.png").c_str()));
                 Click(wnd, IDOK);
                 return IDCANCEL;
             }});
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetBackupKind(), CBackupDlg::KIND_TIME);
    EXPECT_EQ(m_console.lastKind, CBackupDlg::KIND_TIME);
    const BACKUP_SCHEDULE3& s = dlg.GetSchedule();
    EXPECT_EQ(std::string(s.szTitle).rfind("Immediately backup ", 0), 0u) << s.szTitle;
    const CQTime start = Utc(2026, 3, 10, 8, 30), end = Utc(2026, 3, 10, 10, 35);
    EXPECT_EQ(CQTime(s.nStartDay, s.nStartCSec), start);
    EXPECT_EQ(CQTime(s.nEndDay, s.nEndCSec), end);
    EXPECT_EQ(CQTime(s.nBackupDay, s.nBackupCSec), end);
    EXPECT_EQ(s.nRotation, ROTATE_NONE);
    EXPECT_EQ(s.wPriority, 1);
    EXPECT_EQ(s.byOverwrite, 1);
    EXPECT_STREQ(s.media[0].szDrive, "D:");
    EXPECT_EQ(s.media[0].nType, MEDIA_LOCAL);
    EXPECT_EQ(s.szAviPath[0], '\0');
    const tagBACKUP_AVIOPTION avi = GetBackupAviOption(s);
    EXPECT_EQ(avi.nEnable, 0);
}

// An AVI backup of cameras 1 to 4 on a 32-camera site: OK waits for a camera of the shown page
// and for an output file; the default file names the site and the period; the options block
// carries the mask and the division but never an address; the caption menus set the pattern.
TEST_F(BackupDlgTest, AviBackupOfFourCameras)
{
    CSiteContext site;
    site.m_nSiteModel = 1032;
    CSiteContext* const before = g_pSiteContext;
    g_pSiteContext = &site;
    CBackupDlg dlg(0, 0, &m_utc, &m_playTime, nullptr);
    std::string defaultFolder, defaultName;
    std::vector<CBackupDlg::CompressorEntry> compressors;
    const std::string identity(CQUtil::SUIDToString(m_console.info.siteSUID));
    const INT_PTR result = Run(
        dlg, CBackupDlg::ALLOW_AVI,
        {[&](CWnd& wnd) -> INT_PTR
         {
             auto& d = static_cast<CBackupDlg&>(wnd);
             EXPECT_EQ(wnd.IsDlgButtonChecked(CBackupDlg::IDC_AVI), UINT(BST_CHECKED));
             EXPECT_FALSE(Enabled(wnd, CBackupDlg::IDC_FLOPPY));
             EXPECT_FALSE(Enabled(wnd, CBackupDlg::IDC_TIME));
             EXPECT_TRUE(Enabled(wnd, CBackupDlg::IDC_START_DATE));
             EXPECT_TRUE(Enabled(wnd, CBackupDlg::IDC_CAMERA_FIRST));
             EXPECT_FALSE(Visible(wnd, CBackupDlg::IDC_DRIVES));
             EXPECT_TRUE(Visible(wnd, CBackupDlg::IDC_SELECT_MEDIA));
             EXPECT_FALSE(Visible(wnd, CBackupDlg::IDC_CALC_SIZE));
             EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_PATH), "Path : ");
             // The system's compressors (FFmpeg's here): the last one listed is chosen at
             // first; the operator takes the first.
             compressors = d.GetCompressors();
             for (const auto& c : compressors)
                 EXPECT_TRUE(IsOfferedCompressor(c.szDescription)) << c.szDescription;
             EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_COMPRESSOR),
                       compressors.empty() ? Lang("_IDS_IMMEBACK_HAS_NO_COMP")
                                           : std::string(compressors.back().szDescription));
             if (!compressors.empty())
             {
                 Command(wnd, CBackupDlg::ID_COMPRESSOR_FIRST);
                 EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_COMPRESSOR),
                           std::string(compressors.front().szDescription));
             }
             EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_CAMERA_FIRST + 3), "Camera 4");
             EXPECT_TRUE(Visible(wnd, CBackupDlg::IDC_CAMERA_PAGE)) << "a 32-camera site";
             EXPECT_FALSE(Enabled(wnd, IDOK));
             SetPeriodPicker(wnd, CBackupDlg::IDC_END_DATE, CBackupDlg::IDC_END_TIME,
                             Local(2026, 3, 10, 8, 40, 30));
             for (int box = 0; box < 4; ++box)
                 CheckCamera(wnd, box);
             EXPECT_FALSE(Enabled(wnd, IDOK)) << "no file yet";

             Click(wnd, CBackupDlg::IDC_SELECT_MEDIA); // the next step answers it
             EXPECT_TRUE(Enabled(wnd, IDOK));
             EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_PATH),
                       "Path : " + defaultFolder + "\\clip.avi");
             EXPECT_EQ(d.GetAviMedia().bChosen, 1);

             // The second page, with none of its cameras checked, holds OK back; the first
             // page's cameras stay chosen.
             wnd.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0),
                             LPARAM(wnd.GetDlgItem(CBackupDlg::IDC_CAMERA_PAGE)->m_hWnd));
             EXPECT_EQ(d.GetCameraPage(), 1);
             EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_CAMERA_FIRST), "Camera 17");
             Click(wnd, CBackupDlg::IDC_CAMERA_FIRST); // a click that leaves it unchecked
             EXPECT_FALSE(Enabled(wnd, IDOK));
             EXPECT_TRUE(d.IsCameraChosen(3));
             wnd.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0),
                             LPARAM(wnd.GetDlgItem(CBackupDlg::IDC_CAMERA_PAGE)->m_hWnd));
             EXPECT_EQ(wnd.IsDlgButtonChecked(CBackupDlg::IDC_CAMERA_FIRST + 2), UINT(BST_CHECKED));
             Click(wnd, CBackupDlg::IDC_CAMERA_FIRST + 1); // still checked: OK again
             EXPECT_TRUE(Enabled(wnd, IDOK));

             // Caption: none, then the place right-bottom.
             Command(wnd, CBackupDlg::ID_CAPTION_NONE);
             EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_CAPTION_FORMAT),
                       Lang("_IDS_IMMEBACK_CAPTION_NO_USE"));
             Command(wnd, CBackupDlg::ID_PLACE_BASE + 10);
             EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_CAPTION_PLACE), Lang("_IDS_IBKUP_TEXT_RB"));
             EXPECT_TRUE(AfxSaveWindowPng(wnd.m_hWnd, Shot("backup-avi.png").c_str()));
             Click(wnd, IDOK);
             return IDCANCEL;
         },
         [&](CWnd& wnd) -> INT_PTR
         {
             // Select Media opens on the default: the site's folder on the first drive C or D
             // and a name of the period (the refreshed pickers hold whole minutes).
             defaultFolder = ItemText(wnd, CSelectMediaDlg::IDC_FOLDER);
             defaultName = ItemText(wnd, CSelectMediaDlg::IDC_FILE_NAME);
             EXPECT_TRUE(Enabled(wnd, IDOK));
             wnd.SetDlgItemText(CSelectMediaDlg::IDC_FILE_NAME, "clip");
             Click(wnd, IDOK);
             return IDCANCEL;
         }});
    g_pSiteContext = before;
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(defaultFolder, "c:\\qdb\\BACKUP_AVI\\" + identity);
    EXPECT_EQ(defaultName, "03102026-083000~03102026-084000.avi");
    EXPECT_EQ(dlg.GetBackupKind(), CBackupDlg::KIND_AVI);
    const BACKUP_SCHEDULE3& s = dlg.GetSchedule();
    EXPECT_EQ(std::string(s.szAviPath), defaultFolder + "\\clip.avi");
    EXPECT_STREQ(s.media[0].szDrive, "c:");
    const tagBACKUP_AVIOPTION avi = GetBackupAviOption(s);
    EXPECT_EQ(avi.nEnable, 1);
    EXPECT_EQ(avi.dwCameraMask, 0xFu);
    // The compressor's state stays here; the block that goes to sites holds no address of it.
    EXPECT_EQ(avi.dwStateRef, 0u);
    EXPECT_EQ(avi.nStateSize, int32_t(dlg.GetCompressorState().size()));
    if (compressors.empty())
    {
        EXPECT_EQ(avi.fccType, 0u);
        EXPECT_EQ(avi.fccHandler, 0u);
        EXPECT_TRUE(dlg.GetCompressorState().empty());
    }
    else
    {
        EXPECT_EQ(avi.fccType, BACKUP_AVI_STREAM_VIDEO);
        EXPECT_EQ(avi.fccHandler, compressors.front().fccHandler);
        EXPECT_FALSE(dlg.GetCompressorState().empty());
        EXPECT_EQ(std::string(avi.szDescription),
                  std::string(compressors.front().szDescription).substr(0, 31));
    }
    EXPECT_EQ(avi.nDivision, 10) << "the whole 10 minutes";
    EXPECT_EQ(dlg.GetCaptionPattern(), "");
    EXPECT_EQ(dlg.GetCaptionFormat(), CBackupDlg::CAPTION_FORMAT_NONE);
    EXPECT_EQ(dlg.GetCaptionPlace(), 10);
    EXPECT_EQ(dlg.GetCaptionOffset(), (std::pair<int, int>{0, 0}));
}

// A site of four cameras gets four camera boxes; the compressor and caption buttons show their
// whole texts, the longest caption and every listed compressor included.
TEST_F(BackupDlgTest, AFourCameraSiteGetsFourBoxesAndTheChoicesShowWhole)
{
    m_titles.resize(4);
    CBackupDlg dlg(0, 0, &m_utc, &m_playTime, nullptr);
    Run(dlg, CBackupDlg::ALLOW_AVI,
        {[&](CWnd& wnd) -> INT_PTR
         {
             for (int box = 0; box < CBackupDlg::CAMERAS_PER_PAGE; ++box)
                 EXPECT_EQ(Visible(wnd, CBackupDlg::IDC_CAMERA_FIRST + box), box < 4) << box;
             EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_CAMERA_FIRST + 3), "Camera 4");
             auto fits = [&](UINT id, const std::string& text)
             {
                 QWidget* button = AfxWidgetOf(wnd.GetDlgItem(id)->m_hWnd);
                 const int width =
                     QFontMetrics(button->font()).horizontalAdvance(QString::fromStdString(text));
                 EXPECT_LT(width, button->width()) << text;
             };
             // The longest caption is the first format, chosen at start.
             EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_CAPTION_FORMAT).size(),
                       std::string("[" + Lang("_IDS_IMMEBACK_CAPTION_NUMBER_CHANNEL") + "] [" +
                                   Lang("_IDS_IMMEBACK_CAPTION_NAME_CHANNEL") + "] [" +
                                   Lang("_IDS_IMMEBACK_CAPTION_DATE") + "] [" +
                                   Lang("_IDS_IMMEBACK_CAPTION_TIME") + "]")
                           .size());
             fits(CBackupDlg::IDC_CAPTION_FORMAT, ItemText(wnd, CBackupDlg::IDC_CAPTION_FORMAT));
             fits(CBackupDlg::IDC_CAPTION_PLACE, ItemText(wnd, CBackupDlg::IDC_CAPTION_PLACE));
             for (const auto& c : static_cast<CBackupDlg&>(wnd).GetCompressors())
                 fits(CBackupDlg::IDC_COMPRESSOR, c.szDescription);
             EXPECT_TRUE(AfxSaveWindowPng(wnd.m_hWnd, Shot("backup-four-cameras.png").c_str()));
             return IDCANCEL;
         }});
}

// A camera box shows the site's title in the station's code page; the dialog keeps the site's
// bytes for what it writes.
TEST_F(BackupDlgTest, CameraBoxesReadTheSitesCodePage)
{
    for (const SiteTextCase& c : kSiteTextCases)
    {
        SCOPED_TRACE(SiteTextTrace(c));
        ScopedAnsiCodePage codePage(c.codePage);
        m_titles.assign(4, c.bytes);
        CBackupDlg dlg(0, 0, &m_utc, &m_playTime, nullptr);
        Run(dlg, CBackupDlg::ALLOW_AVI,
            {[&](CWnd& wnd) -> INT_PTR
             {
                 EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_CAMERA_FIRST), c.shown);
                 return IDCANCEL;
             }});
    }
}

// Cancel stores nothing, and a caller that allows no kind gets a dialog with no kind checked.
TEST_F(BackupDlgTest, CancelAndNoKind)
{
    CBackupDlg dlg(0, 0, &m_utc, &m_playTime, nullptr);
    const INT_PTR result =
        Run(dlg, 0,
            {[&](CWnd& wnd) -> INT_PTR
             {
                 for (UINT id : {UINT(CBackupDlg::IDC_FLOPPY), UINT(CBackupDlg::IDC_TIME),
                                 UINT(CBackupDlg::IDC_AVI)})
                 {
                     EXPECT_FALSE(Enabled(wnd, id));
                     EXPECT_EQ(wnd.IsDlgButtonChecked(id), 0u);
                 }
                 static_cast<CBackupDlg&>(wnd).CancelDialog();
                 return IDOK;
             }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(m_console.lastKind, -1);
    EXPECT_EQ(dlg.GetSchedule().szTitle[0], '\0');
}

// "Format CDR/CDRW" and "Incd Eject" are enabled on a CD drive only; each starts the writer's
// command (xorriso with the writer from the registry) and hands the job to the console. Without
// xorriso each press says so, and nothing else happens.
TEST_F(BackupDlgTest, TheCdButtonsRunTheWriterOnACdDrive)
{
    const std::string bin = m_home.root + "/bin", said = m_home.root + "/said";
    std::filesystem::create_directories(bin);
    WriteAll(bin + "/xorriso",
             "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done >> '" + said + "'\n");
    std::filesystem::permissions(bin + "/xorriso", std::filesystem::perms::owner_all);
    CQUtil::SetRegValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\DAZ4\\SETTINGS", "CdWriter", "/dev/sr7");
    const std::string cd = m_home.root + "/cd";
    std::filesystem::create_directories(cd);
    ScopedEnv drive("NORVALE_DRIVE_E", ("cdrom:" + cd).c_str());
    auto ended = [](const std::pair<HANDLE, int>& tool)
    {
        EXPECT_EQ(WaitForSingleObject(tool.first, DWORD(kWaitUntilLimit.count())), WAIT_OBJECT_0);
        CloseHandle(tool.first);
    };
    CBackupDlg dlg(0, 0, &m_utc, &m_playTime, nullptr);
    Run(dlg, CBackupDlg::ALLOW_TIME | CBackupDlg::ALLOW_AVI,
        {[&](CWnd& wnd) -> INT_PTR
         {
             // C and D are fixed drives, E the CD drive.
             for (const auto& [index, bCd] : {std::pair{1, false}, std::pair{2, true}})
             {
                 SelectCombo(wnd, CBackupDlg::IDC_DRIVES, index);
                 EXPECT_EQ(Enabled(wnd, CBackupDlg::IDC_FORMAT_CD), bCd) << index;
                 EXPECT_EQ(Enabled(wnd, CBackupDlg::IDC_INCD_EJECT), bCd) << index;
             }
             {
                 // One after the other, so the commands are told in order.
                 ScopedEnv path("PATH", bin.c_str());
                 for (UINT id : {UINT(CBackupDlg::IDC_FORMAT_CD), UINT(CBackupDlg::IDC_INCD_EJECT)})
                 {
                     const size_t before = m_console.cdTools.size();
                     Click(wnd, id);
                     EXPECT_EQ(m_console.cdTools.size(), before + 1);
                     if (m_console.cdTools.size() > before)
                         ended(m_console.cdTools.back());
                 }
             }
             EXPECT_TRUE(m_boxes.empty());
             std::vector<int> jobs;
             for (const auto& tool : m_console.cdTools)
                 jobs.push_back(tool.second);
             EXPECT_EQ(jobs, (std::vector<int>{CD_JOB_FORMAT, CD_JOB_EJECT}));
             EXPECT_EQ(ReadAll(said), "-outdev\n/dev/sr7\n-blank\nas_needed\n"
                                      "-outdev\n/dev/sr7\n-eject\nall\n");

             ScopedEnv path("PATH", (m_home.root + "/nothing").c_str());
             Click(wnd, CBackupDlg::IDC_FORMAT_CD);
             Click(wnd, CBackupDlg::IDC_INCD_EJECT);
             EXPECT_EQ(m_boxes, std::vector<std::string>(2, Lang("_IDS_MSG_CD_WRITER_MISSING")));
             EXPECT_EQ(m_console.cdTools.size(), 2u) << "no job started";
             return IDCANCEL;
         }});
}

// What Select Media takes: a file name without the characters no name may hold, a folder on one
// of the station's drives (or none: the program's folder), a path that fits its field.
TEST(SelectMedia, InputChecks)
{
    const std::vector<std::string> drives = {"c:", "d:"};
    const std::string longFolder = "d:\\" + std::string(236, 'f');
    struct
    {
        std::string folder, name;
        BOOL valid;
    } cases[] = {
        {"d:\\clips", "clip", TRUE},
        {"  ", "clip", TRUE},
        {"D:\\Clips\\", " Clip.AVI ", TRUE},
        {"d:\\clips", "", FALSE},
        {"d:\\clips", "   ", FALSE},
        {"d:\\clips", "a:b", FALSE},
        {"d:\\clips", "a/b", FALSE},
        {"d:\\clips", "what?", FALSE},
        {"x:\\data", "clip", FALSE},
        {"data", "clip", FALSE},
        {longFolder, std::string(15, 'n'), TRUE},
        {longFolder, std::string(16, 'n'), FALSE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSelectMediaDlg::IsInputValid(c.folder, c.name, drives), c.valid)
            << "'" << c.folder << "' '" << c.name << "'";
}

// OK keeps a name that holds ".avi" in any case and adds it otherwise; an empty folder is the
// program's; Browse takes the picked folder and its drive.
TEST_F(BackupDlgTest, SelectMediaStoresTheChoice)
{
    struct
    {
        std::string typed, stored;
    } names[] = {{"clip", "clip.avi"}, {"Clip.AVI", "Clip.AVI"}};
    for (const auto& n : names)
    {
        tagAVIMEDIA media{};
        media.bChosen = 1;
        std::strcpy(media.szFolder, "d:\\old");
        m_steps.push_back(
            [&](CWnd& wnd) -> INT_PTR
            {
                EXPECT_EQ(ItemText(wnd, CSelectMediaDlg::IDC_FOLDER), "d:\\old");
                wnd.SetDlgItemText(CSelectMediaDlg::IDC_FOLDER, "");
                wnd.SetDlgItemText(CSelectMediaDlg::IDC_FILE_NAME, n.typed.c_str());
                EXPECT_TRUE(Enabled(wnd, IDOK));
                Click(wnd, IDOK);
                return IDCANCEL;
            });
        CSelectMediaDlg select(nullptr);
        ASSERT_EQ(select.RunModal(&media), IDOK);
        EXPECT_EQ(std::string(media.szFileName), n.stored);
        EXPECT_EQ(std::string(media.szFolder), win::DesignPath(win::StationRoot()));
        EXPECT_EQ(media.bChosen, 1);
    }

    AfxSetPathDialogHook(
        [](const std::string& initial, std::string& path)
        {
            EXPECT_EQ(initial, "c:\\x");
            path = win::DriveRoot('d') + "/picked";
            return IDOK;
        });
    tagAVIMEDIA media{};
    m_steps.push_back(
        [&](CWnd& wnd) -> INT_PTR
        {
            EXPECT_EQ(ItemText(wnd, CSelectMediaDlg::IDC_FOLDER), "") << "no default made";
            wnd.SetDlgItemText(CSelectMediaDlg::IDC_FOLDER, "c:\\x");
            wnd.SetDlgItemText(CSelectMediaDlg::IDC_FILE_NAME, "x:y");
            EXPECT_FALSE(Enabled(wnd, IDOK));
            Click(wnd, CSelectMediaDlg::IDC_BROWSE);
            EXPECT_EQ(ItemText(wnd, CSelectMediaDlg::IDC_FOLDER), "d:\\picked");
            wnd.SetDlgItemText(CSelectMediaDlg::IDC_FILE_NAME, "y");
            Click(wnd, IDOK);
            return IDCANCEL;
        });
    CSelectMediaDlg select(nullptr);
    ASSERT_EQ(select.RunModal(&media), IDOK);
    EXPECT_EQ(std::string(media.szFolder), "d:\\picked");
    EXPECT_EQ(media.cDrive, 'd');
    EXPECT_EQ(media.bChosen, 0);
}

// A folder picked outside the station's drives is told to the operator; OK stays off until a
// folder on a drive is picked.
TEST_F(BackupDlgTest, SelectMediaSaysWhyAPickedFolderIsRefused)
{
    std::string picked = "/media/usb/clips";
    AfxSetPathDialogHook(
        [&](const std::string&, std::string& path)
        {
            path = picked;
            return IDOK;
        });
    tagAVIMEDIA media{};
    m_steps.push_back(
        [&](CWnd& wnd) -> INT_PTR
        {
            wnd.SetDlgItemText(CSelectMediaDlg::IDC_FILE_NAME, "clip");
            Click(wnd, CSelectMediaDlg::IDC_BROWSE);
            EXPECT_EQ(ItemText(wnd, CSelectMediaDlg::IDC_FOLDER), picked);
            EXPECT_FALSE(Enabled(wnd, IDOK));
            EXPECT_EQ(m_boxes, std::vector<std::string>{Lang("_IDS_MSG_AVI_FOLDER_NOT_ON_DRIVE")});
            picked = win::DriveRoot('d') + "/clips";
            Click(wnd, CSelectMediaDlg::IDC_BROWSE);
            EXPECT_TRUE(Enabled(wnd, IDOK));
            EXPECT_EQ(m_boxes.size(), 1u) << "a drive's folder is taken without a word";
            Click(wnd, IDOK);
            return IDCANCEL;
        });
    CSelectMediaDlg select(nullptr);
    EXPECT_EQ(select.RunModal(&media), IDOK);
    EXPECT_EQ(std::string(media.szFolder), "d:\\clips");
}

// The progress figures: bar and percentage over all passes, elapsed time and the time left,
// nothing changed for an empty period, never a negative time left.
TEST(BackupProgress, FiguresFollowTheCopiedFrame)
{
    using D = CBackupProgressDlg;
    const CQTime start = Utc(2026, 3, 10, 8, 0);
    auto at = [&start](LONGLONG seconds)
    {
        CQTime t = start;
        t.OffsetCSecond(seconds * 100);
        return t;
    };
    struct
    {
        LONGLONG rangeSeconds, currentSeconds;
        int passes, pass;
        DWORD elapsedMs;
        BOOL update;
        int bar;
        std::string percent, elapsed, left;
    } cases[] = {
        {90, 45, 1, 1, 3725042, TRUE, 128, "50.0%", "01:02:05.042", "01:02:05.042"},
        {90, 0, 2, 2, 1000, TRUE, 128, "50.0%", "00:00:01.000", "00:00:01.000"},
        {90, -30, 1, 1, 500, TRUE, 0, "0.0%", "00:00:00.500", "00:00:45.000"},
        {90, 30, 0, 0, 0, TRUE, 85, "33.3%", "", ""},
        {90, 120, 1, 1, 2000, TRUE, 256, "133.3%", "00:00:02.000", "00:00:00.000"},
        {90, 90, 1, 1, 2000, TRUE, 256, "100.0%", "00:00:02.000", ""},
        {0, 10, 1, 1, 2000, FALSE, 0, "", "", ""},
    };
    for (const auto& c : cases)
    {
        const D::Figures f = D::Compute(start, at(c.rangeSeconds), at(c.currentSeconds), c.passes,
                                        c.pass, c.elapsedMs);
        EXPECT_EQ(f.bUpdate, c.update) << c.currentSeconds;
        EXPECT_EQ(f.nBar, c.bar) << c.currentSeconds;
        EXPECT_EQ(f.percent, c.percent) << c.currentSeconds;
        EXPECT_EQ(f.elapsed, c.elapsed) << c.currentSeconds;
        EXPECT_EQ(f.left, c.left) << c.currentSeconds;
    }
    EXPECT_EQ(D::FormatDuration(100 * 3600000u + 61001), "100:01:01.001") << "hours not wrapped";
}

// A connected site: one of version 4.050 gets the compact layout and is told it cannot count a
// backup's size; a newer one gets the full layout and its size of the period.
TEST_F(BackupDlgTest, ASitesLayoutAndBackupSize)
{
    struct
    {
        const char* version;
        bool full;
        std::string box;
    } cases[] = {
        {"4.050", false, Lang("_IDS_MSG_BACKUP_SIZE_CALC_NOT_SUPPORTED")},
        {"4.130 Patch5 Alpha1", true, "The backup needs about 600000 MB."},
    };
    for (const auto& c : cases)
    {
        SiteSimProcess sim;
        ASSERT_TRUE(sim.Start({"--version", c.version}));
        std::unique_ptr<CServiceManager> session = LogInToSimSite(sim);
        ASSERT_NE(session, nullptr);
        m_boxes.clear();
        CBackupDlg dlg(0, 0, &m_utc, &m_playTime, nullptr);
        dlg.SetSession(session.get());
        m_steps.push_back(
            [&](CWnd& wnd) -> INT_PTR
            {
                EXPECT_EQ(Visible(wnd, IDOK), c.full) << c.version;
                EXPECT_EQ(Visible(wnd, CBackupDlg::IDC_OK_COMPACT), !c.full) << c.version;
                EXPECT_EQ(Visible(wnd, CBackupDlg::IDC_AVI), c.full) << c.version;
                EXPECT_TRUE(Enabled(wnd, CBackupDlg::IDC_CALC_SIZE));
                SetPeriodPicker(wnd, CBackupDlg::IDC_END_DATE, CBackupDlg::IDC_END_TIME,
                                Local(2026, 3, 10, 8, 40, 50));
                Click(wnd, CBackupDlg::IDC_CALC_SIZE);
                if (c.full)
                {
                    // The site writes the AVI file: its folder is the site's, typed, not
                    // picked among the station's.
                    wnd.CheckDlgButton(CBackupDlg::IDC_AVI, BST_CHECKED);
                    Click(wnd, CBackupDlg::IDC_AVI);
                    Click(wnd, CBackupDlg::IDC_SELECT_MEDIA); // the next step answers it
                    EXPECT_EQ(ItemText(wnd, CBackupDlg::IDC_PATH), "Path : x:\\clips\\clip.avi");
                }
                return IDCANCEL;
            });
        if (c.full)
            m_steps.push_back(
                [&](CWnd& wnd) -> INT_PTR
                {
                    EXPECT_FALSE(Enabled(wnd, CSelectMediaDlg::IDC_BROWSE));
                    wnd.SetDlgItemText(CSelectMediaDlg::IDC_FILE_NAME, "clip");
                    wnd.SetDlgItemText(CSelectMediaDlg::IDC_FOLDER, "");
                    EXPECT_FALSE(Enabled(wnd, IDOK))
                        << "the station's folder is none of the site's";
                    wnd.SetDlgItemText(CSelectMediaDlg::IDC_FOLDER, "x:\\clips");
                    EXPECT_TRUE(Enabled(wnd, IDOK)) << "a drive the station does not have";
                    Click(wnd, IDOK);
                    return IDCANCEL;
                });
        const std::vector<const char*> titles(CBackupDlg::CAMERAS, "Camera");
        dlg.SetCameraTitles(titles.data(), int(titles.size()));
        dlg.SetRemoteSite(1);
        EXPECT_EQ(dlg.RunModal(CBackupDlg::ALLOW_TIME | CBackupDlg::ALLOW_AVI), IDCANCEL);
        EXPECT_EQ(m_boxes, std::vector<std::string>{c.box}) << c.version;
    }
}
