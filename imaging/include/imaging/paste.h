// Writing one image onto another at an offset (image coordinates; pixels
// that fall outside the destination are skipped): a paste with an optional
// transparent colour (−1 for none), and brightening or inverting the
// destination under the 0 pixels of a 1-bit stencil.
#pragma once

#include "platform/afx.h"
#include "utility/status_model.h"

class COIPImage;

constexpr COLORREF kOIPNoColor = 0xFFFFFFFFu;

BOOL OIPPasteImage(const COIPImage* source, COIPImage* destination, int x, int y, COLORREF transparent,
                   OSPPositionCallback progress);
BOOL OIPBrightenThroughMask(const COIPImage* stencil, COIPImage* destination, int x, int y, int percent,
                            OSPPositionCallback progress);
BOOL OIPInvertThroughMask(const COIPImage* stencil, COIPImage* destination, int x, int y,
                          OSPPositionCallback progress);
