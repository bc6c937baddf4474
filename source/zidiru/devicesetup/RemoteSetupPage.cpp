#include "devicesetup/RemoteSetupPage.h"

namespace
{
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 26;
constexpr int kButtonMargin = 12;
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

INT_PTR RunPageDialog(CDialog& dialog)
{
    CRemoteSetupSheetLink* const sheet = g_pRemoteSetupSheet;
    if (sheet)
        sheet->AddPageDialog(&dialog);
    const INT_PTR result = dialog.DoModal();
    // The sheet may have gone meanwhile: only the one that registered is told.
    if (sheet && g_pRemoteSetupSheet == sheet)
        sheet->RemovePageDialog(&dialog);
    return result;
}
