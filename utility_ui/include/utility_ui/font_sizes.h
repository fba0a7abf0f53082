// Font sizes in tenths of a point turned into device heights and back, and
// fonts made from a face name. A size travels in LOGFONT's width field
// (height 0) until it is converted for a device context.
#pragma once

#include <memory>

#include "platform/ui/gdi.h"

// height = −LOGPIXELSY × size / 720, width 0; unchanged without a context.
void OSPFontPointsToHeight(LOGFONT& font, CDC* dc);
// The same with a given resolution; unchanged when it is 0.
void OSPFontPointsToHeightAtDpi(LOGFONT& font, int dpi);
// height = dots × size / (−10 × units); unchanged when either is 0.
void OSPFontPointsToHeightScaled(LOGFONT& font, int dpi, int unitsPerInch);
void OSPFontPointsToHeightForDisplay(LOGFONT& font);
// The reverse: width = |height| × 720 / LOGPIXELSY, height 0.
void OSPFontHeightToPoints(LOGFONT& font, CDC* dc);
void OSPFontHeightToPointsForDisplay(LOGFONT& font);

// A new font, or null when it cannot be made.
std::unique_ptr<CFont> OSPCreateFontFromLogFont(const LOGFONT& font);
// The LOGFONT of a face at a size (tenths), still carrying the size in its
// width field: weight 800 when bold, else 400.
LOGFONT OSPMakeLogFont(const char* face, int size, BOOL bold, BOOL italic, BYTE quality);
// A font for the display; null below 30 tenths.
std::unique_ptr<CFont> OSPCreateFont(const char* face, int size, BOOL bold, BOOL italic, BYTE quality);

// trunc(inches × LOGPIXELSX (horizontal) or LOGPIXELSY + 0.5); 0 without a context.
int OSPInchesToPixels(double inches, CDC* dc, BOOL horizontal);
