/*
 * A spin control that paints a number over a skin and changes it with two image buttons.
 * SetInitialData supplies the style first, then SetExtImgBtn creates each button. Button messages
 * arrive in OnMsgExtBtn, which steps the value, repaints the text and informs the parent. The
 * style's mode decides what happens at the limits: SPIN_MODE_WRAP jumps to the other end,
 * SPIN_MODE_DISABLE greys the button that can go no further.
 */
#include "ctrl/QSpinCtrl.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/Image.h"

BEGIN_MESSAGE_MAP(CQSpinCtrl, CStatic)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_ENABLE()
ON_MESSAGE(WM_CTRL_EXTBUTTON, OnMsgExtBtn)
END_MESSAGE_MAP()

CQSpinCtrl::CQSpinCtrl() = default;

CQSpinCtrl::~CQSpinCtrl() = default;

void CQSpinCtrl::SetInitialData(CImage* pSkin, tagSPINSTYLE style)
{
    m_pSkin = pSkin;
    m_Style = style;
    m_nValue = style.nDefault;
    InitControl();
    m_bInitialized = true;
}

void CQSpinCtrl::_PlaceImageBtn(CExtButton* pButton, CImage* pSkin, CRect& cell, CRect& place,
                                long flags, UINT)
{
    // Removing the old window first lets a button be set up again with another skin or place.
    pButton->Destroy();
    // The cell rectangle is the button's area within the skin; of place, only the left and top are
    // used.
    tagBTNSKININFO info{cell.Width(), cell.Height(), cell.left, cell.top};
    pButton->CreateImageButton(WS_CHILD | WS_VISIBLE, flags, pSkin, &info, "", nullptr, 0, 0,
                               nullptr, this, this);
    pButton->Resize();
    pButton->SetWindowPos(nullptr, place.left, place.top, 0, 0,
                          SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CQSpinCtrl::SetExtImgBtn(CImage* pSkin, CRect& cell, CRect& place, long flags,
                              int keepDownDelay, BOOL up, CString& toolTip)
{
    CExtButton* button = up ? &m_btnUp : &m_btnDown;
    _PlaceImageBtn(button, pSkin, cell, place, flags, 0);
    // A repeating button acts on a different message code, which OnMsgExtBtn picks from this flag.
    if (flags & EBS_REPEAT)
        (up ? m_bUpOnPress : m_bDownOnPress) = TRUE;
    button->SetKeepDownDelay(DWORD(keepDownDelay));
    if (!toolTip.IsEmpty())
        button->SetToolTip(toolTip);
    // Puts the value back to the style's default, so values should be set after both buttons have
    // been placed.
    InitControl();
}

void CQSpinCtrl::InvalidateText()
{
    if (!m_hWnd)
        return;
    CRect rc(m_Style.nTextLeft, m_Style.nTextTop, m_Style.nTextRight, m_Style.nTextBottom);
    InvalidateRect(&rc, TRUE);
}

void CQSpinCtrl::SetValue(int value)
{
    if (value == m_nValue)
    {
        // An unchanged value within the limits needs no repaint.
        if (m_nValue >= m_Style.nMin && m_nValue <= m_Style.nMax)
            return;
        m_nValue = m_nValue < m_Style.nMin ? m_Style.nMin : m_Style.nMax;
    }
    else
        m_nValue = value;
    InvalidateText();
}

void CQSpinCtrl::_EnableButton(BOOL up, BOOL enable)
{
    CExtButton& button = up ? m_btnUp : m_btnDown;
    // Either button may not have been created yet. The qualified call goes straight to the CWnd
    // version.
    if (button.m_hWnd)
        button.CWnd::EnableWindow(enable);
}

void CQSpinCtrl::UpdateButtons()
{
    _EnableButton(TRUE, m_nValue < m_Style.nMax);
    _EnableButton(FALSE, m_nValue > m_Style.nMin);
}

void CQSpinCtrl::InitControl()
{
    SetValue(m_Style.nDefault);
    if (m_Style.nMode == SPIN_MODE_DISABLE)
        UpdateButtons();
}

// Switches only the two buttons; the control's own window stays as it is. In SPIN_MODE_DISABLE,
// enabling goes through UpdateButtons so that a button at its limit stays grey.
BOOL CQSpinCtrl::EnableWindow(BOOL enable)
{
    if (!enable)
    {
        _EnableButton(TRUE, FALSE);
        _EnableButton(FALSE, FALSE);
    }
    else if (m_Style.nMode == SPIN_MODE_DISABLE)
        UpdateButtons();
    else
    {
        _EnableButton(TRUE, TRUE);
        _EnableButton(FALSE, TRUE);
    }
    return TRUE;
}

LRESULT CQSpinCtrl::OnMsgExtBtn(WPARAM code, LPARAM hButton)
{
    const HWND button = reinterpret_cast<HWND>(hButton);
    const bool fromUp = m_btnUp.m_hWnd && button == m_btnUp.m_hWnd;
    const bool fromDown = m_btnDown.m_hWnd && button == m_btnDown.m_hWnd;
    // Each button has one code that counts, 2 if it was set up with EBS_REPEAT and 1 otherwise, so
    // a click is not counted twice.
    const WPARAM upCode = m_bUpOnPress ? 2 : 1;
    const WPARAM downCode = m_bDownOnPress ? 2 : 1;
    int direction = 0;
    if (fromUp && code == upCode)
    {
        // The direction is recorded even if the value is at its limit and stays put, so the parent
        // still hears of the press. In wrap mode with limits 0 and 23, up from 23 gives 0.
        direction = 1;
        if (m_nValue < m_Style.nMax)
            m_nValue += m_Style.nStep;
        else if (m_Style.nMode == SPIN_MODE_WRAP)
            m_nValue = m_Style.nMin;
    }
    else if (fromDown && code == downCode)
    {
        direction = 2;
        if (m_nValue > m_Style.nMin)
            m_nValue -= m_Style.nStep;
        else if (m_Style.nMode == SPIN_MODE_WRAP)
            m_nValue = m_Style.nMax;
    }
    if (direction)
    {
        InvalidateText();
        // The low word holds the direction, 1 for up and 2 for down, and the high word the low 16
        // bits of the value: stepping up to 5 sends 0x00050001.
        if (CWnd* parent = GetParent())
            ::SendMessage(parent->m_hWnd, WM_CTRL_SPIN,
                          WPARAM(DWORD(WORD(m_nValue)) << 16 | DWORD(direction)),
                          LPARAM(GetDlgCtrlID()));
    }
    // Runs after the parent's handler has returned, so a value it set in reply is taken into
    // account.
    if (m_Style.nMode == SPIN_MODE_DISABLE)
        UpdateButtons();
    return 0;
}

void CQSpinCtrl::OnPaint()
{
    CPaintDC dc(this);
    if (m_pSkin)
        m_pSkin->Draw(0, 0, m_Style.nBkLeft, m_Style.nBkTop, m_Style.nBkRight - m_Style.nBkLeft,
                      m_Style.nBkBottom - m_Style.nBkTop, &dc);
    else
    {
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(0, 0, 0));
    }
    // A font height of zero or less means that no number is drawn.
    if (m_Style.nFontHeight <= 0)
        return;
    CFont font;
    font.CreateFont(m_Style.nFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET,
                    OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, "Arial");
    HGDIOBJ old = dc.SelectObject(font.m_hObject);
    const COLORREF oldColour = dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    CString text;
    // Pads to two digits, so 5 is shown as 05.
    text.Format("%.2d", m_nValue);
    CRect rc(m_Style.nTextLeft, m_Style.nTextTop, m_Style.nTextRight, m_Style.nTextBottom);
    dc.DrawText(text, &rc, DT_CENTER | DT_VCENTER);
    dc.SetTextColor(oldColour);
    // The font must be out of the device context before its object is destroyed at the end of this
    // method.
    dc.SelectObject(old);
}
