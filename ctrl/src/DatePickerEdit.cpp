/*
 * A numeric edit field keeps m_nValue between m_nMin and m_nMax and tells its parent how the entry
 * ended. Enter stores the typed number and posts DPE_COMMIT, while Escape or a lost focus posts
 * DPE_CANCEL. The Up and Down keys step the number in place. Text outside the limits is corrected
 * when it is read, not while it is typed.
 */
#include "ctrl/DatePickerEdit.h"

#include "ctrl/CtrlMessages.h"

#include <algorithm>
#include <cstdlib>

CDatePickerEdit::CDatePickerEdit(int nMin, int nMax, int nValue, int nPart)
    : m_nMin(nMin), m_nMax(nMax), m_nValue(std::clamp(nValue, nMin, nMax)), m_nPart(nPart)
{
}

BOOL CDatePickerEdit::Create(const RECT& rect, CWnd* pParent, CFont* pFont)
{
    if (!CEdit::Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_WANTRETURN | ES_AUTOHSCROLL |
                           ES_MULTILINE,
                       rect, pParent, ID))
        return FALSE;
    if (pFont)
        SetFont(pFont, FALSE);
    SetFocus();
    ShowValue(m_nValue);
    return TRUE;
}

int CDatePickerEdit::ReadValue() const
{
    CString text;
    GetWindowText(text);
    // Empty or non-numeric text reads as 0 and is then clamped: with limits 1 to 12, "" gives 1
    // and "45" gives 12.
    const long v = std::strtol(text, nullptr, 10);
    return int(std::clamp<long>(v, m_nMin, m_nMax));
}

void CDatePickerEdit::ShowValue(int nValue)
{
    CString text;
    text.Format(m_nMax <= 1000 ? "%02d" : "%04d", nValue);
    SetWindowText(text);
    SetSel(0, 1000);
}

void CDatePickerEdit::Post(int nCode)
{
    // Posted, not sent, so the parent handles the code after this window procedure has returned.
    if (CWnd* pParent = GetParent())
        pParent->PostMessage(WM_CTRL_DATEEDIT, WPARAM(nCode), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CDatePickerEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN)
    {
        switch (wParam)
        {
            case VK_RETURN:
                m_nValue = ReadValue();
                Post(DPE_COMMIT);
                return 0;
            case VK_ESCAPE:
                Post(DPE_CANCEL);
                return 0;
            case VK_UP:
            case VK_DOWN:
                m_nValue = std::clamp(ReadValue() + (wParam == VK_UP ? 1 : -1), m_nMin, m_nMax);
                ShowValue(m_nValue);
                return 0;
            default:
                break;
        }
    }
    else if (message == WM_KILLFOCUS)
    {
        Post(DPE_CANCEL);
    }
    return CEdit::WindowProc(message, wParam, lParam);
}
