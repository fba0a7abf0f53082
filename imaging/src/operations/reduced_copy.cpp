/*
 * Makes copies of a picture whose longer side fits a given limit, never enlarging. The two
 * reduced-copy functions scale through Qt, while the shrinking one goes through the resampler with
 * progress; a picture that already fits is cloned.
 */
#include "imaging/reduced_copy.h"

#include <QImage>

#include <algorithm>
#include <cmath>

#include "imaging/image.h"
#include "imaging/paste.h"
#include "imaging/qimage_bridge.h"
#include "imaging/resize.h"

namespace {

// The factor that fits a picture of the size into the side, 1 or more when it fits.
double FitFactor(DWORD width, DWORD height, uint32_t side)
{
    // Dividing only when the width exceeds the side keeps a zero width out of the division and
    // caps the factor at 1.
    const double horizontal = width > side ? double(side) / width : 1.0;
    const double vertical = height > side ? double(side) / height : 1.0;
    return std::min(horizontal, vertical);
}

double FitFactor(const COIPImage& source, uint32_t side)
{
    return FitFactor(source.GetWidth(), source.GetHeight(), side);
}

// The source smoothly stretched to the size, as a new 24-bit image.
COIPImage* Smoothed(const COIPImage* source, int width, int height)
{
    QImage picture = OIPImageToQImage(*source).convertToFormat(QImage::Format_RGB32);
    if (source->IsFlipped())
        picture = picture.mirrored(false, true);
    // Both sizes were rounded separately by the caller, so Qt must not adjust them to keep the
    // aspect.
    const QImage reduced = picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    COIPImage* result = OIPImageFromQImage(reduced);
    if (result != nullptr) {
        result->SetName(source->GetName());
        result->SetResolution(0, 0);
    }
    return result;
}

}  // namespace

COIPImage* OIPCreateReducedCopy(const COIPImage* source, uint32_t side, int)
{
    if (source == nullptr || !source->IsValid())
        return nullptr;
    const double factor = FitFactor(*source, side);
    // A side of 0 means no limit; its factor would be 0, hence the separate test.
    if (side == 0 || factor >= 1)
        return source->Clone(TRUE);
    const int width = std::max(1, int(std::trunc(source->GetWidth() * factor + 0.5)));
    // A thin picture keeps one row: 1000 x 3 at side 100 gives 0.3 + 0.5, truncated to 0, raised
    // to 1.
    const int height = std::max(1, int(std::trunc(source->GetHeight() * factor + 0.5)));
    return Smoothed(source, width, height);
}

COIPImage* OIPCreateReducedCopyOfFile(const COIPImage* decoded, DWORD fileWidth, DWORD fileHeight, uint32_t side)
{
    if (decoded == nullptr || !decoded->IsValid())
        return nullptr;
    const double factor = FitFactor(fileWidth, fileHeight, side);
    if (side == 0 || factor >= 1 || fileWidth == 0 || fileHeight == 0)
        return OIPCreateReducedCopy(decoded, side);
    // The size the whole picture's copy has, whatever the decoded size.
    const int width = std::max(1, int(std::trunc(fileWidth * factor + 0.5)));
    const int height = std::max(1, int(std::trunc(fileHeight * factor + 0.5)));
    // A 4000 x 3000 file at side 200 asks for 200 x 150. Decoded at 1000 x 750 it is reduced to
    // that; decoded at 160 x 120 it would have to grow, so it is cloned instead.
    if (DWORD(width) >= decoded->GetWidth() || DWORD(height) >= decoded->GetHeight())
        return OIPCreateReducedCopy(decoded, side);
    return Smoothed(decoded, width, height);
}

COIPImage* OIPShrinkToSize(const COIPImage* source, uint32_t side, OSPPositionCallback progress)
{
    if (source == nullptr || !source->IsValid())
        return nullptr;
    const double factor = FitFactor(*source, side);
    if (side == 0 || factor >= 1)
        return source->Clone(TRUE);
    // Unlike the Qt path, this scales the resolution by the same factor.
    return OIPResize(source, factor, kOIPNoColor, progress);
}
