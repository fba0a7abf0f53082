// CBitmap: device-dependent bitmaps. Colour bitmaps hold 32-bit pixels;
// monochrome ones (1 bit per pixel) hold only black and white.
#pragma once

#include "platform/geometry.h"
#include "platform/ui/gdi_object.h"

class CDC;
class QImage;

class CBitmap : public CGdiObject {
public:
    // A colour bitmap of the size, black, whatever the device context is.
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    // Rows top-down, each padded to an even number of bytes. 1 bit per pixel
    // (set bits white) and 24 or 32 bits per pixel (blue, green, red order)
    // are understood; bits may be null (black).
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    BOOL CreateBitmapIndirect(const BITMAP* bitmap);
    // A BITMAP resource compiled into this binary (BMP with or without its
    // file header, or any format Qt reads).
    BOOL LoadBitmap(UINT resourceId);
    int GetBitmap(BITMAP* bitmap) const;
    CSize GetBitmapDimension() const;
    // Copies rows out / in, in the CreateBitmap layout; returns the bytes copied.
    DWORD GetBitmapBits(DWORD count, void* bits) const;
    DWORD SetBitmapBits(DWORD count, const void* bits);
    // A colour bitmap holding a copy of the image.
    BOOL CreateFromImage(const QImage& image);
    static CBitmap* FromHandle(HBITMAP handle);
};
