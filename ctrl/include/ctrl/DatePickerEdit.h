// CDatePickerEdit: the small numeric editor the date picker opens over one part of its date.
// Enter commits, Esc or losing the focus cancels, Up and Down step the value within its limits.
// It posts 0x13A2 (1 commit, 2 cancel; lParam = its window) to the picker.
#pragma once

#include "afx/AfxWin.h"

class CDatePickerEdit : public CEdit
{
public:
    static constexpr UINT ID = 9339;
    enum
    {
        PART_YEAR = 1,
        PART_MONTH = 2,
        PART_DAY = 3
    };
    enum
    {
        DPE_COMMIT = 1,
        DPE_CANCEL = 2
    };

    CDatePickerEdit(int nMin, int nMax, int nValue, int nPart);

    BOOL Create(const RECT& rect, CWnd* pParent, CFont* pFont);
    // The number at the start of the text, clamped into the limits (text that is no number
    // reads as 0).
    int ReadValue() const;
    int GetPart() const { return m_nPart; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowValue(int nValue);
    void Post(int nCode);

    int m_nMin;
    int m_nMax;
    int m_nValue;
    int m_nPart;
};
