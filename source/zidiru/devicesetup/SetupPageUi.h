// What every remote setup page shows of its records' rules: the controls of a record that did
// not load are disabled and the operator is told once, and a Send that the site did not take is
// reported. User-interface thread.
#pragma once

#include "afx/AfxWin.h"
#include "devicesetup/SetupPageModel.h"

#include <initializer_list>

// The text of a page whose record could not be read (a page gives its own where it has one).
extern const char* const SETUP_LOAD_FAILED_KEY; // "_IDS_SETUP_LOAD_FAILED"
// The framework's text of a Send that the site did not take.
extern const char* const SETUP_SEND_FAILED_KEY; // "_IDS_SETUP_SEND_FAILED"
// The text of a Send that the site did not answer in time (it may have stored it).
extern const char* const SETUP_SEND_UNCONFIRMED_KEY; // "_IDS_SETUP_SEND_UNCONFIRMED"

// Enables or disables the page's controls of the given ids (missing ones are skipped).
void EnableSetupControls(CWnd& page, std::initializer_list<UINT> ids, BOOL bEnable);
// Makes the page's edit or combo box show a site's text, which the site keeps in the station's
// ANSI code page (AfxSetAnsiText): shown and given back in that code page, the bytes as loaded
// while the operator leaves it as it was, and no more than nMaxBytes bytes of it typed.
void ShowSiteText(CWnd& page, UINT nID, size_t nMaxBytes);
// One box over the page, captioned with the model name, with the key's text.
void ReportSetupLoadFailed(CWnd& page, LPCSTR pszKey = SETUP_LOAD_FAILED_KEY);
// The same box with a text the page composed (what did not load, by name).
void ReportSetupLoadFailedText(CWnd& page, const CString& strText);
// The failed-send box (the application's caption) when a store failed, or the unconfirmed one
// when the only failures were stores left unanswered; TRUE when all went.
BOOL ReportSetupSendResult(const CSetupPageModel::tagSENDRESULT& result,
                           LPCSTR pszFailedKey = SETUP_SEND_FAILED_KEY);
