// 64-bit flag masks and the 64-bit number of a hardware address.
#pragma once

#include <cstdint>

#include "platform/afx.h"

// One entry of a flag list for OSPCombineFlags64; a mask of 0 ends the list.
struct OSPFlagEntry64 {
    uint64_t mask;
    BOOL flag;
};

// Only that bit set; 0 for bit 64 and above.
uint64_t OSPBit64(UINT bit);
// Appends the number of every set bit, ascending; returns the array's count.
INT_PTR OSPListBits64(uint64_t mask, CDWordArray& numbers);
// The OR of the masks whose flag is set.
uint64_t OSPCombineFlags64(const OSPFlagEntry64* entries);
// Eight bytes as one big-endian number (the first byte most significant);
// 0 without bytes.
uint64_t OSPHardwareAddressToNumber(const BYTE* bytes);
