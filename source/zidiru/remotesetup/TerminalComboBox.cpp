#include "remotesetup/TerminalComboBox.h"

namespace
{
constexpr WPARAM kCarriageReturn = 13;
// Set in a key-down's lParam when the key was already down (automatic repeat).
constexpr LPARAM kRepeatBit = LPARAM(1) << 30;
} // namespace

BOOL CTerminalComboBox::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_CHAR)
    {
        if (m_hTarget)
            ::SendMessage(m_hTarget, WM_CHAR, pMsg->wParam, pMsg->lParam);
    }
    else if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
    {
        if (m_hTarget)
            ::SendMessage(m_hTarget, WM_CHAR, kCarriageReturn, pMsg->lParam);
        // A held Enter sends a return on every repeat but keeps the line once.
        if ((pMsg->lParam & kRepeatBit) == 0)
        {
            CString line;
            GetWindowText(line);
            InsertString(0, line);
        }
        return TRUE;
    }
    return CComboBox::PreTranslateMessage(pMsg);
}
