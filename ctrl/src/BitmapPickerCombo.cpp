/*
 * Fills a combo box with pictures, each with an optional text, and draws the items itself. An
 * insertion stores the bitmap's address as the item's data and grows the shared item size through
 * SetSize; DrawItem paints the background and OutputBitmap turns the data back into a bitmap. The
 * bitmaps are not copied here, so each must outlive its item.
 */
#include "ctrl/BitmapPickerCombo.h"

#include <algorithm>

namespace
{

// Copies the whole picture to (x, y) through a memory context.
void DrawPicture(CDC* pDC, CBitmap* bitmap, int x, int y)
{
    BITMAP bm{};
    if (!bitmap->GetBitmap(&bm))
        return;
    CDC memory;
    if (!memory.CreateCompatibleDC(pDC))
        return;
    // The bitmap must leave the memory context again, because a bitmap can be selected into one
    // context at a time and the next draw needs it.
    CBitmap* old = memory.SelectObject(bitmap);
    pDC->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

} // namespace

CBitmapPickerCombo::CBitmapPickerCombo() = default;

CBitmapPickerCombo::~CBitmapPickerCombo() = default;

int CBitmapPickerCombo::AddBitmap(const CBitmap* bitmap, const char* string)
{
    return InsertBitmap(GetCount(), bitmap, string);
}

int CBitmapPickerCombo::InsertBitmap(int nIndex, const CBitmap* bitmap, const char* string)
{
    const int result = int(CWnd::SendMessage(CB_INSERTSTRING, WPARAM(nIndex),
                                             reinterpret_cast<LPARAM>(string ? string : "")));
    if (result != CB_ERR && result != CB_ERRSPACE)
    {
        // The address goes in only after a successful insertion, at the index the control
        // returned, which need not be the one asked for.
        SetItemData(result, reinterpret_cast<DWORD_PTR>(bitmap));
        BITMAP bm{};
        if (bitmap && bitmap->GetBitmap(&bm))
            SetSize(bm.bmWidth, bm.bmHeight);
    }
    return result;
}

// The text-only calls of the base class are refused with -1, the value of CB_ERR, as such an item
// would have no bitmap to draw.
int CBitmapPickerCombo::AddString(LPCTSTR)
{
    return -1;
}

int CBitmapPickerCombo::InsertString(int, LPCTSTR)
{
    return -1;
}

int CBitmapPickerCombo::DeleteString(UINT)
{
    return -1;
}

// The size only grows, so the largest width and height seen so far rule every item. Index -1 is
// the selection field; a tallest picture of 16 makes each height 22.
void CBitmapPickerCombo::SetSize(int width, int height)
{
    m_nItemWidth = std::max(m_nItemWidth, width);
    m_nItemHeight = std::max(m_nItemHeight, height);
    for (int i = -1; i < GetCount(); ++i)
        SetItemHeight(i, UINT(m_nItemHeight + 6));
}

void CBitmapPickerCombo::MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    lpMeasureItemStruct->itemWidth = UINT(m_nItemWidth + 2);
    lpMeasureItemStruct->itemHeight = UINT(m_nItemHeight + 2);
}

void CBitmapPickerCombo::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect rc(lpDrawItemStruct->rcItem);
    const UINT action = lpDrawItemStruct->itemAction;
    const bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
    if (!IsWindowEnabled())
    {
        // Pictures only: no highlight, no focus.
        CBrush brush(RGB(192, 192, 192));
        CPen pen(PS_SOLID, 1, RGB(192, 192, 192));
        CBrush* oldBrush = pDC->SelectObject(&brush);
        CPen* oldPen = pDC->SelectObject(&pen);
        OutputBitmap(lpDrawItemStruct, false);
        pDC->SelectObject(oldBrush);
        pDC->SelectObject(oldPen);
        return;
    }
    if (action & (ODA_DRAWENTIRE | ODA_SELECT))
    {
        const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
        CBrush brush(back);
        CPen pen(PS_SOLID, 1, back);
        CBrush* oldBrush = pDC->SelectObject(&brush);
        CPen* oldPen = pDC->SelectObject(&pen);
        pDC->Rectangle(&rc);
        const COLORREF oldBack = pDC->SetBkColor(back);
        const COLORREF oldText =
            pDC->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // OutputBitmap writes the text with the colours set just above, so they are restored only
        // after it.
        OutputBitmap(lpDrawItemStruct, selected);
        pDC->SetTextColor(oldText);
        pDC->SetBkColor(oldBack);
        pDC->SelectObject(oldBrush);
        pDC->SelectObject(oldPen);
    }
    // DrawFocusRect inverts pixels: a second call at the same place removes the frame, so it must
    // run once per focus change.
    if (action & ODA_FOCUS)
        pDC->DrawFocusRect(&rc);
}

void CBitmapPickerCombo::OutputBitmap(LPDRAWITEMSTRUCT lpDrawItemStruct, bool)
{
    const DWORD_PTR data = lpDrawItemStruct->itemData;
    if (!data || data == DWORD_PTR(CB_ERR))
        return;
    auto* bitmap = reinterpret_cast<CBitmap*>(data);
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    CRect rc(lpDrawItemStruct->rcItem);
    CString text;
    // Item -1 stands for an empty selection field; the text then stays empty.
    if (int(lpDrawItemStruct->itemID) != -1)
        GetLBText(int(lpDrawItemStruct->itemID), text);
    if (!text.IsEmpty())
    {
        // The picture at the left, centred on the tallest one; the text after the widest.
        DrawPicture(pDC, bitmap, rc.left + 2, rc.Height() / 2 + rc.top - m_nItemHeight / 2);
        // Two pixels before the widest picture and two after it: with a width of 16 the text
        // starts 20 from the left.
        rc.left += m_nItemWidth + 4;
        pDC->DrawText(text, &rc, DT_VCENTER | DT_SINGLELINE);
        return;
    }
    BITMAP bm{};
    if (!bitmap->GetBitmap(&bm))
        return;
    DrawPicture(pDC, bitmap, rc.left + (rc.Width() - bm.bmWidth) / 2,
                rc.top + (rc.Height() - bm.bmHeight) / 2);
}
