/*
 * Maps background colours to display names through one table, which NamedColorTable also hands
 * out; readers stop at the marker row.
 */
#include "plotwright/named_colors.h"

#include <cstring>

namespace plotwright {

namespace {

// The colours the layout dialog offers as backgrounds, by name.
constexpr NamedColor kTable[] = {
    {"Black", RGB(0, 0, 0)},
    {"Gray", RGB(128, 128, 128)},
    {"Gray 25", RGB(64, 64, 64)},
    {"Silver", RGB(192, 192, 192)},
    {"White", RGB(255, 255, 255)},
    {"COLORENDMARKER", 0},
};

constexpr bool IsEndMarker(const NamedColor& row) { return std::strcmp(row.name, "COLORENDMARKER") == 0; }

}  // namespace

const NamedColor* NamedColorTable() { return kTable; }

CString GetColorName(COLORREF color)
{
    // The marker's colour 0 equals Black, so it is tested before comparing. RGB(64, 64, 64) gives
    // "Gray 25", an unlisted colour "".
    for (const NamedColor* row = kTable; !IsEndMarker(*row); ++row)
        if (row->color == color)
            return row->name;
    return "";
}

}  // namespace plotwright
