/*
 * Fills a 256-colour palette in index order: 20 static colours, a 6 x 6 x 6 colour cube and 20
 * greys, which make exactly 256.
 */
#include "imaging/standard_palette.h"

#include <cmath>

void OIPFillStandardPalette(RGBQUAD entries[256])
{
    // (red, green, blue) of the default palette's static colours.
    static constexpr BYTE kStatic[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    int at = 0;
    // kStatic lists red first, while RGBQUAD starts with blue.
    for (const auto& colour : kStatic)
        entries[at++] = {colour[2], colour[1], colour[0], 0};
    // A cube colour sits at 20 + 36 * red + 6 * green + blue, so pure red is entry 200.
    for (int red = 0; red < 6; ++red)
        for (int green = 0; green < 6; ++green)
            for (int blue = 0; blue < 6; ++blue)
                entries[at++] = {BYTE(blue * 51), BYTE(green * 51), BYTE(red * 51), 0};
    for (int k = 0; k < 20; ++k) {
        // Greys run from 0 to 243, since 19 * 12.8 = 243.2.
        const auto grey = static_cast<BYTE>(std::lround(k * 12.8));
        entries[at++] = {grey, grey, grey, 0};
    }
}
