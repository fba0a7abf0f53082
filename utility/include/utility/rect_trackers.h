// Dragging rectangles: whole grid steps from mouse movement, resizing by an
// edge or corner handle with a minimum size, and remembering rectangles with
// three values each for hit tests.
#pragma once

#include <vector>

#include "platform/afx.h"

class COSPBufferedFile;

class COSPSnapGrid {
public:
    void SetAnchor(int x, int y) { m_anchorX = x, m_anchorY = y; }
    int GetGridSize() const { return m_step; }
    void SetGridSize(int step) { m_step = step; }
    int GetAnchorX() const { return m_anchorX; }
    int GetAnchorY() const { return m_anchorY; }
    // The movement from the anchor in whole steps (each axis divided toward
    // zero). With moveAnchor, an axis that moved a step takes the position
    // as its new anchor (the rest of the movement is dropped).
    CSize Snap(int x, int y, BOOL moveAnchor);

private:
    int m_step = 5;
    int m_anchorX = -1;
    int m_anchorY = -1;
};

// Handles: 0 left, 1 right, 2 top, 3 bottom, 4 top-left, 5 top-right,
// 6 bottom-left, 7 bottom-right; other values leave the rectangle as it is.
CRect OSPResizeRectByHandle(const RECT& rect, int handle, int dx, int dy, int minimumWidth, int minimumHeight);

// Stored as raw bytes.
struct _OSPRectangleTrackerEntry {
    int32_t left, top, right, bottom;
    int32_t values[3];
    int32_t spare;  // written as 0
};
static_assert(sizeof(_OSPRectangleTrackerEntry) == 32);

class COSPRectangleTracker {
public:
    // Replaces the values of an entry with an equal rectangle, else appends one.
    void AddOrUpdate(const RECT& rect, int value1, int value2, int value3);
    int Find(const RECT& rect) const;
    // The first entry holding the point (left and top inclusive, right and
    // bottom exclusive), or null.
    const _OSPRectangleTrackerEntry* HitTest(const POINT& point) const;
    void RemoveAll() { m_entries.clear(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const _OSPRectangleTrackerEntry& GetAt(int index) const { return m_entries[static_cast<size_t>(index)]; }

    // The entry count (32-bit), then the entries as they are in memory.
    BOOL Write(COSPBufferedFile& file) const;
    // Reads what Write wrote; FALSE (and an empty tracker) on a short read.
    BOOL Read(COSPBufferedFile& file);

private:
    std::vector<_OSPRectangleTrackerEntry> m_entries;
};
