#include "utility/tile_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "utility/real_geometry.h"

void COSPGridLayout::SetCellWidthForColumns(const RECT& rect, int count)
{
    const int width = rect.right - rect.left;
    m_cellWidth = count == 0 ? width : width / count;
}

void COSPGridLayout::ComputeGrid(int width, int height, int count, int& columns, int& rows) const
{
    if (count <= 1) {
        columns = rows = 1;
        return;
    }
    if (m_cellWidth != 0) {
        columns = std::max(1, static_cast<int>(static_cast<double>(width) / m_cellWidth + 0.5));
        rows = count / columns;
        if (rows == 0)
            rows = 1;
        else if (count % (rows * columns) != 0)
            ++rows;
        return;
    }
    const double aspect = width == 0 || height == 0 ? 1.0 : static_cast<double>(width) / height;
    columns = std::max(1, static_cast<int>(aspect * std::sqrt(static_cast<double>(count)) + 0.25));
    rows = (count + columns - 1) / columns;
    columns = rows == 1 ? count : (count + rows - 1) / rows;
}

void COSPGridLayout::Layout(const RECT& rect, int count)
{
    Clear();
    const CRect area(rect);
    if (count <= 0 || area.IsRectEmpty())
        return;
    ComputeGrid(area.Width(), area.Height(), count, m_columns, m_rows);
    if (m_columns == 0 || m_rows == 0)
        return;
    const double w = static_cast<double>(area.Width()) / m_columns;
    const double h = static_cast<double>(area.Height()) / m_rows;
    int shift = 0;
    if (m_rows == 1 || count % m_columns != 0) {
        const int remainder = m_rows == 1 ? count : count % m_columns;
        shift = static_cast<int>((area.Width() - w * remainder) / 2);
    }
    auto round = [](double value) { return static_cast<int>(value + 0.5); };
    for (int i = 0; i < count; ++i) {
        const int column = i % m_columns, row = i / m_columns;
        CRect cell(round(w * column), round(h * row), round(w * (column + 1)), round(h * (row + 1)));
        cell.OffsetRect(area.left, area.top);
        if (row == m_rows - 1)
            cell.OffsetRect(shift, 0);
        m_cells.push_back(cell);
    }
}

void COSPGridLayout::Clear()
{
    m_cells.clear();
    m_columns = m_rows = 0;
}

int COSPGridLayout::AddCell(const RECT& rect)
{
    CRect cell(rect);
    cell.NormalizeRect();
    m_cells.push_back(cell);
    return static_cast<int>(m_cells.size()) - 1;
}

CRect COSPGridLayout::GetCell(int index) const
{
    return index >= 0 && index < GetCellCount() ? m_cells[static_cast<size_t>(index)] : CRect();
}

BOOL COSPGridLayout::FindCell(Direction direction, const RECT& current, CRect& found, int& index) const
{
    const CRect a(current);
    const bool vertical = direction == Direction::Below || direction == Direction::Above;
    auto beyond = [&](const CRect& b) {
        switch (direction) {
        case Direction::Below:
            return b.top >= a.bottom;
        case Direction::Above:
            return b.bottom <= a.top;
        case Direction::Right:
            return b.left >= a.right;
        default:
            return b.right <= a.left;
        }
    };
    // Overlap across the direction of travel, more than one pixel of it.
    auto overlaps = [&](const CRect& b) {
        COSPRealRect ra(a), rb(b);
        if (vertical) {
            ra.top = rb.top = std::min(ra.top, rb.top);
            ra.bottom = rb.bottom = std::max(ra.bottom, rb.bottom);
        } else {
            ra.left = rb.left = std::min(ra.left, rb.left);
            ra.right = rb.right = std::max(ra.right, rb.right);
        }
        COSPRealRect overlap;
        return overlap.Intersect(ra, rb) && (vertical ? overlap.Width() : overlap.Height()) > 1;
    };
    auto crossDistance = [&](const CRect& b) {
        const COSPRealPoint ca = COSPRealRect(a).GetCenter(), cb = COSPRealRect(b).GetCenter();
        return vertical ? std::fabs(ca.x - cb.x) : std::fabs(ca.y - cb.y);
    };

    for (int pass = 0; pass < 2; ++pass) {
        int best = -1;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (int i = 0; i < GetCellCount(); ++i) {
            const CRect& b = m_cells[static_cast<size_t>(i)];
            if (b == static_cast<const RECT&>(a) || !beyond(b) || (pass == 0 && !overlaps(b)))
                continue;
            const double distance = pass == 0 ? OSPRectCenterDistance(a, b) : crossDistance(b);
            if (distance < bestDistance) {
                best = i;
                bestDistance = distance;
            }
        }
        if (best >= 0) {
            found = m_cells[static_cast<size_t>(best)];
            index = best;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL COSPGridLayout::FindCellBelow(const RECT& current, CRect& found, int& index) const
{
    return FindCell(Direction::Below, current, found, index);
}

BOOL COSPGridLayout::FindCellAbove(const RECT& current, CRect& found, int& index) const
{
    return FindCell(Direction::Above, current, found, index);
}

BOOL COSPGridLayout::FindCellRight(const RECT& current, CRect& found, int& index) const
{
    return FindCell(Direction::Right, current, found, index);
}

BOOL COSPGridLayout::FindCellLeft(const RECT& current, CRect& found, int& index) const
{
    return FindCell(Direction::Left, current, found, index);
}
