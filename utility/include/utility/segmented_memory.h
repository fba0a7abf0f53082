// COSPSegmentedMemoryObject: a large block of memory (64-bit sizes) held as
// separately allocated segments, so big files fit in memory without one huge
// contiguous allocation.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/afx.h"

struct tagOSPSegmentedMemoryObjectSegment {
    BYTE* data;  // owned by the object
    UINT length;
};

class COSPSegmentedMemoryObject {
public:
    static constexpr UINT kDefaultSegmentSize = 1048576;

    // 0 gives segments of 1 MB.
    explicit COSPSegmentedMemoryObject(UINT segmentSize = 0);
    ~COSPSegmentedMemoryObject();
    COSPSegmentedMemoryObject(const COSPSegmentedMemoryObject&) = delete;
    COSPSegmentedMemoryObject& operator=(const COSPSegmentedMemoryObject&) = delete;

    // Frees, then allocates segments until the size is covered, the last one
    // holding the remainder. Running out of memory throws std::bad_alloc;
    // the segments allocated until then stay owned (and counted in the size).
    void Allocate(uint64_t size, BOOL zero);
    void Free();
    // Grows to the size (never shrinks), keeping the contents; the new bytes
    // are zero. Amortised by the segment: the last segment is given its
    // whole capacity once, and whole segments are added after it, so that a
    // copy that grows one record at a time never copies what it holds.
    // Running out of memory throws std::bad_alloc, as Allocate does.
    void Extend(uint64_t size);
    void Zero();
    // TRUE when the offset lies in an existing segment.
    BOOL Locate(uint64_t offset, size_t& segmentIndex, uint64_t& offsetInSegment) const;

    // The range copies stop where the allocated bytes end; they return TRUE
    // when the whole range was copied (a length of 0 copies nothing and is TRUE).
    BOOL Read(void* destination, uint64_t offset, uint64_t length) const;
    BOOL Write(uint64_t offset, const void* source, uint64_t length);
    // Fills the range from the run-time file handle's current position, one
    // read per segment chunk; a failed or short read gives FALSE at once.
    // bytesRead (optional) counts the complete chunks.
    BOOL ReadFromFile(int file, uint64_t offset, uint64_t length, uint64_t* bytesRead = nullptr);
    // Frees, then moves the other object's segments, size and segment layout
    // here without copying; the other is left empty.
    void TakeOver(COSPSegmentedMemoryObject& other);
    // Copies the range into the other object starting at its offset 0.
    BOOL CopyTo(COSPSegmentedMemoryObject& other, uint64_t offset, uint64_t length) const;

    uint64_t GetSize() const { return m_totalSize; }
    UINT GetSegmentSize() const { return m_segmentSize; }
    size_t GetSegmentCount() const { return m_segments.size(); }
    const tagOSPSegmentedMemoryObjectSegment& GetSegment(size_t index) const { return m_segments[index]; }

private:
    // Calls copy(segment bytes, chunk length, offset of the chunk within the
    // range) chunk by chunk; stops when copy returns false.
    template <typename Copy>
    BOOL ForEachChunk(uint64_t offset, uint64_t length, Copy copy) const;

    std::vector<tagOSPSegmentedMemoryObjectSegment> m_segments;
    uint64_t m_totalSize = 0;
    UINT m_segmentSize;
    BOOL m_uniformSegments = TRUE;
    // Bytes allocated for the last segment (its length or more, after Extend).
    UINT m_lastCapacity = 0;
};
