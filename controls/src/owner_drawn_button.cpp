#include "controls/owner_drawn_button.h"

#include <QAbstractButton>
#include <QImage>
#include <QWidget>

#include <algorithm>

#include "controls/offscreen_dc.h"
#include "controls/picture_resource.h"
#include "platform/resources.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/background_drawing.h"

namespace {

constexpr UINT kMouseEnter = 0x2A4;

// The raised or sunken two-pixel edge of a classic button.
void DrawEdge(CDC* dc, const CRect& rect, bool raised)
{
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF dark = RGB(0, 0, 0), face = GetSysColor(COLOR_BTNFACE);
    CRect r = rect;
    dc->Draw3dRect(r, raised ? light : shadow, raised ? dark : light);
    r.DeflateRect(1, 1);
    dc->Draw3dRect(r, raised ? face : dark, raised ? shadow : face);
}

void Frame(CDC* dc, const CRect& rect, COLORREF color)
{
    CBrush brush;
    brush.CreateSolidBrush(color);
    dc->FrameRect(rect, &brush);
}

void Outline(CDC* dc, const POINT* points, int count, COLORREF color)
{
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, color);
    CPen* old = dc->SelectObject(&pen);
    dc->Polyline(points, count);
    dc->SelectObject(old);
}

void FilledPolygon(CDC* dc, const POINT* points, int count, COLORREF fill, COLORREF line)
{
    CBrush brush;
    brush.CreateSolidBrush(fill);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, line);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CPen* oldPen = dc->SelectObject(&pen);
    dc->Polygon(points, count);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void RoundRect(CDC* dc, const CRect& r, int ellipse, COLORREF fill, COLORREF line, bool filled)
{
    CBrush brush;
    brush.CreateSolidBrush(fill);
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, line);
    CBrush* oldBrush = filled ? dc->SelectObject(&brush) : static_cast<CBrush*>(dc->SelectStockObject(NULL_BRUSH));
    CPen* oldPen = dc->SelectObject(&pen);
    dc->RoundRect(r.left, r.top, r.right, r.bottom, ellipse, ellipse);
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void Inward(POINT points[7], int d)
{
    // Top edge down, right edge left, bottom edge up, left edge right; the
    // chamfer ends move along with their edges.
    points[0].y += d;  // top
    points[1].x -= d;
    points[1].y += d;
    points[2].x -= d;
    points[3].y -= d;
    points[4].x += d;
    points[4].y -= d;
    points[5].x += d;
    points[6] = points[0];
}

}  // namespace

COCTRLPButton::COCTRLPButton() : textColor(GetSysColor(COLOR_BTNTEXT)), faceColor(GetSysColor(COLOR_BTNFACE))
{
    background.SetSolid();
    MapMessage(kMouseEnter, [this](WPARAM, LPARAM) {
        if (GetSafeHwnd())
            Invalidate(FALSE);
        return LRESULT(0);
    });
}

COCTRLPButton::~COCTRLPButton() = default;

BOOL COCTRLPButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CButton::Create(caption, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, parent, id);
}

BOOL COCTRLPButton::SetBitmap(UINT resourceId, COLORREF transparent)
{
    if (!OCTRLPLoadPictureResource(resourceId, image, imageInfo))
        return FALSE;
    transparentColor = transparent;
    return TRUE;
}

BOOL COCTRLPButton::SetBitmap(LPCTSTR resourceName, COLORREF transparent)
{
    image.reset();
    imageInfo = BITMAP{};
    const auto bytes = qm::platform::FindNamedResource(qm::platform::kResourceTypeBitmap, resourceName ? resourceName : "");
    QImage picture;
    if (!bytes || !picture.loadFromData(bytes->data(), static_cast<int>(bytes->size())))
        return FALSE;
    auto loaded = std::make_unique<CBitmap>();
    if (!loaded->CreateFromImage(picture))
        return FALSE;
    loaded->GetBitmap(&imageInfo);
    image = std::move(loaded);
    transparentColor = transparent;
    return TRUE;
}

void COCTRLPButton::SetHoverColor(COLORREF color)
{
    if (color == kDerivedHoverColor) {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const auto raise = [](BYTE channel) { return static_cast<BYTE>(channel >= 240 ? 255 : channel + 16); };
        color = RGB(raise(GetRValue(face)), raise(GetGValue(face)), raise(GetBValue(face)));
    }
    hoverColor = color;
}

void COCTRLPButton::ChamferPolygon(const RECT& rect, double ratio, POINT points[7])
{
    const int c = static_cast<int>(ratio * std::min(rect.right - rect.left, rect.bottom - rect.top));
    points[0] = {rect.left + c, rect.top};
    points[1] = {rect.right - 1, rect.top};
    points[2] = {rect.right - 1, rect.bottom - c};
    points[3] = {rect.right - c, rect.bottom - 1};
    points[4] = {rect.left, rect.bottom - 1};
    points[5] = {rect.left, rect.top + c};
    points[6] = points[0];
}

COLORREF COCTRLPButton::FaceColorFor(UINT itemState) const
{
    if (((itemState & ODS_SELECTED) || Checked()) && pressedColor != OSP_NO_COLOR)
        return pressedColor;
    if (hot && hoverColor != OSP_NO_COLOR)
        return hoverColor;
    return faceColor;
}

CFont* COCTRLPButton::CaptionFont()
{
    if (font)
        return font.get();
    return GetFont();
}

void COCTRLPButton::ComputeLayout(CDC* dc, const CString& caption, CRect& imageRect, CRect& captionRect) const
{
    CRect client;
    GetClientRect(client);
    const int w = image ? imageInfo.bmWidth : 0, h = image ? imageInfo.bmHeight : 0;
    const int y = (client.bottom - h - client.top) / 2;
    if (!centerContent) {
        imageRect = CRect(gap, y, gap + w, y + h);
        captionRect = CRect(imageRect.right + gap, 0, client.right, client.bottom);
    } else {
        int textWidth = 0, group = w;
        if (!caption.IsEmpty() && !hideCaption) {
            CRect measure = client;
            dc->DrawText(caption, measure, DT_CALCRECT | DT_NOCLIP);
            textWidth = measure.Width();
            group = w + gap + textWidth;
        }
        imageRect = CRect(0, y, w, y + h);
        captionRect = CRect(w + gap, 0, w + gap + textWidth, client.bottom - client.top);
        const int shift = (client.right - client.left - group) / 2;
        imageRect.OffsetRect(shift, 0);
        captionRect.OffsetRect(shift, 0);
    }
    if (shapeStyle == kRounded) {
        if (imageRect.left > 0)
            imageRect.OffsetRect(-1, 0);
        if (captionRect.left > 0)
            captionRect.OffsetRect(-1, 0);
    }
}

void COCTRLPButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (item == nullptr)
        return;
    COCTRLPOffscreenDC offscreen(CDC::FromHandle(item->hDC), item->rcItem);
    if (!offscreen.IsReady())
        return;
    offscreen.UseTargetFont();
    DRAWITEMSTRUCT local = *item;
    local.hDC = offscreen.Memory()->GetSafeHdc();
    DrawButton(offscreen.Memory(), &local);
}

void COCTRLPButton::DrawButton(CDC* dc, LPDRAWITEMSTRUCT item)
{
    CString caption;
    GetWindowText(caption);
    CFont* captionFont = CaptionFont();
    CFont* oldFont = captionFont ? dc->SelectObject(captionFont) : nullptr;
    CRect imageRect, captionRect;
    ComputeLayout(dc, caption, imageRect, captionRect);
    const CRect rect = item->rcItem;
    DrawFace(dc, rect, item->itemState);
    if (!hideCaption)
        DrawCaption(dc, caption, captionRect, item->itemState);
    DrawImage(dc, rect, imageRect, item->itemState);
    if ((item->itemState & (ODS_FOCUS | ODS_SELECTED)) && !noFocusMark)
        DrawFocusMark(dc, rect);
    if (oldFont)
        dc->SelectObject(oldFont);
}

void COCTRLPButton::DrawFace(CDC* dc, const CRect& rect, UINT state)
{
    const bool selected = (state & ODS_SELECTED) != 0, disabled = (state & ODS_DISABLED) != 0;
    const bool focused = (state & ODS_FOCUS) != 0;
    const bool pushed = (selected && !noPushedLook) || (flatUntilHot && hot);
    const COLORREF black = RGB(0, 0, 0), shadow = GetSysColor(COLOR_BTNSHADOW);
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT);
    background.Draw(this, dc, rect);
    CRect wide = rect;
    wide.left -= 1;
    wide.top -= 1;
    if (shapeStyle == kStandard) {
        OSPDrawItem themed{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID()), 0, ODA_DRAWENTIRE, state, GetSafeHwnd(),
                           dc->GetSafeHdc(), rect, 0};
        if (theme.DrawPushButton(this, dc, &themed, nullptr, 0, mouseTracker.IsTracking() != FALSE))
            return;
        if (pushed) {
            Frame(dc, rect, black);
            CRect inner = rect;
            inner.DeflateRect(1, 1);
            Frame(dc, inner, shadow);
        } else if (selected || Checked()) {
            if (selected) {
                Frame(dc, rect, black);
                background.Draw(this, dc, rect);
            }
            DrawEdge(dc, wide, false);
        } else if (disabled) {
            DrawEdge(dc, wide, true);
        } else if (focused) {
            Frame(dc, rect, black);
            CRect inner = rect;
            inner.DeflateRect(1, 1);
            DrawEdge(dc, inner, true);
        } else if (!flatUntilHot) {
            DrawEdge(dc, wide, true);
        }
        return;
    }
    const COLORREF face = FaceColorFor(state);
    if (shapeStyle == kRounded) {
        if (pushed) {
            RoundRect(dc, rect, 10, face, black, true);
            RoundRect(dc, CRect(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1), 8, face, shadow, false);
        } else if (selected || Checked()) {
            RoundRect(dc, rect, 10, face, black, true);
            RoundRect(dc, CRect(rect.left + 1, rect.top + 1, rect.right, rect.bottom), 8, face, shadow, false);
        } else if (flatUntilHot) {
            CRgn region;
            region.CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, 8, 8);
            CBrush brush;
            brush.CreateSolidBrush(face);
            dc->FillRgn(&region, &brush);
        } else {
            CRgn outer, inner;
            outer.CreateRoundRectRgn(rect.left, rect.top, rect.right + 1, rect.bottom + 1, 10, 10);
            inner.CreateRoundRectRgn(rect.left + 1, rect.top + 1, rect.right, rect.bottom, 8, 8);
            CBrush blackBrush, faceBrush, lightBrush, shadowBrush;
            blackBrush.CreateSolidBrush(black);
            faceBrush.CreateSolidBrush(face);
            lightBrush.CreateSolidBrush(light);
            shadowBrush.CreateSolidBrush(shadow);
            dc->FrameRgn(&outer, &blackBrush, 1, 1);
            dc->FillRgn(&inner, &faceBrush);
            dc->FrameRgn(&inner, &lightBrush, 1, 1);
            // The lower-right part keeps the darker frames.
            const POINT lower[6] = {{rect.right, rect.top + 1},    {rect.right, rect.bottom},
                                    {rect.left + 1, rect.bottom},  {rect.left + 1, rect.bottom - 3},
                                    {rect.left + 3, rect.bottom - 3}, {rect.right - 5, rect.top + 2}};
            CRgn clip;
            clip.CreatePolygonRgn(lower, 6, WINDING);
            dc->SelectClipRgn(&clip);
            dc->FrameRgn(&inner, &blackBrush, 1, 1);
            CRgn innermost;
            innermost.CreateRoundRectRgn(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1, 6, 6);
            dc->FrameRgn(&innermost, &shadowBrush, 1, 1);
            dc->SelectClipRgn(nullptr);
        }
        return;
    }
    POINT points[7];
    ChamferPolygon(rect, chamferRatio, points);
    if (pushed) {
        POINT outline[7];
        std::copy(points, points + 7, outline);
        outline[3].x += 1;  // the lower chamfer end one pixel out
        outline[2].y += 1;
        FilledPolygon(dc, outline, 6, face, black);
        Inward(points, 1);
        Outline(dc, points, 7, shadow);
    } else if (selected || Checked()) {
        FilledPolygon(dc, points, 6, face, light);
        Outline(dc, points, 7, black);
        Inward(points, 1);
        const POINT shadowLine[4] = {points[0], points[1], points[2], points[3]};
        Outline(dc, shadowLine, 4, shadow);
    } else if (flatUntilHot) {
        FilledPolygon(dc, points, 6, face, face);
    } else {
        // The normal look, and the focused one with a black outline around it.
        if (focused) {
            FilledPolygon(dc, points, 6, face, black);
            Inward(points, 1);
        } else {
            FilledPolygon(dc, points, 6, face, light);
        }
        const POINT lightSide[4] = {points[4], points[5], points[0], points[1]};
        Outline(dc, lightSide, 4, light);
        const POINT darkSide[4] = {points[1], points[2], points[3], points[4]};
        Outline(dc, darkSide, 4, black);
        Inward(points, 1);
        const POINT shadowSide[4] = {points[1], points[2], points[3], points[4]};
        Outline(dc, shadowSide, 4, shadow);
    }
}

void COCTRLPButton::DrawCaption(CDC* dc, const CString& text, CRect rect, UINT state)
{
    if (text.IsEmpty() || rect.IsRectEmpty())
        return;
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(textColor);
    if (state & ODS_DISABLED) {
        CRect moved = rect;
        moved.OffsetRect(1, 1);
        dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->DrawText(text, moved, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        dc->DrawText(text, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else if (state & ODS_GRAYED) {
        dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        dc->DrawText(text, rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    } else {
        if (state & ODS_SELECTED)
            rect.OffsetRect(1, 1);
        const CSize extent = dc->GetTextExtent(text);
        const int left = rect.left + (rect.Width() - extent.cx) / 2, top = rect.top + (rect.Height() - extent.cy) / 2;
        const auto at = [&](int dx, int dy, COLORREF color) {
            dc->SetTextColor(color);
            CRect r(left + dx, top + dy, left + dx + extent.cx, top + dy + extent.cy);
            dc->DrawText(text, r, DT_SINGLELINE);
        };
        if (animateCaption) {
            const COLORREF glow = glowColors[hot ? std::clamp(animationFrame, 0, kGlowFrames - 1) : 0];
            static constexpr int kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
            for (const auto& d : kAround)
                at(d[0], d[1], glow);
            at(0, 0, glowColors[19]);
        } else {
            at(0, 0, textColor);
        }
    }
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
}

void COCTRLPButton::DrawImage(CDC* dc, const CRect& itemRect, const CRect& imageRect, UINT state)
{
    const bool selected = (state & ODS_SELECTED) != 0;
    CBitmap* chosen = image.get();
    COLORREF transparent = transparentColor;
    if ((selected || Checked()) && pressedImage) {
        chosen = pressedImage.get();
        transparent = pressedTransparentColor;
    } else if (!IsWindowEnabled() && disabledImage) {
        chosen = disabledImage.get();
        transparent = disabledTransparentColor;
    }
    if (chosen == nullptr || imageRect.IsRectEmpty())
        return;
    CRect inner = itemRect;
    inner.DeflateRect(4, 4);
    CRgn clip;
    if (shapeStyle == kRounded) {
        clip.CreateRoundRectRgn(inner.left, inner.top, inner.right, inner.bottom, 4, 4);
    } else if (shapeStyle == kChamfered) {
        POINT points[7];
        ChamferPolygon(inner, chamferRatio, points);
        clip.CreatePolygonRgn(points, 6, WINDING);
    } else {
        clip.CreateRectRgnIndirect(inner);
    }
    dc->SelectClipRgn(&clip);
    if ((state & (ODS_DISABLED | ODS_GRAYED)) && !disabledImage) {
        OSPEmbossBitmap(dc, chosen, imageRect.left, imageRect.top, GetSysColor(COLOR_BTNSHADOW),
                        GetSysColor(COLOR_BTNHIGHLIGHT));
    } else {
        const int x = imageRect.left + (selected ? 1 : 0), y = imageRect.top + (selected ? 1 : 0);
        if (transparent == OSP_NO_COLOR) {
            CDC source;
            source.CreateCompatibleDC(dc);
            CBitmap* old = source.SelectObject(chosen);
            dc->BitBlt(x, y, imageInfo.bmWidth, imageInfo.bmHeight, &source, 0, 0, SRCCOPY);
            source.SelectObject(old);
        } else {
            OSPDrawTransparentBitmap(dc, chosen, x, y, transparent);
        }
    }
    dc->SelectClipRgn(nullptr);
}

void COCTRLPButton::DrawFocusMark(CDC* dc, const CRect& rect)
{
    if (noFocusMark)
        return;
    CRect inner = rect;
    inner.DeflateRect(4, 4);
    if (shapeStyle == kStandard) {
        if (theme.IsOpen())
            return;
        dc->SetBkColor(Checked() && pressedColor != OSP_NO_COLOR ? pressedColor : faceColor);
        dc->DrawFocusRect(inner);
        return;
    }
    // A dotted one-pixel pen: the layer's nearest to every other pixel set.
    CPen pen;
    pen.CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    if (shapeStyle == kRounded) {
        dc->RoundRect(inner.left, inner.top, inner.right, inner.bottom, 6, 6);
    } else {
        POINT points[7];
        ChamferPolygon(inner, chamferRatio, points);
        dc->Polyline(points, 7);
    }
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void COCTRLPButton::LeaveHot()
{
    hot = FALSE;
    KillTimer(kAnimationTimer);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void COCTRLPButton::OnMouseMove(UINT flags, CPoint point)
{
    if (shapeStyle == kStandard) {
        mouseTracker.OnMouseMove(this, flags, point);
    } else {
        CRect client;
        GetClientRect(client);
        const bool leftDown = (flags & MK_LBUTTON) != 0;
        if (client.PtInRect(point)) {
            CWnd* focus = GetFocus();
            CWnd* top = GetTopLevelParent();
            const bool ours = focus != nullptr && top != nullptr && (focus == top || top->IsChild(focus));
            if (!hot && hoverColor != OSP_NO_COLOR && ours) {
                if (!leftDown)
                    SetCapture();
                hot = TRUE;
                animationFrame = 0;
                if (animateCaption)
                    SetTimer(kAnimationTimer, animationInterval);
                RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            }
        } else if (hot) {
            if (!leftDown && GetCapture() == this)
                ReleaseCapture();
            LeaveHot();
        }
    }
    CButton::OnMouseMove(flags, point);
}

void COCTRLPButton::OnLButtonUp(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(client);
    if (hot && !client.PtInRect(point)) {
        if (GetCapture() == this)
            ReleaseCapture();
        LeaveHot();
    }
    const HWND self = GetSafeHwnd();
    CButton::OnLButtonUp(flags, point);
    if (hot && client.PtInRect(point) && CWnd::FromHandle(self) == this)
        SetCapture();
}

BOOL COCTRLPButton::OnEraseBkgnd(CDC*) { return TRUE; }

void COCTRLPButton::OnSetFocus(CWnd* oldWindow)
{
    CButton::OnSetFocus(oldWindow);
    SetTimer(kFocusTimer, 1);
}

void COCTRLPButton::OnKillFocus(CWnd* newWindow)
{
    CButton::OnKillFocus(newWindow);
    CWnd* parent = GetParent();
    const bool toParent = newWindow != nullptr && parent != nullptr && (newWindow == parent || parent->IsChild(newWindow));
    if (hot && !toParent) {
        if (GetCapture() == this)
            ReleaseCapture();
        LeaveHot();
    }
}

void COCTRLPButton::OnMouseLeave()
{
    mouseTracker.Reset();
    Invalidate(FALSE);
}

void COCTRLPButton::OnTimer(UINT_PTR id)
{
    if (id == kAnimationTimer) {
        KillTimer(kAnimationTimer);
        animationFrame = animationFrame + 1 >= kGlowFrames ? 0 : animationFrame + 1;
        RedrawCaption();
        SetTimer(kAnimationTimer, animationInterval);
    } else if (id == kFocusTimer) {
        KillTimer(kFocusTimer);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    }
    CButton::OnTimer(id);
}

void COCTRLPButton::RedrawCaption()
{
    if (!GetSafeHwnd())
        return;
    // The caption alone, over the window's current pixels.
    CClientDC dc(this);
    CString caption;
    GetWindowText(caption);
    CFont* captionFont = CaptionFont();
    CFont* old = captionFont ? dc.SelectObject(captionFont) : nullptr;
    CRect imageRect, captionRect;
    ComputeLayout(&dc, caption, imageRect, captionRect);
    UINT state = IsWindowEnabled() ? 0 : ODS_DISABLED;
    if (auto* button = qobject_cast<QAbstractButton*>(GetWidget()); button && button->isDown())
        state |= ODS_SELECTED;
    if (!hideCaption)
        DrawCaption(&dc, caption, captionRect, state);
    if (old)
        dc.SelectObject(old);
}
