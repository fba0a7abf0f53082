// How many bits of 16-bit image samples are actually used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/afx.h"

// One flag per bit position (64), all clear at construction.
class COSPSignificantBitCounter {
public:
    static constexpr int kPositions = 64;

    // Marks the set bits of `bits` among the first `bitCount` positions.
    void Mark(uint64_t bits, int bitCount);
    // The highest marked position plus one, 1 when nothing is marked.
    int GetSignificantBits() const;

private:
    bool m_marked[kPositions] = {};
};

// The bitwise OR of all samples (of their 16-bit complements when polarity is
// FALSE, for inverted images) marked within the first bitCount positions
// (at most 64): the number of significant bits, at least 1.
int OSPCountSignificantBits(const uint16_t* samples, size_t count, BOOL polarity, int bitCount);
