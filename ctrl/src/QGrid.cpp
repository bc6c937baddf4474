/*
 * A small grid window that keeps its cells in one array and paints them itself. Row 0 and column 0
 * are headers; selection covers the cells from row 1 and column 1 on. Create sets up the drawing
 * objects and a 2 by 2 array, which the other methods rely on. A mouse press sets an anchor, moves
 * under capture stretch the selected area from it, and changed cells are redrawn at once. The
 * parent learns of these steps through WM_CTRL_GRID messages.
 */
#include "ctrl/QGrid.h"

#include "ctrl/CtrlMessages.h"

#include "win/TextField.h"

#include <algorithm>
#include <cstring>

BEGIN_MESSAGE_MAP(CQGrid, CGenericWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

CQGrid::CQGrid() = default;

CQGrid::~CQGrid()
{
    CQGrid::Destroy();
}

// The caller owns the returned font and must delete it; a failed creation gives nullptr.
CFont* CQGrid::MakeFont(const CString& face, long height, long width, int bold, int italic,
                        int underline)
{
    auto* font = new CFont;
    if (!font->CreateFont(int(height), int(width), 0, 0, bold ? FW_BOLD : FW_NORMAL, BYTE(italic),
                          BYTE(underline), 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                          CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, face))
    {
        delete font;
        return nullptr;
    }
    return font;
}

BOOL CQGrid::Create(long style, long exStyle, CWnd* pParent)
{
    // Releases what an earlier Create allocated, since the pointers below are overwritten without
    // a check.
    Destroy();
    m_pGridPen = new CPen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
    m_pLightPen = new CPen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    m_pShadowPen = new CPen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    m_pFixedBrush = new CBrush(GetSysColor(COLOR_ACTIVEBORDER));
    m_pNormalBrush = new CBrush(GetSysColor(COLOR_WINDOW));
    m_pSelectedBrush = new CBrush(GetSysColor(COLOR_HIGHLIGHT));
    m_crFixedText = m_crNormalText = GetSysColor(COLOR_WINDOWTEXT);
    m_crSelectedText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_crNormalBk = GetSysColor(COLOR_WINDOW);
    m_crSelectedBk = GetSysColor(COLOR_HIGHLIGHT);
    m_crFixedBk = GetSysColor(COLOR_ACTIVEBORDER);
    m_nCellWidth = 70;
    m_nCellHeight = 15;
    m_nCols = 2;
    m_nRows = 2;
    m_nStyle = QGS_CENTER;
    m_pCellFont = MakeFont("Arial", 12, 0, 0, 0, 0);
    m_pFixedFont = MakeFont("Arial", 12, 0, 0, 0, 0);
    // The trailing parentheses value-initialise the cells, so they start with empty text, no data
    // and no selection.
    m_pCells = new Cell[size_t(m_nCols * m_nRows)]();
    // (-1, -1) stands for no cell here and in the mouse handlers.
    m_ptLastClick = CPoint(-1, -1);
    m_ptDrag = CPoint(-1, -1);
    // The window comes last, so a paint during creation already finds its pens, brushes and cells.
    return CGenericWnd::Create("QGrid", "QGRID", DWORD(style) | WS_CHILD, DWORD(exStyle),
                               GetSysColor(COLOR_WINDOW), nullptr, pParent);
}

void CQGrid::Destroy()
{
    delete m_pGridPen;
    delete m_pLightPen;
    delete m_pShadowPen;
    delete m_pFixedBrush;
    delete m_pNormalBrush;
    delete m_pSelectedBrush;
    delete m_pCellFont;
    delete m_pFixedFont;
    delete[] m_pCells;
    // Clearing the pointers makes a second Destroy harmless, and a null m_pCells is what the other
    // methods test to see whether the grid has cells.
    m_pGridPen = m_pLightPen = m_pShadowPen = nullptr;
    m_pFixedBrush = m_pNormalBrush = m_pSelectedBrush = nullptr;
    m_pCellFont = m_pFixedFont = nullptr;
    m_pCells = nullptr;
}

// Cells lie row after row: with 3 columns, column 2 of row 1 is index 2 + 1 * 3 = 5. Callers get
// nullptr for a position outside the grid or before Create.
CQGrid::Cell* CQGrid::At(int col, int row) const
{
    if (!m_pCells || col < 0 || row < 0 || col >= m_nCols || row >= m_nRows)
        return nullptr;
    return &m_pCells[col + row * m_nCols];
}

BOOL CQGrid::SetSize(int columns, int rows, int redraw)
{
    if (!m_pCells || columns <= 0 || rows <= 0)
        return FALSE;
    // The overlapping top left part moves with its text, data and selection; the rest is dropped.
    // Rows are copied one by one because the row length changes: going from 2 to 3 columns, the
    // start of row 1 moves from index 2 to index 3. The window keeps its size until Resize is
    // called.
    auto* cells = new Cell[size_t(columns) * size_t(rows)]();
    const int keepCols = std::min(columns, m_nCols);
    for (int r = 0; r < std::min(rows, m_nRows); ++r)
        std::copy_n(&m_pCells[r * m_nCols], keepCols, &cells[r * columns]);
    delete[] m_pCells;
    m_pCells = cells;
    m_nCols = columns;
    m_nRows = rows;
    if (redraw && ::IsWindow(m_hWnd))
        Invalidate(FALSE);
    return TRUE;
}

BOOL CQGrid::SetCellSize(CSize size, int redraw)
{
    if (!m_pCells || size.cx <= 0 || size.cy <= 0)
        return FALSE;
    m_nCellWidth = size.cx;
    m_nCellHeight = size.cy;
    if (redraw && ::IsWindow(m_hWnd))
        Invalidate(FALSE);
    return TRUE;
}

BOOL CQGrid::SetCellFont(CString face, long height, long width, int bold, int italic, int underline,
                         int redraw)
{
    // The old font is gone even if the new one fails; the pointer is then null and DrawCellText
    // uses the font already in the DC.
    delete m_pCellFont;
    m_pCellFont = MakeFont(face, height, width, bold, italic & 0xFF, underline & 0xFF);
    if (!m_pCellFont)
        return FALSE;
    if (redraw && ::IsWindow(m_hWnd))
        Invalidate(FALSE);
    return TRUE;
}

BOOL CQGrid::SetFixedCellFont(CString face, long height, long width, int bold, int italic,
                              int underline, int redraw)
{
    // Text is UTF-8 whatever the language, so no code page asks for another character set.
    delete m_pFixedFont;
    m_pFixedFont = MakeFont(face, height, width, bold, italic & 0xFF, underline & 0xFF);
    if (!m_pFixedFont)
        return FALSE;
    if (redraw && ::IsWindow(m_hWnd))
        Invalidate(FALSE);
    return TRUE;
}

BOOL CQGrid::SetItemText(int col, int row, CString text, int redraw)
{
    Cell* cell = At(col, row);
    if (!cell)
        return FALSE;
    const std::string s(static_cast<LPCSTR>(text));
    // One byte of the buffer is held back for the terminating null, so longer text is cut.
    const size_t n = win::FitUtf8(s, kTextSize - 1);
    std::memcpy(cell->szText, s.data(), n);
    cell->szText[n] = 0;
    if (redraw && ::IsWindow(m_hWnd))
        DrawNow(col, row);
    return TRUE;
}

BOOL CQGrid::GetItemText(int col, int row, CString& text) const
{
    const Cell* cell = At(col, row);
    if (!cell)
        return FALSE;
    text = cell->szText;
    return TRUE;
}

long CQGrid::GetItemData(int col, int row) const
{
    // A result of 0 can mean either a stored 0 or a position outside the grid.
    const Cell* cell = At(col, row);
    return cell ? cell->lData : 0;
}

void* CQGrid::GetItemDataPtr(int col, int row) const
{
    const Cell* cell = At(col, row);
    return cell ? cell->pData : nullptr;
}

BOOL CQGrid::SetItemData(int col, int row, long value)
{
    Cell* cell = At(col, row);
    if (!cell)
        return FALSE;
    cell->lData = value;
    return TRUE;
}

BOOL CQGrid::SetItemDataPtr(int col, int row, void* value)
{
    Cell* cell = At(col, row);
    if (!cell)
        return FALSE;
    // Only the pointer is kept. Destroy and SetSize do not free what it points to, so that stays
    // with the caller.
    cell->pData = value;
    return TRUE;
}

BOOL CQGrid::ModifyStyle(long remove, long add, int redraw)
{
    // Bits are removed first, so one named in both arguments ends up set. Moving from centred to
    // left text needs QGS_CENTER removed, because DrawCellText tests it first.
    m_nStyle = (m_nStyle & ~remove) | add;
    if (redraw && ::IsWindow(m_hWnd))
        Invalidate(FALSE);
    return TRUE;
}

BOOL CQGrid::Resize()
{
    if (!::IsWindow(m_hWnd))
        return FALSE;
    // The client area must be exactly the cells: add whatever the frame takes.
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    const int frameW = window.Width() - client.Width();
    const int frameH = window.Height() - client.Height();
    // With 2 by 2 cells of 70 by 15 and a frame taking 4 pixels each way, the window becomes 144
    // by 34. SWP_NOMOVE makes the two zeros before the size irrelevant.
    SetWindowPos(nullptr, 0, 0, m_nCols * m_nCellWidth + frameW, m_nRows * m_nCellHeight + frameH,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CQGrid::IsSelected(int col, int row) const
{
    const Cell* cell = At(col, row);
    return cell && cell->bSelected;
}

BOOL CQGrid::GetFirstSelectedItem(int& col, int& row) const
{
    if (!m_pCells)
        return FALSE;
    // Scans row by row and skips the headers, which SelectArea does not mark.
    for (int r = 1; r < m_nRows; ++r)
        for (int c = 1; c < m_nCols; ++c)
            if (At(c, r)->bSelected)
            {
                col = c;
                row = r;
                return TRUE;
            }
    return FALSE;
}

// Continues after the position passed in, normally the previous hit, and leaves both arguments
// unchanged when nothing is left. In a grid of 4 columns, starting from column 3 of row 1 the
// inner loop ends at once and the scan resumes at column 1 of row 2.
BOOL CQGrid::GetNextSelectedItem(int& col, int& row) const
{
    if (!m_pCells || col < 0 || row < 0)
        return FALSE;
    int c = col + 1;
    int r = row;
    if (r < 1)
    {
        // After a cell of the header row: the scan goes on with row 1 from column 1.
        r = 1;
        c = 1;
    }
    for (; r < m_nRows; ++r, c = 1)
        for (c = std::max(c, 1); c < m_nCols; ++c)
            if (At(c, r)->bSelected)
            {
                col = c;
                row = r;
                return TRUE;
            }
    return FALSE;
}

long CQGrid::GetSelectedCnt() const
{
    if (!m_pCells)
        return 0;
    return long(std::count_if(m_pCells, m_pCells + m_nCols * m_nRows,
                              [](const Cell& c) { return c.bSelected != 0; }));
}

BOOL CQGrid::ClearSelect()
{
    if (!::IsWindow(m_hWnd))
        return FALSE;
    FreeSelect(TRUE);
    return TRUE;
}

// Clears the flags without notifying the parent; with redraw set, only cells that were selected
// are painted.
void CQGrid::FreeSelect(int redraw)
{
    if (!m_pCells)
        return;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (Cell* cell = At(c, r); cell->bSelected)
            {
                cell->bSelected = 0;
                if (redraw)
                    DrawNow(c, r);
            }
}

// OnLButtonUp stores column and row here before it sends code 4, so a parent handling that code
// reads the clicked cell. While the button is down the value is the pixel position of the press.
CPoint CQGrid::GetLastClickPosition() const
{
    return ::IsWindow(m_hWnd) ? m_ptLastClick : CPoint(-1, -1);
}

// Paints one cell straight away instead of invalidating, so the rest of the window is not redrawn.
void CQGrid::DrawNow(int col, int row)
{
    if (!::IsWindow(m_hWnd))
        return;
    CClientDC dc(this);
    if (col == 0 || row == 0)
        DrawFixedCell(col, row, &dc);
    else
        DrawCell(col, row, &dc);
}

void CQGrid::OnPaint()
{
    CPaintDC dc(this);
    if (!m_pCells)
        return;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (c == 0 || r == 0)
                DrawFixedCell(c, r, &dc);
            else
                DrawCell(c, r, &dc);
    HGDIOBJ old = dc.SelectObject(m_pGridPen->m_hObject);
    const int w = m_nCellWidth, h = m_nCellHeight;
    // Lines run only through the body, starting below the header row and right of the header
    // column, whose cells have their own edges. At width 70 the first vertical line is at x = 139,
    // the last pixel of column 1.
    for (int i = 2; i <= m_nCols; ++i)
    {
        dc.MoveTo(i * w - 1, h);
        dc.LineTo(i * w - 1, m_nRows * h);
    }
    for (int i = 2; i <= m_nRows; ++i)
    {
        dc.MoveTo(w, i * h - 1);
        dc.LineTo(m_nCols * w, i * h - 1);
    }
    dc.SelectObject(old);
}

void CQGrid::DrawFixedCell(int col, int row, CDC* pDC)
{
    if (!At(col, row))
        return;
    const CRect rc(col * m_nCellWidth, row * m_nCellHeight, (col + 1) * m_nCellWidth,
                   (row + 1) * m_nCellHeight);
    pDC->FillRect(&rc, m_pFixedBrush);
    HGDIOBJ old = pDC->SelectObject(m_pLightPen->m_hObject);
    // One continuous path: light up the left side and along the top, then shadow down the right
    // side and back along the bottom. The pen changes midway but the current position stays, so
    // the order of the calls matters.
    pDC->MoveTo(rc.left, rc.bottom - 1);
    pDC->LineTo(rc.left, rc.top);
    pDC->LineTo(rc.right - 1, rc.top);
    pDC->SelectObject(m_pShadowPen->m_hObject);
    pDC->LineTo(rc.right - 1, rc.bottom - 1);
    pDC->LineTo(rc.left, rc.bottom - 1);
    pDC->SelectObject(old);
    DrawCellText(col, row, m_crFixedBk, m_crFixedText, m_pFixedFont, pDC);
}

void CQGrid::DrawCell(int col, int row, CDC* pDC)
{
    const Cell* cell = At(col, row);
    if (!cell)
        return;
    // One pixel is left free at the right and bottom for the grid lines. At 70 by 15, cell (1, 1)
    // fills x 70 to 138 and y 15 to 28, so DrawNow can repaint it without wiping the lines at 139
    // and 29.
    const CRect rc(col * m_nCellWidth, row * m_nCellHeight, col * m_nCellWidth + m_nCellWidth - 1,
                   row * m_nCellHeight + m_nCellHeight - 1);
    pDC->FillRect(&rc, cell->bSelected ? m_pSelectedBrush : m_pNormalBrush);
    if (cell->bSelected)
        DrawCellText(col, row, m_crSelectedBk, m_crSelectedText, m_pCellFont, pDC);
    else
        DrawCellText(col, row, m_crNormalBk, m_crNormalText, m_pCellFont, pDC);
}

void CQGrid::DrawCellText(int col, int row, COLORREF bk, COLORREF text, CFont* pFont, CDC* pDC)
{
    const Cell* cell = At(col, row);
    if (!cell || !cell->szText[0])
        return;
    HGDIOBJ old = pFont ? pDC->SelectObject(pFont->m_hObject) : nullptr;
    pDC->SetBkColor(bk);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(text);
    const CSize extent = pDC->GetTextExtent(cell->szText);
    // Centres vertically, rounding down: text 12 high in a 15 high cell starts 1 pixel below the
    // top.
    const int y = row * m_nCellHeight + (m_nCellHeight - extent.cy) / 2;
    int x = col * m_nCellWidth;
    // Centring wins over left, and left over right; with none set, text starts at the cell's left
    // edge. Text 30 wide in a cell 70 wide is shifted by 20 when centred.
    if (m_nStyle & QGS_CENTER)
        x += (m_nCellWidth - extent.cx) / 2;
    else if (m_nStyle & QGS_LEFT)
        x += 1;
    else if (m_nStyle & QGS_RIGHT)
        x = (col + 1) * m_nCellWidth - extent.cx - 1;
    pDC->TextOut(x, y, cell->szText);
    if (old)
        pDC->SelectObject(old);
}

void CQGrid::Notify(int code)
{
    // SendMessage waits for the parent, so its handler runs before the mouse handling goes on and
    // sees the selection as it stands at that moment.
    if (CWnd* parent = GetParent())
        ::SendMessage(parent->m_hWnd, WM_CTRL_GRID, WPARAM(code), reinterpret_cast<LPARAM>(m_hWnd));
}

// Makes the given area the entire selection; cells outside it are deselected. Corners may come in
// any order and may reach into the headers or past the edge, as the loops visit only existing body
// cells. Cells whose state does not change are not redrawn, which keeps a drag from flickering.
void CQGrid::SelectArea(int col1, int row1, int col2, int row2)
{
    const int c1 = std::min(col1, col2), c2 = std::max(col1, col2);
    const int r1 = std::min(row1, row2), r2 = std::max(row1, row2);
    for (int r = 1; r < m_nRows; ++r)
        for (int c = 1; c < m_nCols; ++c)
        {
            Cell* cell = At(c, r);
            const int selected = (c >= c1 && c <= c2 && r >= r1 && r <= r2) ? 1 : 0;
            if (cell->bSelected != selected)
            {
                cell->bSelected = selected;
                DrawNow(c, r);
            }
        }
}

void CQGrid::DragStart(int col, int row)
{
    // The anchor stays fixed for the entire drag; a 0 in it records that the press hit a header. A
    // column header selects its column, a row header its row, and the corner everything.
    m_nAnchorCol = col;
    m_nAnchorRow = row;
    if (col != 0 && row != 0)
        SelectArea(col, row, col, row);
    else if (col != 0)
        SelectArea(col, 1, col, m_nRows - 1);
    else if (row != 0)
        SelectArea(1, row, m_nCols - 1, row);
    else
        SelectArea(1, 1, m_nCols - 1, m_nRows - 1);
    Notify(1);
}

void CQGrid::Drag(int col, int row)
{
    // The corner has already selected everything, so there is nothing to stretch.
    if (m_nAnchorCol == 0 && m_nAnchorRow == 0)
        return;
    // From a column header only the column counts: anchored at 3 and dragged to 1, columns 1 to 3
    // are selected in full. The last branch does the same for rows.
    if (m_nAnchorRow == 0)
        SelectArea(m_nAnchorCol, 1, col, m_nRows - 1);
    else if (m_nAnchorCol != 0)
        SelectArea(m_nAnchorCol, m_nAnchorRow, col, row);
    else
        SelectArea(1, m_nAnchorRow, m_nCols - 1, row);
    Notify(2);
}

void CQGrid::DragEnd()
{
    Notify(3);
}

void CQGrid::OnLButtonDown(UINT, CPoint pt)
{
    SetFocus();
    const int col = pt.x / m_nCellWidth, row = pt.y / m_nCellHeight;
    // The sign is tested on the pixels because division rounds toward zero: x = -5 would otherwise
    // give column 0.
    if (m_pCells && pt.x >= 0 && pt.y >= 0 && col < m_nCols && row < m_nRows)
    {
        m_ptDrag = CPoint(col, row);
        DragStart(col, row);
        m_ptLastClick = pt;
        SetFocus();
        // Capture keeps moves coming when the pointer leaves the window, and OnMouseMove and
        // OnLButtonUp take it as the sign that a drag is under way.
        SetCapture();
    }
    else
        m_ptLastClick = CPoint(-1, -1);
    Default();
}

void CQGrid::OnMouseMove(UINT, CPoint pt)
{
    if (::GetCapture() == m_hWnd && m_pCells)
    {
        // Under capture the pointer may be outside the grid, so it is pulled to the nearest cell:
        // with 4 columns of 70, x = 500 gives 7 and is clamped to 3.
        const int col = std::clamp(int(pt.x) / m_nCellWidth, 0, m_nCols - 1);
        const int row = std::clamp(int(pt.y) / m_nCellHeight, 0, m_nRows - 1);
        // Moves within the same cell are skipped, sparing the parent repeated notifications.
        if (CPoint(col, row) != m_ptDrag)
        {
            m_ptDrag = CPoint(col, row);
            Drag(col, row);
        }
    }
    Default();
}

void CQGrid::OnLButtonUp(UINT, CPoint pt)
{
    if (::GetCapture() == m_hWnd)
    {
        ::ReleaseCapture();
        m_ptDrag = CPoint(-1, -1);
        // Only a release on the very pixel of the press counts as a click; otherwise code 4 is not
        // sent.
        if (pt == m_ptLastClick)
        {
            m_ptLastClick = CPoint(pt.x / m_nCellWidth, pt.y / m_nCellHeight);
            Notify(4);
        }
    }
    Default();
}
