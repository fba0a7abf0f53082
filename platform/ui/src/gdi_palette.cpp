/*
 * Holds a palette as a plain list of entries, with a flag that tells an empty palette from one not
 * yet made.
 */
#include "platform/ui/gdi_palette.h"

#include <algorithm>

BOOL CPalette::CreatePalette(const LOGPALETTE* palette)
{
    if (palette == nullptr || m_made)
        return FALSE;
    m_entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    m_made = true;
    return TRUE;
}

UINT CPalette::GetPaletteEntries(UINT first, UINT count, PALETTEENTRY* entries) const
{
    if (first >= m_entries.size())
        return 0;
    // The check above keeps this subtraction from wrapping; with 16 entries, first 10 and count 20
    // give 6.
    const UINT copied = std::min<UINT>(count, static_cast<UINT>(m_entries.size()) - first);
    if (entries != nullptr)
        std::copy_n(m_entries.begin() + first, copied, entries);
    return copied;
}

BOOL CPalette::DeleteObject()
{
    if (!m_made)
        return FALSE;
    m_entries.clear();
    m_made = false;
    return TRUE;
}
