// NSCView: the search panel's time line. One row per shown camera, one bar per run of minutes
// of the same record kind, hour grid, selected rows, the time cursor, cursor placing and
// dragging with automatic scrolling, and a range marked with the right button. It lives in the
// panel's main view frame and reports 0x13AB to the panel.
#pragma once

#include "ctrl/GenericWnd.h"
#include "ctrl/NSCViewBar.h"

class NSCMinuteData;

class NSCView : public CGenericWnd
{
public:
    // Notification codes of 0x13AB.
    enum
    {
        NVN_CURSORDOWN = 5,
        NVN_CURSORUP = 6,
        NVN_CURSORMOVE = 7,
        NVN_RANGESTART = 12,
        NVN_RANGEEND = 13,
        NVN_SCROLLTO = 203,
        NVN_SCROLLLEFT = 204,
        NVN_SCROLLRIGHT = 205
    };
    static constexpr int KINDS = 6;
    static constexpr UINT_PTR DRAG_TIMER = 1;
    static constexpr int MAX_RUN = 200; // a run covers at most MAX_RUN + 1 minutes
    using TickSource = DWORD (*)();

    NSCView();
    ~NSCView() override;

    BOOL Create(int nRows, const COLORREF* pKindColours, COLORREF background, COLORREF selected,
                COLORREF grid, COLORREF cursor, int nRowHeight, NSCMinuteData* pStore,
                int nViewMode, DWORD dwShowMode, CWnd* pFrame, CWnd* pPanel, DWORD dwCameraEnable);
    void Destroy();

    int GetCursorMinute() const;
    BOOL SetCursorMinute(int nMinute, BOOL bScroll);
    BOOL SetViewMode(int nMode, int x);
    void SetHours(int nState);
    void SetSelection(DWORD dwMask, BOOL bRepaint);
    void MarkCamera(int nCamera, BOOL bOn, BOOL bRedraw);
    void SetLock(BOOL bLock);
    BOOL IsLock() const { return m_bLock; }
    void SetShowMode(DWORD dwMode, BOOL bRepaint);
    DWORD GetShowMode() const { return m_dwShowMode; }
    void SetCameraEnable(DWORD dwMask) { m_dwCameraEnable = dwMask; }

    int GetViewMode() const { return m_nViewMode; }
    int GetHours() const { return m_nHours; }
    DWORD GetSelection() const { return m_dwSelected; }
    NSCViewBar* GetCursorBar() { return &m_bar; }
    // Band offsets within a row: top, bottom, first and second dark line, light line.
    void GetBand(int& top, int& bottom, int& dark1, int& dark2, int& light) const;
    // The display row of a camera: the number of shown cameras below it; -1 when not shown.
    int GetDisplayRow(int nCamera) const;
    // The rectangles the bars of one camera over a minute range are drawn as.
    int CollectBars(int nCamera, int nFirst, int nLast, CRect* pRects, int* pKinds, int nMax) const;
    void SetTickSource(TickSource tick) { m_pfnTick = tick; }
    // A left button press that reached the cursor window while it was disabled.
    void OnBarPressed(CPoint pointInView);

protected:
    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    BOOL OnEraseBkgnd(CDC*) { return FALSE; }
    DECLARE_MESSAGE_MAP()

private:
    void DeleteGdi();
    int CursorX() const;
    void MoveCursor(int x);
    int Snap(int x) const { return m_nViewMode == 3 ? x - x % 6 : x; }
    void ScrollIntoView();
    void DragStep();
    void Notify(int nCode, LPARAM lParam) const;
    CRect VisibleRect() const;
    void DrawBars(CDC* pDC, int nCamera, int nFirst, int nLast);
    void DrawHLine(CDC* pDC, int y, int width);
    void RedrawRow(int nCamera);

    int m_nDSTState = 0;
    double m_dPixelPerMin = 1.0;
    int m_nViewMode = 1;
    BOOL m_bLock = FALSE;
    BYTE m_bRangeShown = 0;
    int m_nRowHeight = 0;
    DWORD m_dwShowMode = 0;
    NSCMinuteData* m_pStore = nullptr;
    NSCViewBar m_bar;
    CBrush m_abrKind[KINDS];
    CPen m_apenDark[KINDS];
    CPen m_apenLight[KINDS];
    CBrush m_brBackground;
    CBrush m_brSelected;
    CPen m_penGrid;
    CWnd* m_pFrame = nullptr;
    CWnd* m_pPanel = nullptr;
    CRect m_rcSaved;
    DWORD m_dwLastDrag = 0;
    DWORD m_dwSelected = 0;
    DWORD m_dwCameraEnable = 0;
    int m_nRows = 0;
    int m_nBandTop = 0;
    int m_nBandBottom = 0;
    int m_nDark1 = 0;
    int m_nDark2 = 0;
    int m_nLight = 0;
    CPoint m_ptRangeStart;
    CPoint m_ptRangeEnd;
    int m_nPointerX = 0; // the last pointer x in the frame, for drag steps from the timer
    int m_nHours = 24;
    TickSource m_pfnTick = nullptr;
};
