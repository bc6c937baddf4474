// CQGrid: a grid of text cells of one size. Row 0 and column 0 are raised header cells; the
// user selects one rectangle of normal cells, or whole rows or columns from a header. Presses,
// drags and clicks go to the parent as 0x13A5 (code, the grid's window).
#pragma once

#include "ctrl/GenericWnd.h"

constexpr long QGS_LEFT = 1;
constexpr long QGS_CENTER = 2;
constexpr long QGS_RIGHT = 4;

class CQGrid : public CGenericWnd
{
public:
    static constexpr int kTextSize = 128; // a cell's text slot, terminator included

    struct Cell
    {
        char szText[kTextSize];
        union
        {
            long lData;
            void* pData;
        };
        int bSelected;
    };

    CQGrid();
    ~CQGrid() override;

    BOOL Create(long style, long exStyle, CWnd* pParent);
    virtual BOOL SetCellSize(CSize size, int redraw);
    virtual BOOL SetSize(int columns, int rows, int redraw);
    virtual void Destroy();

    CSize GetSize() const { return CSize(m_nCols, m_nRows); }
    CSize GetCellSize() const { return CSize(m_nCellWidth, m_nCellHeight); }
    BOOL SetCellFont(CString face, long height, long width, int bold, int italic, int underline,
                     int redraw);
    BOOL SetFixedCellFont(CString face, long height, long width, int bold, int italic,
                          int underline, int redraw);
    // Texts longer than a cell holds are cut to 127 bytes on a character boundary.
    BOOL SetItemText(int col, int row, CString text, int redraw);
    BOOL GetItemText(int col, int row, CString& text) const;
    long GetItemData(int col, int row) const;
    void* GetItemDataPtr(int col, int row) const;
    BOOL SetItemData(int col, int row, long value);
    BOOL SetItemDataPtr(int col, int row, void* value);
    BOOL ModifyStyle(long remove, long add, int redraw);
    long GetStyle() const { return m_nStyle; }
    BOOL Resize();
    BOOL GetFirstSelectedItem(int& col, int& row) const;
    BOOL GetNextSelectedItem(int& col, int& row) const;
    long GetSelectedCnt() const;
    BOOL ClearSelect();
    CPoint GetLastClickPosition() const;
    BOOL IsSelected(int col, int row) const;

protected:
    void OnPaint();
    void DrawCell(int col, int row, CDC* pDC);
    void DrawFixedCell(int col, int row, CDC* pDC);
    void DrawCellText(int col, int row, COLORREF bk, COLORREF text, CFont* pFont, CDC* pDC);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void DragStart(int col, int row);
    void Drag(int col, int row);
    void DragEnd();
    void SelectArea(int col1, int row1, int col2, int row2);
    void FreeSelect(int redraw);
    DECLARE_MESSAGE_MAP()

private:
    Cell* At(int col, int row) const;
    void Notify(int code);
    // Draws one cell, fixed or normal, through a context of the window.
    void DrawNow(int col, int row);
    static CFont* MakeFont(const CString& face, long height, long width, int bold, int italic,
                           int underline);

    Cell* m_pCells = nullptr; // columns x rows, row by row
    CPen* m_pGridPen = nullptr;
    CPen* m_pLightPen = nullptr;
    CPen* m_pShadowPen = nullptr;
    CBrush* m_pFixedBrush = nullptr;
    CBrush* m_pNormalBrush = nullptr;
    CBrush* m_pSelectedBrush = nullptr;
    CFont* m_pCellFont = nullptr;
    CFont* m_pFixedFont = nullptr;
    COLORREF m_crFixedText = 0, m_crNormalText = 0, m_crSelectedText = 0;
    COLORREF m_crNormalBk = 0, m_crSelectedBk = 0, m_crFixedBk = 0;
    long m_nStyle = QGS_CENTER;
    int m_nCellWidth = 70, m_nCellHeight = 15;
    int m_nCols = 2, m_nRows = 2;
    int m_nAnchorCol = 0, m_nAnchorRow = 0;
    CPoint m_ptLastClick{-1, -1};
    CPoint m_ptDrag{-1, -1};
};
