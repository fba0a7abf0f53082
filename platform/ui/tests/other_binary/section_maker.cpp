// A shared object with its own copy of the core platform library, standing
// in for KoLib or a plug-in: it makes and reads DIB sections by itself.
#include <cstring>

#include "platform/dib_section.h"

extern "C" __attribute__((visibility("default"))) HBITMAP OtherBinaryMakeSection(int width, int height, BYTE blue,
                                                                                 BYTE green, BYTE red)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section)
        return nullptr;
    BITMAP record{};
    GetObject(section, sizeof record, &record);
    for (int y = 0; y < height; ++y) {
        auto* row = static_cast<BYTE*>(bits) + static_cast<size_t>(y) * record.bmWidthBytes;
        for (int x = 0; x < width; ++x) {
            row[3 * x] = blue;
            row[3 * x + 1] = green;
            row[3 * x + 2] = red;
        }
    }
    return section;
}

// Blue, green and red of picture pixel (x, y), y from the top, as 0xRRGGBB.
extern "C" __attribute__((visibility("default"))) long OtherBinaryReadPixel(HBITMAP section, int x, int y)
{
    DIBSECTION record{};
    if (GetObject(section, sizeof record, &record) != static_cast<int>(sizeof record) ||
        record.dsBmih.biBitCount != 24)
        return -1;
    const int row = record.dsBmih.biHeight > 0 ? record.dsBm.bmHeight - 1 - y : y;
    const auto* p = static_cast<const BYTE*>(record.dsBm.bmBits) + static_cast<size_t>(row) * record.dsBm.bmWidthBytes +
                    3 * x;
    return (long(p[2]) << 16) | (long(p[1]) << 8) | p[0];
}

extern "C" __attribute__((visibility("default"))) BOOL OtherBinaryDelete(HBITMAP section)
{
    return DeleteObject(section);
}
