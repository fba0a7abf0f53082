// Small operations on colours: grey levels, scaling, blending, inversion,
// channel tests, tolerance matching, HSL to RGB and contrasting colours.
// COLORREF packs red in the lowest byte; 24-bit image pixels pack blue in the
// lowest byte (0x00RRGGBB). 0xFFFFFFFF means "no colour" where said.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

constexpr COLORREF kOSPNoColor = 0xFFFFFFFFu;

// The lowest and third bytes exchanged, the second kept, the highest cleared.
DWORD OSPSwapRedBlue(DWORD value);

// 0..255: the common value when all three are equal, otherwise
// (second × 150 + first × 71 + third × 28) / 256.
int OSPGrayFromChannels(int first, int second, int third);
int OSPGrayOfColor(COLORREF color);
int OSPGrayOfPixel(DWORD pixel);

// Channel × factor clamped to 0..255, rounded.
BYTE OSPScaleChannels(int channel, double factor);
// Each channel scaled; no colour stays no colour.
COLORREF OSPScaleColor(COLORREF color, double factor);
// 255 − each channel; no colour stays no colour.
COLORREF OSPInvertColor(COLORREF color);

// first + (int)(fraction × (second − first)).
int OSPBlendChannels(int first, int second, double fraction);
COLORREF OSPBlendColor(COLORREF first, COLORREF second, double fraction);
// Each channel floor(t × (second − first)) + first: rounds down where the
// blend truncates towards zero, so falling ramps step as rising ones do.
COLORREF OSPInterpolateColor(COLORREF first, COLORREF second, double t);

// |a − b| ≤ tolerance.
BOOL OSPWithinTolerance(int a, int b, int tolerance);
// Tolerance 0: red, green and blue equal (highest byte ignored); otherwise
// every channel within the tolerance.
BOOL OSPColorsMatch(COLORREF first, COLORREF second, int tolerance);

// That byte strictly larger than each of the other two of the low three.
BOOL OSPIsFirstByteDominant(DWORD value);
BOOL OSPIsSecondByteDominant(DWORD value);
BOOL OSPIsThirdByteDominant(DWORD value);
BOOL OSPIsReddish(COLORREF color);
BOOL OSPIsGreenish(COLORREF color);
BOOL OSPIsBluish(COLORREF color);

// The colour itself when exactly one of the two is dark (grey ≤ 128),
// otherwise its inverse.
COLORREF OSPContrastColor(COLORREF color, COLORREF other);
// A colour that stands out on the given one: yellow on dark, blue on light,
// yellow on tinted colours, else the inverse.
COLORREF OSPHighlightColorFor(COLORREF color);

// A byte value scaled to n bits: (2^n − 1) × value / 255, rounded.
uint16_t OSPScaleToBits(int bits, int value);

// Hue in degrees (any value), saturation and lightness 0..1 (clamped).
void OSPHSLToRGB(double hue, double saturation, double lightness, BYTE& red, BYTE& green, BYTE& blue);
double OSPHueToComponent(double m1, double m2, double hue);
