/*
 * Keeps a label's points as two parallel arrays of 32-bit offsets and moves them to and from a
 * flat record, where the whole x array comes before the whole y array. Load copies without
 * checking the length, so RecordBytesFor is the place where a stored count is measured against the
 * bytes at hand.
 */
#include "annotations/label_point_list.h"

#include <algorithm>
#include <cstring>
#include <new>

// Returns header plus 8 bytes a point, or -1 if that does not fit. Dividing the room keeps a huge
// count from overflowing: header 16 and available 40 admit 3 points, and 4 gives -1.
int64_t CLabelPointList::RecordBytesFor(int64_t header, uint64_t count, int64_t available)
{
    if (available < header)
        return -1;
    if (count > static_cast<uint64_t>((available - header) / 8))
        return -1;
    return header + static_cast<int64_t>(count) * 8;
}

void CLabelPointList::Store(BYTE* out) const
{
    const size_t n = m_dx.size();
    if (n == 0)
        return;
    std::memcpy(out, m_dx.data(), n * 4);
    std::memcpy(out + n * 4, m_dy.data(), n * 4);
}

bool CLabelPointList::Load(const BYTE* stored, uint32_t count)
{
    try {
        m_dx.assign(count, 0);
        m_dy.assign(count, 0);
        m_dx.shrink_to_fit();
        m_dy.shrink_to_fit();
    } catch (const std::bad_alloc&) {
        m_dx.clear();
        m_dy.clear();
        return false;
    }
    if (count != 0) {
        // The cast comes before the multiplication, which would wrap in 32 bits from 2^30 points
        // on.
        std::memcpy(m_dx.data(), stored, size_t(count) * 4);
        std::memcpy(m_dy.data(), stored + size_t(count) * 4, size_t(count) * 4);
    }
    return true;
}

bool CLabelPointList::Insert(size_t at, int32_t dx, int32_t dy)
{
    try {
        if (m_dx.size() == m_dx.capacity()) {
            m_dx.reserve(m_dx.size() + 100);
            m_dy.reserve(m_dy.size() + 100);
        }
        // With room in both arrays beforehand, neither insert reallocates, so x and y cannot end
        // up with different lengths.
        m_dy.reserve(m_dx.capacity());
        m_dx.insert(m_dx.begin() + static_cast<std::ptrdiff_t>(at), dx);
        m_dy.insert(m_dy.begin() + static_cast<std::ptrdiff_t>(at), dy);
    } catch (const std::bad_alloc&) {
        m_dx.resize(std::min(m_dx.size(), m_dy.size()));
        m_dy.resize(m_dx.size());
        return false;
    }
    return true;
}

void CLabelPointList::Assign(const std::vector<int32_t>& dx, const std::vector<int32_t>& dy)
{
    m_dx = dx;
    m_dy = dy;
    m_dy.resize(m_dx.size());
}

// These four dereference the found element, so the list must hold at least one point.
int32_t CLabelPointList::MinX() const { return *std::min_element(m_dx.begin(), m_dx.end()); }
int32_t CLabelPointList::MaxX() const { return *std::max_element(m_dx.begin(), m_dx.end()); }
int32_t CLabelPointList::MinY() const { return *std::min_element(m_dy.begin(), m_dy.end()); }
int32_t CLabelPointList::MaxY() const { return *std::max_element(m_dy.begin(), m_dy.end()); }
