// The window or kernel size the effect targets hand to an operation: mostly
// small ones (up to the picture's side and past it), now and then one a few
// times the side, or one so large that it must be refused at once. Sizes of
// thousands in between are honest work that grows with the size (a blur of
// 44,800 taps over a picture of 8 x 16 runs for seconds in this build) and
// would stop the run as a time-out without showing a fault.
#pragma once

#include <cstdint>

namespace qm::fuzz {

inline uint32_t WindowSize(uint32_t raw)
{
    if (raw % 16 != 0)
        return raw % 24;
    return (raw & 0x10) ? (raw >> 5) % 48 : (raw | 0x40000000u);
}

}  // namespace qm::fuzz
