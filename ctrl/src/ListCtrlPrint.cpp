/*
 * Prints a list control as a table, with a title above, column headings and rows in the middle,
 * and the application name and page number below. OnPreparePrinting resets the layout, and
 * OnBeginPrinting then creates the fonts and measures everything on the printer's DC. OnPrint
 * draws one page from those stored measurements and the live list, so the list should not change
 * while a job runs. OnEndPrinting frees the fonts. List widths are in screen pixels and are scaled
 * by m_fRatioX, while margins and rectangles are in printer dots.
 */
#include "ctrl/ListCtrlPrint.h"

#include "lang/LangManager.h"
#include "win/TextField.h"

#include <string>

namespace
{
constexpr int kHeadingLength = 1023; // characters of a column heading read at most
constexpr int kPointsPerInch = 72;

// Puts the numbers in place of the first two "%d" of a language text; the text is never used
// as a format, so a stray % in a translation cannot do harm.
CString PageText(const CString& pattern, int page, int count)
{
    std::string text(static_cast<LPCSTR>(pattern));
    // "Page %d of %d" with 2 and 5 becomes "Page 2 of 5". The inserted digits never contain the
    // marker, so the second search finds the next one; a text with fewer markers just drops the
    // remaining numbers.
    for (int value : {page, count})
    {
        const size_t at = text.find("%d");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, std::to_string(value));
    }
    return text.c_str();
}
} // namespace

BOOL CListCtrlPrint::OnPreparePrinting(CPrintInfo*)
{
    m_fRatioX = 0;
    m_rcHeader = m_rcFooter = m_rcBody = m_rcPage = m_rcPaper = CRect(0, 0, 0, 0);
    m_pTitleFont = m_pPageFont = m_pHeadingFont = m_pRowFont = nullptr;
    m_nTitleW = m_nTitleH = m_nPageW = m_nPageH = m_nRowW = m_nRowH = 0;
    m_nColumns = m_nRowsPerPage = m_nPageCount = m_nRowCount = 0;
    std::fill(std::begin(m_anColumnOrder), std::end(m_anColumnOrder), 0);
    // Margins are in printer dots, so their size on paper depends on the resolution: 200 dots are
    // a third of an inch at 600 dpi.
    m_nMarginLeft = 200;
    m_nMarginRight = 200;
    m_nMarginTop = 150;
    m_nMarginBottom = 150;
    m_nHeadLines = 2;
    m_nFootLines = 2;
    return TRUE;
}

// Starts from the list's own font, so an empty face keeps the list's typeface and character set.
// The caller owns the returned font; those made by OnBeginPrinting are freed in DeleteFonts.
CFont* CListCtrlPrint::CreateFont(CDC* pDC, const CString& face, int points, int weight,
                                  BOOL italic)
{
    LOGFONTA lf{};
    // WM_GETFONT returns null when the control uses the system font; the default GUI font stands
    // in then.
    HFONT listFont = m_pList ? reinterpret_cast<HFONT>(m_pList->SendMessage(WM_GETFONT)) : nullptr;
    ::GetObjectA(listFont ? listFont : ::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    // Zero points means the size of the list's font on screen. A height of 16 with 3 of internal
    // leading at 96 dpi gives 13 * 72 / 96 = 9 points.
    if (points == 0 && m_pList)
    {
        CClientDC screen(m_pList);
        HGDIOBJ old =
            screen.SelectObject(listFont ? HGDIOBJ(listFont) : ::GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRIC tm{};
        screen.GetTextMetrics(&tm);
        screen.SelectObject(old);
        const int dpi = screen.GetDeviceCaps(LOGPIXELSY);
        points = dpi ? (tm.tmHeight - tm.tmInternalLeading) * kPointsPerInch / dpi : 9;
    }
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    // A negative height asks for the character height without internal leading, which is what a
    // point size means. 9 points at 600 dpi become -75.
    lf.lfHeight = -(points * pDC->GetDeviceCaps(LOGPIXELSY) / kPointsPerInch);
    lf.lfWidth = 0;
    if (!face.IsEmpty())
        win::SetTextField(lf.lfFaceName, sizeof lf.lfFaceName, face);
    auto* font = new CFont;
    font->CreateFontIndirect(&lf);
    return font;
}

void CListCtrlPrint::GetCharSize(CDC* pDC, CFont* pFont, int& width, int& height)
{
    static const char kSample[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";
    HGDIOBJ old = pDC->SelectObject(pFont->m_hObject);
    const CSize size = pDC->GetTextExtent(kSample, 52);
    pDC->SelectObject(old);
    width = size.cx / 52;
    height = size.cy;
}

// HORZRES and VERTRES give the printable area in dots, so the origin is its corner and not the
// edge of the sheet.
void CListCtrlPrint::GetPaperRect(CDC* pDC)
{
    m_rcPaper.SetRect(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
}

void CListCtrlPrint::GetPageRect()
{
    m_rcPage.SetRect(m_rcPaper.left + m_nMarginLeft, m_rcPaper.top + m_nMarginTop,
                     m_rcPaper.right - m_nMarginRight, m_rcPaper.bottom - m_nMarginBottom);
}

void CListCtrlPrint::GetHeaderRect()
{
    m_rcHeader = m_rcPage;
    m_rcHeader.bottom = m_rcHeader.top + m_nTitleH * m_nHeadLines;
}

void CListCtrlPrint::GetFooterRect()
{
    m_rcFooter = m_rcPage;
    m_rcFooter.top = m_rcFooter.bottom - m_nPageH * m_nFootLines;
}

// The body is what the header and footer leave of the page, so both must be computed first. With a
// page from 150 to 6450, a header of 200 and a footer of 166, it runs from 350 to 6284.
void CListCtrlPrint::GetBodyRect()
{
    m_rcBody = m_rcPage;
    m_rcBody.top += m_rcHeader.Height();
    m_rcBody.bottom -= m_rcFooter.Height();
}

void CListCtrlPrint::GetTextRatioX(CDC* pDC)
{
    // The devices' horizontal resolutions: what the digitiser aspects of their fonts stand for.
    CClientDC screen(m_pList);
    const int screenDpi = screen.GetDeviceCaps(LOGPIXELSX);
    // A 600 dpi printer and a 96 dpi screen give 6.25, so a 100 pixel column keeps its width in
    // inches on paper.
    m_fRatioX = screenDpi > 0 ? float(pDC->GetDeviceCaps(LOGPIXELSX)) / float(screenDpi) : 1.0f;
}

int CListCtrlPrint::GetRowCount() const
{
    return m_pList ? m_pList->GetItemCount() : 0;
}

int CListCtrlPrint::GetPageColumns() const
{
    int count = 0;
    LVCOLUMN column{};
    column.mask = LVCF_WIDTH;
    // GetColumn fails past the last column, which ends the count. Columns beyond kMaxColumns are
    // not printed.
    while (m_pList && count < kMaxColumns && m_pList->GetColumn(count, &column))
        ++count;
    return count;
}

int CListCtrlPrint::GetPageRows() const
{
    if (m_nRowH <= 0)
        return 1;
    // A body too small for a heading and a row still prints one row a page.
    return std::max(1, (m_rcBody.Height() - m_nRowH) / m_nRowH);
}

int CListCtrlPrint::GetColumnWidth(int column) const
{
    // The 8 extra pixels are added before scaling, so the gap between columns grows with the
    // resolution too.
    return int(float(m_pList->GetColumnWidth(m_anColumnOrder[column]) + 8) * m_fRatioX);
}

CString CListCtrlPrint::GetColumnHeading(int column) const
{
    // The zeroed buffer makes the heading empty if the column cannot be read.
    char text[kHeadingLength + 1] = {};
    LVCOLUMN info{};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = sizeof text;
    m_pList->GetColumn(m_anColumnOrder[column], &info);
    return text;
}

// Returns 0 for centred, 1 for right and -1 for left aligned columns. The mask keeps the two
// alignment bits and drops other format flags.
int CListCtrlPrint::GetColumnFormat(int column) const
{
    LVCOLUMN info{};
    info.mask = LVCF_FMT;
    m_pList->GetColumn(m_anColumnOrder[column], &info);
    if ((info.fmt & 3) == LVCFMT_CENTER)
        return 0;
    if ((info.fmt & 3) == LVCFMT_RIGHT)
        return 1;
    return -1;
}

CRect CListCtrlPrint::GetColumnRect(int column) const
{
    int sum = 0;
    for (int i = 0; i < column; ++i)
        sum += GetColumnWidth(i);
    CRect rc;
    rc.left = m_rcBody.left + sum + int(m_fRatioX * 5);
    // The right edge is cut at the body. A column that starts beyond it gets a right edge left of
    // its left one, which the drawing loops recognise as empty and skip.
    rc.right = std::min(int(m_rcBody.right), int(m_rcBody.left + sum + GetColumnWidth(column)));
    rc.top = m_rcBody.top - 30;
    rc.bottom = rc.top + m_nRowH;
    return rc;
}

CRect CListCtrlPrint::GetCellRect(int row, int column) const
{
    CRect rc = GetColumnRect(column);
    // The first row starts one row height below the body's top, under the headings. The remainder
    // restarts the count on every page: with 78 rows a page, row 80 is drawn in slot 2.
    rc.top = m_rcBody.top + m_nRowH + m_nRowH * (row % m_nRowsPerPage);
    rc.bottom = rc.top + m_nRowH;
    return rc;
}

// The order matters: the fonts give the character sizes, these give the header and footer heights,
// the body is what remains, and the rows per page follow from the body.
void CListCtrlPrint::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    DeleteFonts();
    // The list's own face: the station has no separate menu font.
    const CString face;
    m_pTitleFont = CreateFont(pDC, face, 12, FW_BOLD, FALSE);
    m_pPageFont = CreateFont(pDC, face, 10, FW_NORMAL, FALSE);
    m_pHeadingFont = CreateFont(pDC, face, 9, FW_BOLD, FALSE);
    m_pRowFont = CreateFont(pDC, face, 9, FW_NORMAL, FALSE);
    GetCharSize(pDC, m_pTitleFont, m_nTitleW, m_nTitleH);
    GetCharSize(pDC, m_pPageFont, m_nPageW, m_nPageH);
    GetCharSize(pDC, m_pRowFont, m_nRowW, m_nRowH);
    GetPaperRect(pDC);
    GetPageRect();
    GetHeaderRect();
    GetFooterRect();
    GetBodyRect();
    GetTextRatioX(pDC);
    m_nRowCount = GetRowCount();
    m_nColumns = GetPageColumns();
    m_nRowsPerPage = GetPageRows();
    // Rounds up so that a partly filled last page counts: 200 rows at 78 a page give (200 + 77) /
    // 78 = 3 pages.
    m_nPageCount = (m_nRowCount + m_nRowsPerPage - 1) / m_nRowsPerPage;
    for (int i = 0; i < m_nColumns; ++i)
        m_anColumnOrder[i] = i; // the list keeps its columns in their display order
    pInfo->SetMaxPage(UINT(m_nPageCount));
}

void CListCtrlPrint::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    PrintHeader(pDC, pInfo);
    PrintBody(pDC, pInfo);
    PrintFooter(pDC, pInfo);
}

// Nulling the pointers lets this run again without deleting twice; both OnBeginPrinting and
// OnEndPrinting call it.
void CListCtrlPrint::DeleteFonts()
{
    for (CFont** font : {&m_pTitleFont, &m_pPageFont, &m_pHeadingFont, &m_pRowFont})
    {
        delete *font;
        *font = nullptr;
    }
}

void CListCtrlPrint::OnEndPrinting(CDC*, CPrintInfo*)
{
    DeleteFonts();
}

void CListCtrlPrint::PrintHeader(CDC* pDC, CPrintInfo*)
{
    HGDIOBJ old = pDC->SelectObject(m_pTitleFont->m_hObject);
    const int top = m_rcHeader.top + m_nTitleH * 3 / 2;
    pDC->FillSolidRect(m_rcHeader.left, top, m_rcHeader.Width(), 15, RGB(0, 0, 0));
    CRect rc = m_rcHeader;
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    pDC->DrawText(m_strDocTitle, &rc, DT_BOTTOM | DT_SINGLELINE | DT_PATH_ELLIPSIS);
    pDC->SelectObject(old);
}

void CListCtrlPrint::DrawRow(CDC* pDC, int row)
{
    for (int i = 0; i < m_nColumns; ++i)
    {
        CRect rc = GetCellRect(row, i);
        if (rc.IsRectEmpty())
            continue;
        UINT format = DT_END_ELLIPSIS | DT_VCENTER | DT_SINGLELINE;
        const int kind = GetColumnFormat(i);
        if (kind == 0)
            format |= DT_CENTER;
        else if (kind == 1)
            format |= DT_RIGHT;
        pDC->DrawText(m_pList->GetItemText(row, m_anColumnOrder[i]), &rc, format);
    }
}

void CListCtrlPrint::PrintBody(CDC* pDC, CPrintInfo* pInfo)
{
    const int page = int(pInfo->m_nCurPage);
    HGDIOBJ old = pDC->SelectObject(m_pHeadingFont->m_hObject);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    for (int i = 0; i < m_nColumns; ++i)
    {
        CRect rc = GetColumnRect(i);
        if (!rc.IsRectEmpty())
            pDC->DrawText(GetColumnHeading(i), &rc, DT_VCENTER | DT_SINGLELINE);
    }
    if (m_nColumns > 0)
    {
        // Puts the rule halfway between the bottom of the headings and the top of the first row.
        // With the body at 350 and rows of 75, these are 395 and 425, so the rule starts at 410.
        const int top = (GetColumnRect(0).bottom + GetCellRect(0, 0).top) / 2;
        pDC->FillSolidRect(m_rcHeader.left, top, m_rcHeader.Width(), 5, RGB(0, 0, 0));
    }
    pDC->SelectObject(m_pRowFont->m_hObject);
    // Pages count from 1. With 78 rows a page, page 2 prints rows 78 to 155, and page 3 of a 200
    // row list stops after row 199.
    const int last = std::min(m_nRowCount, page * m_nRowsPerPage);
    for (int row = (page - 1) * m_nRowsPerPage; row < last; ++row)
        DrawRow(pDC, row);
    pDC->SelectObject(old);
}

void CListCtrlPrint::PrintFooter(CDC* pDC, CPrintInfo* pInfo)
{
    pDC->FillSolidRect(m_rcFooter.left, m_rcFooter.top + m_nTitleH / 2, m_rcFooter.Width(), 5,
                       RGB(0, 0, 0));
    // Both texts share the last line of the footer, the application name on the left and the page
    // number on the right.
    CRect rc(m_rcFooter.left, m_rcFooter.bottom - m_nPageH, m_rcFooter.right, m_rcFooter.bottom);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    // The DC's own font is kept from this first selection and put back at the end, because the
    // fonts selected here are deleted later.
    HGDIOBJ old = pDC->SelectObject(m_pHeadingFont->m_hObject);
    pDC->DrawText(m_strAppName, &rc, DT_SINGLELINE | DT_BOTTOM);
    pDC->SelectObject(m_pPageFont->m_hObject);
    pDC->DrawText(
        PageText(CLangManager::LoadString("_IDS_PRINT_PAGE"), int(pInfo->m_nCurPage), m_nPageCount),
        &rc, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
    pDC->SelectObject(old);
}
