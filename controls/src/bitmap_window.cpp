/*
 * Draws a picture over a configurable background, placed by alignment flags and shown plain, with
 * one transparent colour, or embossed while the window is disabled. Changes to the picture,
 * alignment or enabled state go to Refresh, which paints at once through a client DC instead of
 * waiting for WM_PAINT. Refresh and OnPaint share PaintBuffered, which runs DrawContent on an
 * off-screen DC, while OnEraseBkgnd runs DrawContent directly on the DC it is given.
 */
#include "controls/bitmap_window.h"

#include "controls/offscreen_dc.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/background_drawing.h"

COCTRLPBitmap::COCTRLPBitmap() { background.SetSolid(); }

COCTRLPBitmap::~COCTRLPBitmap() = default;

void COCTRLPBitmap::SetBitmap(UINT resourceId, COLORREF transparent)
{
    // Dropping the old picture first means a failed load leaves only the background, with
    // imageInfo zeroed.
    image.reset();
    imageInfo = BITMAP{};
    auto loaded = std::make_unique<CBitmap>();
    if (loaded->LoadBitmap(resourceId)) {
        loaded->GetBitmap(&imageInfo);
        image = std::move(loaded);
    }
    transparentColor = transparent;
    Refresh();
}

void COCTRLPBitmap::SetAlignment(UINT flags)
{
    alignment = flags;
    Refresh();
}

void COCTRLPBitmap::SetBackground(const COSPBackground* other)
{
    if (other == nullptr)
        return;
    background.CopyFrom(other);
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

BOOL COCTRLPBitmap::Enable(BOOL enable)
{
    EnableWindow(enable);
    Refresh();
    return TRUE;
}

void COCTRLPBitmap::Refresh()
{
    if (!GetSafeHwnd())
        return;
    CClientDC dc(this);
    PaintBuffered(&dc);
}

void COCTRLPBitmap::DrawContent(CDC* dc)
{
    CRect client;
    GetClientRect(client);
    dc->IntersectClipRect(client);
    background.Draw(this, dc, client);
    // A set imageHandle wins over the loaded image. Its size is read on each draw, since imageInfo
    // describes only the loaded one.
    CBitmap* bitmap = imageHandle ? CBitmap::FromHandle(imageHandle) : image.get();
    if (bitmap == nullptr)
        return;
    BITMAP info = imageInfo;
    if (imageHandle)
        bitmap->GetBitmap(&info);
    const int width = info.bmWidth, height = info.bmHeight;
    // Left wins over right, and neither flag centres: a 30 pixel bitmap in a 100 pixel client
    // starts at 35, a 130 pixel one at -15, cropped on both sides.
    const int x = (alignment & kLeft) ? 0 : (alignment & kRight) ? client.right - width : (client.right - width) / 2;
    const int y = (alignment & kTop)      ? 0
                  : (alignment & kBottom) ? client.bottom - height
                                          : (client.bottom - height) / 2;
    if (!IsWindowEnabled()) {
        OSPEmbossBitmap(dc, bitmap, x, y, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    } else if (transparentColor == OSP_NO_COLOR) {
        CDC source;
        source.CreateCompatibleDC(dc);
        CBitmap* old = source.SelectObject(bitmap);
        dc->BitBlt(x, y, width, height, &source, 0, 0, SRCCOPY);
        source.SelectObject(old);
    } else {
        OSPDrawTransparentBitmap(dc, bitmap, x, y, transparentColor);
    }
}

void COCTRLPBitmap::PaintBuffered(CDC* dc)
{
    COCTRLPOffscreenDC offscreen(dc, this);
    if (!offscreen.IsReady())
        return;
    DrawContent(offscreen.Memory());
}

void COCTRLPBitmap::OnPaint()
{
    CPaintDC dc(this);
    PaintBuffered(&dc);
}

BOOL COCTRLPBitmap::OnEraseBkgnd(CDC* dc)
{
    if (dc != nullptr)
        DrawContent(dc);
    return TRUE;
}

void COCTRLPBitmap::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Refresh();
}
