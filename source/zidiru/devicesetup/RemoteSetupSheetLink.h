// What every page of the remote setup uses of the sheet it sits on: its close path, its window and
// the button skin. The sheet implements it; g_pRemoteSetupSheet points at the sheet while it
// exists and is null otherwise (pages test it before every use). User-interface thread.
#pragma once

#include "afx/AfxWin.h"

class CDibEx;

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
};

extern CRemoteSetupSheetLink* g_pRemoteSetupSheet;
