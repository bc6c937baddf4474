// The log window, its options page and the backup schedule dialog against a scripted site: what
// they read of the site and what they store on it, byte for byte, with no session behind them.
#include "DialogSteps.h"
#include "RunEventsUntil.h"
#include "ScriptedSite.h"
#include "TempFolder.h"
#include "TempHome.h"

#include "afx/AfxQt.h"
#include "backupschedule/BackupListCtrl.h"
#include "backupschedule/RemoteBackupScheduleDlg.h"
#include "lang/LangManager.h"
#include "qdb/QIFManager.h"
#include "setup/BackupSchedule.h"
#include "sitelog/LogOptionsPage.h"
#include "sitelog/LogViewDlg.h"
#include "tools/QTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kLogOptions = CLogOptionsPage::LOG_OPTIONS_SETUP;

std::vector<BYTE> Bytes(const tagLOGOPTION& record)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(&record);
    return std::vector<BYTE>(bytes, bytes + sizeof record);
}

class SetupSiteWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
        AfxSetMessageBoxHook(
            [this](const AfxMessageBoxInfo& info)
            {
                m_boxes.push_back(info.text);
                return IDOK;
            });
        AnswerDialogsWithSteps(m_steps);
    }
    void TearDown() override
    {
        m_dlg.reset();
        AfxSetModalHook(nullptr);
        AfxSetMessageBoxHook(nullptr);
        EXPECT_TRUE(m_steps.empty()) << "dialogs that did not open";
    }
    void OpenLogWindow()
    {
        m_dlg = std::make_unique<CLogViewDlg>(nullptr);
        m_dlg->SetSite(&m_site);
        ASSERT_TRUE(m_dlg->Create(nullptr));
        m_dlg->ShowWindow(SW_SHOW);
    }
    static tagLOGOPTION SiteOptions()
    {
        tagLOGOPTION options{};
        options.nLimitDays = 1;
        options.nDays = 30;
        options.nRemoteSetup = 1;
        options.nEmergencyMotion = 1;
        options.nReserved = 77; // not shown: kept as loaded
        return options;
    }

    TempHome m_home;
    TempFolder m_tmp{"norvale-setup-windows"};
    ScriptedSite m_site{m_tmp.Path() / "remote"};
    std::unique_ptr<CLogViewDlg> m_dlg;
    std::deque<Step> m_steps;
    std::vector<std::string> m_boxes;
};
} // namespace

// The options page loads type 45 from the site into the copy the station consults; "Use
// Default" then Save stores the defaults with field 48 as loaded, byte for byte, moves the copy
// and writes the audit record.
TEST_F(SetupSiteWindowsTest, LogOptionsAreReadAndStoredThroughTheSite)
{
    m_site.m_records[kLogOptions] = Bytes(SiteOptions());
    OpenLogWindow();
    CLogOptionsPage* page = m_dlg->OptionsPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Bytes(page->Record()), Bytes(SiteOptions()));
    EXPECT_EQ(Bytes(m_site.m_logOptions), Bytes(SiteOptions())) << "the copy follows the load";
    EXPECT_EQ(page->IsDlgButtonChecked(CLogOptionsPage::IDC_USE_DURATION), UINT(BST_CHECKED));

    m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CLogViewDlg::IDC_DEFAULT, BN_CLICKED));
    m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CLogViewDlg::IDC_SAVE, BN_CLICKED));
    tagLOGOPTION expected{};
    expected.nDays = 7;
    int32_t* events = &expected.nRemoteConnect;
    for (int i = 0; i < CLogOptionsPage::CHECKS; ++i)
        events[i] = 1;
    expected.nReserved = 77;
    EXPECT_EQ(m_site.m_records[kLogOptions], Bytes(expected));
    EXPECT_EQ(Bytes(m_site.m_logOptions), Bytes(expected));
    EXPECT_EQ(m_site.m_audits, std::vector<std::string>{CLogOptionsPage::AUDIT_MESSAGE});
    EXPECT_TRUE(m_boxes.empty());
}

// Without the site's record the page shows the station's copy; a refused store keeps that copy,
// is told once and audits nothing.
TEST_F(SetupSiteWindowsTest, ARefusedLoadAndStoreKeepTheStationsCopy)
{
    m_site.m_logOptions = SiteOptions();
    m_site.m_refuseLoad.insert(kLogOptions);
    m_site.m_refuseStore.insert(kLogOptions);
    OpenLogWindow();
    CLogOptionsPage* page = m_dlg->OptionsPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Bytes(page->Record()), Bytes(SiteOptions()));
    page->SetDlgItemText(CLogOptionsPage::IDC_DAYS, "12");
    EXPECT_FALSE(page->SaveOptions());
    EXPECT_EQ(Bytes(m_site.m_logOptions), Bytes(SiteOptions()));
    EXPECT_EQ(m_site.m_records.count(kLogOptions), 0u);
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_TRUE(m_site.m_audits.empty());
}

// A site's records may come while its query is still going out (the window pumps meanwhile):
// they are shown and the window is left ready for the next search, not waiting for them.
TEST_F(SetupSiteWindowsTest, RecordsThatComeWhileTheQueryGoesOutAreShown)
{
    std::vector<tagSITELOG> records(3);
    for (size_t i = 0; i < records.size(); ++i)
    {
        records[i].nTime = int32_t(1700000000 + i);
        std::strcpy(records[i].szUser, "admin");
    }
    OpenLogWindow();
    bool arrived = false;
    m_site.m_onQuery = [&](const tagLOGQUERY&)
    {
        m_site.PostLogRecords(int(records.size()), records);
        arrived = RunEventsUntil([&] { return m_dlg->List().GetItemCount() == 3; });
        return TRUE;
    };
    m_dlg->Search();
    ASSERT_TRUE(arrived);
    ASSERT_EQ(m_site.m_queries.size(), 1u);
    EXPECT_EQ(m_site.m_queries[0].nFirst, 0);
    EXPECT_EQ(m_site.m_queries[0].nCount, 100);
    EXPECT_EQ(m_dlg->List().GetItemCount(), 3);
    EXPECT_TRUE(m_dlg->GetDlgItem(CLogViewDlg::IDC_SEARCH)->IsWindowEnabled());
}

// The backup schedule dialog reads the site's schedule file and information through the site;
// Setup with nothing changed stores the file the site had, byte for byte.
TEST_F(SetupSiteWindowsTest, TheBackupScheduleIsReadAndStoredThroughTheSite)
{
    const TIME_ZONE_INFORMATION utc{};
    auto info = std::make_shared<CQIFManager>();
    info->SetTimeZoneInfo(utc);
    m_site.m_pInfo = info;
    SYSTEMTIME today{};
    GetSystemTime(&today);
    CQTime start, end;
    start.SetLocalTimeNDST(today.wYear, today.wMonth, today.wDay, 1, 0, 0, 0, &utc, 1);
    end.SetLocalTimeNDST(today.wYear, today.wMonth, today.wDay, 2, 0, 0, 0, &utc, 1);
    BACKUP_SCHEDULE3 night{};
    std::strncpy(night.szTitle, "Night", sizeof night.szTitle - 1);
    start.GetTime(reinterpret_cast<LONG*>(&night.nStartDay),
                  reinterpret_cast<LONG*>(&night.nStartCSec));
    end.GetTime(reinterpret_cast<LONG*>(&night.nEndDay), reinterpret_cast<LONG*>(&night.nEndCSec));
    CBackupSchedule schedule;
    schedule.Create(&utc);
    schedule.AddSchedule(night);
    const std::vector<BYTE> file = schedule.Build(BACKUP_SCHEDULE_VERSION);
    m_site.m_files[CRemoteBackupScheduleDlg::SCHEDULE_FILE] = file;

    int rows = -1;
    m_steps.push_back(
        [&](CWnd& wnd) -> INT_PTR
        {
            auto& dlg = static_cast<CRemoteBackupScheduleDlg&>(wnd);
            rows = dlg.ScheduleList()->GetItemCount();
            Click(dlg, CRemoteBackupScheduleDlg::IDC_SETUP);
            return IDCANCEL;
        });
    CRemoteBackupScheduleDlg dlg(nullptr);
    dlg.SetSite(&m_site);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(m_site.m_files[CRemoteBackupScheduleDlg::SCHEDULE_FILE], file);
    EXPECT_TRUE(m_boxes.empty());
}

// A site that hands out no schedule file gets none back: Setup stays off and nothing is stored.
TEST_F(SetupSiteWindowsTest, AScheduleFileThatDidNotComeIsNeverReplaced)
{
    m_site.m_pInfo = std::make_shared<CQIFManager>();
    m_steps.push_back(
        [&](CWnd& dlg) -> INT_PTR
        {
            EXPECT_FALSE(Enabled(dlg, CRemoteBackupScheduleDlg::IDC_SETUP));
            Click(dlg, IDCANCEL);
            return IDCANCEL;
        });
    CRemoteBackupScheduleDlg dlg(nullptr);
    dlg.SetSite(&m_site);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(m_site.m_stores, 0);
    EXPECT_EQ(m_boxes.size(), 1u);
}
