// TIFF files of several pages through libtiff (Qt's writer puts one image in
// a file).
#pragma once

#include <QByteArray>
#include <QImage>
#include <vector>

namespace qm::platform::imaging {

// One page per image, in order; false when libtiff refuses a page.
bool WriteTiffPages(const std::vector<QImage>& pages, QByteArray& file);

}  // namespace qm::platform::imaging
