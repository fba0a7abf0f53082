#include "utility/rect_trackers.h"

#include "utility/buffered_file.h"

CSize COSPSnapGrid::Snap(int x, int y, BOOL moveAnchor)
{
    const int stepsX = m_step == 0 ? 0 : (x - m_anchorX) / m_step;
    const int stepsY = m_step == 0 ? 0 : (y - m_anchorY) / m_step;
    if (moveAnchor) {
        if (stepsX != 0)
            m_anchorX = x;
        if (stepsY != 0)
            m_anchorY = y;
    }
    return CSize(m_step * stepsX, m_step * stepsY);
}

CRect OSPResizeRectByHandle(const RECT& rect, int handle, int dx, int dy, int minimumWidth, int minimumHeight)
{
    CRect r(rect);
    auto left = [&] {
        r.left += dx;
        if (r.right - r.left < minimumWidth)
            r.left = r.right - minimumWidth;
    };
    auto right = [&] {
        r.right += dx;
        if (r.right - r.left < minimumWidth)
            r.right = r.left + minimumWidth;
    };
    auto top = [&] {
        r.top += dy;
        if (r.bottom - r.top < minimumHeight)
            r.top = r.bottom - minimumHeight;
    };
    auto bottom = [&] {
        r.bottom += dy;
        if (r.bottom - r.top < minimumHeight)
            r.bottom = r.top + minimumHeight;
    };
    switch (handle) {
    case 0: left(); break;
    case 1: right(); break;
    case 2: top(); break;
    case 3: bottom(); break;
    case 4: left(), top(); break;
    case 5: right(), top(); break;
    case 6: left(), bottom(); break;
    case 7: right(), bottom(); break;
    default: break;
    }
    return r;
}

void COSPRectangleTracker::AddOrUpdate(const RECT& rect, int value1, int value2, int value3)
{
    const int index = Find(rect);
    if (index >= 0) {
        _OSPRectangleTrackerEntry& entry = m_entries[static_cast<size_t>(index)];
        entry.values[0] = value1, entry.values[1] = value2, entry.values[2] = value3;
        return;
    }
    m_entries.push_back({rect.left, rect.top, rect.right, rect.bottom, {value1, value2, value3}, 0});
}

int COSPRectangleTracker::Find(const RECT& rect) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const _OSPRectangleTrackerEntry& e = m_entries[i];
        if (e.left == rect.left && e.top == rect.top && e.right == rect.right && e.bottom == rect.bottom)
            return static_cast<int>(i);
    }
    return -1;
}

const _OSPRectangleTrackerEntry* COSPRectangleTracker::HitTest(const POINT& point) const
{
    for (const _OSPRectangleTrackerEntry& e : m_entries) {
        if (point.x >= e.left && point.x < e.right && point.y >= e.top && point.y < e.bottom)
            return &e;
    }
    return nullptr;
}

BOOL COSPRectangleTracker::Write(COSPBufferedFile& file) const
{
    if (!file.Write(static_cast<int>(m_entries.size())))
        return FALSE;
    const unsigned int bytes = static_cast<unsigned int>(m_entries.size() * sizeof(_OSPRectangleTrackerEntry));
    return bytes == 0 || file.WriteBytes(m_entries.data(), bytes) == static_cast<int>(bytes);
}

BOOL COSPRectangleTracker::Read(COSPBufferedFile& file)
{
    m_entries.clear();
    int count = 0;
    if (!file.Read(count) || count < 0)
        return FALSE;
    // One entry at a time, so a large stored count cannot allocate ahead of the data.
    for (int i = 0; i < count; ++i) {
        _OSPRectangleTrackerEntry entry{};
        if (file.ReadBytes(&entry, sizeof entry) != static_cast<int>(sizeof entry)) {
            m_entries.clear();
            return FALSE;
        }
        m_entries.push_back(entry);
    }
    return TRUE;
}
