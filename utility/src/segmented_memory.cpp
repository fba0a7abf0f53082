#include "utility/segmented_memory.h"

#include <algorithm>
#include <cstring>

#include "platform/crt_file.h"

COSPSegmentedMemoryObject::COSPSegmentedMemoryObject(UINT segmentSize)
    : m_segmentSize(segmentSize ? segmentSize : kDefaultSegmentSize)
{
}

COSPSegmentedMemoryObject::~COSPSegmentedMemoryObject() { Free(); }

void COSPSegmentedMemoryObject::Allocate(uint64_t size, BOOL zero)
{
    Free();
    m_segments.reserve(static_cast<size_t>((size + m_segmentSize - 1) / m_segmentSize));
    uint64_t remaining = size;
    while (remaining > 0) {
        const UINT length = static_cast<UINT>(std::min<uint64_t>(remaining, m_segmentSize));
        BYTE* data = zero ? new BYTE[length]() : new BYTE[length];
        m_segments.push_back({data, length});
        m_totalSize += length;
        m_lastCapacity = length;
        remaining -= length;
    }
}

void COSPSegmentedMemoryObject::Extend(uint64_t size)
{
    if (size <= m_totalSize)
        return;
    if (!m_uniformSegments) {
        // Offsets are found by walking the lengths: grown by a copy.
        COSPSegmentedMemoryObject larger(m_segmentSize);
        larger.Allocate(size, TRUE);
        CopyTo(larger, 0, m_totalSize);
        TakeOver(larger);
        return;
    }
    if (!m_segments.empty() && m_lastCapacity < m_segmentSize) {
        tagOSPSegmentedMemoryObjectSegment& last = m_segments.back();
        BYTE* whole = new BYTE[m_segmentSize]();
        std::memcpy(whole, last.data, last.length);
        delete[] last.data;
        last.data = whole;
        m_lastCapacity = m_segmentSize;
    }
    uint64_t remaining = size - m_totalSize;
    if (!m_segments.empty()) {
        tagOSPSegmentedMemoryObjectSegment& last = m_segments.back();
        const UINT grow = static_cast<UINT>(std::min<uint64_t>(remaining, m_lastCapacity - last.length));
        last.length += grow;
        m_totalSize += grow;
        remaining -= grow;
    }
    while (remaining > 0) {
        const UINT length = static_cast<UINT>(std::min<uint64_t>(remaining, m_segmentSize));
        BYTE* data = new BYTE[m_segmentSize]();
        m_segments.push_back({data, length});
        m_lastCapacity = m_segmentSize;
        m_totalSize += length;
        remaining -= length;
    }
}

void COSPSegmentedMemoryObject::Free()
{
    for (tagOSPSegmentedMemoryObjectSegment& segment : m_segments)
        delete[] segment.data;
    m_segments.clear();
    m_totalSize = 0;
    m_lastCapacity = 0;
}

void COSPSegmentedMemoryObject::Zero()
{
    for (tagOSPSegmentedMemoryObjectSegment& segment : m_segments)
        std::memset(segment.data, 0, segment.length);
}

BOOL COSPSegmentedMemoryObject::Locate(uint64_t offset, size_t& segmentIndex, uint64_t& offsetInSegment) const
{
    if (m_uniformSegments) {
        segmentIndex = static_cast<size_t>(offset / m_segmentSize);
        offsetInSegment = offset % m_segmentSize;
    } else {
        segmentIndex = 0;
        offsetInSegment = offset;
        while (segmentIndex < m_segments.size() && offsetInSegment >= m_segments[segmentIndex].length) {
            offsetInSegment -= m_segments[segmentIndex].length;
            ++segmentIndex;
        }
    }
    return segmentIndex < m_segments.size() && offsetInSegment < m_segments[segmentIndex].length;
}

template <typename Copy>
BOOL COSPSegmentedMemoryObject::ForEachChunk(uint64_t offset, uint64_t length, Copy copy) const
{
    if (length == 0)
        return TRUE;
    size_t index = 0;
    uint64_t inSegment = 0;
    if (!Locate(offset, index, inSegment))
        return FALSE;
    uint64_t done = 0;
    while (done < length && index < m_segments.size()) {
        const tagOSPSegmentedMemoryObjectSegment& segment = m_segments[index];
        const uint64_t chunk = std::min<uint64_t>(segment.length - inSegment, length - done);
        if (!copy(segment.data + inSegment, static_cast<UINT>(chunk), done))
            return FALSE;
        done += chunk;
        inSegment = 0;
        ++index;
    }
    return done == length;
}

BOOL COSPSegmentedMemoryObject::Read(void* destination, uint64_t offset, uint64_t length) const
{
    if (!destination)
        return length == 0;
    BYTE* out = static_cast<BYTE*>(destination);
    return ForEachChunk(offset, length, [&](BYTE* bytes, UINT chunk, uint64_t at) {
        std::memcpy(out + at, bytes, chunk);
        return true;
    });
}

BOOL COSPSegmentedMemoryObject::Write(uint64_t offset, const void* source, uint64_t length)
{
    if (!source)
        return FALSE;
    const BYTE* in = static_cast<const BYTE*>(source);
    return ForEachChunk(offset, length, [&](BYTE* bytes, UINT chunk, uint64_t at) {
        std::memcpy(bytes, in + at, chunk);
        return true;
    });
}

BOOL COSPSegmentedMemoryObject::ReadFromFile(int file, uint64_t offset, uint64_t length, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (file < 0)
        return FALSE;
    return ForEachChunk(offset, length, [&](BYTE* bytes, UINT chunk, uint64_t) {
        if (_read(file, bytes, chunk) != static_cast<int>(chunk))
            return false;
        if (bytesRead)
            *bytesRead += chunk;
        return true;
    });
}

void COSPSegmentedMemoryObject::TakeOver(COSPSegmentedMemoryObject& other)
{
    if (&other == this)
        return;
    Free();
    m_segments = std::move(other.m_segments);
    other.m_segments.clear();
    m_totalSize = other.m_totalSize;
    other.m_totalSize = 0;
    // The segments keep their lengths, so offsets are found by their layout.
    m_segmentSize = other.m_segmentSize;
    m_uniformSegments = other.m_uniformSegments;
    m_lastCapacity = other.m_lastCapacity;
    other.m_lastCapacity = 0;
}

BOOL COSPSegmentedMemoryObject::CopyTo(COSPSegmentedMemoryObject& other, uint64_t offset, uint64_t length) const
{
    return ForEachChunk(offset, length,
                        [&](BYTE* bytes, UINT chunk, uint64_t at) { return other.Write(at, bytes, chunk) != FALSE; });
}
