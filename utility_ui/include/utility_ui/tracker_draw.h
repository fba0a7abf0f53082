// COSPPatternFrame: one-pixel selection frames in a diagonal-stripe pattern.
// Moving the brush origin between draws makes the stripes march.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/gdi_brush.h"

class CDC;

class COSPPatternFrame {
public:
    // Black stripes on white.
    COSPPatternFrame();
    ~COSPPatternFrame();
    COSPPatternFrame(const COSPPatternFrame&) = delete;
    COSPPatternFrame& operator=(const COSPPatternFrame&) = delete;

    // Frees what exists and makes the pattern in the two colours; FALSE
    // (nothing kept) when the bitmap or brush cannot be made.
    BOOL Create(COLORREF foreground, COLORREF background);
    void Free();
    // A one-pixel frame around the rectangle; the device context's colours
    // are put back.
    void DrawFrame(CDC* dc, const RECT& rect);

    int m_offsetY = 0;  // brush origin offset

private:
    std::unique_ptr<CBitmap> m_pattern;
    std::unique_ptr<CBrush> m_brush;
    COLORREF m_foreground = 0;
    COLORREF m_background = 0;
};
