/*
 * Keeps a coarse record of which parts of a surface have been drawn on, as one 64-bit mask per
 * pixel row with each bit standing for a block of columns. The marking methods turn shapes into
 * row ranges and column masks and OR them in, so marks only add up. Rounding goes outwards: a
 * block may be marked without being touched.
 */
#include "platform/ui/drawn_spans.h"

#include <algorithm>
#include <cmath>

CDrawnSpans::CDrawnSpans(int width, int height)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_rows(static_cast<size_t>(m_height), 0)
{
    // At most 64 blocks to a row, each a whole number of 16-pixel runs.
    const int runs = (m_width + 15) / 16;
    // A width of 1920 has 120 runs, so blocks are 32 pixels wide and 60 bits are used; up to 1024
    // pixels a block stays at 16.
    m_blockWidth = 16 * std::max(1, (runs + 63) / 64);
    m_blocks = (m_width + m_blockWidth - 1) / m_blockWidth;
}

void CDrawnSpans::MarkAll()
{
    // Shifting a 64-bit value by 64 is undefined, so a full row of 64 blocks is handled apart.
    const uint64_t all = m_blocks >= 64 ? ~uint64_t(0) : (uint64_t(1) << m_blocks) - 1;
    std::fill(m_rows.begin(), m_rows.end(), all);
}

uint64_t CDrawnSpans::ColumnsMask(double left, double right) const
{
    if (!(right > left))
        return 0;
    // Comparing before the cast keeps huge values from overflowing int. With 16-pixel blocks, 20
    // to 40 gives columns 20 up to 41, thus blocks 1 to 2 and the mask 6.
    const int first = left <= 0 ? 0 : left >= m_width ? m_width : static_cast<int>(left);
    const int last = right >= m_width ? m_width : right <= 0 ? 0 : static_cast<int>(right) + 1;  // excluded
    if (last <= first)
        return 0;
    const int from = first / m_blockWidth;
    const int to = (last - 1) / m_blockWidth;
    const uint64_t upTo = to >= 63 ? ~uint64_t(0) : (uint64_t(1) << (to + 1)) - 1;
    return upTo & ~((uint64_t(1) << from) - 1);
}

void CDrawnSpans::MarkRect(double left, double top, double right, double bottom)
{
    if (!(bottom > top))
        return;
    const int firstRow = top <= 0 ? 0 : top >= m_height ? m_height : static_cast<int>(top);
    const int lastRow = bottom >= m_height ? m_height : static_cast<int>(bottom) + 1;  // excluded
    const uint64_t mask = ColumnsMask(left, right);
    for (int y = firstRow; y < lastRow; ++y)
        m_rows[static_cast<size_t>(y)] |= mask;
}

void CDrawnSpans::MarkSegment(double x0, double y0, double x1, double y1, double reach)
{
    // Coordinates that can't be reckoned with mark everything. The 1e9 limit also keeps the sums
    // with reach within int for the casts below.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(reach) ||
        std::max({std::abs(x0), std::abs(y0), std::abs(x1), std::abs(y1), reach}) > 1e9) {
        MarkAll();
        return;
    }
    reach = std::max(reach, 0.0);
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int firstRow = static_cast<int>(std::max(std::floor(y0 - reach), 0.0));
    const int lastRow = static_cast<int>(std::min(std::ceil(y1 + reach) + 1.0, double(m_height)));  // excluded
    const double dy = y1 - y0;
    const double slope = dy > 0 ? (x1 - x0) / dy : 0.0;
    // A few rows at a time share one span: a little wider than each row's
    // own, at a fraction of the reckoning.
    constexpr int kBand = 8;
    for (int y = firstRow; y < lastRow; y += kBand) {
        const int end = std::min(y + kBand, lastRow);
        // The part of the segment within reach of the rows [y, end), by height.
        double left = std::min(x0, x1);
        double right = std::max(x0, x1);
        if (dy > 0) {
            // Clamping keeps the heights on the segment. From (0, 0) to (100, 100) with reach 1,
            // rows 8 to 15 use heights 7 to 17, and the mask covers x from 6 to 19.
            const double xa = x0 + slope * (std::clamp(y - reach, y0, y1) - y0);
            const double xb = x0 + slope * (std::clamp(end + reach, y0, y1) - y0);
            left = std::min(xa, xb);
            right = std::max(xa, xb);
        }
        const uint64_t mask = ColumnsMask(left - reach, right + reach + 1.0);
        for (int row = y; row < end; ++row)
            m_rows[static_cast<size_t>(row)] |= mask;
    }
}
