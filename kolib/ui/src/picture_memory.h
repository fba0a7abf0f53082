// The pixel memory of the bitmap view's pictures. A gallery is filled with
// pictures of a few sizes and is emptied and filled again for each patient;
// memory just taken from the system costs a page fault for every 4 KiB it is
// first written (a 256 x 192 thumbnail is 48 of them, more than the copy of
// its pixels). So a picture's memory, when its picture goes, is kept for the
// next picture of the same size, up to kKeptPictureBytes in all, and given
// back to the system beyond that.
#pragma once

#include <QtGui/QImage>

#include <cstddef>

namespace Vu {

inline constexpr std::size_t kKeptPictureBytes = std::size_t(64) << 20;

// A premultiplied BGRA image of width x height whose rows (width x 4 bytes,
// no padding) are a copy of `pixels`, in memory kept from an earlier picture
// when there is some of that size; a null image when no memory can be had.
QImage CopyPicture(const void* pixels, int width, int height);

// The bytes kept now, for tests.
std::size_t KeptPictureBytes();

}  // namespace Vu
