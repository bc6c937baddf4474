// CPasswordKeypad: the numeric keypad of the setup password dialog and the password setup page.
// Its keys edit the text it targets (none until a field has had the focus); a text never grows
// beyond the longest one its field takes. User-interface thread.
#pragma once

#include "afx/String.h"
#include "win/WinTypes.h"

class CPasswordKeypad
{
public:
    // The keys' control ids, alike in both windows.
    enum
    {
        IDC_DIGIT1 = 1327, // 1327..1335: digits 1 to 9
        IDC_DIGIT9 = 1335,
        IDC_DELETE = 1340,
        IDC_BACK = 1341,
        IDC_COMMA = 1342,
        IDC_DIGIT0 = 1343,
    };
    // Keys in the skin's order: Del, 1 2 3, 4 5 6, 7 8 9, comma 0 back.
    static constexpr int KEYS = 13;

    explicit CPasswordKeypad(int nMaxLength) : m_nMaxLength(nMaxLength) {}

    static BOOL IsKey(UINT nID)
    {
        return (nID >= IDC_DIGIT1 && nID <= IDC_DIGIT9) || (nID >= IDC_DELETE && nID <= IDC_DIGIT0);
    }
    void SetTarget(CString* pTarget) { m_pTarget = pTarget; }
    CString* GetTarget() const { return m_pTarget; }
    // The key's edit of the target: a digit or the comma appended (not beyond the longest text),
    // back removes the last character, Del empties it. FALSE, and nothing changes, without a
    // target or for an id that is no key.
    BOOL Press(UINT nID);

private:
    const int m_nMaxLength;
    CString* m_pTarget = nullptr;
};
