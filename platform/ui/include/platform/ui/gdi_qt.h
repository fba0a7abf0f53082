// Bridges between GDI objects and their Qt counterparts, for code that
// already speaks Qt (widgets painting a device context's image, image
// codecs filling a bitmap).
#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>

#include "platform/ui/gdi.h"

namespace qm::ui {

// The bitmap's pixels (Format_RGB32); drawing on it changes the bitmap.
// Null image for an empty bitmap.
QImage* BitmapImage(const CBitmap& bitmap);
// A colour bitmap holding a copy of the image.
BOOL CreateBitmapFromImage(CBitmap& bitmap, const QImage& image);
// The pixels of a BITMAP resource: a BMP file, a bare DIB (info header
// first, as Windows resources store them) or any format Qt reads.
QImage DecodeBitmapResource(const unsigned char* data, size_t size);
// The Qt font a device context would draw the font with (MM_TEXT scale).
QFont FontOf(const CFont& font);
// The region's area in device pixels.
QRegion RegionOf(const CRgn& region);

}  // namespace qm::ui
