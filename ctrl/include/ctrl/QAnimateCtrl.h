// CQAnimateCtrl: an animation control inside a frame window of its own. Clicks on the clip reach
// the frame, which tells its parent with WM_CTRL_ISEARCH (0x13AC): a click as wParam 0x0201, a
// double click as lParam 0x0203 with the control's id in wParam.
#pragma once

#include "ctrl/GenericWnd.h"

#include "afx/CommCtrl.h"

class CQAnimateCtrl : public CGenericWnd
{
public:
    CQAnimateCtrl();
    ~CQAnimateCtrl() override;

    // Makes the hidden frame at the rectangle and the control filling it (the caller's style,
    // the control id). FALSE leaves no window behind.
    BOOL Create(DWORD style, const RECT& rectangle, CWnd* parent, UINT id);
    // The control's answers to ACM_OPEN, ACM_PLAY and ACM_STOP.
    BOOL Open(const char* clipName);
    BOOL Open(UINT resourceId);
    BOOL Play(UINT from, UINT to, UINT repeat);
    BOOL Stop();
    BOOL Seek(UINT frame);
    // Closes the clip and destroys both windows; FALSE when there was no window.
    BOOL Close();

protected:
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

    CAnimateCtrl m_AnimateCtrl;
};
