// CQGridSchedule: a day time table of three schedule rows against 24 hours, built from cell
// grids, collapsed (one grid, one shared time column) or expanded (a grid per row). The boundary
// between two hours of a row moves minute by minute with a time slider opened from the time
// column. Reports 0x13A6 to its parent: 1 drag end, 2 selection started, 3 selection extended,
// 4 time slider closed (lParam = row | hour << 16).
#pragma once

#include "ctrl/QGrid.h"
#include "ctrl/ScheduleTimeSlider.h"

struct tagQGSCS
{
    int nCellWidth;
    int nCellHeight;
    char szTitle[3][64];
    char szFace[2][64]; // [0] fixed cells, [1] normal cells
    struct
    {
        int nWidth;
        int nHeight;
    } size[2];
    int bBold[2];
    int bItalic[2];
    int bUnderline[2];
};
static_assert(sizeof(tagQGSCS) == 8 + 192 + 128 + 16 + 24);

class CQGridSchedule : public CGenericWnd
{
public:
    static constexpr int kRows = 3;
    static constexpr int kHours = 24;

    CQGridSchedule();
    ~CQGridSchedule() override;

    BOOL Create(tagQGSCS* pRecord, CWnd* pParent);
    virtual void Destroy();
    BOOL Expand(int expand);
    BOOL SetTime(long row, long hour, long minute);
    long GetTime(long row, long hour) const;
    BOOL GetFirstSelectedItem(int& row, int& hour) const;
    BOOL GetNextSelectedItem(int& row, int& hour) const;
    BOOL SetItemText(int row, int hour, CString text);
    void ClearSelect();
    BOOL SetTitle(CString& text);

    // The time text of an hour of a schedule row ("07:00-07:40").
    CString TimeText(int row, int hour) const;
    CQGrid* GetGrid(int i) const { return (i >= 0 && i < kRows) ? m_pGrid[i] : nullptr; }
    CScheduleTimeSlider* GetTimeSlider() const { return m_pSlider; }
    BOOL IsExpanded() const { return m_bExpanded; }

    void DestroySubWindow();
    void OnGridClick(HWND hGrid);
    void OnGridDragStart(HWND hGrid);
    void OnGridDrag(HWND hGrid);
    void OnGridDragEnd(HWND hGrid);
    void OnSliderPosChange(long row, long hour);

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void CreateSubWindow();
    void ShowTimeSlider(int show, CPoint position);
    LRESULT OnQGridMsg(WPARAM code, LPARAM hGrid);
    LRESULT OnQSliderMsg(WPARAM code, LPARAM packed);
    DECLARE_MESSAGE_MAP()

private:
    CQGrid* MakeGrid(int columns);
    int GridIndex(HWND hGrid) const;
    void FitWidth(int cells);
    void Notify(WPARAM code, LPARAM value);

    int m_bExpanded = 0;
    CQGrid* m_pGrid[kRows] = {};
    tagQGSCS m_Record{};
    signed char m_nSplit[kRows * kHours];
    CScheduleTimeSlider* m_pSlider = nullptr;
};
