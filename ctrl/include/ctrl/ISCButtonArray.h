// ISCButtonArray: one row of up to 32 numbered toggle cells of the option pop-up. A click on a
// cell flips its selection and sends 0x1476 (1, its window) to the parent.
#pragma once

#include "ctrl/GenericWnd.h"

class CImage;

class ISCButtonArray : public CGenericWnd
{
public:
    static constexpr int MAX_CELLS = 32;
    static constexpr COLORREF DISABLED_COLOUR = 0x646464;
    enum
    {
        CELL_PRESENT = 1,
        CELL_SELECTED = 2,
        CELL_DISABLED = 4,
        CELL_HOT = 8
    };

    BOOL Create(CWnd* pParent, int x, int y, int nCellWidth, int nCellHeight, int nSrcX, int nSrcY,
                int nCount, COLORREF normal, COLORREF selected, CFont* pFont, CImage* pImage);
    // 0 for a cell outside the row.
    int EnableCell(int nCell, BOOL bDisable);
    int SetMask(DWORD dwMask);
    DWORD GetMask() const;
    BYTE GetCellState(int nCell) const { return m_abyState[nCell & 31]; }
    int GetHotCell() const { return m_nHot; }

protected:
    void OnPaint();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnEnable(BOOL bEnable);
    void OnClose() {}
    DECLARE_MESSAGE_MAP()

private:
    void TrackHot(CPoint point);
    void DrawCell(CDC* pDC, int nCell);
    void RedrawCell(int nCell);

    int m_nCellWidth = 0;
    int m_nCellHeight = 0;
    int m_nSrcX = 0;
    int m_nSrcY = 0;
    BYTE m_abyState[MAX_CELLS]{};
    CImage* m_pImage = nullptr;
    int m_nCount = 0;
    COLORREF m_clrNormal = 0;
    COLORREF m_clrSelected = 0;
    COLORREF m_clrDisabled = DISABLED_COLOUR;
    CFont* m_pFont = nullptr;
    int m_nHot = -1;
};
