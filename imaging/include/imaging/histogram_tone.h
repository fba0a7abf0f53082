// Grey-level operations of 8-bit grey images whose mapping comes from the
// image's histogram or a logarithmic curve, and the viewer's spot
// enhancement palette. The histogram source (null: the image itself)
// decides the mapping.
#pragma once

#include "platform/afx.h"
#include "platform/dib_records.h"
#include "utility/status_model.h"

class COIPImage;

COIPImage* OIPEqualize(const COIPImage* image, const COIPImage* histogramSource, OSPPositionCallback progress);
// Values beyond 0..255 (a histogram source narrower than the image) are clamped.
COIPImage* OIPNormalize(const COIPImage* image, const COIPImage* histogramSource, OSPPositionCallback progress);
COIPImage* OIPNormalizeAdaptive(const COIPImage* image, double lowFraction, double highFraction,
                                const COIPImage* histogramSource, OSPPositionCallback progress);
COIPImage* OIPNormalizeAdaptivePercent(const COIPImage* image, unsigned lowPercent, unsigned highPercent,
                                       const COIPImage* reference, OSPPositionCallback progress);
COIPImage* OIPAutoBrightnessContrast(const COIPImage* image, OSPPositionCallback progress);
COIPImage* OIPDynamicLighten(const COIPImage* image, unsigned amount, OSPPositionCallback progress);
COIPImage* OIPDynamicDarken(const COIPImage* image, unsigned amount, OSPPositionCallback progress);
// The rectangle in picture coordinates, right and bottom exclusive.
void OIPSpotEnhancePalette(const COIPImage* image, RECT rectangle, RGBQUAD palette[256], int percent, int start,
                           int topMargin);
void OIPBuildSpotEnhancePalette(const COIPImage* image, RECT rectangle, RGBQUAD palette[256], double fraction,
                                int start, int topMargin);
