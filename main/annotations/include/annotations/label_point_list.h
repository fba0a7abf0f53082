// The point list of the labels that keep any number of points (the pencil
// and the measurement): each point as its offsets from the label's origin.
// A label's record stores the list after its fixed part as every x offset,
// then every y offset, 4 bytes each; the two offset lists always have one
// length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/afx.h"

class CLabelPointList {
public:
    size_t Size() const { return m_dx.size(); }
    bool IsEmpty() const { return m_dx.empty(); }
    int32_t X(size_t index) const { return m_dx[index]; }
    int32_t Y(size_t index) const { return m_dy[index]; }
    const std::vector<int32_t>& OffsetsX() const { return m_dx; }
    const std::vector<int32_t>& OffsetsY() const { return m_dy; }

    // Bytes a record with a fixed part of `header` bytes and `count` points
    // needs, or -1 when `available` bytes cannot hold them (worked in 64
    // bits, so a huge count cannot wrap).
    static int64_t RecordBytesFor(int64_t header, uint64_t count, int64_t available);
    // Bytes the stored list takes: 8 a point.
    uint64_t StoredBytes() const { return uint64_t(m_dx.size()) * 8; }
    // Writes the stored list (StoredBytes long) at `out`.
    void Store(BYTE* out) const;
    // Takes `count` points of a stored list; false, with the list empty,
    // when there is no memory for them.
    bool Load(const BYTE* stored, uint32_t count);

    // Inserts a point before position `at` (at most Size()); room grows a
    // hundred points at a time. False, with the points as they were, when
    // there is no memory.
    bool Insert(size_t at, int32_t dx, int32_t dy);
    bool Append(int32_t dx, int32_t dy) { return Insert(m_dx.size(), dx, dy); }
    // The y offsets are cut or padded with zeros to the x offsets' length.
    void Assign(const std::vector<int32_t>& dx, const std::vector<int32_t>& dy);
    void Set(size_t index, int32_t dx, int32_t dy)
    {
        m_dx[index] = dx;
        m_dy[index] = dy;
    }

    // Smallest and largest offsets; only for a list with points.
    int32_t MinX() const;
    int32_t MaxX() const;
    int32_t MinY() const;
    int32_t MaxY() const;

    // Hands each point's offsets to `change`, which may change them.
    template <class Change>
    void ForEach(Change change)
    {
        for (size_t i = 0; i < m_dx.size(); ++i)
            change(m_dx[i], m_dy[i]);
    }

private:
    std::vector<int32_t> m_dx;
    std::vector<int32_t> m_dy;
};
