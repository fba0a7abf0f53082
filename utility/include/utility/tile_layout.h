// COSPGridLayout: splits a rectangle into cells for n images, side by side,
// and finds the nearest cell above, below, left or right of a given one for
// keyboard navigation.
#pragma once

#include <vector>

#include "platform/afx.h"

class CWnd;

class COSPGridLayout {
public:
    // 0: columns follow the rectangle's shape.
    void SetCellWidth(int width) { m_cellWidth = width; }
    int GetCellWidth() const { return m_cellWidth; }
    // The rectangle's width / count (the whole width for 0 columns).
    void SetCellWidthForColumns(const RECT& rect, int count);
    // The same over the window's client rectangle; 0 without a window (in
    // the utility UI library, as is LayoutInWindow).
    void SetCellWidthForWindow(CWnd* window, int count);

    // Columns and rows for n items in a width and height.
    void ComputeGrid(int width, int height, int count, int& columns, int& rows) const;
    void Layout(const RECT& rect, int count);
    // Layout over the client rectangle; no window clears the cells.
    void LayoutInWindow(CWnd* window, int count);
    void Clear();
    // Normalised so left <= right and top <= bottom; returns the index.
    int AddCell(const RECT& rect);
    // The empty rectangle when out of range.
    CRect GetCell(int index) const;
    int GetCellCount() const { return static_cast<int>(m_cells.size()); }
    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }

    BOOL FindCellBelow(const RECT& current, CRect& found, int& index) const;
    BOOL FindCellAbove(const RECT& current, CRect& found, int& index) const;
    BOOL FindCellRight(const RECT& current, CRect& found, int& index) const;
    BOOL FindCellLeft(const RECT& current, CRect& found, int& index) const;

private:
    enum class Direction { Below, Above, Right, Left };
    BOOL FindCell(Direction direction, const RECT& current, CRect& found, int& index) const;

    int m_cellWidth = 0;
    int m_columns = 0;
    int m_rows = 0;
    std::vector<CRect> m_cells;
};
