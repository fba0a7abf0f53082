// COSPMarchingAnts: the animated frame of a selection: diagonal stripes of
// two colours whose phase the caller steps (0 to 7) on a timer, so the
// stripes seem to move around the frame.
#pragma once

#include <memory>

#include "platform/afx.h"

class CDC;
class CBrush;

class COSPMarchingAnts {
public:
    // Black on white, phase 0.
    COSPMarchingAnts();
    ~COSPMarchingAnts();
    COSPMarchingAnts(const COSPMarchingAnts&) = delete;
    COSPMarchingAnts& operator=(const COSPMarchingAnts&) = delete;

    void SetColors(COLORREF foreground, COLORREF background);
    // A one-pixel frame (FrameRect) in the stripe pattern, the pattern's
    // origin at (0, phase). Nothing for a null device context.
    void Draw(CDC* dc, int left, int top, int right, int bottom);

    int m_phase = 0;

private:
    void MakeBrush();

    COLORREF m_foreground;
    COLORREF m_background;
    std::unique_ptr<CBrush> m_brush;
};
