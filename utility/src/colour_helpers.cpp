#include "utility/colour_helpers.h"

#include <cmath>

#include <algorithm>
#include <cstdlib>

namespace {

int Byte0(DWORD v) { return static_cast<int>(v & 0xFF); }
int Byte1(DWORD v) { return static_cast<int>((v >> 8) & 0xFF); }
int Byte2(DWORD v) { return static_cast<int>((v >> 16) & 0xFF); }

}  // namespace

DWORD OSPSwapRedBlue(DWORD value)
{
    return (value & 0x0000FF00u) | ((value & 0xFFu) << 16) | ((value >> 16) & 0xFFu);
}

int OSPGrayFromChannels(int first, int second, int third)
{
    if (first == second && second == third)
        return first;
    return (second * 150 + first * 71 + third * 28) >> 8;
}

int OSPGrayOfColor(COLORREF color)
{
    return OSPGrayFromChannels(GetRValue(color), GetGValue(color), GetBValue(color));
}

int OSPGrayOfPixel(DWORD pixel)
{
    return OSPGrayFromChannels(Byte2(pixel), Byte1(pixel), Byte0(pixel));
}

BYTE OSPScaleChannels(int channel, double factor)
{
    double v = std::clamp(channel * factor, 0.0, 255.0);
    return static_cast<BYTE>(std::min(255.0, v + 0.5));
}

COLORREF OSPScaleColor(COLORREF color, double factor)
{
    if (color == kOSPNoColor)
        return kOSPNoColor;
    return RGB(OSPScaleChannels(GetRValue(color), factor), OSPScaleChannels(GetGValue(color), factor),
               OSPScaleChannels(GetBValue(color), factor));
}

COLORREF OSPInvertColor(COLORREF color)
{
    if (color == kOSPNoColor)
        return kOSPNoColor;
    return RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color));
}

int OSPBlendChannels(int first, int second, double fraction)
{
    return first + static_cast<int>(fraction * (second - first));
}

COLORREF OSPBlendColor(COLORREF first, COLORREF second, double fraction)
{
    // Packed as RGB() packs: each channel taken as a byte.
    return RGB(static_cast<BYTE>(OSPBlendChannels(GetRValue(first), GetRValue(second), fraction)),
               static_cast<BYTE>(OSPBlendChannels(GetGValue(first), GetGValue(second), fraction)),
               static_cast<BYTE>(OSPBlendChannels(GetBValue(first), GetBValue(second), fraction)));
}

COLORREF OSPInterpolateColor(COLORREF first, COLORREF second, double t)
{
    const auto channel = [t](int a, int b) {
        return static_cast<BYTE>(static_cast<int>(std::floor(t * (b - a))) + a);
    };
    return RGB(channel(GetRValue(first), GetRValue(second)), channel(GetGValue(first), GetGValue(second)),
               channel(GetBValue(first), GetBValue(second)));
}

BOOL OSPWithinTolerance(int a, int b, int tolerance)
{
    return std::abs(a - b) <= tolerance;
}

BOOL OSPColorsMatch(COLORREF first, COLORREF second, int tolerance)
{
    if (tolerance == 0)
        return (first & 0x00FFFFFFu) == (second & 0x00FFFFFFu);
    return OSPWithinTolerance(GetRValue(first), GetRValue(second), tolerance) &&
           OSPWithinTolerance(GetGValue(first), GetGValue(second), tolerance) &&
           OSPWithinTolerance(GetBValue(first), GetBValue(second), tolerance);
}

BOOL OSPIsFirstByteDominant(DWORD v)
{
    return Byte0(v) > Byte1(v) && Byte0(v) > Byte2(v);
}

BOOL OSPIsSecondByteDominant(DWORD v)
{
    return Byte1(v) > Byte0(v) && Byte1(v) > Byte2(v);
}

BOOL OSPIsThirdByteDominant(DWORD v)
{
    return Byte2(v) > Byte0(v) && Byte2(v) > Byte1(v);
}

// Swapped, the colour is a pixel value: red in the third byte, blue in the first.
BOOL OSPIsReddish(COLORREF color)
{
    return OSPIsThirdByteDominant(OSPSwapRedBlue(color));
}

BOOL OSPIsGreenish(COLORREF color)
{
    return OSPIsSecondByteDominant(OSPSwapRedBlue(color));
}

BOOL OSPIsBluish(COLORREF color)
{
    return OSPIsFirstByteDominant(OSPSwapRedBlue(color));
}

COLORREF OSPContrastColor(COLORREF color, COLORREF other)
{
    const bool dark = OSPGrayOfColor(color) <= 128;
    const bool otherDark = OSPGrayOfColor(other) <= 128;
    return dark != otherDark ? color : OSPInvertColor(color);
}

COLORREF OSPHighlightColorFor(COLORREF color)
{
    const COLORREF yellow = 0x0000FFFFu;
    const COLORREF blue = 0x00FF0000u;
    const int gray = OSPGrayOfColor(color);
    if (gray <= 64)
        return yellow;
    if (gray >= 200)
        return blue;
    if (OSPIsReddish(color) || OSPIsGreenish(color) || OSPIsBluish(color))
        return yellow;
    return OSPInvertColor(color);
}

uint16_t OSPScaleToBits(int bits, int value)
{
    const double top = static_cast<double>((1u << std::clamp(bits, 0, 16)) - 1u);
    return static_cast<uint16_t>(top * value / 255.0 + 0.5);
}

double OSPHueToComponent(double m1, double m2, double hue)
{
    while (hue > 360.0)
        hue -= 360.0;
    while (hue < 0.0)
        hue += 360.0;
    if (hue < 60.0)
        return m1 + (m2 - m1) * hue / 60.0;
    if (hue < 180.0)
        return m2;
    if (hue < 240.0)
        return m1 + (m2 - m1) * (240.0 - hue) / 60.0;
    return m1;
}

void OSPHSLToRGB(double hue, double saturation, double lightness, BYTE& red, BYTE& green, BYTE& blue)
{
    while (hue >= 360.0)
        hue -= 360.0;
    while (hue < 0.0)
        hue += 360.0;
    saturation = std::clamp(saturation, 0.0, 1.0);
    lightness = std::clamp(lightness, 0.0, 1.0);
    const double m2 = lightness <= 0.5 ? lightness * (1.0 + saturation) : lightness + saturation - lightness * saturation;
    const double m1 = 2.0 * lightness - m2;
    double r = lightness, g = lightness, b = lightness;
    if (saturation != 0.0) {
        r = OSPHueToComponent(m1, m2, hue + 120.0);
        g = OSPHueToComponent(m1, m2, hue);
        b = OSPHueToComponent(m1, m2, hue - 120.0);
    }
    auto channel = [](double v) { return static_cast<BYTE>(std::clamp(static_cast<int>(v * 255.0), 0, 255)); };
    red = channel(r);
    green = channel(g);
    blue = channel(b);
}
