/*
 * Shows a small window whose one fader and one mute box drive a group of mixer lines together.
 * Initiate makes the font, the window and its controls, then the mixer lines, and shows the state
 * of the first line that has each control. After that, update_fader and OnMute write the user's
 * changes to all lines, and OnMMControlChanged copies a change reported for one line to the
 * others. m_bInitiated holds these back until setup is complete, and Release undoes it all.
 */
#include "ctrl/WndMixer.h"

namespace
{
constexpr LPCTSTR kClassName = "WNDMIXER";
} // namespace

BEGIN_MESSAGE_MAP(CWndMixer, CWnd)
ON_WM_CREATE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_SETFOCUS()
ON_WM_PAINT()
ON_WM_VSCROLL()
ON_COMMAND(IDC_MIXER_MUTE, OnMute)
ON_MESSAGE(MM_MIXM_CONTROL_CHANGE, OnMMControlChanged)
END_MESSAGE_MAP()

bool CWndMixer::Initiate(DWORD destinationKind, DWORD sourceKind, int channels)
{
    // A second call is refused until Release has run.
    if (m_bInitiated)
        return false;
    if (!m_Font.CreateFont(11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                           "MS Sans Serif"))
    {
        Release();
        return false;
    }
    WNDCLASSEX wc{};
    wc.cbSize = sizeof wc;
    // Release does not unregister the class, so registering is tried only when the lookup fails.
    if (!::GetClassInfoEx(nullptr, kClassName, &wc))
    {
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = &CWnd::AfxWndProc;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = kClassName;
        if (!::RegisterClassEx(&wc))
        {
            Release();
            return false;
        }
    }
    // OnCreate runs inside this call and uses m_Font, so the font has to exist by now. The window
    // has no size until the MoveWindow at the end.
    if (!CWnd::CreateEx(WS_EX_CLIENTEDGE | WS_EX_PALETTEWINDOW, kClassName, "VOLUME",
                        WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0,
                        nullptr, nullptr))
    {
        Release();
        return false;
    }
    // The mixer lines are given m_hWnd, so they can only be set up once the window exists.
    m_pMixerLines = std::make_unique<CMixerLines>();
    if (!m_pMixerLines->Initiate(destinationKind, sourceKind, channels, m_hWnd) ||
        m_pMixerLines->GetCountLines() == 0)
    {
        Release();
        return false;
    }
    const int count = m_pMixerLines->GetCountLines();
    // Both lists get one entry per line, null where there is no such control, so the same index
    // means the same line in each. OnMMControlChanged relies on that.
    for (int i = 0; i < count; ++i)
    {
        m_Mutes.push_back(m_pMixerLines->CreateControl(i, MIXERCONTROL_CONTROLTYPE_MUTE));
        m_Volumes.push_back(m_pMixerLines->CreateControl(i, MIXERCONTROL_CONTROLTYPE_VOLUME));
    }
    // The top of a vertical trackbar is its minimum, so the fader runs over the negated volume.
    if (CMixerCtrl* volume = FirstOf(m_Volumes))
    {
        // For volumes 0 to 65535 the range becomes -65535 to 0, with full volume at the top. A
        // range of 65535 gives a page step of 65535 / 50 = 1310.
        m_Fader.SetRange(-volume->GetVolumeMax(), -volume->GetVolumeMin(), TRUE);
        m_Fader.SetPageSize(int(volume->GetVolumeRange() / 50));
        m_Fader.SetPos(-LONG(volume->GetVolumeCurrent()));
    }
    else
        m_Fader.EnableWindow(FALSE);
    m_Fader.ShowWindow(SW_SHOW);
    m_Fader.SetFocus();
    if (CMixerCtrl* mute = FirstOf(m_Mutes))
        m_Mute.SetCheck(mute->GetVolumeCurrent() != 0 ? BST_CHECKED : BST_UNCHECKED);
    else
        m_Mute.EnableWindow(FALSE);
    m_Mute.SetFont(&m_Font);
    m_Mute.ShowWindow(SW_SHOW);

    // Must be set before update_fader, which does nothing without it. That call then brings all
    // lines to the first one's volume.
    m_bInitiated = true;
    update_fader();
    MoveWindow(730, 500, 90, 170);
    return true;
}

// Also the way out of a failed Initiate, so it has to cope with parts that were not made yet. The
// window goes first, while the font its controls use still exists.
void CWndMixer::Release()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        DestroyWindow();
    m_Font.DeleteObject();
    m_Mutes.clear();
    m_Volumes.clear();
    m_pMixerLines.reset();
    m_bInitiated = false;
}

CMixerCtrl* CWndMixer::GetMixerVolume(int index) const
{
    // Null can mean a bad index, a mixer not initiated, or a line without this control.
    return m_bInitiated && index >= 0 && index < int(m_Volumes.size()) ? m_Volumes[index] : nullptr;
}

CMixerCtrl* CWndMixer::GetMixerMute(int index) const
{
    return m_bInitiated && index >= 0 && index < int(m_Mutes.size()) ? m_Mutes[index] : nullptr;
}

// The first control present stands for the whole group wherever a single value is shown.
CMixerCtrl* CWndMixer::FirstOf(const std::vector<CMixerCtrl*>& controls) const
{
    for (CMixerCtrl* c : controls)
        if (c)
            return c;
    return nullptr;
}

// Leaves out the control that reported the change, which already has the value.
void CWndMixer::SetAllExcept(const std::vector<CMixerCtrl*>& controls, DWORD exceptId, DWORD value)
{
    for (CMixerCtrl* c : controls)
        if (c && c->GetIDControl() != exceptId)
            c->SetVolume(value);
}

BOOL CWndMixer::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB)
    {
        // Only two tab stops: the fader and the check box.
        const HWND focus = ::GetFocus();
        // Focus anywhere but on the fader goes to the fader.
        if (focus == m_Fader.m_hWnd && m_Mute.m_hWnd)
            m_Mute.SetFocus();
        else if (m_Fader.m_hWnd)
            m_Fader.SetFocus();
    }
    else if (pMsg->message == WM_SYSKEYDOWN && (pMsg->wParam == 'M' || pMsg->wParam == 'm'))
    {
        // Alt+M, the check box's accelerator.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MIXER_MUTE, 0), 0);
        // TRUE ends the handling of the key here, so it is not dispatched as well.
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

int CWndMixer::OnCreate(LPCREATESTRUCT)
{
    SetFont(&m_Font);
    // Returning -1 makes the window's creation fail, which sends Initiate to Release. Both
    // controls start hidden and are shown once their values are set.
    if (!m_Fader.Create(WS_CHILD | WS_TABSTOP | TBS_NOTICKS | TBS_BOTH | TBS_VERT,
                        CRect(30, 10, 60, 100), this, IDC_MIXER_FADER) ||
        !m_Mute.Create("&Mute", WS_CHILD | WS_TABSTOP | BS_CHECKBOX, CRect(10, 110, 90, 130), this,
                       IDC_MIXER_MUTE))
        return -1;
    return 0;
}

void CWndMixer::OnClose()
{
    // Closing only hides the window; the owner releases it.
    ShowWindow(SW_HIDE);
}

void CWndMixer::OnDestroy()
{
    if (m_Mute.m_hWnd)
        m_Mute.DestroyWindow();
    if (m_Fader.m_hWnd)
        m_Fader.DestroyWindow();
    CWnd::OnDestroy();
}

void CWndMixer::OnSetFocus(CWnd*) {}

void CWndMixer::OnPaint()
{
    CPaintDC dc(this);
    CPen light(PS_SOLID, 1, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen shadow(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    // Draws a wedge beside the fader, wide at the loud end and pointed at the bottom. Each LineTo
    // starts where the last one ended, so the shadow line closes the shape from (20, 92).
    CPen* old = dc.SelectObject(&light);
    dc.MoveTo(20, 18);
    dc.LineTo(10, 18);
    dc.LineTo(20, 92);
    dc.SelectObject(&shadow);
    dc.LineTo(20, 18);
    // The old pen goes back in before the two local pens are destroyed.
    dc.SelectObject(old);
    if (!m_bInitiated)
        return;
    // Each repaint reads the mixer again, so the controls show its present values.
    if (CMixerCtrl* volume = FirstOf(m_Volumes))
        m_Fader.SetPos(-LONG(volume->GetVolumeCurrent()));
    if (CMixerCtrl* mute = FirstOf(m_Mutes))
        m_Mute.SetCheck(mute->GetVolumeCurrent() != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void CWndMixer::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar && pScrollBar->m_hWnd == m_Fader.m_hWnd)
        update_fader();
}

void CWndMixer::update_fader()
{
    if (!m_bInitiated || !m_Fader.m_hWnd)
        return;
    // Undoes the negation of the fader's scale: position -1000 is volume 1000.
    const DWORD value = DWORD(-m_Fader.GetPos());
    for (CMixerCtrl* volume : m_Volumes)
        if (volume)
            volume->SetVolume(value);
}

void CWndMixer::OnMute()
{
    if (!m_bInitiated)
        return;
    // A BS_CHECKBOX button does not change its own mark, so the new state is worked out here. This
    // serves clicks and Alt+M alike.
    const bool checked = m_Mute.GetCheck() != BST_CHECKED;
    m_Mute.SetCheck(checked ? BST_CHECKED : BST_UNCHECKED);
    for (CMixerCtrl* mute : m_Mutes)
        if (mute)
            mute->SetVolume(checked ? 1 : 0);
}

LRESULT CWndMixer::OnMMControlChanged(WPARAM wParam, LPARAM lParam)
{
    if (wParam && m_bInitiated)
    {
        // lParam carries the id of the changed control, which is looked up among the volumes and
        // mutes.
        const DWORD id = DWORD(lParam);
        for (size_t i = 0; i < m_Volumes.size(); ++i)
        {
            if (m_Volumes[i] && m_Volumes[i]->GetIDControl() == id)
            {
                const DWORD value = m_Volumes[i]->GetVolumeCurrent();
                m_Fader.SetPos(-LONG(value));
                SetAllExcept(m_Volumes, id, value);
                break;
            }
            if (m_Mutes[i] && m_Mutes[i]->GetIDControl() == id)
            {
                const DWORD value = m_Mutes[i]->GetVolumeCurrent();
                m_Mute.SetCheck(value != 0 ? BST_CHECKED : BST_UNCHECKED);
                SetAllExcept(m_Mutes, id, value);
                break;
            }
        }
    }
    // Passed on even when no control matched, and posted so that this window does not wait for the
    // receiver.
    if (m_hWndCallback && ::IsWindow(m_hWndCallback))
        ::PostMessage(m_hWndCallback, MM_MIXM_CONTROL_CHANGE, wParam, lParam);
    return 0;
}
