#include "utility_ui/background.h"

#include <utility>

#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background_bitmaps.h"
#include "utility_ui/background_drawing.h"

namespace {

bool WindowExists(CWnd* window)
{
    return window != nullptr && ::IsWindow(window->GetSafeHwnd());
}

void Normalize(CRect& rect)
{
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
}

// The share of a length a percentage margin takes (percentages are unsigned).
LONG Percent(LONG length, int margin)
{
    return static_cast<LONG>(static_cast<double>(length) * static_cast<unsigned>(margin) / 100.0);
}

}  // namespace

COSPBackground::COSPBackground() : m_color(::GetSysColor(COLOR_BTNFACE)) {}

COSPBackground::~COSPBackground() = default;

void COSPBackground::Assign(const COSPBackground& other)
{
    if (&other == this)
        return;
    m_bitmap = other.m_bitmap;
    m_color = other.m_color;
    m_transparentColor = other.m_transparentColor;
    m_gradient.reset(other.m_gradient ? other.m_gradient->Clone() : nullptr);
    m_default = other.m_default;
    m_mode = other.m_mode;
    m_stretch = other.m_stretch;
    m_alignment = other.m_alignment;
    m_anchor = other.m_anchor;
    m_mirror = other.m_mirror;
    m_percentMargins = other.m_percentMargins;
    m_marginLeft = other.m_marginLeft;
    m_marginRight = other.m_marginRight;
    m_marginBottom = other.m_marginBottom;
    m_marginTop = other.m_marginTop;
}

void COSPBackground::CopyFrom(const COSPBackground* other)
{
    if (other != nullptr)
        Assign(*other);
}

void COSPBackground::SetColorFromWindow(CWnd* window)
{
    if (!WindowExists(window))
        return;
    // A device context made for the window starts with the default
    // attributes, as a window's own context does.
    CDC dc;
    if (dc.CreateCompatibleDC(nullptr))
        m_color = dc.GetBkColor();
}

void COSPBackground::SetBitmap(UINT resourceId)
{
    m_bitmap = OSPGetBitmapManager().Load(resourceId);
}

void COSPBackground::SetPositioned(int alignment)
{
    m_mode = OSP_BACKGROUND_POSITIONED;
    m_alignment = alignment;
}

void COSPBackground::SetGradient(COLORREF first, COLORREF second, int kind)
{
    m_mode = OSP_BACKGROUND_GRADIENT;
    m_gradient.reset(COIPGradientImage::Create(0, 0, static_cast<DWORD>(kind), first, second));
}

BOOL COSPBackground::Draw(CWnd* window, CDC* dc, const RECT& rect)
{
    if (dc == nullptr || !WindowExists(window))
        return FALSE;
    switch (m_mode) {
    case OSP_BACKGROUND_SOLID:
        DrawSolid(dc, rect);
        break;
    case OSP_BACKGROUND_TILED:
        DrawTiled(window, dc, rect);
        break;
    case OSP_BACKGROUND_GRADIENT:
        DrawGradient(window, dc, rect);
        break;
    default:
        DrawPositioned(window, dc, rect);
        break;
    }
    return TRUE;
}

BOOL COSPBackground::DrawClient(CWnd* window, CDC* dc)
{
    if (!WindowExists(window))
        return FALSE;
    CRect client;
    window->GetClientRect(&client);
    return Draw(window, dc, client);
}

BOOL COSPBackground::DrawClipBox(CWnd* window, CDC* dc)
{
    if (dc == nullptr || !WindowExists(window))
        return FALSE;
    CRect box;
    const int type = dc->GetClipBox(&box);
    if (type == NULLREGION || type == RGN_ERROR)
        return FALSE;
    return Draw(window, dc, box);
}

void COSPBackground::DrawSolid(CDC* dc, const RECT& rect) const
{
    if (m_color == OSP_NO_COLOR)
        return;
    const COLORREF previous = dc->GetBkColor();
    dc->FillSolidRect(&rect, m_color);
    dc->SetBkColor(previous);
}

void COSPBackground::DrawTiled(CWnd* window, CDC* dc, const RECT& rect) const
{
    const _OSPBackgroundBitmapManagerBitmap* record = OSPGetBitmapManager().GetAt(m_bitmap);
    if (record == nullptr) {
        DrawSolid(dc, rect);
        return;
    }
    const CPoint origin = GetTileOrigin(window);
    if (m_mirror)
        OSPTileBitmapMirrored(dc, record->m_bitmap.get(), rect, origin.x, origin.y);
    else
        OSPTileBitmap(dc, record->m_bitmap.get(), rect, origin.x, origin.y);
}

void COSPBackground::DrawPositioned(CWnd* window, CDC* dc, const RECT& rect) const
{
    const _OSPBackgroundBitmapManagerBitmap* record = OSPGetBitmapManager().GetAt(m_bitmap);
    if (record == nullptr)
        return;
    if (m_color != OSP_NO_COLOR)
        dc->FillSolidRect(&rect, m_color);  // the colour stays the background colour
    CRect area = GetBitmapRect(window);
    CRect visible;
    if (!visible.IntersectRect(&area, &rect))
        return;
    const int saved = dc->SaveDC();
    if (!m_noClip)
        dc->IntersectClipRect(&visible);
    const CPoint origin = GetTileOrigin(window);
    area.OffsetRect(origin.x, origin.y);
    dc->SetStretchBltMode(HALFTONE);
    dc->SetBrushOrg(0, 0);
    CBitmap* bitmap = record->m_bitmap.get();
    if (m_transparentColor != OSP_NO_COLOR) {
        OSPStretchTransparentBitmap(dc, bitmap, area.left, area.top, area.Width(), area.Height(),
                                    m_transparentColor);
    } else {
        CDC source;
        if (source.CreateCompatibleDC(dc)) {
            CBitmap* previous = source.SelectObject(bitmap);
            dc->StretchBlt(area.left, area.top, area.Width(), area.Height(), &source, 0, 0, record->m_info.bmWidth,
                           record->m_info.bmHeight, SRCCOPY);
            source.SelectObject(previous);
        }
    }
    dc->RestoreDC(saved);
}

void COSPBackground::DrawGradient(CWnd* window, CDC* dc, const RECT& rect) const
{
    if (!m_gradient)
        return;
    CRect client;
    window->GetClientRect(&client);
    m_gradient->ResizeToRect(client.left, client.top, client.right, client.bottom);
    const COIPImage* image = m_gradient->GetImage();
    if (image == nullptr)
        return;
    const int saved = dc->SaveDC();
    if (!m_noClip)
        dc->IntersectClipRect(&rect);
    image->BitBlt(dc, 0, 0);
    dc->RestoreDC(saved);
}

CPoint COSPBackground::GetTileOrigin(CWnd* window) const
{
    if (m_anchor == OSP_ANCHOR_SELF || !WindowExists(window) || OSPIsFramedWindow(window))
        return CPoint(0, 0);
    const _OSPBackgroundBitmapManagerBitmap* record = OSPGetBitmapManager().GetAt(m_bitmap);
    if (record == nullptr || record->m_info.bmWidth == 0 || record->m_info.bmHeight == 0)
        return CPoint(0, 0);
    CWnd* anchor = m_anchor == OSP_ANCHOR_PARENT ? window->GetParent() : window->GetTopLevelParent();
    if (anchor == nullptr)
        return CPoint(0, 0);
    CRect placed;
    window->GetWindowRect(&placed);
    anchor->ScreenToClient(&placed);
    if (m_mode == OSP_BACKGROUND_POSITIONED)
        return CPoint(-placed.left, -placed.top);
    // The remainder keeps the sign of the position, as C++ division does.
    return CPoint(-(placed.left % record->m_info.bmWidth), -(placed.top % record->m_info.bmHeight));
}

CRect COSPBackground::GetBitmapRect(CWnd* window) const
{
    const _OSPBackgroundBitmapManagerBitmap* record = OSPGetBitmapManager().GetAt(m_bitmap);
    if (record == nullptr || !WindowExists(window))
        return CRect(0, 0, 0, 0);
    CRect area;
    window->GetClientRect(&area);
    if (m_marginLeft != 0 || m_marginRight != 0 || m_marginTop != 0 || m_marginBottom != 0) {
        const LONG width = area.Width();
        const LONG height = area.Height();
        if (m_percentMargins) {
            area.left += Percent(width, m_marginLeft);
            area.top += Percent(height, m_marginTop);
            area.right -= Percent(width, m_marginRight);
            area.bottom -= Percent(height, m_marginBottom);
        } else {
            area.left += m_marginLeft;
            area.top += m_marginTop;
            area.right -= m_marginRight;
            area.bottom -= m_marginBottom;
        }
        Normalize(area);
    }
    if (m_mode != OSP_BACKGROUND_POSITIONED)
        return m_stretch ? area : CRect(0, 0, 0, 0);
    const LONG width = record->m_info.bmWidth;
    const LONG height = record->m_info.bmHeight;
    CRect placed;
    if (m_alignment & OSP_ALIGN_LEFT)
        placed.left = area.left;
    else if (m_alignment & OSP_ALIGN_RIGHT)
        placed.left = area.right - width;
    else
        placed.left = (area.left + area.right) / 2 - width / 2;
    if (m_alignment & OSP_ALIGN_TOP)
        placed.top = area.top;
    else if (m_alignment & OSP_ALIGN_BOTTOM)
        placed.top = area.bottom - height;
    else
        placed.top = (area.top + area.bottom) / 2 - height / 2;
    placed.right = placed.left + width;
    placed.bottom = placed.top + height;
    Normalize(placed);
    return placed;
}
