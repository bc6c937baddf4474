/*
 * Folds a dialog down to the area of a marker control and unfolds it again. Every change goes
 * through SetExpanded, which asks OnExpanding, lets ApplyState resize the window and enable or
 * disable the controls, records the state and then tells OnExpanded. Derived classes hook in
 * through those two virtual methods.
 */
#include "sites/ExpandableDlg.h"

#ifndef DM_REPOSITION
#define DM_REPOSITION (WM_USER + 2)
#endif

CExpandableDlg::CExpandableDlg(UINT nIDTemplate, CWnd* pParent, int nMarkerId, int nToggleId,
                               LPCTSTR lpszCollapsedText, LPCTSTR lpszExpandedText,
                               BOOL bToggleStaysUsable)
    : CDialog(nIDTemplate, pParent), m_strCollapsedText(lpszCollapsedText),
      m_strExpandedText(lpszExpandedText), m_nMarkerId(nMarkerId), m_nToggleId(nToggleId),
      m_bToggleStaysUsable(bToggleStaysUsable)
{
}

CExpandableDlg::~CExpandableDlg() = default;

void CExpandableDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CExpandableDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // m_bExpanded starts as TRUE, matching the full-size template, so this first call is a real
    // change: it folds the window and records the full size. It also runs the two hooks, so a
    // derived class must be ready for them before it calls this method.
    SetExpanded(FALSE);
    return TRUE;
}

BOOL CExpandableDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A high word of 0 is BN_CLICKED; other notifications of the toggle do not fold anything. The
    // command still goes on to the base class afterwards.
    if (LOWORD(wParam) == m_nToggleId && HIWORD(wParam) == 0)
        ToggleExpanded();
    return CDialog::OnCommand(wParam, lParam);
}

BOOL CExpandableDlg::OnExpanding(BOOL)
{
    return TRUE;
}

void CExpandableDlg::OnExpanded(BOOL) {}

BOOL CExpandableDlg::SetExpanded(BOOL bExpanded)
{
    // The states are compared as numbers, so callers should pass exactly TRUE or FALSE.
    if (bExpanded == m_bExpanded)
        return TRUE;
    if (OnExpanding(m_bExpanded))
    {
        ApplyState(bExpanded);
        m_bExpanded = bExpanded;
        // Moves the focus from the toggle to the next sibling window; a toggle that ApplyState has
        // just disabled could not use it.
        if (CWnd* toggle = GetDlgItem(m_nToggleId))
            if (HWND next = ::GetWindow(toggle->GetSafeHwnd(), GW_HWNDNEXT))
                ::SetFocus(next);
        OnExpanded(bExpanded);
    }
    return m_bExpanded == bExpanded;
}

void CExpandableDlg::ApplyState(BOOL bExpanded)
{
    CWnd* toggle = GetDlgItem(m_nToggleId);
    CWnd* marker = GetDlgItem(m_nMarkerId);
    if (!toggle || !marker)
        return;
    CRect markerRect;
    marker->GetWindowRect(&markerRect);

    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    {
        CRect rect, common;
        ::GetWindowRect(child, &rect);
        // Controls that overlap the marker are left alone, the marker itself included. The toggle
        // must overlap it too, or folding would disable the button that unfolds. Unfolding enables
        // everything outside, so a derived class that wants a control there disabled has to do
        // that in OnExpanded.
        if (!common.IntersectRect(&rect, &markerRect))
            ::EnableWindow(child, bExpanded);
    }

    CRect window;
    GetWindowRect(&window);
    if (!bExpanded)
    {
        // The full size is taken at the first fold only, while the window still has its template
        // size.
        if (!m_pFullSize)
        {
            m_pFullSize = std::make_unique<CSize>(window.Width(), window.Height());
            marker->ShowWindow(SW_HIDE);
        }
        // Both rectangles are in screen coordinates, so the window is cut at the marker's right
        // and bottom edges. With the window at 100, 50 and the marker ending at 400, 250, it
        // becomes 300 by 200.
        SetWindowPos(nullptr, 0, 0, markerRect.right - window.left, markerRect.bottom - window.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        toggle->SetWindowText(m_strCollapsedText);
    }
    else
    {
        if (m_pFullSize)
            SetWindowPos(nullptr, 0, 0, m_pFullSize->cx, m_pFullSize->cy,
                         SWP_NOMOVE | SWP_NOZORDER);
        // The grown window may reach past the screen edge; this message makes the dialog move
        // itself back into view.
        SendMessage(DM_REPOSITION);
        if (m_bToggleStaysUsable)
            toggle->SetWindowText(m_strExpandedText);
        else
            toggle->EnableWindow(FALSE);
    }
}
