// The window part of the framework in one include: GDI, windows, message maps, dialogs,
// controls, message boxes, and the hooks tests answer them with.
#pragma once

#include "afx/Afx.h"
#include "afx/CmdTarget.h"
#include "afx/DC.h"
#include "afx/DataExchange.h"
#include "afx/GdiObject.h"
#include "afx/Geometry.h"
#include "afx/WinGdi.h"
#include "afx/ImageList.h"
#include "afx/Resource.h"
#include "afx/WinUser.h"
#include "afx/Wnd.h"
#if __has_include("afx/Dialog.h")
#include "afx/Dialog.h"
#endif
#if __has_include("afx/PropertySheet.h")
#include "afx/PropertySheet.h"
#endif
#if __has_include("afx/FileDialog.h")
#include "afx/FileDialog.h"
#endif
#if __has_include("afx/PrintDialog.h")
#include "afx/PrintDialog.h"
#endif
#if __has_include("afx/Menu.h")
#include "afx/Menu.h"
#endif
#if __has_include("afx/RectTracker.h")
#include "afx/RectTracker.h"
#endif
#if __has_include("afx/CommCtrl.h")
#include "afx/CommCtrl.h"
#endif
#if __has_include("afx/ToolTipCtrl.h")
#include "afx/ToolTipCtrl.h"
#endif
#if __has_include("afx/Controls.h")
#include "afx/Controls.h"
#endif

#include <functional>
#include <string>

int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);

// What a message box showed, for the test hook.
struct AfxMessageBoxInfo
{
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};
// Answers every message box with the hook's result instead of showing it (null: show them).
void AfxSetMessageBoxHook(std::function<int(const AfxMessageBoxInfo&)> hook);

// Ends every modal loop running on the UI thread (WM_QUIT arrived).
void AfxEndModalLoops();

// Saves the window as it is drawn now (with its children) as a PNG file, for screenshots.
BOOL AfxSaveWindowPng(HWND hwnd, LPCTSTR path);
