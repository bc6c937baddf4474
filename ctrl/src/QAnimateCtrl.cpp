/*
 * Hosts an animation control inside a generic frame window. Playback calls go to the inner control
 * and return FALSE while it has no window, so Create must succeed first. Showing or hiding the
 * frame carries over to the control, and clicks on the frame are reported to the parent window.
 */
#include "ctrl/QAnimateCtrl.h"

#include "ctrl/CtrlMessages.h"

BEGIN_MESSAGE_MAP(CQAnimateCtrl, CGenericWnd)
ON_WM_SHOWWINDOW()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

CQAnimateCtrl::CQAnimateCtrl() = default;

// The control goes before the frame (the member is destroyed first, then the base).
CQAnimateCtrl::~CQAnimateCtrl() = default;

BOOL CQAnimateCtrl::Create(DWORD style, const RECT& rectangle, CWnd* parent, UINT id)
{
    if (!CGenericWnd::Create("Q-Animate", "QAnimateCtrl", WS_CHILD, 0, ::GetSysColor(COLOR_WINDOW),
                             nullptr, parent))
        return FALSE;
    MoveWindow(&rectangle, TRUE);
    // The child is placed in client coordinates, so the rectangle is moved to the origin: left 10
    // and right 110 become 0 and 100.
    const CRect inside(0, 0, rectangle.right - rectangle.left, rectangle.bottom - rectangle.top);
    if (!m_AnimateCtrl.Create(style | WS_CHILD, inside, this, id))
    {
        // Without the inner control the frame is useless, so it is taken down again and a failed
        // Create leaves no window behind.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CQAnimateCtrl::Open(const char* clipName)
{
    return m_AnimateCtrl.m_hWnd ? m_AnimateCtrl.Open(clipName) : FALSE;
}

BOOL CQAnimateCtrl::Open(UINT resourceId)
{
    return m_AnimateCtrl.m_hWnd ? m_AnimateCtrl.Open(resourceId) : FALSE;
}

BOOL CQAnimateCtrl::Play(UINT from, UINT to, UINT repeat)
{
    return m_AnimateCtrl.m_hWnd ? m_AnimateCtrl.Play(from, to, repeat) : FALSE;
}

BOOL CQAnimateCtrl::Stop()
{
    return m_AnimateCtrl.m_hWnd ? m_AnimateCtrl.Stop() : FALSE;
}

BOOL CQAnimateCtrl::Seek(UINT frame)
{
    return m_AnimateCtrl.m_hWnd ? m_AnimateCtrl.Seek(frame) : FALSE;
}

BOOL CQAnimateCtrl::Close()
{
    if (m_AnimateCtrl.m_hWnd)
        m_AnimateCtrl.Close();
    // The frame goes too, so Create is needed before another Open.
    return DestroyWindow();
}

void CQAnimateCtrl::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CGenericWnd::OnShowWindow(bShow, nStatus);
    if (m_AnimateCtrl.m_hWnd)
        m_AnimateCtrl.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CQAnimateCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CTRL_ISEARCH, WM_LBUTTONDOWN, 0);
    CGenericWnd::OnLButtonDown(nFlags, point);
}

void CQAnimateCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // The arguments differ from the single click: here wParam is the control's id and lParam the
    // mouse message.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_CTRL_ISEARCH, WPARAM(m_AnimateCtrl.GetDlgCtrlID()),
                            WM_LBUTTONDBLCLK);
    CGenericWnd::OnLButtonDblClk(nFlags, point);
}
