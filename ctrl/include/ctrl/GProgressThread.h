// CGProgressThread: the user-interface thread of a CGProgress window. It makes the window, then
// runs its message loop; the owner's range, position and text changes arrive as thread message
// WM_CTRL_GPROGRESS. The thread ends with its window.
//
// The window belongs to this thread: its messages and its painting run here, into the window's
// back buffer, so it goes on painting while the owner's thread (often the UI thread) is busy. The
// UI thread only puts the finished picture on the screen when it gets to it (the UI layer's
// windows of other threads), and no Qt widget is touched from here.
#pragma once

#include "ctrl/GProgressWnd.h"

#include "afx/AfxWin.h"

#include <mutex>

// wParam of WM_CTRL_GPROGRESS.
enum : WPARAM
{
    GPROGRESS_CLOSE = 1, // delete the window and end the thread
    GPROGRESS_RANGE = 2, // lParam = new maximum
    GPROGRESS_POS = 3,   // lParam = new position
    GPROGRESS_TEXT = 4,  // the text handed over by SetText
};

class CGProgressThread : public CWinThread
{
    DECLARE_DYNCREATE(CGProgressThread)
public:
    CGProgressThread();
    ~CGProgressThread() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Owner's thread: hands a new text over; the window takes it on GPROGRESS_TEXT.
    void SetText(const CString& strText);

    CString m_strText;               // under m_textLock: written by the owner, read by the thread
    CEvent m_evReady;                // auto-reset; set once the window exists (or failed)
    CGProgressWnd* m_pWnd = nullptr; // owned

protected:
    void OnProgress(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    std::mutex m_textLock;
};
