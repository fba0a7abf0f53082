#include "utility/significant_bits.h"

void COSPSignificantBitCounter::Mark(uint64_t bits, int bitCount)
{
    if (bitCount > kPositions)
        bitCount = kPositions;
    for (int position = 0; position < bitCount; ++position)
        if (bits & (uint64_t{1} << position))
            m_marked[position] = true;
}

int COSPSignificantBitCounter::GetSignificantBits() const
{
    for (int position = kPositions - 1; position >= 0; --position)
        if (m_marked[position])
            return position + 1;
    return 1;
}

int OSPCountSignificantBits(const uint16_t* samples, size_t count, BOOL polarity, int bitCount)
{
    // The polarity is decided once, outside the loop, so that the loop is a
    // plain OR the compiler can do many samples at a time.
    uint16_t combined = 0;
    if (samples) {
        for (size_t i = 0; i < count; ++i)
            combined |= samples[i];
        if (!polarity) {
            uint16_t inverted = 0;
            for (size_t i = 0; i < count; ++i)
                inverted |= static_cast<uint16_t>(~samples[i]);
            combined = inverted;
        }
    }
    COSPSignificantBitCounter counter;
    counter.Mark(combined, bitCount);
    return counter.GetSignificantBits();
}
