/*
 * Turns the keypad's control ids into edits of the text that SetTarget last chose.
 */
#include "remotesetup/PasswordKeypad.h"

BOOL CPasswordKeypad::Press(UINT nID)
{
    if (!m_pTarget || !IsKey(nID))
        return FALSE;
    CString& target = *m_pTarget;
    if (nID >= IDC_DIGIT1 && nID <= IDC_DIGIT9)
        target += char('1' + (nID - IDC_DIGIT1));
    else if (nID == IDC_DIGIT0)
        target += '0';
    else if (nID == IDC_COMMA)
        target += ',';
    else if (nID == IDC_BACK && !target.IsEmpty())
        target = target.Left(target.GetLength() - 1);
    else if (nID == IDC_DELETE)
        target.Empty();
    // Takes back the character just appended to a full text; a target that came in too long is cut
    // by whichever key is pressed.
    if (target.GetLength() > m_nMaxLength)
        target = target.Left(m_nMaxLength);
    return TRUE;
}
