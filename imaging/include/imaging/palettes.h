// Grey ramps, logical palettes for drawing, and the 16-to-8-bit grey
// conversion for display and export.
#pragma once

#include "platform/afx.h"
#include "platform/dib_records.h"
#include "utility/status_model.h"

class CPalette;
class COIPImage;
class COIPImage16Bit;

void OIPFillGrayRamp(RGBQUAD table[256]);
// new RGBQUAD[256] with the grey ramp; null when out of memory.
RGBQUAD* OIPCreateGrayscalePalette();
// Null for a null table and on displays of more than 8 bits per pixel,
// which need no palette.
CPalette* OIPCreatePaletteFromColorTable(const RGBQUAD* table, DWORD count);
// An 8-bit image whose grey palette is not the identity ramp gets its pixel
// values rewritten through the palette and the ramp as palette.
void OIPNormalizeGrayPalette(COIPImage* image, OSPPositionCallback progress);
// 16-bit row i becomes buffer row i of a new 8-bit grey image, mapped
// through a COIPLookupTable16 built with these arguments (positive). The
// callers' defaults: type 0, lowest bit 0, automatic bits, the rest 0.
COIPImage* OIPConvert16BitTo8BitGray(const COIPImage16Bit* image, int type, DWORD lowestBit, bool automaticBits,
                                     int brightness, int contrast, double gamma, int percent,
                                     OSPPositionCallback progress);
// A decoded frame of width × height 16-bit samples, its rows one after
// another: the image OIPConvert16BitTo8BitGray makes of a 16-bit image of
// those samples with the callers' defaults, with the rows in reverse order
// when reverseRows is set (as OIPFlipVertical would turn them), in one pass
// and without a 16-bit copy. Null without samples or for an empty frame.
COIPImage* OIPConvert16BitSamplesTo8BitGray(const uint16_t* samples, DWORD width, DWORD height, DWORD bitsStored,
                                            LONG xResolution, LONG yResolution, bool reverseRows);
