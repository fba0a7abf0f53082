// A taker of the pixels of shapes that a device context, once given one,
// no longer paints onto its surface but hands over as runs of pixels along
// the surface's rows, to be written wherever the taker keeps them (a burn
// writes them straight into a picture instead of merging a canvas back).
// The runs are exactly the pixels the painting would have set.
#pragma once

#include <QRgb>

#include <cstddef>

class CSpanSink {
public:
    virtual ~CSpanSink() = default;

    // A shape in the opaque colour begins; its runs follow. False: the
    // context paints the shape itself (and every shape after it).
    virtual bool BeginShape(QRgb colour) = 0;
    // The runs of row y of the surface (device pixels, cut to the
    // surface): count pairs of left, right, each the pixels [left, right),
    // left < right, in order of x, apart from one another. A row comes at
    // most once for each shape.
    virtual void Row(int y, const int* runs, size_t count) = 0;
};
