// The look every remote setup page shares: its Send, Close and Help as the sheet's skinned
// buttons at the skin layout's places, the separator line above them, skinned camera toggles and
// the page's help topic. User-interface thread.
#pragma once

#include "afx/AfxWin.h"
#include "devicesetup/SkinLayout.h"
#include "live/SkinButton.h"

// The separator line of every page.
constexpr UINT IDC_SETUP_PAGE_SEPARATOR = 1602;
// The Help button of every page.
constexpr UINT IDC_SETUP_PAGE_HELP = 1005;
// How often a skinned toggle looks at its state, in ms.
constexpr DWORD SETUP_TOGGLE_INTERVAL = 100;

// The sheet's button skin; null off a sheet or when the console has none.
CDibEx* SetupPageButtonSkin();

// A control's place in the page's client coordinates; empty when the page has no such control.
CRect SetupControlRect(CWnd& page, UINT nID);

// Puts the skinned button in place of the page's plain control nID (its caption kept): at rect,
// or at the plain control's place when rect is empty, drawn from the cells of e. TRUE when made.
BOOL ReskinSetupButton(CWnd& page, CSkinButton& button, UINT nID, const tagPAGEELEMENT& e,
                       CRect rect, int nType);

// The page's Send (nSendId), Close and Help in the skin's looks at the skin layout's places, in
// this order in aButtons, and the separator 12 pixels above Send; a button the page has not is
// left out. Without a skin the plain buttons stay where the template has them. TRUE when skinned.
BOOL SkinSetupPageButtons(CWnd& page, CSkinButton (&aButtons)[CSkinLayout::PAGE_BUTTONS],
                          UINT nSendId);

// Only the page's Close in the skin's looks (a page whose Send and Help do nothing), and the
// separator as above. TRUE when skinned.
BOOL SkinSetupPageClose(CWnd& page, CSkinButton& close);
// The separator line 12 pixels above the skin layout's Send, at the left margin.
void PlaceSetupPageSeparator(CWnd& page);

// Opens the help file's topic "Overview_2_<nTopic>" over the page.
void OpenSetupPageHelp(CWnd& page, int nTopic);

// The program's working folder, below which the help file and the wait animation lie; empty
// when it cannot be read. Any thread.
CString SetupWorkingFolder();

// The clip the wait popup plays while a page waits for its site: "\Data\findcomp.avi" below the
// working folder.
CString SetupWaitAnimation();
