// The pixels a drawing may have changed, kept as blocks of columns along
// each row of the surface. A context given one marks, for every call that
// changes pixels, at least the pixels it changes: the shapes of its lines,
// outlines and ellipses closely (their pens' reach included), anything
// else as the whole surface. Whoever then reads the drawing back need only
// look at the marked blocks instead of the whole surface.
#pragma once

#include <cstdint>
#include <vector>

class CDrawnSpans {
public:
    CDrawnSpans(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The columns of one block (a multiple of 16).
    int BlockWidth() const { return m_blockWidth; }
    // Bit k set: the columns [k * BlockWidth(), (k + 1) * BlockWidth()) of
    // the row may have been drawn.
    uint64_t Row(int y) const { return m_rows[static_cast<size_t>(y)]; }

    void MarkAll();
    // The pixels of [left, right) x [top, bottom), cut to the surface.
    void MarkRect(double left, double top, double right, double bottom);
    // Every pixel within reach of the segment from (x0, y0) to (x1, y1).
    void MarkSegment(double x0, double y0, double x1, double y1, double reach);

private:
    // The blocks holding any of the columns [left, right), cut to the surface.
    uint64_t ColumnsMask(double left, double right) const;

    int m_width = 0;
    int m_height = 0;
    int m_blockWidth = 16;
    int m_blocks = 0;
    std::vector<uint64_t> m_rows;
};
