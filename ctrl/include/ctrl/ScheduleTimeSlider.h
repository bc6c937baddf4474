// CScheduleTimeSlider: the small trackbar over a schedule grid that moves the boundary between
// two hours minute by minute. It reports to its owner with 0x13A7 (row and hour packed in lParam):
// 1 posted when it loses the focus, 2 sent while the user drags it and when the drag ends.
#pragma once

#include "ctrl/GenericWnd.h"

class CScheduleTimeSlider : public CGenericWnd
{
public:
    CScheduleTimeSlider(CWnd* pOwner, short row, short hour);
    ~CScheduleTimeSlider() override;

    BOOL Create(const RECT& rect, CWnd* pParent, UINT id);
    void SetRange(int minimum, int maximum, BOOL redraw);
    void SetTicFreq(int freq) { m_nTicFreq = freq; }
    void SetPos(int position);
    int GetPos() const { return m_nPos; }
    short GetRow() const { return m_nRow; }
    short GetHour() const { return m_nHour; }

protected:
    void OnPaint();
    void OnKillFocus(CWnd* next);
    void OnShowWindow(BOOL show, UINT status);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    LPARAM Packed() const { return MAKELPARAM(WORD(m_nRow), WORD(m_nHour)); }
    int PositionAt(int x) const;
    int XOf(int position) const;

    CWnd* m_pOwner;
    short m_nRow;
    short m_nHour;
    int m_nMin = 0, m_nMax = 100, m_nPos = 0, m_nTicFreq = 1;
};
