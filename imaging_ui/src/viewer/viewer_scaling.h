// The viewer's smooth stretch of the visible part of an image: only the
// pixels of that part are read, area-averaged when shrinking and bilinear
// when enlarging (what the HALFTONE stretch draws), the rows of the result
// spread over the processors, and the result drawn with one transfer.
#pragma once

#include "platform/afx.h"

class CDC;
class COIPImage;

namespace oip_viewer {

// Draws the image's rectangle `from` (picture coordinates, top row first)
// stretched over the rectangle `to` of the device context, only as far as
// `visible` (the same coordinates) reaches; the pixels drawn are those of
// the whole stretch. false when the
// image is of a kind this path does not read (1 bit, flipped rows) or the
// context scales again (printing): the caller stretches it through the
// device context instead.
bool DrawScaled(CDC* dc, const COIPImage& image, const CRect& from, const CRect& to, const CRect& visible);

}  // namespace oip_viewer
