// The log window against the site simulator on 127.0.0.1: pages of a period fetched from the
// site, sorted, filtered and saved; the day files of an older site; the log options of the
// Setup tab; batches that reach a window on its way out.
#include "sitelog/LogOptionsPage.h"
#include "sitelog/LogViewDlg.h"
#include "RunEventsUntil.h"
#include "SimSiteSession.h"
#include "SiteSimProcess.h"
#include "SiteTexts.h"
#include "TempFolder.h"
#include "TempHome.h"
#include "afx/AfxQt.h"
#include "devicesetup/SessionSetupSite.h"
#include "lang/LangManager.h"
#include "session/SessionMessages.h"
#include "session/SessionPool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr int kSeed = 250;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A window that keeps the first log batch it receives.
class LogSink : public CWnd
{
public:
    ~LogSink() override { FreeLogBatch(batch); }
    tagLOGBATCH* batch = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_LOG_RECORDS)
            return CWnd::WindowProc(message, wParam, lParam);
        auto* received = reinterpret_cast<tagLOGBATCH*>(wParam);
        if (batch)
            FreeLogBatch(received);
        else
            batch = received;
        return 0;
    }
};

// The site's whole log, read through the session.
std::vector<tagSITELOG> SiteLog(CServiceManager& session)
{
    LogSink sink;
    std::vector<tagSITELOG> records;
    if (!sink.CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr))
        return records;
    session.SetLogWindow(sink.m_hWnd);
    tagLOGQUERY query{0, 268, 0, 500, {}};
    std::snprintf(query.szQuery, sizeof query.szQuery,
                  "SELECT * FROM [NEWSYSTEMLOG] WHERE (abdatetime >= '19710101000000') AND "
                  "(abdatetime <= '20370101000000')");
    if (session.SendLogQuery(&query))
        RunEventsUntil([&] { return sink.batch != nullptr; });
    session.SetLogWindow(nullptr);
    if (sink.batch)
        records.assign(sink.batch->pRecords, sink.batch->pRecords + sink.batch->nCount);
    sink.DestroyWindow();
    return records;
}

class LogViewTest : public ::testing::Test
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
        CLogViewDlg::s_nSortColumn = -1;
        CLogViewDlg::s_nSortDirection = 1;
        // The station works in its root, as the program does: the day files it fetches from a
        // site land there, apart from those of the tests running beside this one.
        std::filesystem::current_path(m_home.root);
    }
    void TearDown() override
    {
        m_dlg.reset();
        m_site.reset();
        g_pServiceManager = nullptr;
        m_session.reset();
        AfxSetMessageBoxHook(nullptr);
        CLogViewDlg::s_nSortColumn = -1;
        CLogViewDlg::s_nSortDirection = 1;
    }

    void Open(const std::vector<std::string>& simArgs)
    {
        std::vector<std::string> args = simArgs;
        args.insert(args.end(), {"--data", m_siteData.String()});
        ASSERT_TRUE(m_sim.Start(args));
        m_session = LogInToSimSite(m_sim);
        ASSERT_NE(m_session, nullptr);
        g_pServiceManager = m_session.get(); // the remote setup run's site is the current one
        OpenWindow();
        m_dlg->ShowWindow(SW_SHOW);
    }
    // A log window of a remote setup run of its own on the session.
    void OpenWindow()
    {
        m_dlg.reset();
        m_site = std::make_unique<CSessionSetupSite>(m_session.get());
        m_dlg = std::make_unique<CLogViewDlg>(nullptr);
        m_dlg->SetSite(m_site.get());
        ASSERT_TRUE(m_dlg->Create(nullptr));
    }

    // Search or page, then wait until the page's rows are shown.
    void WaitForRows(int rows)
    {
        ASSERT_TRUE(RunEventsUntil(
            [&]
            {
                return m_dlg->List().GetItemCount() == rows &&
                       m_dlg->GetDlgItem(CLogViewDlg::IDC_SEARCH)->IsWindowEnabled();
            }))
            << m_dlg->List().GetItemCount() << " rows";
    }

    std::string Header(int column)
    {
        char text[64] = {};
        LVCOLUMN col{};
        col.mask = LVCF_TEXT;
        col.pszText = text;
        col.cchTextMax = sizeof text;
        m_dlg->List().GetColumn(column, &col);
        return text;
    }

    void Select(UINT id, int index)
    {
        auto* box = static_cast<CComboBox*>(m_dlg->GetDlgItem(id));
        box->SetCurSel(index);
        m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(box->m_hWnd));
    }

    // Where the tests' screenshots are kept: the folder the tests started in.
    const std::filesystem::path m_screenshots = std::filesystem::current_path() / "screenshots";
    TempHome m_home; // restores the folder the tests started in
    TempFolder m_siteData{"log-site"};
    SiteSimProcess m_sim;
    std::unique_ptr<CServiceManager> m_session;
    std::unique_ptr<CSessionSetupSite> m_site;
    std::unique_ptr<CLogViewDlg> m_dlg;
    std::vector<std::string> m_boxes;
};
} // namespace

// 250 records of the last day, 100 a page: three pages, the second and third fetched when first
// shown; smaller pages keep the first record of the page in view.
TEST_F(LogViewTest, PagesOfAPeriodComeFromTheSite)
{
    Open({"--log-seed", std::to_string(kSeed)});
    ASSERT_TRUE(m_dlg->IsQueryProtocol());
    m_dlg->Search();
    WaitForRows(100);
    EXPECT_EQ(m_dlg->Store().Size(), kSeed);
    EXPECT_EQ(m_dlg->GetPageCount(), 3);
    EXPECT_FALSE(m_dlg->Store().Arrived(100)) << "page 2 not fetched yet";
    EXPECT_STREQ(m_dlg->List().GetItemText(0, 0), "1");
    EXPECT_STREQ(m_dlg->List().GetItemText(0, 6), "entry 0");
    std::filesystem::create_directories(m_screenshots);
    EXPECT_TRUE(AfxSaveWindowPng(m_dlg->m_hWnd, (m_screenshots / "log-view.png").c_str()));

    struct Step
    {
        int page, rows;
        const char* firstNumber;
    };
    for (const Step& s : {Step{2, 100, "101"}, Step{3, 50, "201"}})
    {
        ASSERT_TRUE(m_dlg->GoToPage(s.page, FALSE));
        WaitForRows(s.rows);
        EXPECT_EQ(m_dlg->GetCurrentPage(), s.page);
        EXPECT_STREQ(m_dlg->List().GetItemText(0, 0), s.firstNumber);
    }
    EXPECT_TRUE(m_dlg->Store().RangeArrived(0, kSeed - 1));
    EXPECT_FALSE(m_dlg->GoToPage(4, FALSE)) << "past the last page";
    CString page;
    m_dlg->GetDlgItemText(CLogViewDlg::IDC_PAGE, page);
    EXPECT_STREQ(page, "3 / 3");

    Select(CLogViewDlg::IDC_REQUEST, 0); // 50 a page
    WaitForRows(50);
    EXPECT_EQ(m_dlg->GetCurrentPage(), 5);
    EXPECT_EQ(m_dlg->GetPageCount(), 5);
    EXPECT_STREQ(m_dlg->List().GetItemText(0, 0), "201");
}

// Header clicks sort the page and mark the column; a user filter hides rows of the shown page
// only; "Save As" writes the header, the dash line and the rows as shown.
TEST_F(LogViewTest, SortFilterAndSaveTheShownPage)
{
    Open({"--log-seed", std::to_string(kSeed)});
    m_dlg->Search();
    WaitForRows(100);
    const std::string dateHead = Header(1);
    EXPECT_EQ(Header(0).substr(Header(0).size() - 2), " <") << "a search sorts by number";

    NMLISTVIEW click{};
    click.hdr = {m_dlg->List().m_hWnd, CLogViewDlg::IDC_LIST, UINT(LVN_COLUMNCLICK)};
    click.iSubItem = 1;
    m_dlg->SendMessage(WM_NOTIFY, CLogViewDlg::IDC_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(Header(1), dateHead + " <");
    EXPECT_EQ(Header(0).find('<'), std::string::npos) << "the old mark is gone";
    EXPECT_STREQ(m_dlg->List().GetItemText(0, 0), "1");
    m_dlg->SendMessage(WM_NOTIFY, CLogViewDlg::IDC_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(Header(1), dateHead + " >");
    EXPECT_STREQ(m_dlg->List().GetItemText(0, 0), "100") << "latest first";

    click.iSubItem = 2; // user: admin, guest, Operator ignoring case, then time
    m_dlg->SendMessage(WM_NOTIFY, CLogViewDlg::IDC_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_STREQ(m_dlg->List().GetItemText(0, 2), "admin");
    EXPECT_STREQ(m_dlg->List().GetItemText(99, 2), "Operator");

    auto* users = static_cast<CComboBox*>(m_dlg->GetDlgItem(CLogViewDlg::IDC_USER));
    ASSERT_EQ(users->GetCount(), 4) << "All Items, admin, guest, Operator";
    Select(CLogViewDlg::IDC_USER, 2);
    EXPECT_EQ(m_dlg->List().GetItemCount(), 33) << "guest writes every third record";
    EXPECT_EQ(m_dlg->GetPageCount(), 3);

    const std::string path = m_siteData.String() + "/saved.txt";
    ASSERT_TRUE(m_dlg->SaveListAs(path));
    auto line = [this](auto text)
    {
        char buf[512];
        std::snprintf(buf, sizeof buf, "%-6s%-23s%-10s%-15s%-17s%-12s%s\r\n", text(0).c_str(),
                      text(1).c_str(), text(2).c_str(), text(3).c_str(), text(4).c_str(),
                      text(5).c_str(), text(6).c_str());
        return std::string(buf);
    };
    std::string expected = line([this](int c) { return Header(c); });
    expected += std::string(expected.size(), '-') + "\r\n";
    for (int row = 0; row < m_dlg->List().GetItemCount(); ++row)
        expected += line([&](int c) { return std::string(m_dlg->List().GetItemText(row, c)); });
    EXPECT_EQ(ReadAll(path), expected);

    m_dlg->Search(); // a new search forgets the filter
    WaitForRows(100);
    Select(CLogViewDlg::IDC_USER, 0);
    m_dlg->List().DeleteAllItems();
    ASSERT_TRUE(m_dlg->SaveListAs(path));
    const std::string empty = ReadAll(path);
    EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 2) << "header and dashes only";
    EXPECT_TRUE(m_boxes.empty());

    // A save that fails is told, with the file, and leaves nothing behind.
    const std::string nowhere = m_siteData.String() + "/no such folder/saved.txt";
    EXPECT_FALSE(m_dlg->SaveListAs(nowhere));
    EXPECT_EQ(m_boxes, std::vector<std::string>{
                           std::string(CLangManager::LoadString("_IDS_MSG_FILE_WRITE_ERROR")) +
                           "\n" + nowhere});
    EXPECT_FALSE(std::filesystem::exists(m_siteData.String() + "/no such folder"));
}

// A batch still queued when the window goes is freed, not delivered to a window that is gone
// (the leak checker of the sanitizer build sees the rest).
TEST_F(LogViewTest, BatchesQueuedForAClosedWindowAreFreed)
{
    Open({"--log-seed", "5"});
    const HWND hWnd = m_dlg->m_hWnd;
    for (int i = 0; i < 3; ++i)
    {
        auto* batch = new tagLOGBATCH{0, 1, 1, new tagSITELOG[1]{}};
        ASSERT_TRUE(PostMessage(hWnd, WM_LOG_RECORDS, reinterpret_cast<WPARAM>(batch), 1));
    }
    m_dlg->SendMessage(WM_CLOSE);
    EXPECT_FALSE(IsWindow(hWnd));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, hWnd, WM_LOG_RECORDS, WM_LOG_RECORDS, PM_REMOVE));
    auto* late = new tagLOGBATCH{0, 0, 0, nullptr};
    EXPECT_FALSE(PostMessage(hWnd, WM_LOG_RECORDS, reinterpret_cast<WPARAM>(late), 0));
    FreeLogBatch(late);
}

// A batch whose records fall outside the result the first page announced is dropped whole.
TEST_F(LogViewTest, ABatchOutsideTheResultIsDropped)
{
    Open({"--log-seed", "5"});
    auto send = [this](int total, int count)
    {
        auto* batch = new tagLOGBATCH{0, count, total, new tagSITELOG[size_t(count)]{}};
        m_dlg->SendMessage(WM_LOG_RECORDS, reinterpret_cast<WPARAM>(batch), count);
    };
    send(3, 10);
    EXPECT_TRUE(m_dlg->Store().Empty() || m_dlg->Store().Size() == 3);
    EXPECT_EQ(m_dlg->List().GetItemCount(), 0);
    send(3, 3);
    EXPECT_EQ(m_dlg->List().GetItemCount(), 3);
}

// A result of more records than the window keeps shows its first ones, page by page, and says
// once a search that the rest was left out.
TEST_F(LogViewTest, ALogPastTheBoundShowsItsFirstRecordsAndSaysSo)
{
    constexpr int kMax = logview::MAX_RECORDS;
    Open({"--log-seed", "5"});
    auto send = [this](int total, int count)
    {
        auto* batch = new tagLOGBATCH{0, count, total, new tagSITELOG[size_t(count)]{}};
        m_dlg->SendMessage(WM_LOG_RECORDS, reinterpret_cast<WPARAM>(batch), count);
    };
    send(kMax + 40, 100);
    EXPECT_EQ(m_dlg->Store().Size(), kMax);
    EXPECT_EQ(m_dlg->List().GetItemCount(), 100);
    CString page;
    m_dlg->GetDlgItemText(CLogViewDlg::IDC_PAGE, page);
    EXPECT_STREQ(page, "1 / 1000");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find(std::to_string(kMax + 40)), std::string::npos) << m_boxes[0];
    send(kMax + 40, 100);
    EXPECT_EQ(m_boxes.size(), 1u) << "told once a search";
}

// An older site's day file of more lines than the window keeps: its first records are shown
// and the rest is said to be left out, not "not found".
TEST_F(LogViewTest, ADayFilePastTheBoundShowsItsFirstRecordsAndSaysSo)
{
    constexpr int kMax = logview::MAX_RECORDS;
    {
        std::ofstream day(m_siteData.String() + "/20240105.txt", std::ios::binary);
        for (int i = 0; i < kMax + 3; ++i)
            day << "2024-1-5\t9:3:7\tx\tadmin\n";
    }
    Open({"--version", "4.120 Alpha4"});
    auto* start = static_cast<CDateTimeCtrl*>(m_dlg->GetDlgItem(CLogViewDlg::IDC_START_DATE));
    SYSTEMTIME date{};
    date.wYear = 2024, date.wMonth = 1, date.wDay = 5;
    start->SetTime(&date);
    m_dlg->Search();
    EXPECT_EQ(m_dlg->Store().Size(), kMax);
    EXPECT_EQ(m_dlg->List().GetItemCount(), 100);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_NE(m_boxes[0].find(std::to_string(kMax + 3)), std::string::npos) << m_boxes[0];
}

// An older site: the day file of the start date comes through the file download and is parsed;
// a day the site has no file for ends quietly.
TEST_F(LogViewTest, OlderSitesShowTheDayFile)
{
    {
        std::ofstream day(m_siteData.String() + "/20240105.txt", std::ios::binary);
        day << "2024-1-5\t9:3:7\tx\tadmin\tZididi\t10.0.0.2\tSetup\tchanged\r\n"
            << "2024-1-5\t10:0:0\tx\tguest\tSite\t10.0.0.3\tSearch\tlooked\r\n";
    }
    // Today's file, and yesterday's, which a one-day range would have chosen.
    const time_t now = time(nullptr);
    for (const auto& [when, user] : {std::pair<time_t, const char*>{now, "today"},
                                     std::pair<time_t, const char*>{now - 24 * 3600, "yesterday"}})
    {
        char name[32];
        std::strftime(name, sizeof name, "/%Y%m%d.txt", std::localtime(&when));
        std::ofstream day(m_siteData.String() + name, std::ios::binary);
        day << "2024-1-5\t9:3:7\tx\t" << user << "\tZididi\t10.0.0.2\tSetup\tchanged\r\n";
    }
    Open({"--version", "4.120 Alpha4"});
    ASSERT_FALSE(m_dlg->IsQueryProtocol());
    EXPECT_FALSE(m_dlg->GetDlgItem(CLogViewDlg::IDC_END_DATE)->IsWindowEnabled());
    EXPECT_EQ(m_dlg->OptionsPage(), nullptr);
    // The window opens on today: its search fetches today's file.
    m_dlg->Search();
    ASSERT_EQ(m_dlg->List().GetItemCount(), 1);
    EXPECT_STREQ(m_dlg->List().GetItemText(0, 2), "today");

    auto* start = static_cast<CDateTimeCtrl*>(m_dlg->GetDlgItem(CLogViewDlg::IDC_START_DATE));
    SYSTEMTIME day{};
    day.wYear = 2024, day.wMonth = 1, day.wDay = 5;
    start->SetTime(&day);
    m_dlg->Search();
    ASSERT_EQ(m_dlg->List().GetItemCount(), 2);
    EXPECT_STREQ(m_dlg->List().GetItemText(0, 1), "2024/01/05 09:03:07");
    EXPECT_STREQ(m_dlg->List().GetItemText(1, 6), "looked");

    day.wDay = 6;
    start->SetTime(&day);
    m_dlg->Search();
    EXPECT_EQ(m_dlg->List().GetItemCount(), 0);
    EXPECT_TRUE(m_boxes.empty()) << "a day the site lacks is no error to show";
}

// The site's texts of a record (user, access, category, content) show in the station's code page,
// in the list and in the filters, a filter chosen still finds its records, and "Save As" writes
// them as the site keeps them.
TEST_F(LogViewTest, SiteTextsShowInTheStationsCodePageAndSaveAsTheSiteKeepsThem)
{
    // A day file of the site for each case: 5 to 7 January 2024.
    for (size_t k = 0; k < std::size(kSiteTextCases); ++k)
    {
        const std::string day = std::to_string(5 + k);
        const auto line = [&](const char* time, const char* text)
        {
            return "2024-1-" + day + "\t" + time + "\tx\t" + text + "\t" + text + "\t10.0.0.2\t" +
                   text + "\t" + text + "\r\n";
        };
        std::ofstream file(m_siteData.String() + "/2024010" + day + ".txt", std::ios::binary);
        file << line("9:3:7", kSiteTextCases[k].bytes) << line("10:0:0", "admin");
    }
    Open({"--version", "4.120 Alpha4"});
    ASSERT_FALSE(m_dlg->IsQueryProtocol());
    auto* start = static_cast<CDateTimeCtrl*>(m_dlg->GetDlgItem(CLogViewDlg::IDC_START_DATE));
    const std::string path = m_siteData.String() + "/saved.txt";
    for (size_t k = 0; k < std::size(kSiteTextCases); ++k)
    {
        const SiteTextCase& c = kSiteTextCases[k];
        SCOPED_TRACE(SiteTextTrace(c));
        ScopedAnsiCodePage codePage(c.codePage);
        SYSTEMTIME date{};
        date.wYear = 2024, date.wMonth = 1, date.wDay = WORD(5 + k);
        start->SetTime(&date);
        m_dlg->Search();
        ASSERT_EQ(m_dlg->List().GetItemCount(), 2);
        for (int column : {2, 3, 5, 6})
            EXPECT_STREQ(m_dlg->List().GetItemText(0, column), c.shown) << column;
        EXPECT_STREQ(m_dlg->List().GetItemText(0, 4), "10.0.0.2");
        for (UINT id : {CLogViewDlg::IDC_USER, CLogViewDlg::IDC_ACCESS, CLogViewDlg::IDC_CATEGORY})
        {
            auto* box = static_cast<CComboBox*>(m_dlg->GetDlgItem(id));
            const int item = box->FindStringExact(-1, c.shown);
            ASSERT_GT(item, 0) << id;
            Select(id, item);
            EXPECT_EQ(m_dlg->List().GetItemCount(), 1) << id;
            EXPECT_STREQ(m_dlg->List().GetItemText(0, 2), c.shown) << id;
            Select(id, 0);
        }
        auto* users = static_cast<CComboBox*>(m_dlg->GetDlgItem(CLogViewDlg::IDC_USER));
        Select(CLogViewDlg::IDC_USER, users->FindStringExact(-1, c.shown));
        ASSERT_TRUE(m_dlg->SaveListAs(path));
        const std::string saved = ReadAll(path);
        EXPECT_NE(saved.find(std::string(c.bytes) + "\r\n"), std::string::npos) << saved;
        EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 3) << "header, dashes, the row";
    }
    EXPECT_TRUE(m_boxes.empty());
}

// The Setup tab: defaults then Save reach the site (field 48 as loaded); an audit record is
// written only while the copy's remote Setup flag is set; a refused save keeps the copy.
TEST_F(LogViewTest, LogOptionsLoadAndStoreTypeFortyFive)
{
    Open({});
    CLogOptionsPage* page = m_dlg->OptionsPage();
    ASSERT_NE(page, nullptr);
    tagLOGOPTION loaded{};
    ASSERT_TRUE(m_session->LoadSetupFromSite(&loaded, CLogOptionsPage::LOG_OPTIONS_SETUP));
    loaded.nReserved = 77;
    loaded.nRemoteSetup = 0;
    ASSERT_TRUE(m_session->SaveSetupToSite(&loaded, CLogOptionsPage::LOG_OPTIONS_SETUP));
    OpenWindow();
    page = m_dlg->OptionsPage();
    const tagLOGOPTION copy = m_session->m_LogOptions; // copied: the session packs its members
    EXPECT_EQ(copy.nReserved, 77) << "the copy follows the load";
    const size_t before = SiteLog(*m_session).size();

    m_dlg->SendMessage(WM_COMMAND, MAKEWPARAM(CLogViewDlg::IDC_DEFAULT, BN_CLICKED));
    page->CheckDlgButton(3195, BST_UNCHECKED); // remote Setup off: no audit of this save
    ASSERT_TRUE(page->SaveOptions());
    tagLOGOPTION stored{};
    ASSERT_TRUE(m_session->LoadSetupFromSite(&stored, CLogOptionsPage::LOG_OPTIONS_SETUP));
    EXPECT_EQ(stored.nLimitDays, 0);
    EXPECT_EQ(stored.nDays, 7);
    EXPECT_EQ(stored.nRemoteSetup, 0);
    EXPECT_EQ(stored.nSystemOnOff, 1);
    EXPECT_EQ(stored.nTimeSync, 1);
    EXPECT_EQ(stored.nReserved, 77);
    EXPECT_EQ(SiteLog(*m_session).size(), before);

    page->CheckDlgButton(3195, BST_CHECKED);
    ASSERT_TRUE(page->SaveOptions());
    const std::vector<tagSITELOG> log = SiteLog(*m_session);
    ASSERT_EQ(log.size(), before + 1) << "this very save is audited";
    EXPECT_STREQ(log.back().szCategory, "Setup");
    EXPECT_STREQ(log.back().szSource, "Zididi");
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(LogViewTest, ARefusedOptionsSaveKeepsTheCopy)
{
    Open({"--refuse-setup", "45"});
    CLogOptionsPage* page = m_dlg->OptionsPage();
    ASSERT_NE(page, nullptr);
    m_dlg->ShowWindow(SW_SHOW);
    m_dlg->GetDlgItem(CLogViewDlg::IDC_TAB)->SendMessage(TCM_SETCURSEL, 1);
    NMHDR change{m_dlg->GetDlgItem(CLogViewDlg::IDC_TAB)->m_hWnd, CLogViewDlg::IDC_TAB,
                 UINT(TCN_SELCHANGE)};
    m_dlg->SendMessage(WM_NOTIFY, CLogViewDlg::IDC_TAB, reinterpret_cast<LPARAM>(&change));
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_FALSE(m_dlg->List().IsWindowVisible());
    std::filesystem::create_directories(m_screenshots);
    EXPECT_TRUE(AfxSaveWindowPng(m_dlg->m_hWnd, (m_screenshots / "log-options.png").c_str()));
    const tagLOGOPTION copy = m_session->m_LogOptions;
    page->CheckDlgButton(CLogOptionsPage::IDC_USE_DURATION, BST_CHECKED);
    page->SetDlgItemText(CLogOptionsPage::IDC_DAYS, "30");
    EXPECT_FALSE(page->SaveOptions());
    const tagLOGOPTION after = m_session->m_LogOptions;
    EXPECT_EQ(after.nDays, copy.nDays);
    EXPECT_EQ(after.nLimitDays, copy.nLimitDays);
    EXPECT_EQ(m_boxes.size(), 1u) << "the operator is told once";
}
