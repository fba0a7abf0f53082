#include "imaging/reduced_copy.h"

#include <QImage>

#include <algorithm>
#include <cmath>

#include "imaging/image.h"
#include "imaging/paste.h"
#include "imaging/qimage_bridge.h"
#include "imaging/resize.h"

namespace {

// The factor that fits the image into the side, 1 or more when it fits.
double FitFactor(const COIPImage& source, uint32_t side)
{
    const double horizontal = source.GetWidth() > side ? double(side) / source.GetWidth() : 1.0;
    const double vertical = source.GetHeight() > side ? double(side) / source.GetHeight() : 1.0;
    return std::min(horizontal, vertical);
}

}  // namespace

COIPImage* OIPCreateReducedCopy(const COIPImage* source, uint32_t side, int)
{
    if (source == nullptr || !source->IsValid())
        return nullptr;
    const double factor = FitFactor(*source, side);
    if (side == 0 || factor >= 1)
        return source->Clone(TRUE);
    const int width = std::max(1, int(std::trunc(source->GetWidth() * factor + 0.5)));
    const int height = std::max(1, int(std::trunc(source->GetHeight() * factor + 0.5)));
    QImage picture = OIPImageToQImage(*source).convertToFormat(QImage::Format_RGB32);
    if (source->IsFlipped())
        picture = picture.mirrored(false, true);
    const QImage reduced = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    COIPImage* result = OIPImageFromQImage(reduced);
    if (result != nullptr) {
        result->SetName(source->GetName());
        result->SetResolution(0, 0);
    }
    return result;
}

COIPImage* OIPShrinkToSize(const COIPImage* source, uint32_t side, OSPPositionCallback progress)
{
    if (source == nullptr || !source->IsValid())
        return nullptr;
    const double factor = FitFactor(*source, side);
    if (side == 0 || factor >= 1)
        return source->Clone(TRUE);
    return OIPResize(source, factor, kOIPNoColor, progress);
}
