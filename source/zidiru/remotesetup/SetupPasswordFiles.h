// The site's password file and rights files as the remote setup fetches and reads them: a local
// copy is deleted before every download, so only what the site sent now is ever read.
// User-interface thread.
#pragma once

#include "afx/AfxWin.h"
#include "devicesetup/SetupBlockFile.h"
#include "devicesetup/SetupSite.h"

#include <functional>
#include <string>

// Setup user levels as "User" of "[init]" names them.
extern const char* const SETUP_LEVEL1_TEXT; // "User3", full rights
extern const char* const SETUP_LEVEL2_TEXT; // "User1"
extern const char* const SETUP_LEVEL3_TEXT; // "User2"

// The local copy of the current site's "DPassword.ini" (empty without a session).
std::string SitePasswordFilePath();
// The level "User" of the local copy, "User3" when the file or the key is missing.
CString ReadSetupLevel();
// Downloads the site's file afresh into the remote folder under the wait popup (over pWaitOver,
// with the caption), the window going on painting meanwhile; FALSE, and no local copy, when it
// did not arrive.
BOOL FetchSiteFile(CSetupSite& site, CWnd* pWaitOver, LPCSTR pszName, LPCSTR pszWaitCaption);
// Downloads and reads a level's rights file; all zero (no rights) when it did not arrive whole.
BOOL FetchRightsFile(CSetupSite& site, CWnd* pWaitOver, LPCSTR pszName,
                     BYTE (&abRights)[RIGHTS_SIZE]);
// Runs password hashing (work that touches no window) on a thread of its own: pInputWnd (may be
// null) takes no input meanwhile while every window goes on painting and the clock on ticking.
void RunPasswordWork(CWnd* pInputWnd, const std::function<void()>& work);
