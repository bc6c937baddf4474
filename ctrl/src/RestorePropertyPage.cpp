/*
 * A property page that destroys its listed combo boxes and edit fields when it is left and
 * recreates them when it is shown again. Holder objects keep each control's style, font, place and
 * contents in between. This takes effect only when s_dwOSMajorVersion is 4; otherwise the lists
 * stay empty and the page behaves normally. The lists must be set before the first data exchange,
 * which attaches the holders to the dialog's controls.
 */
#include "ctrl/RestorePropertyPage.h"

IMPLEMENT_DYNCREATE(CRestorePropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CRestorePropertyPage, CPropertyPage)
END_MESSAGE_MAP()

DWORD CRestorePropertyPage::s_dwOSMajorVersion = 5;

CRestorePropertyPage::CRestorePropertyPage() = default;

CRestorePropertyPage::CRestorePropertyPage(UINT nIDTemplate) : CPropertyPage(nIDTemplate) {}

CRestorePropertyPage::~CRestorePropertyPage()
{
    delete[] m_pComboHolders;
    delete[] m_pEditHolders;
}

// Overwrites the pointers without freeing them, so it belongs before any list has been set.
void CRestorePropertyPage::InitMemberVar()
{
    m_bActive = 1;
    m_pComboHolders = nullptr;
    m_nComboCount = 0;
    m_pEditHolders = nullptr;
    m_nEditCount = 0;
}

// Copies the ids, so the caller's array need not outlive the call. An empty or null list leaves
// the present one in place.
void CRestorePropertyPage::SetComboBoxID(int* ids, int count)
{
    if (count <= 0 || !ids || s_dwOSMajorVersion != 4)
        return;
    delete[] m_pComboHolders; // a second list replaces the first
    m_pComboHolders = new CComboHolder[size_t(count)];
    m_nComboCount = count;
    for (int i = 0; i < count; ++i)
        m_pComboHolders[i].m_nID = ids[i];
}

void CRestorePropertyPage::SetEditID(int* ids, int count)
{
    if (count <= 0 || !ids || s_dwOSMajorVersion != 4)
        return;
    delete[] m_pEditHolders;
    m_pEditHolders = new CEditHolder[size_t(count)];
    m_nEditCount = count;
    for (int i = 0; i < count; ++i)
        m_pEditHolders[i].m_nID = ids[i];
}

void CRestorePropertyPage::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // While the page is inactive its listed controls do not exist, and DDX_Control would fail to
    // find them.
    if (m_bActive != 1)
        return;
    for (int i = 0; i < m_nComboCount; ++i)
        DDX_Control(pDX, m_pComboHolders[i].m_nID, m_pComboHolders[i]);
    for (int i = 0; i < m_nEditCount; ++i)
        DDX_Control(pDX, m_pEditHolders[i].m_nID, m_pEditHolders[i]);
}

BOOL CRestorePropertyPage::OnSetActive()
{
    // The base class may run a data exchange here, before the controls are back. That is why
    // m_bActive becomes 1 only at the end.
    CPropertyPage::OnSetActive();
    for (int i = 0; i < m_nComboCount; ++i)
        if (!m_pComboHolders[i].m_hWnd)
            RestoreCombo(m_pComboHolders[i]);
    for (int i = 0; i < m_nEditCount; ++i)
        if (!m_pEditHolders[i].m_hWnd)
            RestoreEdit(m_pEditHolders[i]);
    m_bActive = 1;
    return TRUE;
}

BOOL CRestorePropertyPage::OnKillActive()
{
    // Must precede the saving, because the base class exchanges data with controls that are
    // destroyed below.
    CPropertyPage::OnKillActive(); // the page can be left whatever its own check says
    for (int i = 0; i < m_nComboCount; ++i)
        if (m_pComboHolders[i].m_hWnd)
            SaveCombo(m_pComboHolders[i]);
    for (int i = 0; i < m_nEditCount; ++i)
        if (m_pEditHolders[i].m_hWnd)
            SaveEdit(m_pEditHolders[i]);
    m_bActive = 0;
    return TRUE;
}

void CRestorePropertyPage::SaveCombo(CComboHolder& c)
{
    c.m_dwStyle = c.GetStyle();
    c.m_dwExStyle = c.GetExStyle();
    c.m_hFont = reinterpret_cast<HFONT>(c.SendMessage(WM_GETFONT));
    c.GetClientRect(&c.m_rect);
    // Converts to page coordinates, which the later CreateEx needs for a child window.
    c.MapWindowPoints(this, &c.m_rect);
    CRect dropped;
    c.GetDroppedControlRect(&dropped);
    // The height given when a combo box is created includes its list, so the bottom comes from the
    // dropped size: top 20 and a list area 100 high give 123.
    c.m_rect.bottom = c.m_rect.top + dropped.Height() + 3;
    c.m_nCurSel = c.GetCurSel();
    // GetCount returns -1 on error, which is treated as an empty list.
    c.m_nCount = std::max(c.GetCount(), 0);
    delete[] c.m_pTexts;
    c.m_pTexts = c.m_nCount ? new CString[size_t(c.m_nCount)] : nullptr;
    for (int i = 0; i < c.m_nCount; ++i)
        c.GetLBText(i, c.m_pTexts[i]);
    c.DestroyWindow();
}

void CRestorePropertyPage::SaveEdit(CEditHolder& e)
{
    e.m_dwStyle = e.GetStyle();
    e.m_dwExStyle = e.GetExStyle();
    e.m_hFont = reinterpret_cast<HFONT>(e.SendMessage(WM_GETFONT));
    e.GetClientRect(&e.m_rect);
    // The client area leaves out the sunken edge, 2 pixels on each side. A client area of 100 by
    // 20 at (52, 32) becomes 104 by 24 at (50, 30) after the shift below.
    if (e.m_dwExStyle & WS_EX_CLIENTEDGE)
    {
        e.m_rect.right += 4;
        e.m_rect.bottom += 4;
    }
    e.MapWindowPoints(this, &e.m_rect);
    e.m_rect.OffsetRect(-2, -2);
    e.GetWindowText(e.m_text);
    e.DestroyWindow();
}

void CRestorePropertyPage::RestoreCombo(CComboHolder& c)
{
    // On failure the saved texts are kept and the holder has no window, so the next activation
    // tries again.
    if (!c.CreateEx(c.m_dwExStyle, "COMBOBOX", "", c.m_dwStyle | WS_VSCROLL, c.m_rect, this,
                    UINT(c.m_nID)))
        return;
    // Only the font's handle was saved, so the font itself must have stayed alive in the meantime.
    c.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(c.m_hFont), FALSE);
    for (int i = 0; i < c.m_nCount; ++i)
        c.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LPCTSTR(c.m_pTexts[i])));
    // The index is valid only once the strings are back; a saved -1 leaves nothing selected.
    c.SetCurSel(c.m_nCurSel);
    delete[] c.m_pTexts;
    c.m_pTexts = nullptr;
}

void CRestorePropertyPage::RestoreEdit(CEditHolder& e)
{
    if (!e.CreateEx(e.m_dwExStyle, "EDIT", "", e.m_dwStyle, e.m_rect, this, UINT(e.m_nID)))
        return;
    e.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(e.m_hFont), FALSE);
    e.SetWindowText(e.m_text);
}
