// The gamma transfer curves of up to three channels on black: one white
// curve when the gammas agree, the odd one out in its channel's colour.
#pragma once

#include "platform/afx.h"
#include "platform/ui/static_ctrl.h"

class CDC;

class COIPGammaControl : public CStatic {
public:
    void SetGammas(double red, double green, double blue);
    // Draws the curves over the rectangle (0, 0, width, height).
    void PaintCurves(CDC* dc, int width, int height) const;

    double redGamma = 1.0;
    double greenGamma = 1.0;
    double blueGamma = 1.0;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
};
