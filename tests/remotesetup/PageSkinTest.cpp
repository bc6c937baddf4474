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
#include "win/HtmlHelp.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
class PageSkinTest : public PageSheetFixture
{
protected:
    void SetUp() override
    {
        PageSheetFixture::SetUp();
        // Places no template uses, so only the layout can have put the buttons there.
        m_layout.m_aPageButton[CSkinLayout::PAGE_SEND] = {401, 571, 0, 0, 73, 27};
        m_layout.m_aPageButton[CSkinLayout::PAGE_CLOSE] = {583, 573, 80, 0, 71, 25};
        m_layout.m_aPageButton[CSkinLayout::PAGE_HELP] = {489, 572, 160, 0, 72, 26};
        g_pSkinLayout = &m_layout;
        win::SetHtmlHelpHookForTest([this](const std::string& file) { m_help.push_back(file); });
    }
    void TearDown() override
    {
        win::SetHtmlHelpHookForTest({});
        g_pSkinLayout = nullptr;
        PageSheetFixture::TearDown();
    }
    // Opens the page in a sheet with the setup skin and runs the steps on it.
    void RunSkinned(CPropertyPage& page, const std::function<void()>& steps)
    {
        CDibEx skin;
        ASSERT_TRUE(skin.ReadDib(NORVALE_SKIN_DIR "/image/QD5Setup.Bmp"));
        OnePageSheet sheet(&Site(), &skin);
        sheet.AddPage(&page);
        g_pRemoteSetupSheet = &sheet;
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
        CRect rect;
        control.GetWindowRect(&rect);
        page.ScreenToClient(&rect);
        return rect;
    }

    CSkinLayout m_layout;
    std::vector<std::string> m_help;
};

TEST_F(PageSkinTest, SendCloseAndHelpAreSkinButtonsAtTheLayoutsPlaces)
{
    Open();
    UseSiteContext(1016, 16);
    const struct
    {
        const char* name;
        std::function<std::unique_ptr<CPropertyPage>()> make;
        UINT send;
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
        m_help.clear();
        std::unique_ptr<CPropertyPage> page = p.make();
        RunSkinned(*page,
                   [&]
                   {
                       const UINT ids[CSkinLayout::PAGE_BUTTONS] = {p.send, IDC_SETUP_PAGE_CLOSE,
                                                                    IDC_SETUP_PAGE_HELP};
                       for (int b = 0; b < CSkinLayout::PAGE_BUTTONS; ++b)
                       {
                           SCOPED_TRACE(ids[b]);
                           CWnd* button = page->GetDlgItem(int(ids[b]));
                           ASSERT_TRUE(button);
                           EXPECT_TRUE(dynamic_cast<CSkinButton*>(button));
                           const tagPAGEELEMENT& e = m_layout.m_aPageButton[b];
                           EXPECT_EQ(ClientRect(*page, *button),
                                     CRect(e.x, e.y, e.x + e.cx, e.y + e.cy));
                           EXPECT_EQ(bool(button->IsWindowVisible()), b > 0 || p.sendShown);
                       }
                       CWnd* separator = page->GetDlgItem(int(IDC_SETUP_PAGE_SEPARATOR));
                       // the line 12 pixels above Send where the page has one
                       if (separator)
                       {
                           EXPECT_EQ(ClientRect(*page, *separator).TopLeft(), CPoint(12, 571 - 12));
                       }
                       page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SETUP_PAGE_HELP, BN_CLICKED),
                                         LPARAM(page->GetDlgItem(IDC_SETUP_PAGE_HELP)->m_hWnd));
                   });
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
                   EXPECT_EQ(
                       ClientRect(page, *page.GetDlgItem(int(IDC_SETUP_PAGE_SEPARATOR))).TopLeft(),
                       CPoint(12, 571 - 12));
               });
}
} // namespace
