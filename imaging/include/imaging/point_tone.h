// Operations that map each pixel value through a function of that value
// alone: brightness and contrast, gamma, levels and inversion. The key colour
// (0xFFFFFFFF for none) names a colour left untouched.
#pragma once

#include "platform/afx.h"
#include "platform/dib_records.h"
#include "utility/status_model.h"

class COIPImage;

constexpr COLORREF kOIPNoKeyColor = 0xFFFFFFFFu;

COIPImage* OIPBrightnessContrast(const COIPImage* image, int brightness, int contrast, COLORREF keyColor,
                                 OSPPositionCallback progress);
// v + (v − 128) × contrast / 100 + brightness / 100 × 255, clamped to 0..255, not rounded.
double OIPBrightnessContrastValue(double value, int brightness, int contrast);
void OIPApplyBrightnessContrastToPalette(COIPImage* image, int brightness, int contrast);
void OIPBrightnessContrastColorTable(RGBQUAD* entries, DWORD count, int brightness, int contrast);
COIPImage* OIPGamma(const COIPImage* image, double gammaRed, double gammaGreen, double gammaBlue, COLORREF keyColor,
                    OSPPositionCallback progress);
void OIPApplyGammaToPalette(COIPImage* image, double gammaRed, double gammaGreen, double gammaBlue);
void OIPGammaColorTable(RGBQUAD* entries, DWORD count, double gammaRed, double gammaGreen, double gammaBlue);
COIPImage* OIPLevels(const COIPImage* image, int low, int mid, int high, OSPPositionCallback progress);
unsigned OIPLevelsValue(unsigned value, unsigned low, unsigned mid, unsigned high);
BOOL OIPInvert24BitInPlace(COIPImage* image, OSPPositionCallback progress);
BOOL OIPInvert8BitGrayInPlace(COIPImage* image, OSPPositionCallback progress);
