/*
 * Runs a modeless popup that plays an animation while its caller is busy. Create makes the window
 * and its animation control; setting a resource or a file then goes through Play, which opens the
 * clip and handles pending messages so that the window appears before the caller blocks.
 * OnInitDialog clears the clip members, so a clip has to be set after Create.
 */
#include "shell/WaitPopupDlg.h"

#include "shell/Resource.h"
#include "win/Message.h"

namespace
{
// Template 96: 194 x 75 dialog units of "MS Sans Serif" 8, in pixels; a title bar without system
// menu, and no input.
const AFX_DLGTEMPLATE kWaitTemplate = {IDD_WAIT_POPUP,
                                       "",
                                       291,
                                       122,
                                       WS_POPUP | WS_VISIBLE | WS_DISABLED | WS_CAPTION |
                                           DS_MODALFRAME,
                                       0,
                                       nullptr,
                                       0,
                                       {{"BUTTON", "OK", IDOK, 0, 0, 0, 0, BS_DEFPUSHBUTTON},
                                        {"BUTTON", "Cancel", IDCANCEL, 0, 0, 0, 0, BS_PUSHBUTTON}}};
const AFX_DLGTEMPLATE_REGISTRAR kWaitRegistrar(kWaitTemplate);
} // namespace

BEGIN_MESSAGE_MAP(CWaitPopupDlg, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CWaitPopupDlg::CWaitPopupDlg(CWnd* pParent) : CDialog(IDD_WAIT_POPUP, pParent), m_pParent(pParent)
{
}

BOOL CWaitPopupDlg::Create(CWnd* pParent)
{
    // Stored before the window is made, because OnInitDialog runs during creation and centres on
    // this parent.
    m_pParent = pParent;
    return CDialog::Create(IDD_WAIT_POPUP, pParent);
}

BOOL CWaitPopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The hidden buttons of the template.
    for (UINT id : {UINT(IDOK), UINT(IDCANCEL)})
        if (CWnd* button = GetDlgItem(id))
            button->ShowWindow(SW_HIDE);
    m_dwAnimationStyle = ANIMATION_STYLE;
    m_strClipFile.Empty();
    m_nClipResource = 0;
    // The control is created only when it has no window yet, and fills the client area.
    if (!m_animation.GetSafeHwnd())
    {
        GetClientRect(&m_rcAnimation);
        m_animation.Create(WS_CHILD | m_dwAnimationStyle, m_rcAnimation, this, IDC_ANIMATION);
    }
    CenterWindow(m_pParent);
    return TRUE;
}

void CWaitPopupDlg::SetAnimationResource(UINT nResourceId)
{
    // Setting one source clears the other, so Play can choose by the resource id alone.
    m_nClipResource = nResourceId;
    m_strClipFile.Empty();
    Play();
}

void CWaitPopupDlg::SetAnimationFile(LPCTSTR lpszPath)
{
    // A null path becomes an empty one.
    m_strClipFile = lpszPath ? lpszPath : "";
    m_nClipResource = 0;
    Play();
}

void CWaitPopupDlg::Play()
{
    if (!m_animation.GetSafeHwnd())
        return;
    // The previous clip is stopped and closed before another is opened in the same control.
    m_animation.Stop();
    m_animation.Close();
    // The mask removes the low 16 style bits, which belong to the control class, before the
    // animation styles are set. WS_CHILD and the other window styles lie above them and stay.
    m_animation.ModifyStyle(0xFFFF, m_dwAnimationStyle);
    m_animation.SetWindowPos(nullptr, m_rcAnimation.left, m_rcAnimation.top, m_rcAnimation.Width(),
                             m_rcAnimation.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (m_nClipResource)
        m_animation.Open(m_nClipResource);
    else
        m_animation.Open(m_strClipFile);
    InvalidateRect(&m_rcAnimation, TRUE);
    UpdateWindow();
    // The popup shows and animates before the caller goes on to block: what is pending now is
    // handled (on the user-interface thread by a round of its event loop).
    if (win::RunEventLoopRound())
        return;
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        // The quit message is posted again, since this loop has removed it and the program's main
        // loop still needs it to end.
        if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage(int(msg.wParam));
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

void CWaitPopupDlg::OnDestroy()
{
    CDialog::OnDestroy();
    // The child control still has its window while the parent handles WM_DESTROY, so the clip can
    // be closed here.
    if (m_animation.GetSafeHwnd())
    {
        m_animation.Stop();
        m_animation.Close();
    }
}
