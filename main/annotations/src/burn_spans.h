// The runs of a burn's shapes written straight into the picture's rows
// (stored bottom row first), with no canvas to draw on and none to merge
// back: a device context hands them over (CDC::SetSpanSink) for the shapes
// it can, exactly the pixels its painting would have set on the canvas,
// which covers the label's rectangle `area` of the picture.
#pragma once

#include <QRgb>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/geometry.h"
#include "platform/win_types.h"
#include "platform/ui/span_sink.h"

class COIPImage;

// A Color burn into a 24-bit picture or one with a grey table: each run
// takes the shape's colour (its index in the grey table, looked up once
// for the shape), in the order drawn, as the canvas's opaque pixels would.
class CColourSpanWriter : public CSpanSink {
public:
    // greyIndex: the index a colour is written as; empty for 24 bits.
    CColourSpanWriter(COIPImage& target, const CRect& area, std::function<BYTE(QRgb)> greyIndex);

    bool Takes(QRgb) const override { return true; }
    void BeginShape(QRgb colour) override;
    void Row(int y, const int* runs, size_t count) override;

private:

    COIPImage& m_target;
    CRect m_area;
    std::function<BYTE(QRgb)> m_greyIndex;
    BYTE m_bgr[12] = {};  // the colour four times over
    BYTE m_index = 0;
};

// A Watermark burn: the runs of the shapes are gathered, and every pixel
// under any of them then gets the level's delta once (`Shift`). A shape in
// black marks nothing (and would unmark what is under it): it is refused,
// and the context paints it onto the mask.
class CWatermarkSpans : public CSpanSink {
public:
    bool Takes(QRgb colour) const override { return (colour & 0xFFFFFFu) != 0; }
    void BeginShape(QRgb) override {}
    void Row(int y, const int* runs, size_t count) override;

    // Every byte under the runs (pixels of bytesPerPixel bytes) moved by
    // delta and held within 0..255, each pixel once.
    void Shift(COIPImage& target, const CRect& area, int delta, size_t bytesPerPixel);
    // The runs as marked pixels of a mask the context painted on (32-bit,
    // zero where it painted nothing): they lie beneath its painting, as
    // they were drawn before it. `row(y)` is the mask's row; `mark(y, left,
    // right)` is told of each run.
    void UnderMask(const std::function<QRgb*(int)>& row, QRgb ink,
                   const std::function<void(int, int, int)>& mark) const;

private:
    struct Run {
        int y;
        int left;
        int right;
    };
    std::vector<Run> m_runs;
};
