// CPoint, CSize and CRect: the value types of window geometry, over POINT, SIZE and RECT.
#pragma once

#include "afx/WinGdi.h"

#include <utility>

// Adds constructors, operators and helper methods to the plain SIZE, POINT and RECT structures.
// The classes derive from those structures and add no data members, so they can be passed straight
// to Windows calls and built from what those calls return. Sizes act as distances and points as
// places: adding a size to a point moves it, and subtracting two points gives a size. Rectangles
// are kept as four edges, with width and height worked out on demand, so a change to one edge
// changes the size as well.
class CSize : public tagSIZE
{
public:
    CSize() : tagSIZE{0, 0} {}
    CSize(int x, int y) : tagSIZE{x, y} {}
    CSize(SIZE s) : tagSIZE(s) {}
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
    CSize operator+(SIZE o) const { return CSize(cx + o.cx, cy + o.cy); }
    CSize operator-(SIZE o) const { return CSize(cx - o.cx, cy - o.cy); }
};

class CPoint : public tagPOINT
{
public:
    CPoint() : tagPOINT{0, 0} {}
    CPoint(int x_, int y_) : tagPOINT{x_, y_} {}
    CPoint(POINT p) : tagPOINT(p) {}
    // A point packed in an LPARAM as mouse messages carry it (signed 16-bit halves).
    explicit CPoint(LPARAM packed) : tagPOINT{SHORT(LOWORD(packed)), SHORT(HIWORD(packed))} {}
    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) { Offset(p.x, p.y); }
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The distance from p to this point, hence a CSize: (30, 50) minus (10, 20) gives 20 by 30.
    // Subtracting a SIZE instead gives another point.
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    CPoint& operator+=(SIZE s)
    {
        Offset(s.cx, s.cy);
        return *this;
    }
    CPoint& operator-=(SIZE s)
    {
        Offset(-s.cx, -s.cy);
        return *this;
    }
    CPoint& operator+=(POINT p)
    {
        Offset(p.x, p.y);
        return *this;
    }
    CPoint& operator-=(POINT p)
    {
        Offset(-p.x, -p.y);
        return *this;
    }
};

class CRect : public tagRECT
{
public:
    CRect() : tagRECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : tagRECT{l, t, r, b} {}
    CRect(const RECT& r) : tagRECT(r) {}
    // A null pointer gives the all-zero rectangle instead of being dereferenced.
    CRect(const RECT* r) : tagRECT(r ? *r : RECT{0, 0, 0, 0}) {}
    // Turns origin and size into edges: point (10, 20) with size 30 by 40 gives right 40 and
    // bottom 60.
    CRect(POINT p, SIZE s) : tagRECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    CRect(POINT tl, POINT br) : tagRECT{tl.x, tl.y, br.x, br.y} {}

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    // Views the left and top fields as a point in place, so writing through the result moves that
    // corner alone and resizes the rectangle. This relies on RECT storing its edges as two
    // adjacent x, y pairs and on CPoint adding no fields.
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
    CPoint& BottomRight() { return *reinterpret_cast<CPoint*>(&right); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
    const CPoint& BottomRight() const { return *reinterpret_cast<const CPoint*>(&right); }
    // Integer division drops the fraction toward zero, so edges 1 and 4 give 2, while -3 and 0
    // give -1.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    // Stricter than IsRectEmpty, which accepts any rectangle without positive width and height:
    // {5, 5, 5, 5} is empty but not null.
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Points on the left and top edges count as inside, those on the right and bottom edges do
    // not.
    BOOL PtInRect(POINT p) const { return ::PtInRect(this, p); }
    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(LPCRECT src) { ::CopyRect(this, src); }
    BOOL EqualRect(LPCRECT o) const { return ::EqualRect(this, o); }
    // Both opposite edges move, so the width grows by twice dx: 20 wide with dx 3 becomes 26.
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void InflateRect(SIZE s) { ::InflateRect(this, s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    void DeflateRect(SIZE s) { ::InflateRect(this, -s.cx, -s.cy); }
    // Each amount moves its own edge inward, through the four-edge InflateRect with the signs
    // reversed.
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
    void OffsetRect(SIZE s) { ::OffsetRect(this, s.cx, s.cy); }
    void MoveToX(int x)
    {
        // Right must be set first, because Width() still needs the old left. Moving left 10, right
        // 30 to x 5 gives right 25, then left 5; in the other order the width would be lost.
        right = x + Width();
        left = x;
    }
    void MoveToY(int y)
    {
        bottom = y + Height();
        top = y;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
    // Swaps edges that are the wrong way round, as after dragging a selection up or to the left:
    // {30, 5, 10, 20} becomes {10, 5, 30, 20}. Hit tests and intersections expect edges in this
    // order.
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // When the two do not overlap, this rectangle is set to all zeros and the result is FALSE.
    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }

    bool operator==(const RECT& o) const { return ::EqualRect(this, &o) != 0; }
    bool operator!=(const RECT& o) const { return !(*this == o); }
    CRect& operator=(const RECT& o)
    {
        ::CopyRect(this, &o);
        return *this;
    }
    CRect& operator+=(POINT p)
    {
        OffsetRect(p);
        return *this;
    }
    CRect& operator-=(POINT p)
    {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    CRect& operator&=(const RECT& o)
    {
        ::IntersectRect(this, this, &o);
        return *this;
    }
    // Grows to the smallest rectangle enclosing both. An empty operand is ignored, so starting
    // from a default CRect and adding {10, 10, 20, 20} gives just that rectangle, not one
    // stretched to the origin.
    CRect& operator|=(const RECT& o)
    {
        ::UnionRect(this, this, &o);
        return *this;
    }
    CRect operator+(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator&(const RECT& o) const
    {
        CRect r;
        ::IntersectRect(&r, this, &o);
        return r;
    }
    CRect operator|(const RECT& o) const
    {
        CRect r;
        ::UnionRect(&r, this, &o);
        return r;
    }
};
