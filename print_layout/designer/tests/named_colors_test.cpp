// The layout list's colour names: the colours the layout dialog offers have
// their names, every other colour none, and the table keeps its record
// layout of a 32-byte name and a COLORREF, sorted, with its end marker.
#include "plotwright/named_colors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace named_colors_test {

TEST(NamedColors, TheOfferedColoursHaveNamesOthersNone)
{
    const struct {
        COLORREF color;
        const char* name;
    } cases[] = {
        {0xFFFFFF, "White"}, {0xC0C0C0, "Silver"}, {0x808080, "Gray"}, {0x404040, "Gray 25"}, {0x000000, "Black"},
        {0x0000FF, ""},      {0xC0C0C1, ""},       {0xFFFFFFFF, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(plotwright::GetColorName(c.color), c.name) << std::hex << c.color;
}

TEST(NamedColors, TheTableIsSortedByNameAndEndsWithItsMarker)
{
    const plotwright::NamedColor* row = plotwright::NamedColorTable();
    int count = 0;
    for (; std::strcmp(row[count].name, "COLORENDMARKER") != 0; ++count) {
        if (count > 0) {
            EXPECT_LT(std::strcmp(row[count - 1].name, row[count].name), 0) << row[count].name;
        }
        // NUL-padded to the full 32 bytes.
        const size_t length = std::strlen(row[count].name);
        for (size_t i = length; i < sizeof row[count].name; ++i)
            EXPECT_EQ(row[count].name[i], '\0');
    }
    EXPECT_EQ(count, 5);
    EXPECT_EQ(row[count].color, 0u);
}

}  // namespace named_colors_test
