// One day as a 24-hour ruler, one pixel per minute, with blue bars for time ranges, scrolled
// sideways. The scroll bar is a child bar along the bottom edge (our window layer draws no
// scroll bars of a window's own); it scrolls the ruler as the window's own bar would.
#pragma once

#include "afx/AfxWin.h"
#include "afx/CommCtrl.h"
#include "ctrl/GenericWnd.h"

#include <vector>

class CBScheduleView : public CGenericWnd
{
public:
    static constexpr int DAY_MINUTES = 1440; // the ruler's width and the scroll range
    static constexpr int LINE_STEP = 50;     // pixels of a line left or right
    static constexpr int BAND_HEIGHT = 25;   // the hour labels' band
    static constexpr int BAR_TOP = 33;
    static constexpr int BAR_BOTTOM_GAP = 7;
    static constexpr int KINDS = 5;
    enum
    {
        IDC_SCROLL = 1
    };

    // UI thread, all of them.
    ~CBScheduleView() override;
    BOOL Create(CWnd* pParent, const RECT& rect);
    // FALSE, adding nothing, for a kind outside 0..4.
    BOOL AddEntry(int nValue, int nStart, int nEnd, int nKind, BOOL bRepaint);
    int GetEntryCount() const { return int(m_entries.size()); }
    int GetScrollPosition() const { return m_nPos; }

protected:
    void OnPaint();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    DECLARE_MESSAGE_MAP()

private:
    struct Entry
    {
        int start, end, unused, kind, value;
    };
    int ScrollBarHeight() const;

    std::vector<Entry> m_entries;
    HBRUSH m_hBarBrush = nullptr;
    CScrollBar m_scroll;
    int m_nPos = 0;
    int m_nPage = 0;
};
