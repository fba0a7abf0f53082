/*
 * Draws a two-colour gradient into a 24-bit image it owns. Render does the work: it drops the old
 * picture, keeps the type and colours, then turns each pixel's position into a fraction t and
 * mixes the two colours by it. Resize calls Render again with the kept settings, so a change of
 * size redraws rather than stretches. Create and Clone return objects the caller must delete.
 */
#include "imaging/gradient_image.h"

#include <cmath>
#include <new>

#include "imaging/image.h"
#include "utility/colour_helpers.h"

COIPGradientImage::~COIPGradientImage()
{
    Reset();
}

void COIPGradientImage::Reset()
{
    delete m_image;
    m_image = nullptr;
    m_width = m_height = 0;
    m_type = 0;
    m_first = 0;
    m_second = 0x800000;
}

// The object comes back even when Render fails; it then holds no image.
COIPGradientImage* COIPGradientImage::Create(int width, int height, DWORD type, COLORREF first, COLORREF second)
{
    auto* gradient = new COIPGradientImage;
    gradient->Render(width, height, type, first, second);
    return gradient;
}

namespace {

// Distance from the band's axis, which lies at across = r and stops r short of both ends. Beside
// the axis only the offset across counts; past its ends it is the distance to the end point. With
// length 20 and r 2, across 0 gives 2 at along 10 and 2.83 at along 0.
double BandDistance(int along, int across, int length, int r)
{
    if (along < r)
        return std::sqrt(double(r - along) * (r - along) + double(r - across) * (r - across));
    if (along < length - r)
        return std::abs(r - across);
    const double over = along - (length - r);
    return std::sqrt(over * over + double(r - across) * (r - across));
}

}  // namespace

BOOL COIPGradientImage::Render(int width, int height, DWORD type, COLORREF first, COLORREF second)
{
    // Reset comes first because it also overwrites the type and colours. An empty size is refused
    // only after they are stored, so a later Resize can still draw.
    Reset();
    m_type = type;
    m_first = first;
    m_second = second;
    if (width <= 0 || height <= 0)
        return FALSE;
    m_width = width;
    m_height = height;
    m_image = new (std::nothrow) COIPImage;
    if (m_image == nullptr || !m_image->Create(DWORD(width), DWORD(height), 24)) {
        Reset();
        return FALSE;
    }
    const auto put = [&](int x, int y, double t) {
        m_image->SetPixelColorref(DWORD(x), DWORD(y), OSPInterpolateColor(first, second, t));
    };
    switch (type) {
    case kHorizontal:
        // t starts at 0 and stays below 1: width 4 gives 0, 0.25, 0.5, 0.75.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                put(x, y, double(x) / width);
        break;
    case kVertical:
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                put(x, y, double(y) / height);
        break;
    case kRadialFromCorner: {
        const float diagonal = std::sqrt(float(width) * float(width) + float(height) * float(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                put(x, y, std::sqrt(float(x) * float(x) + float(y) * float(y)) / diagonal);
        break;
    }
    case kRadialFromCentre: {
        const int cx = width / 2;
        const int cy = height / 2;
        double reach = std::sqrt(double(cx) * cx + double(cy) * cy);
        if (reach == 0)
            reach = 1;  // a one-pixel image is all centre
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                put(x, y, std::sqrt(double(cx - x) * (cx - x) + double(cy - y) * (cy - y)) / reach);
        break;
    }
    case kHorizontalBand: {
        const int r = height / 2;
        const double reach = r == 0 ? 1.0 : std::sqrt(2.0 * r * r);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // For height 5, r is 2 and reach 2.83: after squaring, the top edge beside the
                // axis gets t = 0.5 and the top left corner 1.
                const double d = BandDistance(x, y, width, r) / reach;
                put(x, y, d * d);
            }
        break;
    }
    case kVerticalBand: {
        const int r = width / 2;
        const double reach = r == 0 ? 1.0 : std::sqrt(2.0 * r * r);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double d = BandDistance(y, x, height, r) / reach;
                put(x, y, d * d);
            }
        break;
    }
    default:
        // An unknown type leaves the white that Create painted and still returns TRUE.
        break;
    }
    return TRUE;
}

BOOL COIPGradientImage::Resize(int width, int height)
{
    if (width < 1 || height < 1)
        return FALSE;
    // A clone can carry a size without an image if copying the pixels failed; the null check makes
    // it redraw even at the same size.
    if (m_image != nullptr && width == m_width && height == m_height)
        return TRUE;
    return Render(width, height, m_type, m_first, m_second);
}

BOOL COIPGradientImage::ResizeToRect(int left, int top, int right, int bottom)
{
    return Resize(right - left, bottom - top);
}

COIPGradientImage* COIPGradientImage::Clone() const
{
    auto* clone = new COIPGradientImage;
    clone->m_width = m_width;
    clone->m_height = m_height;
    clone->m_type = m_type;
    clone->m_first = m_first;
    clone->m_second = m_second;
    if (m_image != nullptr)
        clone->m_image = m_image->Clone(TRUE);
    return clone;
}
