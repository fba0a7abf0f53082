// The background set as the application shell fills it at start-up: 3 the
// dialog background (bitmap 136 tiled over the program's colour), 1 the
// program's colour, 2 the title colour, 4 and 5 the bitmaps 13062 and 13079.
#pragma once

#include "platform/afx.h"
#include "utility/background_set.h"

namespace qm::test {

inline constexpr COLORREF kProgramBackgroundColor = RGB(236, 240, 246);

inline void FillProgramBackgrounds()
{
    COSPBackgroundSet& set = OSPGetBackgroundSet();
    set.RemoveAll();
    set.AddColor(1, 0, kProgramBackgroundColor);
    set.AddColor(2, 0, 0xDB8A37);
    COSPBackground* dialog = set.Add(3, 0);
    dialog->SetBitmap(136);
    dialog->SetColor(kProgramBackgroundColor);
    set.Add(4, 0)->SetBitmap(13062);
    set.Add(5, 0)->SetBitmap(13079);
}

}  // namespace qm::test
