// Cutting a rectangle out of an image, finding the bounds of what differs
// from a background colour (an RGBQUAD value) and cropping to them.
#pragma once

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;

// Corners inclusive, clamped into the image and put in order; at least 2 × 2.
COIPImage* OIPCrop(const COIPImage* image, int left, int top, int right, int bottom, OSPPositionCallback progress);
RECT OIPFindContentBounds(const COIPImage* image, int tolerance, DWORD reference, const RECT* search,
                          OSPPositionCallback progress);
COIPImage* OIPCropToContent(const COIPImage* image, int tolerance, DWORD reference, RECT* cropped,
                            OSPPositionCallback progress);
// The COLORREF's bytes in storage order (blue, green, red) to the content crop.
COIPImage* OIPTrimColor(const COIPImage* image, int tolerance, COLORREF colour, RECT* cropped,
                        OSPPositionCallback progress);
