#include "imaging/qimage_bridge.h"

#include <cstring>
#include <new>

#include "imaging/image.h"

QImage OIPImageToQImage(const COIPImage& image)
{
    if (!image.IsValid())
        return {};
    const int width = static_cast<int>(image.GetWidth());
    const int height = static_cast<int>(image.GetHeight());
    const DWORD bits = image.GetBitsPerPixel();
    const QImage::Format format =
        bits == 1 ? QImage::Format_Mono : (bits == 8 ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    QImage result(width, height, format);
    if (result.isNull())
        return {};
    // Counts pixel bytes only, without row padding: 10 pixels at 1 bit take 2 bytes. The two
    // classes may pad rows differently, hence the copy row by row.
    const size_t rowBytes = bits == 1 ? (image.GetWidth() + 7) / 8 : size_t(image.GetWidth()) * (bits / 8);
    for (int y = 0; y < height; ++y)
        std::memcpy(result.scanLine(y), image.GetBufferRow(image.GetHeight() - 1 - static_cast<DWORD>(y)), rowBytes);
    if (bits <= 8) {
        const int entries = bits == 1 ? 2 : 256;
        QList<QRgb> table(entries);
        for (int i = 0; i < entries; ++i) {
            RGBQUAD entry{};
            // The image's palette comes first, then its colour table, and last a plain
            // black-to-white ramp, so each index gets a colour.
            if (image.GetPaletteEntry(static_cast<DWORD>(i), &entry))
                table[i] = qRgb(entry.rgbRed, entry.rgbGreen, entry.rgbBlue);
            else if (const RGBQUAD* colours = image.GetColorTable(); colours && DWORD(i) < image.GetColorTableCount())
                table[i] = qRgb(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue);
            else
                table[i] = bits == 1 ? (i ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) : qRgb(i, i, i);
        }
        result.setColorTable(table);
    }
    LONG xPpm = 0;
    LONG yPpm = 0;
    image.GetResolutionPPM(&xPpm, &yPpm);
    result.setDotsPerMeterX(xPpm);
    result.setDotsPerMeterY(yPpm);
    return result;
}

// The caller owns the returned image; null means an empty source or a failed allocation.
COIPImage* OIPImageFromQImage(const QImage& image)
{
    if (image.isNull())
        return nullptr;
    // BGR888 stores blue first, as 24-bit DIB rows do, so whole rows can be copied. Any alpha is
    // dropped here.
    const QImage rgb = image.convertToFormat(QImage::Format_BGR888);
    auto* result = new (std::nothrow) COIPImage;
    if (result == nullptr)
        return nullptr;
    if (!result->Create(static_cast<DWORD>(rgb.width()), static_cast<DWORD>(rgb.height()), 24)) {
        delete result;
        return nullptr;
    }
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(result->GetBufferRow(result->GetHeight() - 1 - static_cast<DWORD>(y)), rgb.constScanLine(y),
                    size_t(rgb.width()) * 3);
    // QImage reports 0 when it has no resolution, and the new image then keeps its own.
    if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0)
        result->SetResolutionPPM(image.dotsPerMeterX(), image.dotsPerMeterY());
    return result;
}
