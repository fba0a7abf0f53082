// Raster operations on 24-bit pixel values as truth tables, the way GDI
// defines them: bit i of the table gives the result for the operand bits i.
#pragma once

#include <cstdint>

namespace qm::ui {

// A binary raster operation for one code over many pixels: the code's four
// (pen, dest) cases as masks, made once, so that each pixel takes a few
// bitwise steps.
class Rop2Mixer {
public:
    explicit Rop2Mixer(int code)
    {
        const unsigned table = static_cast<unsigned>(code - 1);
        for (unsigned i = 0; i < 4; ++i)
            m_case[i] = (table & (1u << i)) ? 0xFFFFFFFFu : 0u;
    }
    uint32_t operator()(uint32_t pen, uint32_t dest) const
    {
        return ((~pen & ~dest & m_case[0]) | (~pen & dest & m_case[1]) | (pen & ~dest & m_case[2]) |
                (pen & dest & m_case[3])) &
               0xFFFFFFu;
    }

private:
    uint32_t m_case[4];
};

// Binary: code R2_BLACK..R2_WHITE; the table is code - 1 over (pen, dest).
inline uint32_t Rop2(int code, uint32_t pen, uint32_t dest)
{
    return Rop2Mixer(code)(pen, dest);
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
