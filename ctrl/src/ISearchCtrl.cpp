/*
 * Search window with a painted header and footer, a list of results between them and an ISCTime
 * for the date and time. OnCreate builds the list and the time control from the skin that Create
 * copied, and Destroy takes them down again. A selection made by the user in the list and the
 * messages of the time control reach the parent through the same WM_CTRL_ISEARCH, told apart by
 * their code. Rows carry a data value given by the caller, and that value, not the row number, is
 * what the parent receives.
 */
#include "ctrl/ISearchCtrl.h"

#include "ctrl/CtrlMessages.h"
#include "ctrl/Image.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CISearchCtrl, CGenericWnd)
ON_WM_ERASEBKGND()
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_SIZE()
ON_MESSAGE(WM_CTRL_ISEARCH, OnISMsg)
END_MESSAGE_MAP()

CISearchCtrl::CISearchCtrl() = default;

CISearchCtrl::~CISearchCtrl()
{
    Destroy();
}

void CISearchCtrl::Destroy()
{
    // The window goes first and takes the child windows with it; then the objects are deleted. The
    // list only borrows m_font through SetFont, so the font must outlive the list window.
    CGenericWnd::Destroy();
    delete m_pList;
    m_pList = nullptr;
    m_font.DeleteObject();
    delete m_pTime;
    m_pTime = nullptr;
}

BOOL CISearchCtrl::Create(const tagISCREATESTRUCT* pInfo, const CRect& rect, CImage* pFrame,
                          CImage* pButtons, const TIME_ZONE_INFORMATION* pZone, CWnd* pParent)
{
    Destroy();
    if (!pInfo)
        return FALSE;
    // Copied before the window is made, since OnCreate reads it while CGenericWnd::Create is still
    // running. The window is created without WS_VISIBLE, so the caller has to show it.
    m_info = *pInfo;
    for (auto& title : m_info.aszColumnTitle)
        title[sizeof title - 1] = 0;
    m_info.szListFace[sizeof m_info.szListFace - 1] = 0;
    m_pFrame = pFrame;
    m_pButtons = pButtons;
    m_pZone = pZone;
    RECT rc = rect;
    return CGenericWnd::Create("INDEXSEARCH", "Index Search", WS_CHILD, 0,
                               ::GetSysColor(COLOR_ACTIVEBORDER), &rc, pParent);
}

int CISearchCtrl::OnCreate(LPCREATESTRUCT cs)
{
    if (Default() == -1)
        return -1;
    CRect client;
    GetClientRect(&client);
    CreateList(client);
    m_pTime = new ISCTime;
    m_pTime->Create(&m_info.time, m_pFrame, m_pButtons, m_pZone, this);
    return 0;
}

void CISearchCtrl::CreateList(const CRect& rect)
{
    m_font.CreateFont(m_info.nListFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                      m_info.szListFace);
    CRect rc = rect;
    rc.top = m_info.nHeaderHeight;
    rc.bottom -= m_info.nFooterHeight;
    m_pList = new CListCtrl;
    // The list has no header of its own, because DrawListText paints the column titles onto the
    // header area of this window.
    m_pList->Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | LVS_NOCOLUMNHEADER | LVS_ALIGNLEFT |
                        LVS_SHOWSELALWAYS | LVS_SINGLESEL | LVS_REPORT,
                    rc, this, LIST_ID);
    m_pList->SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    m_pList->SetFont(&m_font, FALSE);
    m_pList->SetBkColor(m_info.clrListBack);
    m_pList->SetTextBkColor(m_info.clrListBack);
    m_pList->SetTextColor(m_info.clrListText);
    // The first column of width 0 ends the columns: widths 80, 120, 0, 50 give two. DrawListText
    // stops by the same rule, which keeps titles and columns in step.
    for (int i = 0; i < COLUMNS && m_info.anColumnWidth[i] != 0; ++i)
        m_pList->InsertColumn(i, m_info.aszColumnTitle[i], LVCFMT_LEFT, m_info.anColumnWidth[i]);
}

void CISearchCtrl::OnSize(UINT nType, int cx, int cy)
{
    Default();
    if (m_pList && m_pList->m_hWnd)
    {
        CRect rc;
        m_pList->GetWindowRect(&rc);
        ScreenToClient(&rc);
        // The list keeps its position and takes the full width and the height between header and
        // footer. With a header of 40 and a footer of 30, a client height of 300 leaves 230, and a
        // height of 50 would give -20 and is raised to 0.
        m_pList->MoveWindow(
            rc.left, rc.top, cx,
            std::max(cy - int(m_info.nHeaderHeight) - int(m_info.nFooterHeight), 0));
    }
}

void CISearchCtrl::DrawBG(CDC* pDC)
{
    if (!m_pFrame)
        return;
    CRect client;
    GetClientRect(&client);
    const LONG* h = m_info.anHeaderTile;
    const LONG* f = m_info.anFooterTile;
    // The first two values of a tile array are its place in the image and the third is its width.
    // A width of 0 draws nothing, as x would not advance.
    for (int x = 0; h[2] > 0 && x < client.Width(); x += h[2])
        m_pFrame->Draw(x, 0, h[0], h[1], h[2], m_info.nHeaderHeight, pDC);
    for (int x = 0; f[2] > 0 && x < client.Width(); x += f[2])
        m_pFrame->Draw(x, client.Height() - m_info.nFooterHeight, f[0], f[1], f[2],
                       m_info.nFooterHeight, pDC);
}

void CISearchCtrl::DrawListText(CDC* pDC)
{
    CFont* pOld = pDC->SelectObject(&m_font);
    pDC->SetBkMode(TRANSPARENT);
    int x = 0;
    // Sets the titles near the bottom of the header: a header of 40 and a font height of 12 put
    // them at 22.
    const int y = m_info.nHeaderHeight - m_info.nListFontHeight - 6;
    for (int i = 0; i < COLUMNS && m_info.anColumnWidth[i] != 0; ++i)
    {
        // The shadow goes first, one pixel right and down, so that the title itself lies on top of
        // it.
        pDC->SetTextColor(m_info.clrTitleShadow);
        pDC->TextOut(x + 1, y + 1, m_info.aszColumnTitle[i]);
        pDC->SetTextColor(m_info.clrTitle);
        pDC->TextOut(x, y, m_info.aszColumnTitle[i]);
        x += m_info.anColumnWidth[i];
    }
    pDC->SelectObject(pOld);
}

void CISearchCtrl::OnPaint()
{
    CPaintDC dc(this);
    DrawBG(&dc);
    DrawListText(&dc);
}

int CISearchCtrl::AddItem(const CString* pTexts, int nCount, DWORD_PTR dwData)
{
    if (!m_pList || !pTexts || nCount <= 0)
        return -1;
    const int row = m_pList->InsertItem(m_pList->GetItemCount(), pTexts[0]);
    // Cells after the first stay empty when their text is "0"; the first column shows its text as
    // it is.
    for (int i = 1; i < nCount; ++i)
        if (pTexts[i] != "0")
            m_pList->SetItemText(row, i, pTexts[i]);
    m_pList->SetItemData(row, dwData);
    return -1;
}

CString CISearchCtrl::GetItemText(int nRow, int nColumn) const
{
    return m_pList ? m_pList->GetItemText(nRow, nColumn) : CString();
}

void CISearchCtrl::ClearItem()
{
    if (m_pList)
        m_pList->DeleteAllItems();
}

int CISearchCtrl::ShowList(BOOL bShow)
{
    if (!m_pList)
        return 0;
    m_pList->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    return 1;
}

// Gives the data value of the selected row, cut to an int. Since -1 means no selection, callers
// should not use it as data.
int CISearchCtrl::GetSelectedItem() const
{
    if (!m_pList)
        return -1;
    const int row = m_pList->GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? -1 : int(m_pList->GetItemData(row));
}

void CISearchCtrl::Notify(int nCode, LPARAM lParam)
{
    if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_CTRL_ISEARCH, WPARAM(nCode), lParam);
}

// Selects a row from code. The parent hears of it only if bNotify is set, and then even when the
// row was selected already. A row outside the list, which includes row 0 of an empty one, returns
// 0 and leaves the selection alone.
int CISearchCtrl::SelectItem(int nRow, BOOL bNotify)
{
    if (!m_pList || nRow < 0 || nRow >= m_pList->GetItemCount())
        return 0;
    // SetItemState sends LVN_ITEMCHANGED before it returns. The flag makes OnNotify ignore it, so
    // the parent does not get a second message, or one that bNotify was meant to hold back.
    m_bSelecting = TRUE;
    // One row at a time: the previous selection goes first.
    for (int row = 0; row < m_pList->GetItemCount(); ++row)
        if (row != nRow && m_pList->GetItemState(row, LVIS_SELECTED))
            m_pList->SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_pList->SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_bSelecting = FALSE;
    ScrollRowToTop(nRow);
    if (bNotify)
        Notify(ISN_ITEMSELECTED, LPARAM(m_pList->GetItemData(nRow)));
    return 1;
}

void CISearchCtrl::ScrollRowToTop(int nRow)
{
    // By the row's distance below the top row shown: the list stops at its last page itself.
    CRect row, top;
    if (!m_pList->GetItemRect(nRow, &row, LVIR_BOUNDS) ||
        !m_pList->GetItemRect(m_pList->GetTopIndex(), &top, LVIR_BOUNDS))
        return;
    // In report view the distance is in pixels: with rows of 17, bringing row 10 to the top when
    // row 3 is there scrolls by 7 * 17 = 119. A row above the top one gives a negative distance
    // and scrolls back.
    m_pList->Scroll(CSize(0, row.top - top.top));
}

int CISearchCtrl::SetListFirst(BOOL bNotify)
{
    return SelectItem(0, bNotify);
}

// An empty list gives row -1, which SelectItem refuses.
int CISearchCtrl::SetListLast(BOOL bNotify)
{
    return m_pList ? SelectItem(m_pList->GetItemCount() - 1, bNotify) : 0;
}

// Takes the first row with this value if several have it, and does not tell the parent.
int CISearchCtrl::SelectItemWithData(DWORD_PTR dwData)
{
    if (!m_pList)
        return 0;
    for (int row = 0; row < m_pList->GetItemCount(); ++row)
        if (m_pList->GetItemData(row) == dwData)
            return SelectItem(row, FALSE);
    return 0;
}

BOOL CISearchCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr && hdr->idFrom == LIST_ID && hdr->code == LVN_ITEMCHANGED && !m_bSelecting)
    {
        const NMLISTVIEW* nm = reinterpret_cast<const NMLISTVIEW*>(lParam);
        // Reports only a row that becomes selected. The row losing the selection and mere changes
        // of focus send LVN_ITEMCHANGED too and are passed over.
        if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED))
            Notify(ISN_ITEMSELECTED, LPARAM(m_pList->GetItemData(nm->iItem)));
    }
    return CGenericWnd::OnNotify(wParam, lParam, pResult);
}

int CISearchCtrl::SetDate(UINT nYear, UINT nMonth, UINT nDay)
{
    return m_hWnd && m_pTime ? m_pTime->SetDate(nYear, nMonth, nDay) : 0;
}

int CISearchCtrl::SetTime(int nHour, int nMinute)
{
    return m_hWnd && m_pTime ? m_pTime->SetTime(nHour, nMinute) : 0;
}

tagCALDATE CISearchCtrl::GetDate() const
{
    return m_pTime ? m_pTime->GetDate() : tagCALDATE{};
}

// Minutes since midnight, so 13:30 gives 810; without a time control the result is 0, the same as
// midnight.
int CISearchCtrl::GetCurrentMin() const
{
    return m_pTime ? m_pTime->GetHour() * 60 + m_pTime->GetMinute() : 0;
}

int CISearchCtrl::CopyDateMark(const CDatePicker* pPicker)
{
    return m_pTime ? m_pTime->CopyDateMark(pPicker) : 0;
}

int CISearchCtrl::AddDateMark(UINT nYear, UINT nMonth, UINT nDay)
{
    return m_pTime ? m_pTime->AddDateMark(nYear, nMonth, nDay) : 0;
}

int CISearchCtrl::ClearDateMark()
{
    return m_pTime ? m_pTime->ClearDateMark() : 0;
}

int CISearchCtrl::SetDSTMode(const tagDSTSTRUCT* pDST, BOOL bRepaint)
{
    if (m_pTime)
    {
        m_pTime->SetDSTMode(pDST);
        if (bRepaint && m_pTime->m_hWnd)
            m_pTime->Invalidate(FALSE);
    }
    return 0;
}

// The time control sends its messages to its parent, which is this window. They are passed up with
// code and value unchanged, so the owner deals with one window only.
LRESULT CISearchCtrl::OnISMsg(WPARAM wParam, LPARAM lParam)
{
    Notify(int(wParam), lParam);
    return 0;
}
