#include "utility/common_teeth.h"

#include <bit>

int OSPCountCommonTeeth(uint64_t adultA, uint64_t adultB, uint64_t deciduousA, uint64_t deciduousB)
{
    constexpr uint64_t kAdultPositions = 0xFFFFFFFFull;
    constexpr uint64_t kDeciduousPositions = 0xFFFFFull;
    return std::popcount(adultA & adultB & kAdultPositions) +
           std::popcount(deciduousA & deciduousB & kDeciduousPositions);
}
