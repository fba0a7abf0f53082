#include <QImage>

#include <algorithm>
#include <memory>

#include "imaging/palettes.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/gdi_qt.h"
#include "print_layout/print_image_layout.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

COIPImage* Fail(const char* message)
{
    OSPLastError = OSPTranslate(message);
    return nullptr;
}

// The window layer draws in colour; the grey ramp's nearest entry for a
// colour is the mean of its three components, so that is what goes back.
void StoreAsGrey(const QImage& drawn, COIPImage* image)
{
    const QImage rgb = drawn.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(rgb.width(), static_cast<int>(image->GetWidth()));
    const int height = std::min(rgb.height(), static_cast<int>(image->GetHeight()));
    for (int y = 0; y < height; ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        BYTE* target = image->GetBufferRow(image->GetHeight() - 1 - static_cast<DWORD>(y));
        for (int x = 0; x < width; ++x) {
            const int sum = qRed(source[x]) + qGreen(source[x]) + qBlue(source[x]);
            target[x] = static_cast<BYTE>((sum + 1) / 3);
        }
    }
}

}  // namespace

COIPImage* COPPPrintImageLayout::RenderToImage(int targetWidth, int targetHeight, UINT flags)
{
    Normalize();
    const CRect bounds = GetBounds();
    const int w = bounds.Width();
    const int h = bounds.Height();
    if (targetWidth <= 0 || targetHeight <= 0)
        return Fail("An empty target image size was specified.");
    if (w == 0 || h == 0)
        return Fail("The layout was an empty definition.");
    const double scale = std::min(static_cast<double>(targetHeight) / h, static_cast<double>(targetWidth) / w);
    const CRect rect(0, 0, static_cast<int>(w * scale + 0.5), static_cast<int>(h * scale + 0.5));
    if (rect.IsRectEmpty())
        return Fail("An empty target rectangle was specified.");

    auto image = std::make_unique<COIPImage>();
    if (!image->Create(static_cast<DWORD>(rect.Width()), static_cast<DWORD>(rect.Height()), 150, 150, 8))
        return nullptr;
    RGBQUAD* ramp = OIPCreateGrayscalePalette();
    if (ramp == nullptr)
        return nullptr;
    image->SetPalette(256, ramp);

    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return nullptr;
    QImage white(rect.Width(), rect.Height(), QImage::Format_RGB32);
    if (white.isNull())
        return nullptr;
    white.fill(0xFFFFFFFFu);
    CBitmap canvas;
    if (!canvas.CreateFromImage(white))
        return nullptr;
    white = QImage();
    // The window layer keeps no logical palettes: colours are drawn as they
    // are and become grey when they are stored back.
    CBitmap* previous = memory.SelectObject(&canvas);
    const BOOL drawn = Draw(&memory, rect, flags);
    memory.SelectObject(previous);
    if (!drawn)
        return nullptr;
    const QImage* pixels = qm::ui::BitmapImage(canvas);
    if (pixels == nullptr)
        return nullptr;
    StoreAsGrey(*pixels, image.get());
    return image.release();
}
