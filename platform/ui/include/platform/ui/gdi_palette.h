// Logical palettes. The displays here draw more than 8 bits per pixel, so no
// drawing needs one; a palette still keeps its entries for code that reads
// them back.
#pragma once

#include <vector>

#include "platform/win_types.h"

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4);

struct LOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
};

class CPalette {
public:
    CPalette() = default;
    virtual ~CPalette() = default;
    CPalette(const CPalette&) = delete;
    CPalette& operator=(const CPalette&) = delete;

    // palNumEntries entries follow the header; FALSE for a null palette or one already made.
    BOOL CreatePalette(const LOGPALETTE* palette);
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    UINT GetPaletteEntries(UINT first, UINT count, PALETTEENTRY* entries) const;
    BOOL DeleteObject();

private:
    std::vector<PALETTEENTRY> m_entries;
    bool m_made = false;
};
