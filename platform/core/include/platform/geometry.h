// MFC geometry value types: CPoint, CSize, CRect (same layout as POINT/SIZE/RECT).
#pragma once

#include <algorithm>

#include "platform/win_types.h"

// Adds constructors, comparison and arithmetic to the plain SIZE, POINT and RECT structs without
// adding data, so the values can go wherever the structs are expected. Sizes and points feed the
// rectangle code: a rectangle is built from a corner plus a size, and its point and size overloads
// forward to the ones taking plain integers. Rectangles are half-open, with right and bottom just
// outside the area. They may be inverted, since nothing reorders edges until NormalizeRect is
// called.
class CSize : public SIZE {
public:
    CSize() : SIZE{0, 0} {}
    CSize(int x, int y) : SIZE{x, y} {}
    CSize(SIZE s) : SIZE(s) {}  // NOLINT
    // The same-class overloads keep C++20's reversed candidates from tying
    // with the base-class ones when two CSize values are compared.
    bool operator==(const SIZE& o) const { return cx == o.cx && cy == o.cy; }
    // The cast picks the SIZE overload; without it this operator would call itself without end.
    bool operator==(const CSize& o) const { return *this == static_cast<const SIZE&>(o); }
    bool operator!=(const SIZE& o) const { return !(*this == o); }
    bool operator!=(const CSize& o) const { return !(*this == o); }
    CSize operator+(SIZE o) const { return CSize(cx + o.cx, cy + o.cy); }
    CSize operator-(SIZE o) const { return CSize(cx - o.cx, cy - o.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
    // The compound operators return nothing, so they cannot be chained or used as a value.
    void operator+=(SIZE o) { cx += o.cx, cy += o.cy; }
    void operator-=(SIZE o) { cx -= o.cx, cy -= o.cy; }
};

class CPoint : public POINT {
public:
    CPoint() : POINT{0, 0} {}
    CPoint(int x, int y) : POINT{x, y} {}
    CPoint(POINT p) : POINT(p) {}  // NOLINT
    // Explicit, so a size turns into a point only where the caller writes the conversion.
    explicit CPoint(SIZE s) : POINT{s.cx, s.cy} {}
    void Offset(int dx, int dy) { x += dx, y += dy; }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int nx, int ny) { x = nx, y = ny; }
    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator==(const CPoint& o) const { return *this == static_cast<const POINT&>(o); }
    bool operator!=(const POINT& o) const { return !(*this == o); }
    bool operator!=(const CPoint& o) const { return !(*this == o); }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    // The distance between two points is a size, whereas subtracting a size from a point gives
    // another point.
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
    void operator+=(SIZE s) { x += s.cx, y += s.cy; }
    void operator-=(SIZE s) { x -= s.cx, y -= s.cy; }
    void operator+=(POINT p) { x += p.x, y += p.y; }
    void operator-=(POINT p) { x -= p.x, y -= p.y; }
};

class CRect : public RECT {
public:
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}  // NOLINT
    // The far corner is exclusive: point (10, 20) with size 30 x 40 gives right 40 and bottom 60,
    // so Width() returns 30 again.
    CRect(POINT topLeft, SIZE size) : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}
    CRect(POINT topLeft, POINT bottomRight) : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // Negative when the edges are inverted; Height() and Size() behave likewise.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // Empty: no area; Null: all four values zero (MFC's two tests).
    BOOL IsRectEmpty() const { return right <= left || bottom <= top; }
    BOOL IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top edges count as inside, right and bottom do not, so adjoining rectangles never
    // both claim a point on their shared edge. An empty or inverted rectangle contains no point.
    BOOL PtInRect(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }

    void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* r) { *this = *r; }
    BOOL EqualRect(const RECT* r) const { return *this == *r; }

    void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    // The right edge must be set first, while Width() still sees the old left. Moving 10..30 to
    // 100 gives right 120, then left 100; in the other order the width would come out as -70 and
    // right would stay 30.
    void MoveToX(int x) { right = x + Width(), left = x; }
    void MoveToY(int y) { bottom = y + Height(), top = y; }
    void MoveToXY(int x, int y) { MoveToX(x), MoveToY(y); }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
    void InflateRect(int dx, int dy) { left -= dx, top -= dy, right += dx, bottom += dy; }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b) { left -= l, top -= t, right += r, bottom += b; }
    // Shrinking by more than half the extent inverts the edges: 0..10 deflated by 6 becomes 6..4,
    // which IsRectEmpty reports as empty. Nothing is clamped here.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }
    void NormalizeRect()
    {
        // Each axis is put in order separately, so a rectangle inverted in one direction only is
        // handled too.
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }

    // As in Win32: an empty result is set to all zeros and reports FALSE.
    BOOL IntersectRect(const RECT* a, const RECT* b)
    {
        // Built in a local first, so either argument may point at this rectangle. Rectangles that
        // merely touch, such as 0..10 and 10..20, give left 10 and right 10, which counts as
        // empty.
        CRect r(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom));
        if (r.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        *this = r;
        return TRUE;
    }
    // The result is the bounding box of both rectangles, including area that neither covers.
    // Returns FALSE only when both are empty.
    BOOL UnionRect(const RECT* a, const RECT* b)
    {
        const CRect ra(*a), rb(*b);
        if (ra.IsRectEmpty() && rb.IsRectEmpty()) {
            SetRectEmpty();
            return FALSE;
        }
        // An empty operand is ignored rather than stretching the box to its position: (5,5,5,5)
        // joined with (10,10,20,20) gives (10,10,20,20), not (5,5,20,20).
        if (ra.IsRectEmpty()) {
            *this = rb;
            return TRUE;
        }
        if (rb.IsRectEmpty()) {
            *this = ra;
            return TRUE;
        }
        // All four values are computed before SetRect stores any, so a or b may be this rectangle.
        SetRect(std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom));
        return TRUE;
    }

    bool operator==(const RECT& r) const
    {
        return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
    }
    bool operator==(const CRect& r) const { return *this == static_cast<const RECT&>(r); }
    bool operator!=(const RECT& r) const { return !(*this == r); }
    bool operator!=(const CRect& r) const { return !(*this == r); }
    // Adding a point shifts the rectangle and keeps its size; it does not enlarge it.
    void operator+=(POINT p) { OffsetRect(p); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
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
    // The BOOL result is dropped; no overlap shows up as an all-zero rectangle.
    CRect operator&(const RECT& o) const
    {
        CRect r;
        r.IntersectRect(this, &o);
        return r;
    }
    CRect operator|(const RECT& o) const
    {
        CRect r;
        r.UnionRect(this, &o);
        return r;
    }
    // The pointer refers to this object, so a callee can write its result straight into the
    // rectangle; it must not be kept beyond the object's lifetime.
    operator LPRECT() { return this; }  // NOLINT: as in MFC
    operator LPCRECT() const { return this; }  // NOLINT
};

// Guards the shared layout: a new field or a virtual function here would break code that handles
// these objects as the plain structs.
static_assert(sizeof(CPoint) == 8 && sizeof(CSize) == 8 && sizeof(CRect) == 16);
