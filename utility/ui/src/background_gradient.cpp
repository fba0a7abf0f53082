/*
 * Fills an image with a blend of two colours and copies it to a device context on request. SetSize
 * makes the pixels: it stores the new size first, because Fraction reads it, then blends red,
 * green and blue by each pixel's fraction. Before that and after Release there is no picture, and
 * BitBlt returns FALSE. Create and Clone return objects that the caller must delete.
 */
#include "utility/background_gradient.h"

#include <QImage>

#include "platform/ui/dc.h"

#include <algorithm>
#include <cmath>

namespace {

// Blend of one channel; rounding keeps both ends exact.
int Blend(int first, int second, double fraction)
{
    return static_cast<int>(std::lround(first + (second - first) * fraction));
}

// A picture one pixel wide or high can make the whole 0; the answer is then 0, the first colour,
// and no division takes place.
double Ratio(double part, double whole)
{
    return whole > 0 ? std::clamp(part / whole, 0.0, 1.0) : 0.0;
}

}  // namespace

COIPGradient::COIPGradient(int kind, COLORREF first, COLORREF second) : m_kind(kind), m_first(first), m_second(second) {}

COIPGradient::~COIPGradient() = default;

COIPGradient* COIPGradient::Create(int kind, COLORREF first, COLORREF second)
{
    return new COIPGradient(kind, first, second);
}

double COIPGradient::Fraction(int x, int y) const
{
    const double lastX = m_width - 1;
    const double lastY = m_height - 1;
    switch (m_kind) {
    case OIP_GRADIENT_VERTICAL:
        return Ratio(y, lastY);
    case OIP_GRADIENT_TOP_LEFT:
        return Ratio(std::hypot(x, y), std::hypot(lastX, lastY));
    case OIP_GRADIENT_BOTTOM_LEFT:
        return Ratio(std::hypot(x, lastY - y), std::hypot(lastX, lastY));
    case OIP_GRADIENT_CENTER:
        return Ratio(std::hypot(x - lastX / 2, y - lastY / 2), std::hypot(lastX / 2, lastY / 2));
    case OIP_GRADIENT_EDGE: {
        const double edge = std::min({static_cast<double>(x), lastX - x, static_cast<double>(y), lastY - y});
        // Rounding down lets the middle reach the second colour at even sizes. With 4 by 4 pixels
        // the last index is 3 and half of it 1.5, cut to 1; pixel (1, 1) has edge distance 1 and
        // gets the full fraction 1, not 0.67.
        return Ratio(edge, std::floor(std::min(lastX, lastY) / 2));
    }
    default:
        return Ratio(x, lastX);
    }
}

void COIPGradient::SetSize(const RECT& rect)
{
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width < 1 || height < 1 || (width == m_width && height == m_height && m_image))
        return;
    auto image = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
    // Size and picture are still untouched here, so a failed allocation keeps the earlier picture
    // usable.
    if (image->isNull())
        return;
    m_width = width;
    m_height = height;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double f = Fraction(x, y);
            line[x] = qRgb(Blend(GetRValue(m_first), GetRValue(m_second), f),
                           Blend(GetGValue(m_first), GetGValue(m_second), f),
                           Blend(GetBValue(m_first), GetBValue(m_second), f));
        }
    }
    m_image = std::move(image);
}

COIPGradient* COIPGradient::Clone() const
{
    auto* copy = new COIPGradient(m_kind, m_first, m_second);
    copy->m_width = m_width;
    copy->m_height = m_height;
    if (m_image)
        copy->m_image = std::make_unique<QImage>(m_image->copy());
    return copy;
}

void COIPGradient::Release()
{
    m_image.reset();
    m_width = 0;
    m_height = 0;
}

BOOL COIPGradient::BitBlt(CDC* dc, int x, int y) const
{
    if (dc == nullptr || !m_image)
        return FALSE;
    CBitmap bitmap;
    if (!bitmap.CreateFromImage(*m_image))
        return FALSE;
    CDC source;
    if (!source.CreateCompatibleDC(dc))
        return FALSE;
    CBitmap* previous = source.SelectObject(&bitmap);
    const BOOL copied = dc->BitBlt(x, y, m_width, m_height, &source, 0, 0, SRCCOPY);
    source.SelectObject(previous);
    return copied;
}
