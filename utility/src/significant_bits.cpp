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
    uint16_t combined = 0;
    for (size_t i = 0; samples && i < count; ++i)
        combined |= polarity ? samples[i] : static_cast<uint16_t>(~samples[i]);
    COSPSignificantBitCounter counter;
    counter.Mark(combined, bitCount);
    return counter.GetSignificantBits();
}
