// COIPGradient: a picture whose colour blends from a first to a second colour
// by each pixel's position. Backgrounds paint it in their gradient mode; it
// makes its pixels only when it is given a size.
#pragma once

#include <memory>

#include "platform/afx.h"

class CDC;
class QImage;

// How the blend fraction runs over the picture.
enum OIPGradientKind : int {
    OIP_GRADIENT_HORIZONTAL = 1,   // left (first colour) to right
    OIP_GRADIENT_VERTICAL = 2,     // top to bottom
    OIP_GRADIENT_TOP_LEFT = 3,     // distance from the top-left corner
    OIP_GRADIENT_BOTTOM_LEFT = 4,  // distance from the bottom-left corner
    OIP_GRADIENT_CENTER = 5,       // distance from the centre to the corners
    OIP_GRADIENT_EDGE = 6,         // nearest edge (first colour) to the middle
};

class COIPGradient {
public:
    ~COIPGradient();
    COIPGradient(const COIPGradient&) = delete;
    COIPGradient& operator=(const COIPGradient&) = delete;

    // A gradient without pixels (size 0 by 0), owned by the caller. Kinds
    // outside 1..6 run left to right.
    static COIPGradient* Create(int kind, COLORREF first, COLORREF second);
    // Regenerates the picture for the rectangle's size when that differs from
    // the current one and both sides are at least 1.
    void SetSize(const RECT& rect);
    // Same kind, colours, size and a copy of the picture.
    COIPGradient* Clone() const;
    // Frees the picture; the size goes back to 0 by 0.
    void Release();

    int GetKind() const { return m_kind; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    COLORREF GetFirstColor() const { return m_first; }
    COLORREF GetSecondColor() const { return m_second; }
    // The picture (24-bit colour in 32-bit pixels), null until sized.
    const QImage* GetImage() const { return m_image.get(); }
    // Copies the whole picture at its size to the point; FALSE when there is
    // no picture or device context.
    BOOL BitBlt(CDC* dc, int x, int y) const;

private:
    COIPGradient(int kind, COLORREF first, COLORREF second);
    // 0 for the first colour, 1 for the second.
    double Fraction(int x, int y) const;

    std::unique_ptr<QImage> m_image;
    int m_width = 0;
    int m_height = 0;
    int m_kind;
    COLORREF m_first;
    COLORREF m_second;
};
