// The folding dialog: opens folded, unfolds the controls below its marker and folds back.
#include "afx/AfxQt.h"
#include "afx/AfxWin.h"
#include "afx/Dialog.h"
#include "sites/ExpandableDlg.h"

#include <gtest/gtest.h>

namespace
{

// Drives one folding dialog built from a template registered here, through opening folded,
// unfolding by its button and folding back by a direct call. Each step checks the state flag, the
// window height, the button's caption and whether the control below the marker is enabled.
constexpr UINT kTemplate = 64001;
constexpr int kMarker = 3262;
constexpr int kToggle = 3;
constexpr int kName = 1001;
constexpr int kLegacyPort = 1002;

// The registry keeps a pointer: the template lives as long as the program.
const AFX_DLGTEMPLATE g_template{kTemplate,
                                 "Site",
                                 240,
                                 200,
                                 WS_POPUP | WS_CAPTION,
                                 0,
                                 nullptr,
                                 0,
                                 {
                                     {"EDIT", "", kName, 10, 10, 120, 20, WS_BORDER},
                                     {"BUTTON", "", kToggle, 10, 40, 130, 24, 0},
                                     {"STATIC", "", kMarker, 0, 0, 230, 70, 0},
                                     {"EDIT", "8000", kLegacyPort, 10, 120, 80, 20, WS_BORDER},
                                 }};
// Must stay below g_template: objects in one file are constructed in the order they are defined,
// and this one takes the template before any test runs.
const AFX_DLGTEMPLATE_REGISTRAR g_registrar(g_template);

CString TextOf(CWnd* wnd)
{
    CString text;
    wnd->GetWindowText(text);
    return text;
}

TEST(ExpandableDlgTest, OpensFoldedUnfoldsTheLowerPartAndFoldsBack)
{
    // The first caption shows while the dialog is folded, the second while it is unfolded.
    CExpandableDlg dlg(kTemplate, nullptr, kMarker, kToggle, "Legacy Settings >>",
                       "Legacy Settings <<", TRUE);
    ASSERT_TRUE(dlg.Create(kTemplate));
    CRect full;
    dlg.GetWindowRect(&full);
    EXPECT_FALSE(dlg.IsExpanded());
    EXPECT_EQ(TextOf(dlg.GetDlgItem(kToggle)), "Legacy Settings >>");
    // The marker ends at 0 + 70 = 70, so the port field at 120 lies below it and the name field at
    // 10 above. Disabling the port field also keeps Tab from reaching it while it is out of view.
    EXPECT_FALSE(dlg.GetDlgItem(kLegacyPort)->IsWindowEnabled());
    EXPECT_TRUE(dlg.GetDlgItem(kName)->IsWindowEnabled());
    CRect folded;
    dlg.GetWindowRect(&folded);
    EXPECT_LT(folded.Height(), 120);
    EXPECT_TRUE(AfxSaveWindowPng(dlg.GetSafeHwnd(), "expandable-folded.png"));

    // A zero high word is BN_CLICKED, so this takes the route of a real click on the button.
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(kToggle, 0));
    EXPECT_TRUE(dlg.IsExpanded());
    EXPECT_TRUE(dlg.GetDlgItem(kLegacyPort)->IsWindowEnabled());
    EXPECT_EQ(TextOf(dlg.GetDlgItem(kToggle)), "Legacy Settings <<");
    CRect unfolded;
    dlg.GetWindowRect(&unfolded);
    EXPECT_GT(unfolded.Height(), 120);
    EXPECT_TRUE(AfxSaveWindowPng(dlg.GetSafeHwnd(), "expandable-unfolded.png"));

    // Folds without the button, so the caption has to follow the state and not the click.
    EXPECT_TRUE(dlg.SetExpanded(FALSE));
    CRect again;
    dlg.GetWindowRect(&again);
    EXPECT_EQ(again.Height(), folded.Height());
    EXPECT_EQ(TextOf(dlg.GetDlgItem(kToggle)), "Legacy Settings >>");
    dlg.DestroyWindow();
}

} // namespace
