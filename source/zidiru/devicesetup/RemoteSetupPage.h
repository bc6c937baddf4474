// What every page of the remote setup sheet shares: its Close button, which ends the sheet
// through the sheet's own close path (never by applying the pages), the site it edits, and the
// frame of its template.
#pragma once

#include "afx/Dialog.h"
#include "devicesetup/RemoteSetupSheetLink.h"
#include "devicesetup/SetupSite.h"

// The Close button of every page.
constexpr UINT IDC_SETUP_PAGE_CLOSE = 3000;
// Client size of the pages' templates, in pixels: room for what the skin layout places on a
// page, the Send, Close and Help row (to x 732, y 604) and the keypad (to x 760).
constexpr int SETUP_PAGE_WIDTH = 780;
constexpr int SETUP_PAGE_HEIGHT = 620;

// Runs a dialog modally for a page; it ends when the sheet ends (the site went away, the sheet was
// closed), however the sheet ends. The dialog's result.
INT_PTR RunPageDialog(CDialog& dialog);

// A page's template: its caption and the Close button at the bottom right.
AFX_DLGTEMPLATE MakeSetupPageTemplate(UINT nIDTemplate, LPCSTR lpszCaption);

// The footer every page with a Send puts in its template: the separator line (1602), Send (or
// Setup) nSendId with its caption and Help (1005) left of Close. The skin helpers move them to
// the skin layout's places (SkinSetupPageButtons); without a skin they stay here. bHelp FALSE:
// a page without Help.
void AddSetupPageFooter(AFX_DLGTEMPLATE& t, UINT nSendId, LPCSTR pszSendCaption, BOOL bHelp = TRUE);

// Base is the framework's property page or the controls library's restoring one.
template <class Base> class CRemoteSetupPage : public Base
{
public:
    explicit CRemoteSetupPage(UINT nIDTemplate) : Base(nIDTemplate) {}

protected:
    // The site of the sheet the page is on; null off a sheet.
    static CSetupSite* GetSetupSite()
    {
        return g_pRemoteSetupSheet ? g_pRemoteSetupSheet->GetSetupSite() : nullptr;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // The Close button of the page's own, whichever of the two ids its template gives it.
        const UINT id = LOWORD(wParam);
        const bool closeButton =
            id == IDC_SETUP_PAGE_CLOSE || (id == IDCANCEL && lParam != 0); // not Escape
        if (closeButton && HIWORD(wParam) == BN_CLICKED)
        {
            if (g_pRemoteSetupSheet)
                g_pRemoteSetupSheet->CloseSheet();
            return TRUE;
        }
        return Base::OnCommand(wParam, lParam);
    }
};
