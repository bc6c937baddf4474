// CQRect: a rectangle of the layout library (left, top, right, bottom), used for window places
// and for skin cells alike.
#pragma once

#include "win/WinTypes.h"

class CQRect : public RECT
{
public:
    constexpr CQRect() : RECT{0, 0, 0, 0} {}
    constexpr CQRect(LONG l, LONG t, LONG r, LONG b) : RECT{l, t, r, b} {}
    // A cell or place given by its corner and size.
    static constexpr CQRect FromSize(LONG x, LONG y, LONG cx, LONG cy)
    {
        return CQRect(x, y, x + cx, y + cy);
    }
    constexpr LONG Width() const { return right - left; }
    constexpr LONG Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool operator==(const CQRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const CQRect& o) const { return !(*this == o); }
    // The same size with its top-left corner at (x, y).
    constexpr CQRect MovedTo(LONG x, LONG y) const { return FromSize(x, y, Width(), Height()); }
};
