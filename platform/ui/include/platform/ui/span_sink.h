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

    // Whether shapes in the opaque colour are taken; a shape with a colour
    // not taken (its fill's or its outline's) is painted by the context,
    // and so is every shape after it.
    virtual bool Takes(QRgb colour) const = 0;
    // A shape in the colour begins; its runs follow.
    virtual void BeginShape(QRgb colour) = 0;
    // The runs of row y of the surface (device pixels, cut to the
    // surface): count pairs of left, right, each the pixels [left, right),
    // left < right, in order of x, apart from one another. A row comes at
    // most once for each shape.
    virtual void Row(int y, const int* runs, size_t count) = 0;
};
