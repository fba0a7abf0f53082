/*
 * Draws a print layout off screen and returns it as a new 8-bit grey image, or draws it into an 8-
 * or 24-bit image that the caller supplies. RenderToImage settles the size, creates the grey image
 * and passes it to RenderIntoImage, which draws on a white canvas in a memory device context and
 * then copies the pixels into the image. Image rows are filled in reverse order, because the
 * canvas starts at the top row and the image buffer at the bottom one. Failures that go through
 * RenderFail leave a translated message in OSPLastError; the other early returns set none here.
 */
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

COIPImage* RenderFail(const char* message)
{
    OSPLastError = OSPTranslate(message);
    return nullptr;
}

// The window layer draws in colour; the grey ramp's nearest entry for a
// colour is the mean of its three components, so that is what goes back.
void StoreAsGrey(const QImage& drawn, COIPImage* image)
{
    // Format_RGB32 makes each pixel one QRgb, which the cast of the scan line below depends on.
    const QImage rgb = drawn.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(rgb.width(), static_cast<int>(image->GetWidth()));
    const int height = std::min(rgb.height(), static_cast<int>(image->GetHeight()));
    for (int y = 0; y < height; ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // With a height of 200, canvas row 0 goes to buffer row 199 and canvas row 199 to buffer
        // row 0.
        BYTE* target = image->GetBufferRow(image->GetHeight() - 1 - static_cast<DWORD>(y));
        for (int x = 0; x < width; ++x) {
            const int sum = qRed(source[x]) + qGreen(source[x]) + qBlue(source[x]);
            // Adding 1 before the division rounds to the nearest value: a sum of 254 gives 85, 256
            // also gives 85, and white's 765 gives 255, so the result fits a byte.
            target[x] = static_cast<BYTE>((sum + 1) / 3);
        }
    }
}

}  // namespace

COIPImage* COPPPrintImageLayout::RenderToImage(int targetWidth, int targetHeight, UINT flags)
{
    // Must come before the bounds are taken. It changes the layout itself, so tiles that lay away
    // from the origin stay shifted after rendering.
    Normalize();
    const CRect bounds = GetBounds();
    const int w = bounds.Width();
    const int h = bounds.Height();
    if (targetWidth <= 0 || targetHeight <= 0)
        return RenderFail("An empty target image size was specified.");
    if (w == 0 || h == 0)
        return RenderFail("The layout was an empty definition.");
    // The smaller ratio keeps the proportions and fits both sides: 200 × 100 units into 300 × 100
    // pixels gives min(1.0, 1.5) = 1.0, so the image is 200 × 100.
    const double scale = std::min(static_cast<double>(targetHeight) / h, static_cast<double>(targetWidth) / w);
    // Rounding can still bring a side to 0: 1000 × 1 units into 1 × 1 pixel has a scale of 0.001,
    // and the height 0.001 + 0.5 truncates to 0, which the next check refuses.
    const CRect rect(0, 0, static_cast<int>(w * scale + 0.5), static_cast<int>(h * scale + 0.5));
    if (rect.IsRectEmpty())
        return RenderFail("An empty target rectangle was specified.");

    auto image = std::make_unique<COIPImage>();
    if (!image->Create(static_cast<DWORD>(rect.Width()), static_cast<DWORD>(rect.Height()), 150, 150, 8))
        return nullptr;
    RGBQUAD* ramp = OIPCreateGrayscalePalette();
    if (ramp == nullptr)
        return nullptr;
    image->SetPalette(256, ramp);
    // The image is released to the caller, who then owns it, only after a successful drawing; on
    // failure the unique_ptr deletes it.
    return RenderIntoImage(image.get(), rect, flags) ? image.release() : nullptr;
}

BOOL COPPPrintImageLayout::RenderIntoImage(COIPImage* image, const CRect& area, UINT flags)
{
    if (image == nullptr || image->GetWidth() == 0 || image->GetHeight() == 0 || area.IsRectEmpty()) {
        RenderFail("An empty target rectangle was specified.");
        return FALSE;
    }
    const int width = static_cast<int>(image->GetWidth());
    const int height = static_cast<int>(image->GetHeight());
    CDC memory;
    if (!memory.CreateCompatibleDC(nullptr))
        return FALSE;
    QImage white(width, height, QImage::Format_RGB32);
    if (white.isNull())
        return FALSE;
    // Whatever Draw leaves untouched ends up white in the image.
    white.fill(0xFFFFFFFFu);
    CBitmap canvas;
    if (!canvas.CreateFromImage(white))
        return FALSE;
    white = QImage();
    // The window layer keeps no logical palettes: colours are drawn as they
    // are and become grey when they are stored back.
    CBitmap* previous = memory.SelectObject(&canvas);
    const BOOL drawn = Draw(&memory, area, flags);
    // The canvas is taken out of the context before the result is tested, so it is no longer
    // selected on either path when its pixels are read or the objects are destroyed.
    memory.SelectObject(previous);
    if (!drawn)
        return FALSE;
    const QImage* pixels = qm::ui::BitmapImage(canvas);
    if (pixels == nullptr)
        return FALSE;
    if (image->GetBitsPerPixel() == 8) {
        StoreAsGrey(*pixels, image);
        return TRUE;
    }
    if (image->GetBitsPerPixel() != 24) {
        RenderFail("The target image must have 8 or 24 bits per pixel.");
        return FALSE;
    }
    const QImage rgb = pixels->convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < std::min(height, rgb.height()); ++y) {
        const QRgb* source = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // A 24-bit row holds blue, green, red for each pixel, hence the order of the three writes
        // below.
        BYTE* target = image->GetBufferRow(image->GetHeight() - 1 - static_cast<DWORD>(y));
        for (int x = 0; x < std::min(width, rgb.width()); ++x) {
            target[3 * x] = static_cast<BYTE>(qBlue(source[x]));
            target[3 * x + 1] = static_cast<BYTE>(qGreen(source[x]));
            target[3 * x + 2] = static_cast<BYTE>(qRed(source[x]));
        }
    }
    return TRUE;
}
