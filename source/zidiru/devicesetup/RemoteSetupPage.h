// What every page of the remote setup sheet shares: its Close button, which ends the sheet
// through the sheet's own close path (never by applying the pages), and the frame of its template.
#pragma once

#include "afx/Dialog.h"
#include "devicesetup/RemoteSetupSheetLink.h"

// The Close button of every page.
constexpr UINT IDC_SETUP_PAGE_CLOSE = 3000;
// Client size of the pages' templates, in pixels.
constexpr int SETUP_PAGE_WIDTH = 640;
constexpr int SETUP_PAGE_HEIGHT = 440;

// A page's template: its caption and the Close button at the bottom right.
AFX_DLGTEMPLATE MakeSetupPageTemplate(UINT nIDTemplate, LPCSTR lpszCaption);

// Base is the framework's property page or the controls library's restoring one.
template <class Base> class CRemoteSetupPage : public Base
{
public:
    explicit CRemoteSetupPage(UINT nIDTemplate) : Base(nIDTemplate) {}

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == IDC_SETUP_PAGE_CLOSE && HIWORD(wParam) == BN_CLICKED)
        {
            if (g_pRemoteSetupSheet)
                g_pRemoteSetupSheet->CloseSheet();
            return TRUE;
        }
        return Base::OnCommand(wParam, lParam);
    }
};
