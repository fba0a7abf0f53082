// DIB sections as the device contexts see them: a 32-bit top-down section is
// drawn in place; any other layout is drawn through a 32-bit copy that is
// read from the bits before and written back after each drawing call, so the
// bits are current whenever the caller looks at them.
#pragma once

#include <QImage>
#include <QRect>

#include <memory>

#include "gdi_object_data.h"

namespace qm::ui {

// The bitmap data of this layer that draws a section, made on first use and
// kept with the section until DeleteObject; null for a section another copy
// of this layer already drew.
std::shared_ptr<GdiObjectData> DibData(qm::platform::DibSection* section);

// One rectangle of DIB pixels as 32-bit RGB (picture rows top-down); pixels
// outside the DIB read as black. Handles 1, 4, 8, 16, 24 and 32 bits, BI_RGB
// and BI_BITFIELDS.
QImage DibPixelsToImage(const BITMAPINFOHEADER& header, const RGBQUAD* colors, uint32_t colorCount,
                        const BYTE* bits, LONG stride, const QRect& area);

// Brackets a drawing call on a bitmap: the first one in loads the copy from
// the bits, the last one out writes it back (when `writes`). Nothing to do
// for bitmaps that are not sections or are drawn in place.
class DibAccess {
public:
    DibAccess(const std::shared_ptr<GdiObjectData>& bitmap, bool writes);
    ~DibAccess();
    DibAccess(const DibAccess&) = delete;
    DibAccess& operator=(const DibAccess&) = delete;

private:
    GdiObjectData* m_bitmap = nullptr;
    bool m_writes = false;
};

}  // namespace qm::ui
