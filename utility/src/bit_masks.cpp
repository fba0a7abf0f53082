#include "utility/bit_masks.h"

uint64_t OSPBit64(UINT bit)
{
    return bit < 64 ? (uint64_t{1} << bit) : 0;
}

INT_PTR OSPListBits64(uint64_t mask, CDWordArray& numbers)
{
    for (UINT bit = 0; bit < 64; ++bit) {
        if (mask & OSPBit64(bit))
            numbers.Add(bit);
    }
    return numbers.GetSize();
}

uint64_t OSPCombineFlags64(const OSPFlagEntry64* entries)
{
    uint64_t combined = 0;
    for (const OSPFlagEntry64* entry = entries; entry != nullptr && entry->mask != 0; ++entry) {
        if (entry->flag)
            combined |= entry->mask;
    }
    return combined;
}

uint64_t OSPHardwareAddressToNumber(const BYTE* bytes)
{
    if (bytes == nullptr)
        return 0;
    uint64_t number = 0;
    for (int i = 0; i < 8; ++i)
        number = (number << 8) | bytes[i];
    return number;
}
