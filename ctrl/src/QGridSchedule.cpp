/*
 * Shows an hourly schedule of kRows rows in grids, with a small slider for moving the minute at
 * which an hour's slot ends. Collapsed, grid 0 holds every row as a column; expanded, each row has
 * its own grid with its own time labels. Expand carries cell text and item data between the two
 * layouts, while the split minutes stay in m_nSplit throughout. Grids and slider report here by
 * message, and Notify passes drag and slider events on to the parent window.
 */
#include "ctrl/QGridSchedule.h"

#include "ctrl/CtrlMessages.h"

#include "win/TextField.h"

#include <algorithm>

namespace
{
constexpr UINT kSliderId = 2;
constexpr int kSliderTicks = 10;
} // namespace

BEGIN_MESSAGE_MAP(CQGridSchedule, CGenericWnd)
ON_WM_CREATE()
ON_MESSAGE(WM_CTRL_GRID, OnQGridMsg)
ON_MESSAGE(WM_CTRL_TIMESLIDER, OnQSliderMsg)
END_MESSAGE_MAP()

CQGridSchedule::CQGridSchedule()
{
    // A split of 60 means the slot runs to the full hour, so by default each slot covers exactly
    // its own hour.
    std::fill(std::begin(m_nSplit), std::end(m_nSplit), 60);
}

CQGridSchedule::~CQGridSchedule()
{
    CQGridSchedule::Destroy();
}

BOOL CQGridSchedule::Create(tagQGSCS* pRecord, CWnd* pParent)
{
    // Clears the grids and slider of an earlier Create, so a repeated call does not leak them.
    Destroy();
    if (!pRecord || pRecord->nCellWidth <= 0 || pRecord->nCellHeight <= 0)
        return FALSE;
    m_bExpanded = 0;
    // The record and the splits must be in place before the window is created, because OnCreate
    // runs inside that call and builds grid 0 from both.
    m_Record = *pRecord;
    std::fill(std::begin(m_nSplit), std::end(m_nSplit), 60);
    const BOOL ok =
        CGenericWnd::Create("QGRIDSCHEDULE", "QGRIDSCHEDULE", WS_CHILD | WS_VISIBLE,
                            WS_EX_STATICEDGE, GetSysColor(COLOR_ACTIVEBORDER), nullptr, pParent);
    if (!ok)
        Destroy();
    return ok;
}

void CQGridSchedule::Destroy()
{
    // The slider is a child window of one of the grids, so it goes before them. Pointers are reset
    // to null, which lets this run repeatedly: from Create, after a failed Create and from the
    // destructor.
    delete m_pSlider;
    m_pSlider = nullptr;
    for (auto*& grid : m_pGrid)
    {
        delete grid;
        grid = nullptr;
    }
}

// Builds a slot's label from two splits: a slot starts where the previous one ends. With all
// splits at 60, hour 3 reads 03:00-04:00. With hour 3 split at 30 it reads 03:00-03:30, and hour 4
// becomes 03:30-05:00. Hour 0 has no predecessor and counts as following a full hour, so it starts
// at 00:00.
CString CQGridSchedule::TimeText(int row, int hour) const
{
    const int m = m_nSplit[row * kHours + hour];
    const int p = hour == 0 ? 60 : m_nSplit[row * kHours + hour - 1];
    CString text;
    text.Format("%02d:%02d-%02d:%02d", hour - 1 + p / 60, p % 60, hour + m / 60, m % 60);
    return text;
}

// Creates a grid that the caller must store in m_pGrid, since Destroy frees only what is there.
// Column 0 holds the time labels and row 0 the titles, hence kHours + 1 rows. The size given to
// MoveWindow is provisional; callers fill the cells and then call Resize.
CQGrid* CQGridSchedule::MakeGrid(int columns)
{
    auto* grid = new CQGrid;
    grid->Create(WS_CHILD | WS_VISIBLE, 0, this);
    grid->MoveWindow(0, 0, 10, 10);
    grid->SetSize(columns, kHours + 1, TRUE);
    grid->SetCellSize(CSize(m_Record.nCellWidth, m_Record.nCellHeight), TRUE);
    // The record's texts may lack their terminators: read no further than their slots.
    auto face = [&](int i)
    { return CString(win::GetTextField(m_Record.szFace[i], sizeof m_Record.szFace[i]).c_str()); };
    // Entry 1 of the record's font arrays is for ordinary cells, entry 0 for the fixed ones.
    grid->SetCellFont(face(1), m_Record.size[1].nHeight, m_Record.size[1].nWidth, m_Record.bBold[1],
                      m_Record.bItalic[1], m_Record.bUnderline[1], TRUE);
    grid->SetFixedCellFont(face(0), m_Record.size[0].nHeight, m_Record.size[0].nWidth,
                           m_Record.bBold[0], m_Record.bItalic[0], m_Record.bUnderline[0], TRUE);
    return grid;
}

static CString Title(const tagQGSCS& record, int i)
{
    return win::GetTextField(record.szTitle[i], sizeof record.szTitle[i]).c_str();
}

// Sets the window width to a number of cells plus 2 pixels and keeps height and position. With
// cells 80 wide, 6 cells give 482.
void CQGridSchedule::FitWidth(int cells)
{
    CRect rc;
    GetWindowRect(&rc);
    SetWindowPos(nullptr, 0, 0, cells * m_Record.nCellWidth + 2, rc.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CQGridSchedule::OnCreate(LPCREATESTRUCT)
{
    if (Default() == -1)
        return -1;
    // The collapsed layout: column 0 for the times, then one column per row of the schedule. Grid
    // calls take column before row, so schedule row i sits in column i + 1 and hour h in grid row
    // h + 1.
    CQGrid* grid = m_pGrid[0] = MakeGrid(4);
    for (int i = 0; i < kRows; ++i)
        grid->SetItemText(i + 1, 0, Title(m_Record, i), TRUE);
    grid->Resize();
    grid->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Collapsed, there is one label column for all rows, and it shows the splits of row 0.
    for (int h = 0; h < kHours; ++h)
        grid->SetItemText(0, h + 1, TimeText(0, h), TRUE);
    CRect rc;
    grid->GetWindowRect(&rc);
    SetWindowPos(nullptr, 0, 0, rc.Width() + 2, rc.Height() + 2,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

BOOL CQGridSchedule::Expand(int expand)
{
    if (!::IsWindow(m_hWnd))
        return FALSE;
    // Both sides are reduced to true or false, so asking for the current layout succeeds without
    // rebuilding anything.
    if ((expand != 0) == (m_bExpanded != 0))
        return TRUE;
    if (expand)
        CreateSubWindow();
    else
        DestroySubWindow();
    m_bExpanded = expand ? 1 : 0;
    return TRUE;
}

// Splits the rows after the first out of grid 0 into two-column grids. Each copies its texts and
// item data from grid 0, so grid 0 may be cut down to two columns only after the loop.
void CQGridSchedule::CreateSubWindow()
{
    CQGrid* main = m_pGrid[0];
    if (!main)
        return;
    for (int i = 1; i < kRows; ++i)
    {
        CQGrid* grid = m_pGrid[i] = MakeGrid(2);
        grid->SetItemText(1, 0, Title(m_Record, i), TRUE);
        grid->Resize();
        // Each grid is two cells wide, so grid i starts at 2 * i cells: with cells 80 wide, grid 1
        // is at 160 and grid 2 at 320.
        grid->SetWindowPos(nullptr, 2 * i * m_Record.nCellWidth, 0, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (int h = 0; h < kHours; ++h)
        {
            grid->SetItemText(0, h + 1, TimeText(i, h), TRUE);
            CString text;
            main->GetItemText(i + 1, h + 1, text);
            grid->SetItemText(1, h + 1, text, TRUE);
            grid->SetItemData(1, h + 1, main->GetItemData(i + 1, h + 1));
        }
    }
    main->SetSize(2, kHours + 1, TRUE);
    main->Resize();
    FitWidth(6);
}

// Reverses CreateSubWindow: grid 0 is widened first so that the columns exist when the other
// grids' contents are copied back, and each grid is deleted only after its copy.
void CQGridSchedule::DestroySubWindow()
{
    CQGrid* main = m_pGrid[0];
    if (!main)
        return;
    main->SetSize(4, kHours + 1, TRUE);
    main->Resize();
    for (int i = 1; i < kRows; ++i)
    {
        if (!m_pGrid[i])
            continue;
        // Starts at 0 so that the title in the heading row is carried back with the hour cells.
        for (int r = 0; r <= kHours; ++r)
        {
            CString text;
            m_pGrid[i]->GetItemText(1, r, text);
            main->SetItemText(i + 1, r, text, TRUE);
            main->SetItemData(i + 1, r, m_pGrid[i]->GetItemData(1, r));
        }
        if (m_pSlider && m_pSlider->GetRow() == i)
        {
            delete m_pSlider; // it lives on the grid that goes
            m_pSlider = nullptr;
        }
        delete m_pGrid[i];
        m_pGrid[i] = nullptr;
    }
    FitWidth(4);
}

BOOL CQGridSchedule::SetTime(long row, long hour, long minute)
{
    // The last hour is refused: its slot has no successor whose start could move, and the update
    // below also relabels the following hour.
    if (!::IsWindow(m_hWnd) || row < 0 || row >= kRows || hour < 0 || hour > kHours - 2)
        return FALSE;
    m_nSplit[row * kHours + hour] = static_cast<signed char>(minute);
    // Moving a split changes two labels, the end of this slot and the start of the next. If the
    // row has no grid of its own at the moment, the value is still stored, and CreateSubWindow
    // uses it for the labels later.
    if (CQGrid* grid = m_pGrid[row])
    {
        grid->SetItemText(0, hour + 1, TimeText(row, hour), TRUE);
        grid->SetItemText(0, hour + 2, TimeText(row, hour + 1), TRUE);
    }
    return TRUE;
}

// Unlike SetTime this also accepts the last hour; an index out of range gives -1.
long CQGridSchedule::GetTime(long row, long hour) const
{
    if (row < 0 || row >= kRows || hour < 0 || hour >= kHours)
        return -1;
    return m_nSplit[row * kHours + hour];
}

BOOL CQGridSchedule::GetFirstSelectedItem(int& row, int& hour) const
{
    for (int i = 0; i < kRows; ++i)
    {
        int c = 0, r = 0;
        if (m_pGrid[i] && m_pGrid[i]->GetFirstSelectedItem(c, r))
        {
            // In grid 0 the column tells the row: column 1 is row 0, in either layout. In the
            // other grids the grid's own index is the row.
            row = i == 0 ? c - 1 : i;
            hour = r - 1;
            return TRUE;
        }
    }
    return FALSE;
}

// Continues from the cell passed in row and hour and overwrites them with the next one. Expanded,
// it searches only that row's grid, which fits OnGridDragStart: starting a drag clears the
// selection in the other grids.
BOOL CQGridSchedule::GetNextSelectedItem(int& row, int& hour) const
{
    if (row < 0 || row >= kRows)
        return FALSE;
    if (!m_bExpanded)
    {
        int c = row + 1, r = hour + 1;
        if (!m_pGrid[0] || !m_pGrid[0]->GetNextSelectedItem(c, r))
            return FALSE;
        row = c - 1;
        hour = r - 1;
        return TRUE;
    }
    int c = 1, r = hour + 1;
    if (!m_pGrid[row] || !m_pGrid[row]->GetNextSelectedItem(c, r))
        return FALSE;
    hour = r - 1;
    return TRUE;
}

BOOL CQGridSchedule::SetItemText(int row, int hour, CString text)
{
    if (!::IsWindow(m_hWnd))
        return FALSE;
    if (!m_bExpanded)
    {
        if (m_pGrid[0])
            m_pGrid[0]->SetItemText(row + 1, hour + 1, text, TRUE);
        return TRUE;
    }
    // Expanded, each row's cells are in column 1 of its own grid, so the row picks the grid
    // instead of the column.
    if (row < 0 || row >= kRows || !m_pGrid[row])
        return FALSE;
    m_pGrid[row]->SetItemText(1, hour + 1, text, TRUE);
    return TRUE;
}

void CQGridSchedule::ClearSelect()
{
    for (auto* grid : m_pGrid)
        if (grid)
            grid->ClearSelect();
}

BOOL CQGridSchedule::SetTitle(CString& text)
{
    if (!m_pGrid[0])
        return FALSE;
    m_pGrid[0]->SetItemText(0, 0, text, TRUE);
    return TRUE;
}

// Sends synchronously, so the parent has handled the event before the caller goes on. Codes: 1
// drag ended, 2 drag started, 3 dragging, 4 slider closed, the last with row in the low word and
// hour in the high word.
void CQGridSchedule::Notify(WPARAM code, LPARAM value)
{
    if (CWnd* parent = GetParent())
        ::SendMessage(parent->m_hWnd, WM_CTRL_GRIDSCHEDULE, code, value);
}

int CQGridSchedule::GridIndex(HWND hGrid) const
{
    for (int i = 0; i < kRows; ++i)
        if (m_pGrid[i] && m_pGrid[i]->m_hWnd == hGrid)
            return i;
    return -1;
}

// The grids' codes differ from those sent to the parent: 1, 2 and 3 here go out as 2, 3 and 1.
LRESULT CQGridSchedule::OnQGridMsg(WPARAM code, LPARAM hGrid)
{
    const HWND grid = reinterpret_cast<HWND>(hGrid);
    switch (code)
    {
        case 1:
            OnGridDragStart(grid);
            break;
        case 2:
            OnGridDrag(grid);
            break;
        case 3:
            OnGridDragEnd(grid);
            break;
        case 4:
            OnGridClick(grid);
            break;
        default:
            break;
    }
    return 0;
}

void CQGridSchedule::OnGridClick(HWND hGrid)
{
    const int i = GridIndex(hGrid);
    if (i < 0)
        return;
    const CPoint cell = m_pGrid[i]->GetLastClickPosition();
    // Only a time label in column 0 opens the slider. The heading row and the last hour are left
    // out, matching the hours SetTime accepts.
    if (cell.x != 0 || cell.y < 1 || cell.y > kHours - 1)
        return;
    ShowTimeSlider(TRUE, CPoint(i, cell.y - 1));
}

void CQGridSchedule::OnGridDragStart(HWND hGrid)
{
    for (auto* grid : m_pGrid)
        if (grid && grid->m_hWnd != hGrid)
            grid->ClearSelect();
    Notify(2, 0);
}

void CQGridSchedule::OnGridDrag(HWND)
{
    Notify(3, 0);
}

void CQGridSchedule::OnGridDragEnd(HWND)
{
    Notify(1, 0);
}

// Closes an open slider first, so at most one exists, then opens a new one if show is set. In
// position, x is the row and y the hour.
void CQGridSchedule::ShowTimeSlider(int show, CPoint position)
{
    const int row = position.x, hour = position.y;
    if (m_pSlider)
    {
        delete m_pSlider;
        m_pSlider = nullptr;
        Notify(4, MAKELPARAM(WORD(row), WORD(hour)));
    }
    if (!show || row < 0 || row >= kRows || !m_pGrid[row] || hour < 0 || hour >= kHours)
        return;
    const int w = m_Record.nCellWidth, h = m_Record.nCellHeight;
    auto* slider = new CScheduleTimeSlider(this, short(row), short(hour));
    m_pSlider = slider;
    // Covers the cell right of the clicked label. With cells of 80 by 20, hour 3 gives left 80,
    // top 80, right 160, bottom 100.
    if (!slider->Create(CRect(w, h * (hour + 1), 2 * w, h * (hour + 2)), m_pGrid[row], kSliderId))
        return;
    slider->SetTicFreq(kSliderTicks);
    // The range must come before the position, because SetPos clamps to the current range.
    slider->SetRange(1, 60, FALSE);
    slider->SetPos(GetTime(row, hour));
}

LRESULT CQGridSchedule::OnQSliderMsg(WPARAM code, LPARAM packed)
{
    const long row = LOWORD(packed), hour = HIWORD(packed);
    if (code == 1)
    {
        // A focus loss of a slider that has already been replaced must not close the new one.
        if (m_pSlider && m_pSlider->GetRow() == row && m_pSlider->GetHour() == hour)
            ShowTimeSlider(FALSE, CPoint(row, hour));
    }
    else if (code == 2)
        OnSliderPosChange(row, hour);
    return 0;
}

void CQGridSchedule::OnSliderPosChange(long row, long hour)
{
    // A message may arrive after the slider has closed. Comparing with the stored split avoids
    // rewriting labels when the end of a drag repeats the last position.
    if (!m_pSlider)
        return;
    const int position = m_pSlider->GetPos();
    if (position != GetTime(row, hour))
        SetTime(row, hour, position);
}
