// The pixel memory of the bitmap view's pictures: a gallery is emptied and
// filled again with pictures of its few sizes for each patient, so a
// picture's memory, when its picture goes, is kept for the next picture of
// its size (platform/kept_memory.h) rather than taken afresh from the system
// with a page fault for every 4 KiB (a 256 x 192 thumbnail is 48 of them,
// more than the copy of its pixels costs).
#pragma once

#include <QtGui/QImage>

namespace Vu {

// A premultiplied BGRA image of width x height whose rows (width x 4 bytes,
// no padding) are a copy of `pixels`; a null image when no memory can be had.
QImage CopyPicture(const void* pixels, int width, int height);

}  // namespace Vu
