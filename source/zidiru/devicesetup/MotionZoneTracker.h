// CMotionZoneTracker: up to 32 rectangular zones, labelled "1" to "32", drawn and edited with the
// mouse on a rectangular area of an owner window. A press on free space and a drag draw a new
// zone; a zone's frame and handles move and resize it. After each change a zone stays inside the
// area, at least at the minimum size, its size rounded down to the grid. The owner forwards its
// mouse and cursor messages and paints with Draw and DrawLabels. User-interface thread.
#pragma once

#include "afx/RectTracker.h"

#include <array>
#include <memory>

class CMotionZoneTracker
{
public:
    static constexpr int MAX_ZONES = 32;
    // A label's characters at most (the slot holds one more for the end).
    static constexpr int LABEL_CHARS = 12;
    static constexpr int DEFAULT_WIDTH = 320;
    static constexpr int DEFAULT_HEIGHT = 240;
    static constexpr int DEFAULT_MIN_SIZE = 8;
    // A new zone starts this large under the pointer, from its lower-right handle.
    static constexpr int NEW_ZONE_START = 4;

    CMotionZoneTracker();
    virtual ~CMotionZoneTracker();
    CMotionZoneTracker(const CMotionZoneTracker&) = delete;
    CMotionZoneTracker& operator=(const CMotionZoneTracker&) = delete;

    // No zones, no owner, the default area, minimum size and grid 1 x 1.
    void Reset();
    // Zones for an owner window, of the tracker style; a count above 32 or below 0 is refused
    // (no zones, 0). The count of zones made.
    int Create(CWnd* pOwner, int nCount, UINT nStyle);
    int GetCount() const { return m_nCount; }

    void SetLabel(int nIndex, const char* pszText);
    const char* GetLabel(int nIndex) const;
    void SetGrid(int nX, int nY);
    void SetArea(int nX, int nY, int nWidth, int nHeight);
    void SetMinSize(int nWidth, int nHeight) { m_sizeMin = CSize(nWidth, nHeight); }
    CSize GetMinSize() const { return m_sizeMin; }

    // The owner's messages. A press: the index of a zone that a move or resize emptied (it left
    // the area), else -1. A move after a press on free space draws a new zone: its index, or -1.
    int OnLButtonDown(UINT nFlags, CPoint point);
    int OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    void ClearZone(int nIndex);
    void ClearAll();
    // Removes a zone; the later zones move down one slot.
    void RemoveZone(int nIndex);
    void Draw(CDC* pDC) const;
    void DrawLabels(CDC* pDC, int nX, int nY) const;
    // Keeps a zone inside the area at the minimum size and on the grid; a zone wholly outside
    // is emptied.
    void SnapZone(int nIndex);
    // A zone relative to the area origin (all zero for an empty zone or a slot out of range).
    void GetZoneRect(int nIndex, LPRECT pRect) const;
    // With a bottom edge of 0 the zone is emptied.
    void SetZoneRect(int nIndex, const RECT& rect);
    BOOL IsEmpty(int nIndex) const;

private:
    void DeleteTrackers();
    BOOL IsSlot(int nIndex) const { return nIndex >= 0 && nIndex < m_nCount && m_trackers[nIndex]; }
    CRect GetAreaRect() const;
    void InvalidateArea() const;
    int FirstEmptySlot() const;

    CWnd* m_pOwner = nullptr; // not owned
    int m_nCount = 0;
    int m_nGridX = 1;
    int m_nGridY = 1;
    BOOL m_bArmed = FALSE;
    BOOL m_bOverZone = FALSE;
    CPoint m_ptOrigin;
    CSize m_sizeArea;
    CSize m_sizeMin;
    CPoint m_ptLastPress;
    std::array<std::array<char, LABEL_CHARS + 1>, MAX_ZONES> m_labels{};
    std::array<std::unique_ptr<CRectTracker>, MAX_ZONES> m_trackers;
};
