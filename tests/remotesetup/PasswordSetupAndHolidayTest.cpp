// The password setup page, which no sheet of the program adds, in a sheet of the test's own, and
// the holiday dialog: both open from their templates and show.
#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "afx/PropertySheet.h"
#include "devicesetup/RemoteSetupPage.h"
#include "devicesetup/RemoteSetupSheetLink.h"
#include "lang/LangManager.h"
#include "remotesetup/HolidaySettingDlg.h"
#include "remotesetup/RemotePasswordSetup.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The sheet as the page reaches it: its Close ends it.
class OwnSheet : public CPropertySheet, public CRemoteSetupSheetLink
{
public:
    OwnSheet() : CPropertySheet("Remote Setup") {}
    void CloseSheet() override
    {
        // Counted as well as ended, so the test can tell one Close from a repeated one, which the
        // result of DoModal alone would not show.
        ++m_nCloses;
        EndDialog(IDOK);
    }
    CWnd* GetSheetWnd() override { return this; }
    CDibEx* GetButtonSkin() const override { return nullptr; }
    // The page asks nothing of a site or of the rights yet.
    CSetupSite* GetSetupSite() override { return nullptr; }
    BYTE* GetLevelRights(int) override { return nullptr; }
    void AddPageDialog(CDialog*) override {}
    void RemovePageDialog(CDialog*) override {}
    int m_nCloses = 0;
};

std::string WindowText(CWnd* pWnd)
{
    CString text;
    pWnd->GetWindowText(text);
    return std::string(text);
}

class SetupWindowsTest : public ::testing::Test
{
protected:
    // The windows' captions come from the language file.
    void SetUp() override
    {
        CLangManager::LoadLanguage(
            (std::string(NORVALE_SOURCE_DIR) + "/res/lang/English(US).txt").c_str(), 2);
    }
    void TearDown() override
    {
        // This runs after the test body has returned, also when an assertion cut it short. By then
        // the locals the hook captured by reference and the sheet behind the global pointer are
        // gone, so neither may stay set for the next test.
        AfxSetModalHook(nullptr);
        g_pRemoteSetupSheet = nullptr;
    }
};

TEST_F(SetupWindowsTest, ThePasswordSetupPageShowsInASheetAndItsCloseEndsTheSheet)
{
    OwnSheet sheet;
    CRemotePasswordSetup page;
    sheet.AddPage(&page);
    // Set before DoModal, since the page's Close is pressed while the sheet is still running
    // modally.
    g_pRemoteSetupSheet = &sheet;
    bool shown = false;
    AfxSetModalHook(
        [&](CWnd& window) -> INT_PTR
        {
            // A modal window other than the sheet is cancelled, leaving shown false.
            if (&window != &sheet)
                return IDCANCEL;
            // Visibility can only be read while the sheet is up, so it is kept for the check after
            // DoModal. That check also fails if the hook never ran.
            shown = page.GetSafeHwnd() && page.IsWindowVisible();
            EXPECT_EQ(WindowText(&page), "Password Setup");
            CWnd* close = page.GetDlgItem(IDC_SETUP_PAGE_CLOSE);
            EXPECT_TRUE(close && close->IsWindowVisible());
            if (close)
                page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SETUP_PAGE_CLOSE, BN_CLICKED),
                                 LPARAM(close->GetSafeHwnd()));
            return IDCANCEL;
        });
    // The hook returns IDCANCEL, so IDOK can only come from the EndDialog in CloseSheet.
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_TRUE(shown);
    EXPECT_EQ(sheet.m_nCloses, 1);
}

TEST_F(SetupWindowsTest, TheHolidayDialogShowsAndEndsByItsButtons)
{
    for (const int button : {IDOK, IDCANCEL})
    {
        CHolidaySettingDlg dialog(nullptr);
        bool shown = false;
        AfxSetModalHook(
            [&](CWnd& window) -> INT_PTR
            {
                shown = &window == &dialog && dialog.IsWindowVisible();
                EXPECT_EQ(WindowText(&dialog), "Holiday Setting");
                CWnd* pButton = dialog.GetDlgItem(button);
                EXPECT_TRUE(pButton && pButton->IsWindowVisible()) << button;
                // BN_CLICKED is 0, so the packed value is the button's id alone: 1 for IDOK, 2 for
                // IDCANCEL.
                dialog.SendMessage(WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                                   LPARAM(pButton ? pButton->GetSafeHwnd() : nullptr));
                // Neither button has the id -1, so a result equal to the button comes from the
                // click.
                return -1;
            });
        EXPECT_EQ(dialog.DoModal(), button);
        EXPECT_TRUE(shown) << button;
    }
}
} // namespace
