// Double-precision points and rectangles behind the tile, shape and tracker
// geometry.
#pragma once

#include "platform/geometry.h"
#include "platform/win_types.h"

class COSPRealPoint {
public:
    COSPRealPoint() = default;
    COSPRealPoint(double px, double py) : x(px), y(py) {}
    explicit COSPRealPoint(const POINT& point) : x(point.x), y(point.y) {}

    void Clear() { x = y = 0.0; }
    void Set(int px, int py) { x = px, y = py; }
    bool operator==(const COSPRealPoint& other) const { return x == other.x && y == other.y; }
    bool operator!=(const COSPRealPoint& other) const { return !(*this == other); }

    double x = 0.0;
    double y = 0.0;
};

class COSPRealRect {
public:
    COSPRealRect() = default;
    COSPRealRect(double l, double r, double t, double b) : left(l), right(r), top(t), bottom(b) {}
    // Each coordinate converts exactly.
    explicit COSPRealRect(const RECT& rect) : left(rect.left), right(rect.right), top(rect.top), bottom(rect.bottom) {}

    COSPRealPoint GetCenter() const { return COSPRealPoint((left + right) / 2, (top + bottom) / 2); }
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    // No width or no height.
    BOOL IsEmpty() const { return right == left || bottom == top; }
    // The smallest rectangle holding both; FALSE when that is degenerate.
    BOOL Union(const COSPRealRect& a, const COSPRealRect& b);
    // The overlap of the closed intervals; the zero rectangle and FALSE when
    // there is none, else TRUE unless the overlap is degenerate.
    BOOL Intersect(const COSPRealRect& a, const COSPRealRect& b);

    double left = 0.0;
    double right = 0.0;
    double top = 0.0;
    double bottom = 0.0;
};

// Distance between the centres of two integer rectangles.
double OSPRectCenterDistance(const RECT& r1, const RECT& r2);
