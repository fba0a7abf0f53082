// One separable area-weighted resampler and the resize operations around it:
// by a factor, to fit a box, to a size, and margins around an image.
// Transparent colours are COLORREFs, −1 for none.
#pragma once

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;
class COIPImage16Bit;

COIPImage* OIPResize(const COIPImage* image, double factor, COLORREF transparent, OSPPositionCallback progress);
COIPImage* OIPResizeToFit(const COIPImage* image, DWORD maximumWidth, DWORD maximumHeight,
                          OSPPositionCallback progress);
COIPImage* OIPResizeToSize(const COIPImage* image, bool resample, DWORD width, DWORD height, LONG xResolution,
                           LONG yResolution, COLORREF transparent, OSPPositionCallback progress);
// Negative margins crop that side; fill −1 keeps the new image's white.
COIPImage* OIPExtendCanvas(const COIPImage* image, int left, int top, int right, int bottom, COLORREF fill,
                           COLORREF transparent, OSPPositionCallback progress);
SIZE OIPCalculateFitSize(const COIPImage* image, DWORD maximumWidth, DWORD maximumHeight, double* scale);
BOOL OIPResampleInto(const COIPImage* source, COIPImage* destination, COLORREF transparent,
                     OSPPositionCallback progress);
COIPImage16Bit* OIPResize16(const COIPImage16Bit* image, double factor, OSPPositionCallback progress);
COIPImage16Bit* OIPResizeToSize16(const COIPImage16Bit* image, DWORD width, DWORD height, LONG xResolution,
                                  LONG yResolution, OSPPositionCallback progress);
BOOL OIPResampleInto16(const COIPImage16Bit* source, COIPImage16Bit* destination, OSPPositionCallback progress);
