// The pixels Qt's raster engine sets when it fills a path without
// antialiasing, found row by row without painting: for the shapes a device
// context hands to a span sink. The fill follows what Qt does, as measured
// against it: curves are cut into lines as finely as Qt cuts them (a
// flatness of a quarter pixel), points are rounded to 1/64 of a pixel, and
// each pixel row is sampled at its centre, where an edge counts on the rows
// whose centre lies below its upper end and at or above its lower end, and
// steps down by a slope truncated to 1/65536 of a pixel from its first row;
// a pixel is inside when its centre lies right of a crossing that enters
// the shape and at or left of the crossing that leaves it.
#pragma once

#include <QPainterPath>

#include <cstdint>
#include <vector>

class CSpanSink;

class COutlineFill {
public:
    // Prepares the fill of the path over a surface of width x height. False
    // (and nothing to hand over) when the path reaches so far beyond the
    // surface, or has an edge so near to flat, that Qt's fixed-point sums
    // are not known to be these.
    bool Prepare(const QPainterPath& path, Qt::FillRule rule, int width, int height);
    // The filled pixels of each row, as maximal runs, top row first.
    void Emit(CSpanSink& sink);

private:
    struct Edge {
        int32_t x;      // 16.16 fixed point, at the centre of row `first`
        int32_t slope;  // per row, 16.16
        int32_t last;   // the last row sampled (inside the surface)
        int32_t winding;  // +1 down, -1 up
        int32_t first;  // the first row sampled
    };
    // An edge crossing the row being filled (x at its centre).
    struct Active {
        int32_t x;
        int32_t slope;
        int32_t last;
        int32_t winding;
    };

    bool AddSubpath(const std::vector<QPointF>& points);
    bool AddEdge(QPointF from, QPointF to);

    std::vector<Edge> m_edges;
    std::vector<QPointF> m_points;
    std::vector<Active> m_active;
    std::vector<int> m_runs;  // one row's runs, as pairs of left and right
    Qt::FillRule m_rule = Qt::WindingFill;
    int m_width = 0;
    int m_height = 0;
};
