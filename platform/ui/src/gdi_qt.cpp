/*
 * Lets Qt code reach the image, font and region behind the wrapper classes.
 */
#include "gdi_object_data.h"
#include "platform/ui/gdi_qt.h"

namespace qm::ui {

QImage* BitmapImage(const CBitmap& bitmap)
{
    // Points into the bitmap's shared data, so it is valid only while that data lives.
    return bitmap.Data() ? &bitmap.Data()->image : nullptr;
}

BOOL CreateBitmapFromImage(CBitmap& bitmap, const QImage& image)
{
    return bitmap.CreateFromImage(image);
}

QFont FontOf(const CFont& font)
{
    LOGFONT lf{};
    font.GetLogFont(&lf);
    return MakeQFont(lf, 1.0);
}

QRegion RegionOf(const CRgn& region)
{
    return region.Data() ? region.Data()->region : QRegion();
}

}  // namespace qm::ui
