// What every page of the remote setup uses of the sheet it sits on: its close path, its window and
// the button skin. The sheet implements it; g_pRemoteSetupSheet points at the sheet while it
// exists and is null otherwise (pages test it before every use). User-interface thread.
#pragma once

#include "afx/AfxWin.h"

class CDialog;
class CDibEx;
class CSetupSite;

class CRemoteSetupSheetLink
{
public:
    virtual ~CRemoteSetupSheetLink() = default;

    // Ends the sheet without applying any page; the local password files go with it.
    virtual void CloseSheet() = 0;
    // The sheet's window, disabled while a page works.
    virtual CWnd* GetSheetWnd() = 0;
    // The skin of the pages' Send, Close and Help buttons (null: none).
    virtual CDibEx* GetButtonSkin() const = 0;
    // The site this sheet edits: the session that was current when it opened. Never null while
    // the sheet exists (a site with no session fails every request).
    virtual CSetupSite* GetSetupSite() = 0;
    // The rights records of the setup user levels "User1" (nLevel 2) and "User2" (nLevel 3), 14
    // bytes each, as the sheet loaded them; the password page reads and overwrites them. Null
    // for any other level.
    virtual BYTE* GetLevelRights(int nLevel) = 0;
    // A dialog a page runs modally over the sheet (RunPageDialog): it ends with IDCANCEL when the
    // sheet ends, by any path, so it never outlives the sheet or its site.
    virtual void AddPageDialog(CDialog* pDialog) = 0;
    virtual void RemovePageDialog(CDialog* pDialog) = 0;
};

extern CRemoteSetupSheetLink* g_pRemoteSetupSheet;
