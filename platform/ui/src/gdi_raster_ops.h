// Raster operations on 24-bit pixel values as truth tables, the way GDI
// defines them: bit i of the table gives the result for the operand bits i.
#pragma once

#include <cstdint>

namespace qm::ui {

// Binary: code R2_BLACK..R2_WHITE; the table is code - 1 over (pen, dest).
inline uint32_t Rop2(int code, uint32_t pen, uint32_t dest)
{
    const unsigned table = static_cast<unsigned>(code - 1);
    uint32_t out = 0;
    for (unsigned i = 0; i < 4; ++i)
        if (table & (1u << i))
            out |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dest : ~dest);
    return out & 0xFFFFFFu;
}

// Ternary: the table is bits 16..23 of the ROP code over (pattern, source, dest).
inline uint32_t Rop3(unsigned table, uint32_t pattern, uint32_t source, uint32_t dest)
{
    uint32_t out = 0;
    for (unsigned i = 0; i < 8; ++i)
        if (table & (1u << i))
            out |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? source : ~source) & ((i & 1) ? dest : ~dest);
    return out & 0xFFFFFFu;
}

inline unsigned RopTable(uint32_t rop) { return (rop >> 16) & 0xFFu; }
// Whether a ternary operation reads its source / pattern at all.
inline bool RopUsesSource(unsigned t) { return ((t >> 2) & 0x33u) != (t & 0x33u); }
inline bool RopUsesPattern(unsigned t) { return ((t >> 4) & 0x0Fu) != (t & 0x0Fu); }

}  // namespace qm::ui
