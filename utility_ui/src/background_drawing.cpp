#include "utility_ui/background_drawing.h"

#include <cstdint>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/icon.h"
#include "platform/ui/wnd.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;

// Pixels as 0x00RRGGBB, rows top-down, as 32-bit bitmaps hold them.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> values;

    uint32_t& at(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
};

uint32_t ToPixel(COLORREF color)
{
    return (static_cast<uint32_t>(GetRValue(color)) << 16) | (static_cast<uint32_t>(GetGValue(color)) << 8) |
           GetBValue(color);
}

// A memory device context with a bitmap selected for its lifetime.
class SelectedBitmap {
public:
    SelectedBitmap(CDC* reference, CBitmap* bitmap)
    {
        if (m_dc.CreateCompatibleDC(reference))
            m_previous = m_dc.SelectObject(bitmap);
    }
    ~SelectedBitmap()
    {
        if (m_previous != nullptr)
            m_dc.SelectObject(m_previous);
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;

    bool ok() const { return m_previous != nullptr; }
    CDC* dc() { return &m_dc; }

private:
    CDC m_dc;
    CBitmap* m_previous = nullptr;
};

// Any bitmap's pixels, read through a 32-bit copy so monochrome bitmaps
// come out black and white too.
bool ReadPixels(CDC* dc, CBitmap* bitmap, Pixels& pixels)
{
    BITMAP info{};
    if (bitmap == nullptr || bitmap->GetBitmap(&info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
        return false;
    pixels.width = info.bmWidth;
    pixels.height = info.bmHeight;
    pixels.values.assign(static_cast<size_t>(info.bmWidth) * info.bmHeight, 0);
    CBitmap copy;
    if (!copy.CreateCompatibleBitmap(dc, info.bmWidth, info.bmHeight))
        return false;
    {
        SelectedBitmap source(dc, bitmap);
        SelectedBitmap target(dc, &copy);
        if (!source.ok() || !target.ok() ||
            !target.dc()->BitBlt(0, 0, info.bmWidth, info.bmHeight, source.dc(), 0, 0, SRCCOPY))
            return false;
    }
    const DWORD bytes = static_cast<DWORD>(pixels.values.size() * sizeof(uint32_t));
    if (copy.GetBitmapBits(bytes, pixels.values.data()) != bytes)
        return false;
    for (uint32_t& value : pixels.values)
        value &= 0xFFFFFF;
    return true;
}

bool MakeBitmap(CBitmap& bitmap, const Pixels& pixels)
{
    return bitmap.CreateBitmap(pixels.width, pixels.height, 1, 32, pixels.values.data()) != FALSE;
}

// dest = (dest AND mask) OR paint: where the mask is black the paint shows,
// where it is white (and the paint black) the background stays.
void Combine(CDC* dc, int x, int y, const Pixels& mask, const Pixels& paint)
{
    CBitmap maskBitmap;
    CBitmap paintBitmap;
    if (!MakeBitmap(maskBitmap, mask) || !MakeBitmap(paintBitmap, paint))
        return;
    SelectedBitmap maskDC(dc, &maskBitmap);
    SelectedBitmap paintDC(dc, &paintBitmap);
    if (!maskDC.ok() || !paintDC.ok())
        return;
    dc->BitBlt(x, y, mask.width, mask.height, maskDC.dc(), 0, 0, SRCAND);
    dc->BitBlt(x, y, paint.width, paint.height, paintDC.dc(), 0, 0, SRCPAINT);
}

// The mask (white where transparent) and the bitmap with its transparent
// pixels black.
void TransparentParts(const Pixels& source, COLORREF transparent, Pixels& mask, Pixels& paint)
{
    const uint32_t key = ToPixel(transparent);
    mask = source;
    paint = source;
    for (size_t i = 0; i < source.values.size(); ++i) {
        const bool clear = source.values[i] == key;
        mask.values[i] = clear ? kWhite : kBlack;
        paint.values[i] = clear ? kBlack : source.values[i];
    }
}

void DrawEmbossLayer(CDC* dc, const Pixels& dark, int x, int y, COLORREF color)
{
    Pixels mask = dark;
    Pixels paint = dark;
    const uint32_t ink = ToPixel(color);
    for (size_t i = 0; i < dark.values.size(); ++i) {
        mask.values[i] = dark.values[i] ? kBlack : kWhite;
        paint.values[i] = dark.values[i] ? ink : kBlack;
    }
    Combine(dc, x, y, mask, paint);
}

Pixels Mirrored(const Pixels& source, bool horizontal, bool vertical)
{
    Pixels result = source;
    for (int y = 0; y < source.height; ++y) {
        for (int x = 0; x < source.width; ++x) {
            const int fromX = horizontal ? source.width - 1 - x : x;
            const int fromY = vertical ? source.height - 1 - y : y;
            result.values[static_cast<size_t>(y) * source.width + x] =
                source.values[static_cast<size_t>(fromY) * source.width + fromX];
        }
    }
    return result;
}

// Calls draw(x, y, column, row) for every tile from the origin that reaches
// into the rectangle, within a clip to the rectangle.
template <class Draw>
void ForEachTile(CDC* dc, const RECT& rect, int originX, int originY, int width, int height, Draw draw)
{
    if (width <= 0 || height <= 0)
        return;
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&rect);
    // Tiles that end before the rectangle are skipped, keeping their count
    // so that odd and even columns stay where they belong.
    const int firstColumn = rect.left > originX ? (rect.left - originX) / width : 0;
    const int firstRow = rect.top > originY ? (rect.top - originY) / height : 0;
    for (int row = firstRow; originY + row * height < rect.bottom; ++row) {
        for (int column = firstColumn; originX + column * width < rect.right; ++column)
            draw(originX + column * width, originY + row * height, column, row);
    }
    dc->RestoreDC(saved);
}

}  // namespace

void OSPDrawTransparentBitmap(CDC* dc, CBitmap* bitmap, int x, int y, COLORREF transparent)
{
    Pixels source;
    if (dc == nullptr || !ReadPixels(dc, bitmap, source))
        return;
    Pixels mask;
    Pixels paint;
    TransparentParts(source, transparent, mask, paint);
    Combine(dc, x, y, mask, paint);
}

void OSPStretchTransparentBitmap(CDC* dc, CBitmap* bitmap, int x, int y, int width, int height,
                                 COLORREF transparent)
{
    Pixels source;
    if (dc == nullptr || !ReadPixels(dc, bitmap, source))
        return;
    CBitmap work;
    if (!work.CreateCompatibleBitmap(dc, source.width, source.height))
        return;
    SelectedBitmap workDC(dc, &work);
    if (!workDC.ok())
        return;
    workDC.dc()->SetStretchBltMode(HALFTONE);
    workDC.dc()->StretchBlt(0, 0, source.width, source.height, dc, x, y, width, height, SRCCOPY);
    Pixels mask;
    Pixels paint;
    TransparentParts(source, transparent, mask, paint);
    Combine(workDC.dc(), 0, 0, mask, paint);
    const int previousMode = dc->SetStretchBltMode(HALFTONE);
    dc->StretchBlt(x, y, width, height, workDC.dc(), 0, 0, source.width, source.height, SRCCOPY);
    dc->SetStretchBltMode(previousMode);
}

void OSPEmbossBitmap(CDC* dc, CBitmap* bitmap, int x, int y, COLORREF first, COLORREF second)
{
    Pixels dark;
    if (dc == nullptr || !ReadPixels(dc, bitmap, dark))
        return;
    // One bit per pixel as a monochrome copy would make it: white stays
    // light, everything else is dark.
    for (uint32_t& value : dark.values)
        value = value != kWhite ? 1 : 0;
    DrawEmbossLayer(dc, dark, x + 1, y + 1, first);
    DrawEmbossLayer(dc, dark, x, y, second);
}

void OSPDrawBitmapDisabled(CDC* dc, CBitmap* bitmap, int x, int y)
{
    OSPEmbossBitmap(dc, bitmap, x, y, ::GetSysColor(COLOR_3DHILIGHT), ::GetSysColor(COLOR_BTNSHADOW));
}

void OSPTileBitmap(CDC* dc, CBitmap* bitmap, const RECT& rect, int originX, int originY)
{
    BITMAP info{};
    if (dc == nullptr || bitmap == nullptr || bitmap->GetBitmap(&info) == 0)
        return;
    SelectedBitmap source(dc, bitmap);
    if (!source.ok())
        return;
    ForEachTile(dc, rect, originX, originY, info.bmWidth, info.bmHeight, [&](int x, int y, int, int) {
        dc->BitBlt(x, y, info.bmWidth, info.bmHeight, source.dc(), 0, 0, SRCCOPY);
    });
}

void OSPTileBitmapMirrored(CDC* dc, CBitmap* bitmap, const RECT& rect, int originX, int originY)
{
    Pixels source;
    if (dc == nullptr || !ReadPixels(dc, bitmap, source))
        return;
    // The four orientations: plain, mirrored left to right, top to bottom, both.
    CBitmap variants[4];
    for (int i = 0; i < 4; ++i) {
        if (!MakeBitmap(variants[i], Mirrored(source, (i & 1) != 0, (i & 2) != 0)))
            return;
    }
    const int previousMode = dc->SetStretchBltMode(HALFTONE);
    ForEachTile(dc, rect, originX, originY, source.width, source.height, [&](int x, int y, int column, int row) {
        SelectedBitmap tile(dc, &variants[(column & 1) | ((row & 1) << 1)]);
        if (tile.ok())
            dc->StretchBlt(x, y, source.width, source.height, tile.dc(), 0, 0, source.width, source.height, SRCCOPY);
    });
    dc->SetStretchBltMode(previousMode);
}

CSize OSPGetIconSize(HICON icon)
{
    ICONINFO info{};
    if (icon == nullptr || !GetIconInfo(icon, &info))
        return CSize(0, 0);
    BITMAP bitmap{};
    CSize size(0, 0);
    HBITMAP measured = info.hbmColor ? info.hbmColor : info.hbmMask;
    if (CBitmap* wrapper = CBitmap::FromHandle(measured); wrapper && wrapper->GetBitmap(&bitmap))
        size = CSize(bitmap.bmWidth, bitmap.bmHeight);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return size;
}

CBitmap* OSPIconToBitmap(HICON icon, COLORREF background)
{
    const CSize size = OSPGetIconSize(icon);
    if (size.cx <= 0 || size.cy <= 0)
        return nullptr;
    CDC screen;
    if (!screen.CreateCompatibleDC(nullptr))
        return nullptr;
    auto* bitmap = new CBitmap;
    if (!bitmap->CreateCompatibleBitmap(&screen, size.cx, size.cy)) {
        delete bitmap;
        return nullptr;
    }
    CBitmap* previous = screen.SelectObject(bitmap);
    if (background != CLR_INVALID)
        screen.FillSolidRect(0, 0, size.cx, size.cy, background);
    DrawIcon(&screen, 0, 0, icon);
    screen.SelectObject(previous);
    return bitmap;
}

CRect OSPCenterRect(int width, int height, const RECT& rect)
{
    const int left = rect.left + (rect.right - rect.left - width) / 2;
    const int top = rect.top + (rect.bottom - rect.top - height) / 2;
    return CRect(left, top, left + width, top + height);
}

CRect OSPCenterSizeInRect(const SIZE& size, const RECT& rect)
{
    return OSPCenterRect(size.cx, size.cy, rect);
}

BOOL OSPIsFramedWindow(CWnd* window)
{
    if (window == nullptr || !::IsWindow(window->GetSafeHwnd()))
        return FALSE;
    // WS_CAPTION is WS_BORDER | WS_DLGFRAME: a plain border is no frame.
    const DWORD style = window->GetStyle();
    return (style & (WS_DLGFRAME | WS_THICKFRAME)) != 0 ? TRUE : FALSE;
}
