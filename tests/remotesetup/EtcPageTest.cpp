// The miscellaneous page's work at the site: the divisions each model offers with their audit
// texts, the level that may restart the site, and what reaches the simulator.
#include "PageSheetFixture.h"
#include "SetupSiteFixture.h"
#include "WaitUntil.h"

#include "afx/FileDialog.h"
#include "devicesetup/SetupBlockFile.h"
#include "remotesetup/EtcSetupModel.h"
#include "remotesetup/RemoteEtcSetup.h"

#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Runs a table of models through GetDivisions, then passes the entry's number to
// GetDivisionAuditText. That number joins the first and last camera: 1316 gives "13-16" and 58
// gives "05-08", while 16 or 4 names a single camera and gives just that number.
TEST(EtcSetupModelTest, EachModelOffersItsDivisionsWithTheirAuditTexts)
{
    const struct
    {
        int model;
        // The second and third arguments of GetDivisions. No row sets unknown; that case is
        // checked after the loop, since it yields no entry to index.
        BOOL overlay, unknown;
        size_t count;
        int position; // chosen, from 0
        int data;
        const char* audit;
    } cases[] = {
        {1016, TRUE, FALSE, 8, 0, 14, "Change Screen Divide : 01-04"},
        {1016, TRUE, FALSE, 8, 3, 1316, "Change Screen Divide : 13-16"},
        {1016, FALSE, FALSE, 8, 5, 16, "Change Screen Divide : 16"},
        {1008, TRUE, FALSE, 5, 0, 4, "Change Screen Divide : 4"},
        {1008, TRUE, FALSE, 5, 1, 58, "Change Screen Divide : 05-08"},
        {1008, FALSE, FALSE, 5, 0, 4, "Change Screen Divide : 4"},
        {1032, FALSE, FALSE, 10, 7, 36, "Change Screen Divide : 36"},
        {1004, FALSE, FALSE, 1, 0, 1, "Change Screen Divide : 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        const auto divisions = CEtcSetupModel::GetDivisions(c.model, c.overlay, c.unknown);
        // Must be an ASSERT: a shorter list would otherwise be indexed past its end below.
        ASSERT_EQ(divisions.size(), c.count);
        EXPECT_EQ(divisions[size_t(c.position)].nData, c.data);
        EXPECT_STREQ(CEtcSetupModel::GetDivisionAuditText(c.data), c.audit);
    }
    EXPECT_TRUE(CEtcSetupModel::GetDivisions(1016, TRUE, TRUE).empty()); // overlay unknown
    // A model number without divisions gives an empty list, not some default set.
    EXPECT_TRUE(CEtcSetupModel::GetDivisions(2000, FALSE, FALSE).empty());
}

class EtcSetupSiteTest : public SetupSiteFixture
{
protected:
    // Reads the whole log afresh on each call. A log that does not exist yet reads as an empty
    // string, so the caller can poll before the first command is written.
    std::string CommandLog() const
    {
        std::ifstream in(m_dir / "cmd.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(EtcSetupSiteTest, OnlyTheFullRightsLevelMayRestartTheSite)
{
    // The trailing slash matters, because the file name is appended to the folder as it stands.
    const std::string folder = (m_dir / "levels").string() + "/";
    std::filesystem::create_directories(folder);
    // Has to come before the loop, which creates the file.
    EXPECT_TRUE(CEtcSetupModel::IsFullRightsLevel(folder)); // no file: full rights
    // Only User1 and User2 under [init] take the right away here. The last row has User1 in
    // another section, so it counts as no entry and leaves full rights.
    const struct
    {
        const char* text;
        bool full;
    } cases[] = {{"[init]\nUser=User3\n", true},
                 {"[init]\nUser=User1\n", false},
                 {"[init]\nUser=User2\n", false},
                 {"[other]\nUser=User1\n", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read back. Opening it truncates the file, so no row sees the previous one's text.
        std::ofstream(folder + SITE_PASSWORD_FILE) << c.text;
        EXPECT_EQ(bool(CEtcSetupModel::IsFullRightsLevel(folder)), c.full);
    }
}

TEST_F(EtcSetupSiteTest, TheDivisionAndTheRestartReachTheSite)
{
    Open({"--command-log", (m_dir / "cmd.log").string()});
    ASSERT_TRUE(CEtcSetupModel::ChangeDivision(Site(), 0, 14));
    ASSERT_TRUE(CEtcSetupModel::RestartSite(Site()));
    // The simulator is a process of its own, so its log is polled until both commands are in it,
    // in whichever order they appear. On a timeout the log is printed.
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            const std::string log = CommandLog();
            return log.find("650 division= 1") != std::string::npos &&
                   log.find("500 restart") != std::string::npos;
        }))
        << CommandLog();
}

// The page itself: its hidden Send and transfer buttons with their texts, the transfer button's
// file dialog (a path taken, nothing sent), and a restart declined sends nothing.
class EtcPageTest : public PageSheetFixture
{
protected:
    // The hook holds references to locals of the test body, which are gone by now. Clearing it
    // here also covers a test that an ASSERT ended early.
    void TearDown() override
    {
        AfxSetFileDialogHook(nullptr);
        PageSheetFixture::TearDown();
    }
    std::string CommandLog() const
    {
        std::ifstream in(m_dir / "cmd.log");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(EtcPageTest, TheTransferButtonPicksAFileAndSendsNothing)
{
    Open({"--command-log", (m_dir / "cmd.log").string()});
    UseSiteContext(1016, 16);
    std::vector<AfxFileDialogInfo> asked;
    const std::string chosen = (m_dir / "upload.bin").string();
    // Plays the operator: notes what the dialog was asked for, hands back a path and answers OK.
    // The file at that path is never created, as the test only follows the path.
    AfxSetFileDialogHook(
        [&](const AfxFileDialogInfo& info, std::string& path) -> INT_PTR
        {
            asked.push_back(info);
            path = chosen;
            return IDOK;
        });
    CRemoteEtcSetup page;
    // Set before the page runs, because the restart question comes up while RunPage is still in
    // progress.
    m_answer = IDNO;
    RunPage(
        page,
        [&]
        {
            EXPECT_FALSE(Visible(page, CRemoteEtcSetup::IDC_SEND));
            EXPECT_FALSE(Visible(page, CRemoteEtcSetup::IDC_TRANSFER_FILE));
            CString text;
            page.GetDlgItemText(CRemoteEtcSetup::IDC_SEND, text);
            EXPECT_EQ(std::string(text), Key("_IDS_REMOTE_OTHERS_C_BTN_SEND_DATA_FILE"));
            page.GetDlgItemText(CRemoteEtcSetup::IDC_TRANSFER_FILE, text);
            EXPECT_EQ(std::string(text), Key("_IDS_REMOTE_OTHERS_C_BTN_SEND_FILE"));
            EXPECT_TRUE(Visible(page, CRemoteEtcSetup::IDC_HELP_BUTTON));
            EXPECT_TRUE(Visible(page, 1602));
            // The sheet takes input again once the page is up.
            EXPECT_TRUE(g_pRemoteSetupSheet->GetSheetWnd()->IsWindowEnabled());

            // Hidden buttons still answer their command: what a click would do.
            page.SendMessage(WM_COMMAND, MAKEWPARAM(CRemoteEtcSetup::IDC_TRANSFER_FILE, BN_CLICKED),
                             LPARAM(page.GetDlgItem(CRemoteEtcSetup::IDC_TRANSFER_FILE)->m_hWnd));
            // SendMessage returns only after the command is handled, so the path can be checked at
            // once.
            EXPECT_EQ(std::string(page.GetTransferPath()), chosen);
            page.SendMessage(WM_COMMAND, MAKEWPARAM(CRemoteEtcSetup::IDC_SEND, BN_CLICKED),
                             LPARAM(page.GetDlgItem(CRemoteEtcSetup::IDC_SEND)->m_hWnd));
            Click(page, CRemoteEtcSetup::IDC_RESTART_SITE); // answered No
        },
        "etc-page.png");
    // Exactly one dialog: the Send command opened none of its own. An ASSERT, since the lines
    // below index the first entry.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].open);
    EXPECT_EQ(asked[0].filter, "Upload Files(*.*)|*.*|All Files(*.*)|*.*||");
    EXPECT_TRUE(asked[0].flags & OFN_FILEMUSTEXIST);
    // Compares the whole list, so the restart question must be the only box; neither the transfer
    // nor Send may raise one.
    EXPECT_EQ(m_boxes, (std::vector<std::string>{Key("_IDS_MSG_C_RESTART_SITE_WIN")}));
    // The declined restart went nowhere.
    const std::string log = CommandLog();
    EXPECT_EQ(log.find("500 restart"), std::string::npos) << log;
}
} // namespace
