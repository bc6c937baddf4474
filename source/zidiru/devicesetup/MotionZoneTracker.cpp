/*
 * Lets the user draw, move and resize rectangular zones over a picture area in an owner window,
 * with one CRectTracker per slot. Create makes the slots, and a right edge of 0 marks a slot as
 * empty. OnSetCursor notes whether the pointer is on a zone; the next OnLButtonDown drags that
 * zone or else arms drawing, and OnMouseMove draws a new zone while armed. SnapZone then fits the
 * result to the area and grid. Trackers hold owner-window coordinates, while GetZoneRect and
 * SetZoneRect work relative to the area's origin.
 */
#include "devicesetup/MotionZoneTracker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

CMotionZoneTracker::CMotionZoneTracker()
{
    for (int i = 0; i < MAX_ZONES; ++i)
        std::snprintf(m_labels[size_t(i)].data(), m_labels[size_t(i)].size(), "%d", i + 1);
    Reset();
}

CMotionZoneTracker::~CMotionZoneTracker()
{
    DeleteTrackers();
}

void CMotionZoneTracker::Reset()
{
    DeleteTrackers();
    m_pOwner = nullptr;
    m_nCount = 0;
    m_nGridX = m_nGridY = 1;
    m_ptOrigin = CPoint(0, 0);
    m_sizeArea = CSize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
    m_sizeMin = CSize(DEFAULT_MIN_SIZE, DEFAULT_MIN_SIZE);
    m_bArmed = m_bOverZone = FALSE;
}

void CMotionZoneTracker::DeleteTrackers()
{
    for (auto& tracker : m_trackers)
        tracker.reset();
}

// Old trackers go first, so a count out of range leaves no slots and returns 0. Labels, grid and
// area are kept. Each tracker gets its own copy of the minimum size.
int CMotionZoneTracker::Create(CWnd* pOwner, int nCount, UINT nStyle)
{
    DeleteTrackers();
    m_pOwner = pOwner;
    m_nCount = 0;
    m_bArmed = m_bOverZone = FALSE;
    if (nCount < 0 || nCount > MAX_ZONES)
        return 0;
    m_nCount = nCount;
    for (int i = 0; i < nCount; ++i)
    {
        const CRect empty(0, 0, 0, 0);
        m_trackers[size_t(i)] = std::make_unique<CRectTracker>(&empty, nStyle);
        m_trackers[size_t(i)]->m_sizeMin = m_sizeMin;
    }
    return m_nCount;
}

// Checked against MAX_ZONES rather than the current count, so labels can be set before Create.
// Longer text is cut to LABEL_CHARS.
void CMotionZoneTracker::SetLabel(int nIndex, const char* pszText)
{
    if (nIndex < 0 || nIndex >= MAX_ZONES || !pszText)
        return;
    auto& label = m_labels[size_t(nIndex)];
    std::snprintf(label.data(), label.size(), "%.*s", LABEL_CHARS, pszText);
}

const char* CMotionZoneTracker::GetLabel(int nIndex) const
{
    return nIndex >= 0 && nIndex < MAX_ZONES ? m_labels[size_t(nIndex)].data() : "";
}

void CMotionZoneTracker::SetGrid(int nX, int nY)
{
    // A grid step below 1 would divide by zero; it means no grid.
    m_nGridX = std::max(nX, 1);
    m_nGridY = std::max(nY, 1);
}

// Existing zones stay where they are in the window; only later snapping and conversions use the
// new area.
void CMotionZoneTracker::SetArea(int nX, int nY, int nWidth, int nHeight)
{
    m_ptOrigin = CPoint(nX, nY);
    m_sizeArea = CSize(nWidth, nHeight);
}

CRect CMotionZoneTracker::GetAreaRect() const
{
    return CRect(m_ptOrigin, m_sizeArea);
}

void CMotionZoneTracker::InvalidateArea() const
{
    if (m_pOwner && m_pOwner->m_hWnd)
    {
        const CRect area = GetAreaRect();
        m_pOwner->InvalidateRect(&area, TRUE);
    }
}

// An index without a tracker also counts as empty, so callers may dereference the tracker once
// this returns FALSE.
BOOL CMotionZoneTracker::IsEmpty(int nIndex) const
{
    return !IsSlot(nIndex) || m_trackers[size_t(nIndex)]->m_rect.right == 0;
}

int CMotionZoneTracker::FirstEmptySlot() const
{
    for (int i = 0; i < m_nCount; ++i)
        if (IsEmpty(i))
            return i;
    return -1;
}

BOOL CMotionZoneTracker::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT)
{
    m_bOverZone = FALSE;
    if (!pWnd || !m_pOwner || pWnd->m_hWnd != m_pOwner->m_hWnd)
        return FALSE;
    for (int i = 0; i < m_nCount; ++i)
        if (IsSlot(i) && m_trackers[size_t(i)]->SetCursor(m_pOwner, nHitTest))
        {
            m_bOverZone = TRUE;
            return TRUE;
        }
    return FALSE;
}

// Returns a slot only when its zone was dragged off the area and so emptied; an ordinary move or
// resize gives -1, as does a press outside the area.
int CMotionZoneTracker::OnLButtonDown(UINT, CPoint point)
{
    if (point.x < m_ptOrigin.x || point.x > m_ptOrigin.x + m_sizeArea.cx ||
        point.y < m_ptOrigin.y || point.y > m_ptOrigin.y + m_sizeArea.cy)
        return -1;
    m_ptLastPress = point;
    m_bArmed = TRUE;
    int tracked = -1;
    if (m_bOverZone)
    {
        m_bArmed = FALSE;
        for (int i = 0; i < m_nCount && tracked < 0; ++i)
            if (!IsEmpty(i) && m_trackers[size_t(i)]->Track(m_pOwner, point, TRUE, nullptr))
            {
                SnapZone(i);
                InvalidateArea();
                tracked = i;
            }
        // Track runs its own message loop until the button is released, so the flag is cleared
        // here rather than left to OnLButtonUp.
        m_bOverZone = FALSE;
    }
    return tracked >= 0 && IsEmpty(tracked) ? tracked : -1;
}

int CMotionZoneTracker::OnMouseMove(UINT, CPoint)
{
    if (!m_bArmed || m_bOverZone)
        return -1;
    const int slot = FirstEmptySlot();
    if (slot < 0)
    {
        m_bArmed = FALSE;
        return -1;
    }
    CRectTracker& tracker = *m_trackers[size_t(slot)];
    // The start size serves as the minimum during this drag, in SnapZone too; m_sizeMin is put
    // back afterwards and decides whether the zone is kept.
    tracker.m_sizeMin = CSize(NEW_ZONE_START, NEW_ZONE_START);
    tracker.m_rect = CRect(m_ptLastPress.x, m_ptLastPress.y, m_ptLastPress.x + NEW_ZONE_START,
                           m_ptLastPress.y + NEW_ZONE_START);
    // Moves the press point onto the new rectangle's lower-right corner, where Track's hit test
    // finds the handle.
    m_ptLastPress.Offset(NEW_ZONE_START, NEW_ZONE_START);
    // The drag starts on the lower-right handle whatever handles the zones' style shows.
    const UINT style = tracker.m_nStyle;
    tracker.m_nStyle = (style & ~UINT(CRectTracker::resizeInside)) | CRectTracker::resizeOutside;
    const BOOL tracked = tracker.Track(m_pOwner, m_ptLastPress, TRUE, nullptr);
    tracker.m_nStyle = style;
    int result = -1;
    if (tracked)
    {
        SnapZone(slot);
        InvalidateArea();
        result = slot;
    }
    tracker.m_sizeMin = m_sizeMin;
    tracker.m_rect.NormalizeRect();
    const CRect& r = tracker.m_rect;
    // Edges count as inclusive: with a minimum of 8, left 100 and right 107 is kept, right 106 is
    // dropped. This also discards a small start rectangle left by a cancelled drag.
    if (r.right - r.left + 1 < m_sizeMin.cx || r.bottom - r.top + 1 < m_sizeMin.cy)
    {
        ClearZone(slot);
        result = -1;
    }
    m_bArmed = FALSE;
    return result;
}

void CMotionZoneTracker::OnLButtonUp(UINT, CPoint)
{
    m_bArmed = m_bOverZone = FALSE;
}

void CMotionZoneTracker::OnRButtonDown(UINT, CPoint)
{
    m_bArmed = m_bOverZone = FALSE;
}

void CMotionZoneTracker::ClearZone(int nIndex)
{
    if (IsSlot(nIndex))
        m_trackers[size_t(nIndex)]->m_rect.SetRectEmpty();
}

void CMotionZoneTracker::ClearAll()
{
    for (int i = 0; i < m_nCount; ++i)
        ClearZone(i);
    InvalidateArea();
}

void CMotionZoneTracker::RemoveZone(int nIndex)
{
    if (!IsSlot(nIndex))
        return;
    int slot = nIndex;
    // Zones after the removed one move down a slot until an empty one has been copied: A, B, C,
    // empty becomes B, C, empty, empty. If the slot is already empty, nothing moves.
    while (slot + 1 < m_nCount && !IsEmpty(slot))
    {
        m_trackers[size_t(slot)]->m_rect = m_trackers[size_t(slot + 1)]->m_rect;
        ++slot;
    }
    ClearZone(slot);
}

void CMotionZoneTracker::Draw(CDC* pDC) const
{
    if (!pDC)
        return;
    for (int i = 0; i < m_nCount; ++i)
        if (!IsEmpty(i))
            m_trackers[size_t(i)]->Draw(pDC);
}

void CMotionZoneTracker::DrawLabels(CDC* pDC, int nX, int nY) const
{
    if (!pDC)
        return;
    for (int i = 0; i < m_nCount; ++i)
        if (!IsEmpty(i))
        {
            const CRect& r = m_trackers[size_t(i)]->m_rect;
            const char* label = m_labels[size_t(i)].data();
            pDC->TextOut(nX + r.left, nY + r.top, label, int(std::strlen(label)));
        }
}

// Clips first and rounds to the grid last, since clipping changes the width and height that the
// rounding needs.
void CMotionZoneTracker::SnapZone(int nIndex)
{
    if (IsEmpty(nIndex))
        return;
    CRect& r = m_trackers[size_t(nIndex)]->m_rect;
    const CSize min = m_trackers[size_t(nIndex)]->m_sizeMin;
    r.NormalizeRect();
    const int ox = m_ptOrigin.x, oy = m_ptOrigin.y, w = m_sizeArea.cx, h = m_sizeArea.cy;
    if (r.right < ox || r.left > ox + w || r.bottom < oy || r.top > oy + h)
    {
        ClearZone(nIndex);
        return;
    }
    // A side pulled in may leave too little, so the opposite side is pushed out: with origin 0 and
    // minimum 8, left -5 and right 3 become 0 and 9.
    if (r.left < ox)
    {
        r.left = ox;
        if (r.right - r.left + 1 < min.cx)
            r.right = r.left + min.cx + 1;
    }
    if (r.top < oy)
    {
        r.top = oy;
        if (r.bottom - r.top + 1 < min.cy)
            r.bottom = r.top + min.cy + 1;
    }
    if (r.right > ox + w - 1)
    {
        r.right = ox + w - 1;
        if (r.right - r.left + 1 < min.cx)
        {
            r.left = ox + w - min.cx - 1;
            r.right = ox + w - 1;
        }
    }
    if (r.bottom > oy + h - 1)
    {
        r.bottom = oy + h - 1;
        if (r.bottom - r.top + 1 < min.cy)
        {
            r.top = oy + h - min.cy - 1;
            r.bottom = oy + h - 1;
        }
    }
    const int width = r.right - r.left + 1;
    // Rounds the width down to whole grid steps, keeping a right side that lies on the area's
    // edge. With grid 8, width 37 becomes 32: normally right = left + 31, but in a 384-wide area
    // at origin 0, 347 to 383 becomes 352 to 383.
    if (width % m_nGridX != 0)
    {
        if (r.right + 1 == ox + w)
            r.left = r.right - (width / m_nGridX) * m_nGridX + 1;
        else
            r.right = r.left + (width / m_nGridX) * m_nGridX - 1;
    }
    const int height = r.bottom - r.top + 1;
    if (height % m_nGridY != 0)
    {
        if (r.bottom + 1 == oy + h)
            r.top = r.bottom - (height / m_nGridY) * m_nGridY + 1;
        else
            r.bottom = r.top + (height / m_nGridY) * m_nGridY - 1;
    }
}

void CMotionZoneTracker::GetZoneRect(int nIndex, LPRECT pRect) const
{
    if (!pRect)
        return;
    if (IsEmpty(nIndex))
    {
        *pRect = RECT{0, 0, 0, 0};
        return;
    }
    const CRect& r = m_trackers[size_t(nIndex)]->m_rect;
    *pRect = RECT{r.left - m_ptOrigin.x, r.top - m_ptOrigin.y, r.right - m_ptOrigin.x,
                  r.bottom - m_ptOrigin.y};
}

void CMotionZoneTracker::SetZoneRect(int nIndex, const RECT& rect)
{
    if (!IsSlot(nIndex))
        return;
    CRectTracker& tracker = *m_trackers[size_t(nIndex)];
    // A bottom of 0, tested before the origin is added, empties the slot.
    if (rect.bottom == 0)
    {
        tracker.m_rect.SetRectEmpty();
        tracker.m_sizeMin = CSize(0, 0);
        return;
    }
    tracker.m_rect = CRect(rect);
    tracker.m_rect.OffsetRect(m_ptOrigin);
    tracker.m_sizeMin = m_sizeMin;
}
