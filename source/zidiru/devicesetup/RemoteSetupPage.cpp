/*
 * Builds the common frame of the setup pages' dialog templates and runs dialogs modally on their
 * behalf. A page starts from the template with Close in it and may then append the footer, whose
 * places are counted leftwards from the same right margin, so both use the same size constants.
 */
#include "devicesetup/RemoteSetupPage.h"

#include "devicesetup/SetupPageSkin.h"

namespace
{
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 26;
constexpr int kButtonMargin = 12;
constexpr int kButtonGap = 12;
// The separator line stands this far above the buttons' row.
constexpr int kSeparatorGap = 10;
} // namespace

AFX_DLGTEMPLATE MakeSetupPageTemplate(UINT nIDTemplate, LPCSTR lpszCaption)
{
    return {
        nIDTemplate,
        lpszCaption,
        SETUP_PAGE_WIDTH,
        SETUP_PAGE_HEIGHT,
        WS_CHILD | WS_CAPTION,
        0,
        nullptr,
        0,
        {{"BUTTON", "Close", IDC_SETUP_PAGE_CLOSE, SETUP_PAGE_WIDTH - kButtonWidth - kButtonMargin,
          SETUP_PAGE_HEIGHT - kButtonHeight - kButtonMargin, kButtonWidth, kButtonHeight,
          BS_PUSHBUTTON | WS_TABSTOP}}};
}

void AddSetupPageFooter(AFX_DLGTEMPLATE& t, UINT nSendId, LPCSTR pszSendCaption, BOOL bHelp)
{
    const int top = SETUP_PAGE_HEIGHT - kButtonHeight - kButtonMargin;
    // Send ends one gap left of Close: 780 - 12 - 180 - 12 = 576, so Send covers 576 to 666 and
    // Close starts at 678; Help then lands at 474.
    const int sendX = SETUP_PAGE_WIDTH - kButtonMargin - 2 * kButtonWidth - kButtonGap;
    t.items.push_back({"STATIC", "", IDC_SETUP_PAGE_SEPARATOR, kButtonMargin, top - kSeparatorGap,
                       SETUP_PAGE_WIDTH - 2 * kButtonMargin, 2, SS_ETCHEDHORZ});
    t.items.push_back({"BUTTON", pszSendCaption, nSendId, sendX, top, kButtonWidth, kButtonHeight,
                       BS_PUSHBUTTON | WS_TABSTOP});
    if (bHelp)
        t.items.push_back({"BUTTON", "Help", IDC_SETUP_PAGE_HELP, sendX - kButtonWidth - kButtonGap,
                           top, kButtonWidth, kButtonHeight, BS_PUSHBUTTON | WS_TABSTOP});
}

INT_PTR RunPageDialog(CDialog& dialog)
{
    // The pointer is kept so that the sheet told of the end is compared with the one that
    // registered the dialog; DoModal pumps messages, and the sheet can end during it.
    CRemoteSetupSheetLink* const sheet = g_pRemoteSetupSheet;
    if (sheet)
        sheet->AddPageDialog(&dialog);
    const INT_PTR result = dialog.DoModal();
    // The sheet may have gone meanwhile: only the one that registered is told.
    if (sheet && g_pRemoteSetupSheet == sheet)
        sheet->RemovePageDialog(&dialog);
    return result;
}
