// What the remote setup (its launcher, sheet, password dialog and pages) asks of the main console.
// The console implements it; g_pRemoteSetupConsole points at that one object while the console
// exists (null otherwise: the setup then shows no wait popup and names no level). User-interface
// thread.
#pragma once

#include "afx/AfxWin.h"
#include "devicesetup/SetupResource.h"

// A skinned control: its place in its window, the first of its pictures in the skin picture (the
// other states follow to the right) and its size.
struct tagSKINPLACE
{
    int x, y;
    int cellX, cellY;
    int cx, cy;
};

// The setup password dialog as the console's skin layout draws it.
struct tagSETUPPASSWORDSKIN
{
    static constexpr int KEYS = 13;
    CString strImageFolder;  // where "QD5Setup.Bmp" (else "Setup.Bmp") lies
    tagSKINPLACE dialog;     // its client size, and the area of the picture that is its face
    tagSKINPLACE keypad;     // the panel behind the keys
    tagSKINPLACE keys[KEYS]; // Del, then 1 2 3, 4 5 6, 7 8 9, comma 0 back
};

// Posted to the console's window (GetSetupParent) with wParam 0 when a site restarts: lParam
// SITE_RESTARTED_DISCONNECT disconnects the current site, SITE_RESTARTED_RETITLE shows the line
// type in the window's title again.
constexpr UINT WM_SITE_RESTARTED = 0x246C;
constexpr LPARAM SITE_RESTARTED_DISCONNECT = 1;
constexpr LPARAM SITE_RESTARTED_RETITLE = 2;

class CRemoteSetupConsole
{
public:
    virtual ~CRemoteSetupConsole() = default;

    // The window the sheet and its dialogs sit over.
    virtual CWnd* GetSetupParent() = 0;
    // The console's one wait popup; FALSE (nothing changed) while it is shown already.
    virtual BOOL ShowWaitPopup(CWnd* pParent, LPCTSTR lpszCaption, UINT nAnimationId,
                               LPCTSTR lpszAnimationFile) = 0;
    virtual void HideWaitPopup() = 0;
    // The setup user level as the password dialog's radio index (0, 1 or 2), and its name for
    // the audit records ("Level 1"...).
    virtual void SetUserLevel(int nLevel) = 0;
    virtual CString GetUserLevelName() const = 0;
    // The caption of the pages' message boxes.
    virtual CString GetModelName() = 0;
    // The next Search may include the secure channels (one-shot).
    virtual void AllowSecureSearch(BOOL bAllow) = 0;
    // Variant queries of the console.
    virtual BOOL Supports32Cameras() = 0;
    virtual BOOL UsesNetworkSetupCaption() = 0;
    virtual BOOL IsJapaneseVariant() = 0;
    virtual BOOL HasProductInfoPage() = 0;
    virtual BOOL IsBrandVariant() = 0;
    // The station's local setup sheet, modal; the changed client options take effect.
    virtual void OpenLocalSetup() = 0;
    // A text of the program's string table (devicesetup/SetupResource.h); empty when it has no
    // such id.
    virtual CString LoadResString(UINT nID) = 0;
    // The setup password dialog's skin; FALSE without one (the dialog keeps its plain controls).
    virtual BOOL GetSetupPasswordSkin(tagSETUPPASSWORDSKIN* /*pSkin*/) { return FALSE; }
};

extern CRemoteSetupConsole* g_pRemoteSetupConsole;
