// The look the general pages share: with the sheet's setup skin, each page's Send (or Setup),
// Close and Help are skin buttons at the skin layout's places, the separator stands above them,
// and Help opens the help file.
#include "PageSheetFixture.h"

#include "devicesetup/SetupPageSkin.h"
#include "devicesetup/SkinLayout.h"
#include "image/DibEx.h"
#include "remotesetup/RemoteAudioSetup.h"
#include "remotesetup/RemoteCopyright.h"
#include "remotesetup/RemoteDivideSetup.h"
#include "remotesetup/RemoteEtcSetup.h"
#include "remotesetup/RemoteRecordingSetup.h"
#include "remotesetup/RemoteScheduleSetup.h"
#include "remotesetup/RemoteSiteInfo.h"
#include "remotesetup/RemoteSystem.h"
#include "remotesetup/UserManagementPage.h"
#include "setup/SetupManager.h"
#include "setup/SetupRecords.h"
#include "win/HtmlHelp.h"

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Adds a skin layout and a help recorder to the page sheet fixture. A test opens the site, sets
// the site context where its page needs one, and hands the page to RunSkinned, whose steps look at
// the page's controls while the sheet is up. What a page sent is read back from the site's files
// after the sheet has ended.
class PageSkinTest : public PageSheetFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, so the console, the language and the message box hook are in place
        // before the skin parts are added.
        PageSheetFixture::SetUp();
        // Places no template uses, so only the layout can have put the buttons there.
        m_layout.m_aPageButton[CSkinLayout::PAGE_SEND] = {401, 571, 0, 0, 73, 27};
        m_layout.m_aPageButton[CSkinLayout::PAGE_CLOSE] = {583, 573, 80, 0, 71, 25};
        m_layout.m_aPageButton[CSkinLayout::PAGE_HELP] = {489, 572, 160, 0, 72, 26};
        g_pSkinLayout = &m_layout;
        // Each help file asked for is added to m_help, so a test can count the requests as well as
        // read the names.
        win::SetHtmlHelpHookForTest([this](const std::string& file) { m_help.push_back(file); });
    }
    void TearDown() override
    {
        // The hook holds this fixture's address and the layout pointer points into it, so both are
        // cleared before the fixture goes away.
        win::SetHtmlHelpHookForTest({});
        g_pSkinLayout = nullptr;
        PageSheetFixture::TearDown();
    }
    // Opens the page in a sheet with the setup skin and runs the steps on it.
    void RunSkinned(CPropertyPage& page, const std::function<void()>& steps)
    {
        // Declared before the sheet, so it is destroyed after it: the sheet keeps only a pointer
        // to the skin.
        CDibEx skin;
        // A failed ASSERT leaves only this helper, not the test that called it; the steps are then
        // never run.
        ASSERT_TRUE(skin.ReadDib(NORVALE_SKIN_DIR "/image/QD5Setup.Bmp"));
        OnePageSheet sheet(&Site(), &skin);
        sheet.AddPage(&page);
        g_pRemoteSetupSheet = &sheet;
        // The hook is called for a modal window in place of a user. The steps run for the sheet
        // alone, and any other window a page brings up is just answered with IDCANCEL. Unlike
        // RunPage, this takes no picture and does not click Close.
        AfxSetModalHook(
            [&](CWnd& window) -> INT_PTR
            {
                if (&window == &sheet)
                    steps();
                return IDCANCEL;
            });
        sheet.DoModal();
        g_pRemoteSetupSheet = nullptr;
    }
    static CRect ClientRect(CWnd& page, CWnd& control)
    {
        // The window's screen rectangle is moved into the page's client coordinates, the ones the
        // layout's x and y are given in.
        CRect rect;
        control.GetWindowRect(&rect);
        page.ScreenToClient(&rect);
        return rect;
    }

    // A click as the mouse makes it on a skinned button: a press and a release on it.
    static void Press(CWnd& page, UINT nID)
    {
        CWnd* button = page.GetDlgItem(int(nID));
        // The press is made of raw mouse messages, so it is meant for skin buttons only; a plain
        // or missing control stops here.
        ASSERT_TRUE(dynamic_cast<CSkinButton*>(button)) << nID;
        // The point counts from the button's own corner, and both messages use the same one, so
        // the release falls on the button that was pressed.
        button->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        button->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
    static bool Checked(CWnd& page, UINT nID)
    {
        return page.IsDlgButtonChecked(nID) == BST_CHECKED;
    }
    // The skinned click toggle nID, drawn from the cells of e; its client rectangle.
    static CRect ExpectSkinToggle(CWnd& page, UINT nID, const tagPAGEELEMENT& e)
    {
        SCOPED_TRACE(nID);
        auto* toggle = dynamic_cast<CSkinButton*>(page.GetDlgItem(int(nID)));
        // ASSERT_TRUE needs a function returning void, so the failure is recorded here and an
        // empty rectangle is returned instead of using a null pointer.
        EXPECT_TRUE(toggle);
        if (!toggle)
            return CRect();
        EXPECT_EQ(toggle->GetButtonType(), CSkinButton::TYPE_CLICK_TOGGLE);
        EXPECT_EQ(toggle->GetCellOrigin(), CPoint(e.cellX, e.cellY));
        EXPECT_EQ(toggle->GetCellSize(), CSize(e.cx, e.cy));
        // Only the size is checked against the layout. The place is left to the caller, since the
        // schedule page works out its toggles' places from its camera group.
        const CRect rect = ClientRect(page, *toggle);
        EXPECT_EQ(rect.Size(), CSize(e.cx, e.cy));
        return rect;
    }

    // SetUp replaces only the three page buttons; the camera toggles and division buttons keep the
    // values a new layout starts with.
    CSkinLayout m_layout;
    std::vector<std::string> m_help;
};

TEST_F(PageSkinTest, SendCloseAndHelpAreSkinButtonsAtTheLayoutsPlaces)
{
    Open();
    // The context is set before any page is made and is shared by all the pages of the table.
    UseSiteContext(1016, 16);
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<CPropertyPage>()> make;
        UINT send;
        // A Send that is not shown must still be a skin button at its place; only its visibility
        // differs.
        bool sendShown;
        bool helpOpens;
    } pages[] = {
        {"user management", [] { return std::make_unique<CUserManagementPage>(); },
         CUserManagementPage::IDC_SETUP, true, true},
        {"schedule", [] { return std::make_unique<CRemoteScheduleSetup>(); },
         CRemoteScheduleSetup::IDC_SETUP, true, true},
        {"audio", [] { return std::make_unique<CRemoteAudioSetup>(); },
         CRemoteAudioSetup::IDC_SETUP, true, true},
        {"others", [] { return std::make_unique<CRemoteEtcSetup>(); }, CRemoteEtcSetup::IDC_SEND,
         false, false},
        {"division", [] { return std::make_unique<CRemoteDivideSetup>(); },
         CRemoteDivideSetup::IDC_SEND, true, true},
        {"recording", [] { return std::make_unique<CRemoteRecordingSetup>(); },
         CRemoteRecordingSetup::IDC_SEND, false, true}, // the simulator's board is not known
        {"site information", [] { return std::make_unique<CRemoteSiteInfo>(); },
         CRemoteSiteInfo::IDC_SEND, true, true},
        {"system", [] { return std::make_unique<CRemoteSystem>(); }, CRemoteSystem::IDC_SEND, true,
         true},
    };
    for (const auto& p : pages)
    {
        SCOPED_TRACE(p.name);
        // The recorder keeps collecting over the whole test, so it is emptied to count this page's
        // help requests alone.
        m_help.clear();
        std::unique_ptr<CPropertyPage> page = p.make();
        RunSkinned(*page,
                   [&]
                   {
                       // The order must follow the layout's page button indexes, Send, Close,
                       // Help, because the same index picks the expected element below.
                       const UINT ids[CSkinLayout::PAGE_BUTTONS] = {p.send, IDC_SETUP_PAGE_CLOSE,
                                                                    IDC_SETUP_PAGE_HELP};
                       for (int b = 0; b < CSkinLayout::PAGE_BUTTONS; ++b)
                       {
                           SCOPED_TRACE(ids[b]);
                           CWnd* button = page->GetDlgItem(int(ids[b]));
                           // In the steps a failed ASSERT ends only this page's steps; the loop
                           // goes on to the checks after the sheet.
                           ASSERT_TRUE(button);
                           EXPECT_TRUE(dynamic_cast<CSkinButton*>(button));
                           const tagPAGEELEMENT& e = m_layout.m_aPageButton[b];
                           // The layout holds a size while CRect takes edges: Send at 401, 571
                           // with 73 by 27 must cover 401, 571 to 474, 598.
                           EXPECT_EQ(ClientRect(*page, *button),
                                     CRect(e.x, e.y, e.x + e.cx, e.y + e.cy));
                           // Close and Help, at indexes 1 and 2, must be visible on each page;
                           // only index 0 follows the table.
                           EXPECT_EQ(bool(button->IsWindowVisible()), b > 0 || p.sendShown);
                       }
                       CWnd* separator = page->GetDlgItem(int(IDC_SETUP_PAGE_SEPARATOR));
                       // the line 12 pixels above Send where the page has one
                       if (separator)
                       {
                           EXPECT_EQ(ClientRect(*page, *separator).TopLeft(), CPoint(12, 571 - 12));
                       }
                       // The command is sent straight to the page as the button would report it,
                       // so this tests the page's answer and not the button's mouse handling.
                       page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SETUP_PAGE_HELP, BN_CLICKED),
                                         LPARAM(page->GetDlgItem(IDC_SETUP_PAGE_HELP)->m_hWnd));
                   });
        // The exact count also catches help opened twice, and stops the test before m_help[0] is
        // read from an empty list.
        ASSERT_EQ(m_help.size(), p.helpOpens ? 1u : 0u);
        if (p.helpOpens)
        {
            EXPECT_NE(m_help[0].find("help.chm"), std::string::npos) << m_help[0];
        }
    }
}
// Product information skins its Close only: its Send and Help do nothing and stay plain.
TEST_F(PageSkinTest, ProductInformationSkinsItsCloseOnly)
{
    Open();
    CRemoteCopyright page;
    RunSkinned(page,
               [&]
               {
                   CWnd* close = page.GetDlgItem(IDC_SETUP_PAGE_CLOSE);
                   ASSERT_TRUE(close);
                   EXPECT_TRUE(dynamic_cast<CSkinButton*>(close));
                   const tagPAGEELEMENT& e = m_layout.m_aPageButton[CSkinLayout::PAGE_CLOSE];
                   EXPECT_EQ(ClientRect(page, *close), CRect(e.x, e.y, e.x + e.cx, e.y + e.cy));
                   for (UINT id : {1013u, IDC_SETUP_PAGE_HELP})
                       EXPECT_FALSE(dynamic_cast<CSkinButton*>(page.GetDlgItem(int(id)))) << id;
                   // The separator stands at the same place as on the other pages, 559 from the
                   // top, although Send is not skinned here.
                   EXPECT_EQ(
                       ClientRect(page, *page.GetDlgItem(int(IDC_SETUP_PAGE_SEPARATOR))).TopLeft(),
                       CPoint(12, 571 - 12));
               });
}

// The schedule page's 32 camera toggles are the skin's click toggles in two columns down the
// camera group, which ends 16 pixels above the grid's place; each column's gaps are even.
TEST_F(PageSkinTest, ScheduleCameraTogglesAreSkinTogglesInTwoColumns)
{
    Open();
    // All 32 cameras are fitted, so both columns of 16 are in use.
    UseSiteContext(1032, 32);
    using P = CRemoteScheduleSetup;
    P page;
    RunSkinned(page,
               [&]
               {
                   const CRect group = ClientRect(page, *page.GetDlgItem(P::IDC_CAMERA_GROUP));
                   const CRect grid = ClientRect(page, *page.GetDlgItem(P::IDC_GRID_PLACE));
                   EXPECT_EQ(group.bottom, grid.bottom - 16);
                   CRect toggles[CSkinLayout::CAMERAS];
                   for (int i = 0; i < CSkinLayout::CAMERAS; ++i)
                       toggles[i] = ExpectSkinToggle(page, P::IDC_CAMERA_FIRST + UINT(i),
                                                     m_layout.m_aCameraToggle[i]);
                   const int width = toggles[0].Width();
                   // Two columns with one width between them make a block three widths wide,
                   // centred in the group. With a width of 20 and the centre at 100, the columns
                   // start at 70 and 110 and the block ends at 130.
                   EXPECT_EQ(toggles[0].left, group.CenterPoint().x - 3 * width / 2);
                   // Measured once between the first two toggles; every other row must then repeat
                   // it.
                   const int gap = toggles[1].top - toggles[0].bottom;
                   EXPECT_GT(gap, 0);
                   for (int i = 0; i < CSkinLayout::CAMERAS; ++i)
                   {
                       SCOPED_TRACE(i + 1);
                       const CRect& first = toggles[i < 16 ? 0 : 16];
                       EXPECT_EQ(toggles[i].left, toggles[0].left + (i < 16 ? 0 : 2 * width));
                       // The row step is width plus gap, which relies on the toggles being square.
                       // With a width of 20 and a gap of 5, index 17 is row 1 of the second column
                       // and lies 25 below index 16.
                       EXPECT_EQ(toggles[i].top, first.top + (i % 16) * (width + gap));
                       EXPECT_LE(toggles[i].bottom, group.bottom);
                   }
                   EXPECT_EQ(toggles[16].top, toggles[0].top);
                   // The gaps take what the group leaves below the first toggle but 10 pixels.
                   EXPECT_LT(group.bottom - toggles[15].bottom - 10, 15);
                   // Sixteen toggles have fifteen gaps of whole pixels, so a remainder of 0 to 14
                   // may be left. Sharing 100 pixels gives gaps of 6 and leaves 10.
                   EXPECT_GE(group.bottom - toggles[15].bottom - 10, 0);

                   // A click chooses its camera; the chosen one stays chosen when clicked again.
                   EXPECT_TRUE(Checked(page, P::IDC_CAMERA_FIRST));
                   // Cameras count from 0 here, so the third toggle gives current camera 2.
                   Press(page, P::IDC_CAMERA_FIRST + 2);
                   EXPECT_EQ(page.GetCurrentCamera(), 2);
                   EXPECT_TRUE(Checked(page, P::IDC_CAMERA_FIRST + 2));
                   EXPECT_FALSE(Checked(page, P::IDC_CAMERA_FIRST));
                   // A click toggle would go off at a second click; the page has to keep the
                   // current camera's toggle on.
                   Press(page, P::IDC_CAMERA_FIRST + 2);
                   EXPECT_EQ(page.GetCurrentCamera(), 2);
                   EXPECT_TRUE(Checked(page, P::IDC_CAMERA_FIRST + 2));
               });
}

// The audio page's record and live toggles are the skin's click toggles with their camera's
// cell, and a toggle clicked reaches the site's audio record.
TEST_F(PageSkinTest, AudioTogglesAreSkinTogglesWhoseClicksReachTheSite)
{
    Open();
    UseSiteContext(1032, 32);
    using P = CRemoteAudioSetup;
    P page;
    RunSkinned(page,
               [&]
               {
                   // Cameras count from 1 in the toggle ids and from 0 in the layout. A camera's
                   // record and live toggles share one cell.
                   for (int camera = 1; camera <= CSkinLayout::CAMERAS; ++camera)
                   {
                       const tagPAGEELEMENT& e = m_layout.m_aCameraToggle[camera - 1];
                       ExpectSkinToggle(page, P::RecordToggleId(camera), e);
                       ExpectSkinToggle(page, P::LiveToggleId(camera), e);
                   }
                   EXPECT_TRUE(Checked(page, P::RecordToggleId(2)));
                   EXPECT_FALSE(Checked(page, P::RecordToggleId(3)));
                   // Camera 3 goes from off to on and camera 1 from on to off, so the stored mask
                   // shows a change in each direction.
                   Press(page, P::RecordToggleId(3));
                   Press(page, P::RecordToggleId(1));
                   EXPECT_TRUE(Checked(page, P::RecordToggleId(3)));
                   Press(page, P::IDC_SETUP);
               });
    // Sending must raise no message box. The text after << is evaluated only on failure, when
    // there is a first box to show.
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    const std::string stored = ReadAll(SiteFile("AudioSetup.dat"));
    // The size is checked first, so the copy below fills the whole record and reads nothing past
    // the stored bytes.
    ASSERT_EQ(stored.size(), sizeof(tagAUDIOSETUP));
    tagAUDIOSETUP audio{};
    std::memcpy(&audio, stored.data(), sizeof audio);
    // Bit 0 stands for camera 1. The mask starts as 3 (cameras 1 and 2), becomes 7 with camera 3
    // and 6 without camera 1.
    EXPECT_EQ(audio.dwSaveMask, 0x6u);
}

// The screen division page's division and camera buttons are the skin's click toggles at the
// skin layout's places, each VIP mark a strip right above its division; clicks choose a
// division and its cameras, and reach the site.
TEST_F(PageSkinTest, DivisionAndCameraButtonsAreSkinTogglesAtTheLayoutsPlaces)
{
    Open();
    UseSiteContext(1032, 32);
    using P = CRemoteDivideSetup;
    P page;
    // Kept outside the steps because it is compared with the stored record after the sheet has
    // ended.
    uint32_t before = 0;
    RunSkinned(page,
               [&]
               {
                   for (int i = 0; i < CDivideSetupModel::DIVISIONS; ++i)
                   {
                       const tagPAGEELEMENT& e = m_layout.m_aDivisionButton[i];
                       const CRect rect = ExpectSkinToggle(page, P::DIVISION_BUTTONS[i], e);
                       EXPECT_EQ(rect.TopLeft(), CPoint(e.x, e.y));
                       // The mark is as wide as its division button and 22 pixels high, with its
                       // bottom on the button's top: a button at y 100 has its mark from 78 to
                       // 100.
                       EXPECT_EQ(ClientRect(page, *page.GetDlgItem(int(P::IDC_VIP_FIRST + i))),
                                 CRect(e.x, e.y - 22, e.x + e.cx, e.y));
                   }
                   for (int camera = 1; camera <= P::CAMERAS; ++camera)
                   {
                       const tagPAGEELEMENT& e = m_layout.m_aDivisionCamera[camera - 1];
                       const CRect rect =
                           ExpectSkinToggle(page, P::IDC_CAMERA_FIRST + UINT(camera - 1), e);
                       EXPECT_EQ(rect.TopLeft(), CPoint(e.x, e.y));
                   }
                   ASSERT_TRUE(page.GetModel()->IsLoaded());
                   EXPECT_TRUE(Checked(page, P::DIVISION_BUTTONS[0]));
                   Press(page, P::DIVISION_BUTTONS[1]);
                   // A division goes by its own number, not its button's index: button 0 is
                   // division 4 and button 1 is division 6.
                   EXPECT_EQ(page.GetCurrentDivision(), 6);
                   EXPECT_TRUE(Checked(page, P::DIVISION_BUTTONS[1]));
                   EXPECT_FALSE(Checked(page, P::DIVISION_BUTTONS[0]));
                   // Back to division 4, so the camera click below changes the mask that is read
                   // here and in the stored record.
                   Press(page, P::DIVISION_BUTTONS[0]);
                   EXPECT_EQ(page.GetCurrentDivision(), 4);
                   before = page.GetModel()->GetMask(4);
                   const UINT first = P::IDC_CAMERA_FIRST;
                   ASSERT_TRUE(page.GetDlgItem(int(first))->IsWindowEnabled());
                   // The starting state is not assumed; the click only has to turn it round.
                   const bool was = Checked(page, first);
                   Press(page, first);
                   EXPECT_NE(Checked(page, first), was);
                   Press(page, P::IDC_SEND);
               });
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front();
    const std::string stored =
        ReadAll(SiteFile(SetupManager::GetFileNameFromTypeName(ST_cfgScreenDivision)));
    ASSERT_EQ(stored.size(), sizeof(tagSCREENDIVISION));
    uint32_t four = 0;
    std::memcpy(&four, stored.data(), sizeof four);
    // The record begins with division 4's mask, and the one click flips camera 1's bit alone: 0xF
    // would become 0xE, and 0xE would become 0xF. A change to any other camera would fail too.
    EXPECT_EQ(four, before ^ 1u);
}

// The waits of the recording and site information pages show the console's wait popup playing
// the clip below the working folder.
TEST_F(PageSkinTest, TheRecordingAndSiteInformationWaitsPlayTheClip)
{
    // Stands in for the fixture's console to note the clip of each wait popup, and reports the
    // popup as shown where the base class reports that it was not.
    class PopupConsole : public PageSheetConsole
    {
    public:
        BOOL ShowWaitPopup(CWnd*, LPCTSTR, UINT, LPCTSTR lpszAnimationFile) override
        {
            // A popup without a clip is noted as an empty text, so it fails the comparison below
            // and is not passed over.
            m_clips.emplace_back(lpszAnimationFile ? lpszAnimationFile : "");
            return TRUE;
        }
        std::vector<std::string> m_clips;
    } console;
    Open();
    UseSiteContext(1016, 16);
    // Set after SetUp has installed the fixture's console and before any page is made, so the
    // pages' waits come to this one.
    g_pRemoteSetupConsole = &console;
    const std::string clip = std::string(SetupWorkingFolder()) + "\\Data\\findcomp.avi";
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<CPropertyPage>()> make;
    } pages[] = {
        {"recording", [] { return std::make_unique<CRemoteRecordingSetup>(); }},
        {"site information", [] { return std::make_unique<CRemoteSiteInfo>(); }},
    };
    for (const auto& p : pages)
    {
        SCOPED_TRACE(p.name);
        console.m_clips.clear();
        std::unique_ptr<CPropertyPage> page = p.make();
        // No steps are needed: the waits must come from the page being shown in the sheet.
        RunSkinned(*page, [] {});
        // Without this check the loop below would pass for a page that showed no popup at all.
        ASSERT_FALSE(console.m_clips.empty());
        for (const std::string& shown : console.m_clips)
            EXPECT_EQ(shown, clip);
    }
    // The local console ends with this test, so the global pointer goes back to the fixture's own
    // console first.
    g_pRemoteSetupConsole = &m_console;
}
} // namespace
