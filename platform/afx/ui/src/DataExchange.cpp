/*
 * Moves data between dialog controls and variables, in the direction set by m_bSaveAndValidate:
 * true reads the controls, false fills them. UpdateData builds the CDataExchange and runs
 * DoDataExchange, whose DDX calls copy and whose DDV calls check. The first failure goes through
 * Fail, whose exception skips the rest and makes UpdateData return FALSE; variables stored before
 * it keep their new values. A DDV call belongs right after the DDX call of its control, since both
 * rely on m_idLastControl.
 */
#include "afx/AfxWin.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Thrown by Fail, caught by UpdateData.
struct ExchangeFailed
{
};

CString TextOf(HWND h)
{
    CString s;
    CWnd::FromHandle(h)->GetWindowText(s);
    return s;
}

template <class T> void DdxNumber(CDataExchange* pDX, int nIDC, T& value, const char* fmt)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        CString s = TextOf(h);
        const char* text = s;
        char* end = nullptr;
        long double v = std::strtold(text, &end);
        while (end && *end == ' ')
            ++end;
        // Parsing has to start at the first character and use up the text, apart from trailing
        // spaces: "12 " passes, while "12x" stops at the x and is refused. The variable is
        // untouched on refusal.
        if (end == text || (end && *end))
        {
            AfxMessageBox("Please enter a number.", MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        value = T(v);
    }
    else
    {
        // Integers are widened to 64 bits so that one format serves each signedness; fmt must
        // match the branch taken: %lld, %llu or a double format.
        char buf[64];
        if constexpr (std::is_floating_point_v<T>)
            std::snprintf(buf, sizeof buf, fmt, double(value));
        else if constexpr (std::is_signed_v<T>)
            std::snprintf(buf, sizeof buf, fmt, static_cast<long long>(value));
        else
            std::snprintf(buf, sizeof buf, fmt, static_cast<unsigned long long>(value));
        ::SetWindowTextA(h, buf);
    }
}

} // namespace

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    // Recorded before the test, so that Fail and the DDV calls refer to this control.
    m_idLastControl = nIDC;
    if (!h)
        Fail();
    return h;
}

// Never returns. When saving, the focus moves to the last prepared control, so the user lands on
// the bad entry. Call it only beneath UpdateData, which catches the exception.
void CDataExchange::Fail()
{
    if (m_bSaveAndValidate && m_idLastControl)
        if (HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, m_idLastControl))
            ::SetFocus(h);
    throw ExchangeFailed{};
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    CDataExchange dx(this, bSaveAndValidate);
    try
    {
        DoDataExchange(&dx);
    }
    catch (const ExchangeFailed&)
    {
        return FALSE;
    }
    return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = TextOf(h);
    else
        ::SetWindowTextA(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value)
{
    DdxNumber(pDX, nIDC, value, "%lld");
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value)
{
    DdxNumber(pDX, nIDC, value, "%llu");
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value)
{
    DdxNumber(pDX, nIDC, value, "%lld");
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value)
{
    // Fifteen digits keep 0.1 showing as 0.1, where seventeen would show 0.10000000000000001.
    DdxNumber(pDX, nIDC, value, "%.15g");
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = int(::SendMessage(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(h, BM_SETCHECK, WPARAM(value), 0);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value)
{
    // The group starts at nIDC and runs over the following radio buttons up to the next group.
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND b = h; b; b = ::GetWindow(b, GW_HWNDNEXT), ++index)
    {
        // The first button usually carries WS_GROUP itself, hence the exemption. Each sibling
        // counts, whatever its class, so the control after the group needs WS_GROUP. With the
        // third button checked the value is 2; with none it stays -1.
        if (b != h && (::GetWindowLong(b, GWL_STYLE) & WS_GROUP))
            break;
        if (pDX->m_bSaveAndValidate)
        {
            if (::SendMessage(b, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        }
        else
            ::SendMessage(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = int(::SendMessage(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, CB_SETCURSEL, WPARAM(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = TextOf(h);
    else if (::SendMessage(h, CB_SELECTSTRING, WPARAM(-1),
                           reinterpret_cast<LPARAM>(LPCTSTR(value))) == CB_ERR)
        ::SetWindowTextA(h, value);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index)
{
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        index = int(::SendMessage(h, LB_GETCURSEL, 0, 0));
    else
        ::SendMessage(h, LB_SETCURSEL, WPARAM(index), 0);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl)
{
    // Subclassing happens once: later UpdateData calls, in either direction, find the window
    // attached and leave it alone.
    if (rControl.m_hWnd)
        return;
    HWND h = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(h))
        pDX->Fail();
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal)
{
    // Both limits are allowed: with 1 and 10, only values such as 0 or 11 are refused. DDX has
    // already stored the value by then.
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
    {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Enter an integer between %d and %d.", minVal, maxVal);
        AfxMessageBox(buf, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal)
{
    if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal))
    {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Enter an integer between %u and %u.", minVal, maxVal);
        AfxMessageBox(buf, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars)
{
    // Saving checks the length; filling instead limits typing in the control that the preceding
    // DDX call prepared.
    if (pDX->m_bSaveAndValidate && value.GetLength() > nChars)
    {
        char buf[96];
        std::snprintf(buf, sizeof buf, "Enter no more than %d characters.", nChars);
        AfxMessageBox(buf, MB_ICONEXCLAMATION);
        pDX->Fail();
    }
    else if (!pDX->m_bSaveAndValidate)
        ::SendMessage(::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, pDX->m_idLastControl), EM_LIMITTEXT,
                      WPARAM(nChars), 0);
}
