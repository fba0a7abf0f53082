// The designer's table of colour names: the name the layout list shows for
// a layout's background colour. It holds the colours the layout dialog
// offers; any other colour has no name.
#pragma once

#include <cstdint>

#include "platform/afx.h"

namespace plotwright {

// One row: the name NUL-padded to 32 bytes, then the COLORREF. The table
// ends with the row "COLORENDMARKER".
struct NamedColor {
    char name[32];
    COLORREF color;
};
static_assert(sizeof(NamedColor) == 36);

// The rows, sorted by name, the end marker last.
const NamedColor* NamedColorTable();
// The name of the first row holding exactly that colour; empty when none does.
CString GetColorName(COLORREF color);

}  // namespace plotwright
