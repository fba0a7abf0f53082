/*
 * Fills a whole 8-bit or 24-bit image with one colour and leaves 1-bit images untouched; the
 * COLORREF entry point reorders its bytes and hands over to the other.
 */
#include "imaging/fills.h"

#include <cstring>

#include "imaging/image.h"

void OIPFillImage(COIPImage* image, DWORD colour)
{
    if (image == nullptr || !image->IsValid() || image->GetBitsPerPixel() == 1)
        return;
    const DWORD width = image->GetWidth();
    if (image->GetBitsPerPixel() == 8) {
        BYTE index = 0;
        // Without a palette this sets index to 0, so the rows are still filled.
        image->FindNearestPaletteIndex(colour, &index);
        for (DWORD row = 0; row < image->GetHeight(); ++row)
            std::memset(image->GetBufferRow(row), index, width);
        return;
    }
    // colour is laid out as 0x00RRGGBB: 0xFF8000 is written as the bytes 00, 80, FF.
    const BYTE blue = static_cast<BYTE>(colour);
    const BYTE green = static_cast<BYTE>(colour >> 8);
    const BYTE red = static_cast<BYTE>(colour >> 16);
    for (DWORD row = 0; row < image->GetHeight(); ++row) {
        BYTE* pixel = image->GetBufferRow(row);
        for (DWORD x = 0; x < width; ++x, pixel += 3) {
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    }
}

void OIPFillImageColorref(COIPImage* image, COLORREF colour)
{
    OIPFillImage(image, ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF));
}
