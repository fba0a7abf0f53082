/*
 * Runs a drawer window that slides out of one corner of its parent, with a container inside and a
 * handle that toggles it on a click. Expand, Collapse and the click set the open flag and then
 * either start a timer slide or jump to the final size. Timer ticks, jumps and layout setters all
 * go through PlaceDrawer, which has ComputeRects work out the next length from the present window
 * size, then clips, sizes and moves the window. Painting calls ComputeHandle with the client area,
 * the same routine that shapes the window region, so drawing and clipping agree. StartSlide and
 * StopSlide must keep step, sliding and the timer in line with each other.
 */
#include "controls/sliding_drawer.h"

#include <algorithm>
#include <cmath>

#include "controls/offscreen_dc.h"
#include "controls/slider_container.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility/colour_helpers.h"

COCTRLPSliderCtrl::COCTRLPSliderCtrl() = default;

COCTRLPSliderCtrl::~COCTRLPSliderCtrl() = default;

BOOL COCTRLPSliderCtrl::Create(CWnd* parent, COCTRLPSliderContainer* panel, int cornerCode, UINT id)
{
    // The window starts at zero size and Create itself places nothing; it gets its size from the
    // first PlaceDrawer, for instance through Expand or Reposition.
    if (!parent || !parent->GetSafeHwnd() ||
        !CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), parent, id))
        return FALSE;
    // Clipping children keeps the parent's own painting from running over the drawer.
    parent->ModifyStyle(0, WS_CLIPCHILDREN);
    container = panel;
    if (!container || !container->Create(this))
        return FALSE;
    corner = cornerCode;
    return TRUE;
}

int COCTRLPSliderCtrl::GetBorderWidth() const
{
    switch (frameStyle) {
    case kPenFrame:
        return 1;
    case kRaisedFrame:
        return 3;
    default:
        return 0;
    }
}

void COCTRLPSliderCtrl::StartSlide()
{
    // step is -1 at rest and 0 or more while sliding. ComputeRects reads open afresh on each tick,
    // so a reversed slide needs no restart and keeps the speed it has reached.
    if (step >= 0)
        return;  // a running slide just changes direction
    step = 0;
    sliding = TRUE;
    SetTimer(kSlideTimer, kSlideMs);
}

void COCTRLPSliderCtrl::StopSlide()
{
    if (GetSafeHwnd())
        KillTimer(kSlideTimer);
    // The -1 is what lets the next StartSlide get past its guard; a step left at 0 or more would
    // keep the timer from being set again.
    step = -1;
    sliding = FALSE;
}

void COCTRLPSliderCtrl::Expand(BOOL animate)
{
    open = TRUE;
    if (animate && animated) {
        StartSlide();
    } else {
        // The slide must end before placing: PlaceDrawer hands sliding to ComputeRects, and with
        // it still set the drawer would move by one growth step instead of going straight to its
        // full length.
        StopSlide();
        PlaceDrawer(TRUE);
    }
}

void COCTRLPSliderCtrl::Collapse(BOOL animate)
{
    open = FALSE;
    if (animate && animated) {
        StartSlide();
    } else {
        StopSlide();
        PlaceDrawer(TRUE);
    }
}

void COCTRLPSliderCtrl::Reposition(BOOL layoutContainer)
{
    if (GetSafeHwnd())
        PlaceDrawer(layoutContainer);
}

void COCTRLPSliderCtrl::RepositionIfLive()
{
    // Setters may run before the window exists. They then only store their value, and the first
    // placement picks it up.
    if (GetSafeHwnd())
        PlaceDrawer(TRUE);
}

void COCTRLPSliderCtrl::InvalidateIfLive()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void COCTRLPSliderCtrl::SetCorner(int cornerCode)
{
    corner = cornerCode;
    RepositionIfLive();
}

void COCTRLPSliderCtrl::SetHandleThickness(int thickness)
{
    handleThickness = thickness;
    RepositionIfLive();
}

void COCTRLPSliderCtrl::SetHandleGap(int gap)
{
    handleGap = gap;
    RepositionIfLive();
}

void COCTRLPSliderCtrl::SetOffset(int x, int y)
{
    offsetX = x;
    offsetY = y;
    RepositionIfLive();
}

void COCTRLPSliderCtrl::SetFrameStyle(WORD style)
{
    frameStyle = style;
    RepositionIfLive();
}

void COCTRLPSliderCtrl::SetFrameWidth(int width)
{
    frameWidth = width;
    RepositionIfLive();
}

void COCTRLPSliderCtrl::SetFrameColor(COLORREF colour)
{
    frameColor = colour;
    InvalidateIfLive();
}

void COCTRLPSliderCtrl::SetBackground(const COSPBackground* other)
{
    background.CopyFrom(other);
    InvalidateIfLive();
}

void COCTRLPSliderCtrl::SetShowArrow(BOOL show)
{
    arrowShown = show;
    InvalidateIfLive();
}

void COCTRLPSliderCtrl::SetArrowColor(COLORREF colour)
{
    arrowColor = colour;
    InvalidateIfLive();
}

// Works out the drawer's size without its handle, and the container's visible part. It also ends
// the slide when the target length is reached, so a call can change sliding and step.
void COCTRLPSliderCtrl::ComputeRects(BOOL animate, CRect& drawerRect, CRect& containerRect)
{
    const SIZE wanted = container ? container->GetDesiredSize() : SIZE{0, 0};
    const int border = GetBorderWidth();
    // Space around the container: with border 3, margins 2 and gap 4, a sideways drawer adds 2 *
    // (3 + 2) + 4 = 14 to the width and 10 to the height, so a 100 x 50 container needs 114 x 60.
    int extraWidth = 2 * (border + marginX), extraHeight = 2 * (border + marginY);
    if (handleShown)
        (slidesSideways ? extraWidth : extraHeight) += handleGap;
    const int fullWidth = wanted.cx + extraWidth, fullHeight = wanted.cy + extraHeight;
    CRect window(0, 0, 0, 0);
    if (GetSafeHwnd())
        GetWindowRect(&window);
    const int handle = handleShown ? handleThickness : 0;
    // The present length is read from the window, not stored, so a reversed slide goes on from
    // what is on screen. A new window has length 0, and 0 less a handle of 10 would be -10, hence
    // the lower bound.
    const int current = std::max(0, (slidesSideways ? window.Width() : window.Height()) - handle);
    const int full = slidesSideways ? fullWidth : fullHeight;
    int length = 0;
    if (!animate || !animated) {
        length = open ? full : 0;
    } else {
        // The move grows with each tick: a factor of 2 gives 1, 2, 4, 8. From length 10 at step 3
        // the drawer would reach 18, but with a full length of 15 it is held at 15 and the slide
        // stops.
        const int growth = static_cast<int>(std::pow(growthFactor, step));
        if (open) {
            // An open drawer can also be too long, when the container's desired size has shrunk,
            // so the length moves towards full from either side.
            length = current < full ? std::min(current + growth, full) : std::max(current - growth, full);
            if (length == full)
                StopSlide();
        } else {
            length = std::max(current - growth, 0);
            if (length == 0)
                StopSlide();
        }
    }
    drawerRect = slidesSideways ? CRect(0, 0, length, fullHeight) : CRect(0, 0, fullWidth, length);
    // This test relies on StopSlide having run above: once a closing slide reaches 0, both flags
    // are off and the container gets an empty rectangle.
    if (open || sliding)
        containerRect = CRect(0, 0, std::max(0, drawerRect.Width() - extraWidth),
                              std::max(0, drawerRect.Height() - extraHeight));
    else
        containerRect = CRect(0, 0, 0, 0);
}

// Splits r, which must include the handle, into the panel and the six corners of the tab. The tab
// lies on the side facing away from the anchored corner: left for right-hand corners, top for
// bottom ones.
void COCTRLPSliderCtrl::ComputeHandle(const CRect& r, CRect& panel, POINT tab[6]) const
{
    const int t = handleThickness, g = handleGap, h = t / 2;
    const int border = GetBorderWidth();
    if (slidesSideways) {
        const bool onLeft = corner == kTopRight || corner == kBottomRight;
        panel = onLeft ? CRect(r.left + t + g, r.top, r.right, r.bottom) : CRect(r.left, r.top, r.right - t - g, r.bottom);
        // A closed drawer is only as wide as its handle. With handle 10 and gap 4, panel.right
        // would be 10 - 10 - 4 = -4, so it is pulled back to the left edge and the panel is empty
        // instead of inverted.
        if (panel.right < panel.left)
            (onLeft ? panel.left : panel.right) = onLeft ? panel.right : panel.left;
        const int length = (container ? const_cast<COCTRLPSliderContainer*>(container)->GetItemExtent() : 0) +
                           2 * (border + marginY);
        const int start = handleAlignment == 0   ? r.top
                          : handleAlignment == 1 ? r.bottom - length
                                                 : r.top + (r.Height() - length) / 2;
        const int end = start + length;
        const int edge = onLeft ? r.left + t : r.right - t;
        const int sign = onLeft ? -1 : 1;
        tab[0] = {edge, end - h};
        tab[1] = {edge, start + h};
        tab[2] = {edge + sign * (t - h), start};
        tab[3] = {edge + sign * t, start};
        tab[4] = {edge + sign * t, end};
        tab[5] = {edge + sign * (t - h), end};
    } else {
        const bool onTop = corner == kBottomLeft || corner == kBottomRight;
        panel = onTop ? CRect(r.left, r.top + t + g, r.right, r.bottom) : CRect(r.left, r.top, r.right, r.bottom - t - g);
        if (panel.bottom < panel.top)
            (onTop ? panel.top : panel.bottom) = onTop ? panel.bottom : panel.top;
        const int edge = onTop ? r.top + t : r.bottom - t;
        const int sign = onTop ? -1 : 1;
        const int outer = edge + sign * t;
        // For a handle of 10 below a 100 x 60 rectangle, edge is 50 and outer 60. The tab runs
        // (0,50), (0,55), (5,60), (95,60), (100,55), (100,50), which cuts its two outer corners.
        tab[0] = {r.left, edge};
        tab[1] = {r.left, outer - sign * h};
        tab[2] = {r.left + h, outer};
        tab[3] = {r.right - h, outer};
        tab[4] = {r.right, outer - sign * h};
        tab[5] = {r.right, edge};
    }
}

void COCTRLPSliderCtrl::BuildRegion(const CRect& drawerRect)
{
    CRect panel;
    POINT tab[6];
    ComputeHandle(drawerRect, panel, tab);
    region.DeleteObject();
    region.CreateRectRgnIndirect(&panel);
    if (handleShown) {
        CRgn tabRegion;
        tabRegion.CreatePolygonRgn(tab, 6, ALTERNATE);
        region.CombineRgn(&region, &tabRegion, RGN_OR);
    }
    // No redraw is asked for here, because PlaceDrawer still has to move the window and repaints
    // through the parent afterwards.
    SetWindowRgn(&region, FALSE);
}

// The single place where the window is sized and moved. While a slide runs, every call advances it
// by the current growth, whether it comes from the timer or from a setter.
void COCTRLPSliderCtrl::PlaceDrawer(BOOL layoutContainer)
{
    if (!GetSafeHwnd())
        return;
    CWnd* parent = GetParent();
    CRect old;
    // The old position has to be taken before the move, in parent coordinates, so that the parent
    // can repaint the area the drawer leaves behind.
    GetWindowRect(&old);
    if (parent)
        parent->ScreenToClient(&old);
    CRect drawerRect, containerRect;
    ComputeRects(sliding, drawerRect, containerRect);
    if (container && container->GetSafeHwnd())
        container->SetRegion(containerRect);
    // ComputeRects leaves the handle out, but ComputeHandle expects it inside the rectangle, so it
    // must be added before BuildRegion and before the window size is taken.
    if (handleShown)
        (slidesSideways ? drawerRect.right : drawerRect.bottom) += handleThickness;
    if (container && container->GetSafeHwnd()) {
        if (layoutContainer)
            container->UpdatePosition();
        if ((open || sliding) && !container->IsWindowVisible())
            container->ShowWindow(SW_SHOWNA);
    }
    BuildRegion(drawerRect);
    CRect area(0, 0, 0, 0);
    if (parent)
        parent->GetClientRect(&area);
    const int w = drawerRect.Width(), h = drawerRect.Height();
    int x = offsetX, y = offsetY;
    switch (corner) {
    case kTopRight:
        // The anchored edge stays still while the width changes: in a parent 500 wide with offset
        // 10, a width of 120 gives x = 370 and a width of 200 gives x = 290, and the right edge is
        // at 490 both times.
        x = area.right - w - offsetX;
        break;
    case kBottomLeft:
        y = area.bottom - h - offsetY;
        break;
    case kBottomRight:
        x = area.right - w - offsetX;
        y = area.bottom - h - offsetY;
        break;
    default:
        break;
    }
    SetWindowPos(nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    if (parent && IsWindowVisible())
        parent->RedrawWindow(&old, nullptr,
                             RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | (eraseParent ? RDW_ERASE : 0));
}

void COCTRLPSliderCtrl::OnTimer(UINT_PTR id)
{
    if (id != kSlideTimer) {
        CWnd::OnTimer(id);
        return;
    }
    // A timer message already in the queue can still arrive after KillTimer, so a stopped drawer
    // ignores it.
    if (!sliding)
        return;
    // Each tick moves by growth factor ^ step, starting at step 0.
    PlaceDrawer(FALSE);
    // Checked again because PlaceDrawer may have just ended the slide. Raising step from -1 to 0
    // would then make StartSlide believe a slide is running, and the drawer would no longer
    // animate.
    if (sliding)
        ++step;
}

// Paints from back to front: background, frame, handle, arrow. The frame is left out while the
// panel has no length in the sliding direction.
void COCTRLPSliderCtrl::Draw(CDC* dc)
{
    if (!dc)
        return;
    CRect client;
    GetClientRect(&client);
    background.Draw(this, dc, client);
    CRect panel;
    POINT tab[6];
    ComputeHandle(client, panel, tab);
    if ((slidesSideways ? panel.Width() : panel.Height()) > 0)
        DrawFrame(dc, panel);
    if (handleShown) {
        DrawHandle(dc, tab);
        if (arrowShown)
            DrawArrow(dc, tab);
    }
}

void COCTRLPSliderCtrl::DrawFrame(CDC* dc, const CRect& panel)
{
    if (frameStyle == kPenFrame) {
        CPen pen(PS_SOLID, frameWidth, frameColor);
        CPen* oldPen = dc->SelectObject(&pen);
        // With the null brush Rectangle draws only the outline and keeps the background painted
        // before it.
        CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
        dc->Rectangle(&panel);
        dc->SelectObject(oldPen);
        if (oldBrush)
            dc->SelectObject(oldBrush);
    } else if (frameStyle == kRaisedFrame) {
        // Three nested rings of one pixel each fill the 3 pixels that GetBorderWidth reserves for
        // this style.
        CRect ring = panel;
        dc->Draw3dRect(&ring, RGB(255, 255, 255), GetSysColor(COLOR_BTNSHADOW));
        ring.DeflateRect(1, 1);
        dc->Draw3dRect(&ring, GetSysColor(COLOR_BTNFACE), RGB(255, 255, 255));
        ring.DeflateRect(1, 1);
        dc->Draw3dRect(&ring, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNSHADOW));
    }
}

void COCTRLPSliderCtrl::DrawHandle(CDC* dc, const POINT tab[6])
{
    POINT closed[7];
    std::copy(tab, tab + 6, closed);
    // Polyline does not close a shape, so the first corner is repeated. The two halves below share
    // point 3: points 0 to 3 are light, 3 to 6 dark.
    closed[6] = tab[0];
    if (frameStyle == kRaisedFrame) {
        // Lit along the first half of the outline, shaded along the rest.
        CPen light(PS_SOLID, 1, RGB(255, 255, 255));
        CPen dark(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        CPen* oldPen = dc->SelectObject(&light);
        dc->Polyline(closed, 4);
        dc->SelectObject(&dark);
        dc->Polyline(closed + 3, 4);
        dc->SelectObject(oldPen);
    } else if (frameStyle == kPenFrame) {
        CPen pen(PS_SOLID, 1, frameColor);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->Polyline(closed, 7);
        dc->SelectObject(oldPen);
    }
}

void COCTRLPSliderCtrl::DrawArrow(CDC* dc, const POINT tab[6])
{
    const int t = handleThickness;
    POINT bar[2];
    POINT chevron[3];
    // The arrow is a bar with a chevron pointing away from it. Sideways, a handle of 12 starting
    // at x = 0 and pointing right puts the bar at x = 3 and the chevron from 6 to its tip at 9.
    if (slidesSideways) {
        const int x0 = std::min(tab[0].x, tab[3].x), x1 = x0 + t;
        const int start = tab[3].y, end = tab[4].y;
        // Leaves half a thickness free at both ends, then a quarter of the rest: a tab 60 long and
        // 12 thick has inner 48, so the arrow spans 18 to 42 with its tip at 30.
        const int inner = (end - start) - 2 * (t / 2);
        const int y1 = start + t / 2 + inner / 4, y2 = end - t / 2 - inner / 4, mid = (start + end) / 2;
        const bool opensRight = corner == kTopLeft || corner == kBottomLeft;
        // The arrow takes the opening direction when MovesTowardsOpen() is true and the opposite
        // one when it is false; comparing the two flags covers all four cases.
        const bool right = MovesTowardsOpen() == opensRight;
        if (right) {
            bar[0] = {x0 + t / 4, y1};
            bar[1] = {x0 + t / 4, y2};
            chevron[0] = {x0 + t / 2, y1};
            chevron[1] = {x1 - t / 4, mid};
            chevron[2] = {x0 + t / 2, y2};
        } else {
            bar[0] = {x1 - t / 4, y1};
            bar[1] = {x1 - t / 4, y2};
            chevron[0] = {x1 - t / 2, y1};
            chevron[1] = {x0 + t / 4, mid};
            chevron[2] = {x1 - t / 2, y2};
        }
    } else {
        const int left = tab[0].x, right = tab[5].x;
        const int y0 = std::min(tab[0].y, tab[2].y);
        // The arrow sits in a centred square with a quarter cut off each side: a tab 100 wide and
        // 12 thick gives side 12, sx 44 and a square from 47 to 53.
        const int side = std::min(t, right - left);
        const int sx = left + (right - left - side) / 2, sy = y0 + (t - side) / 2, q = side / 4;
        const CRect square(sx + q, sy + q, sx + side - q, sy + side - q);
        const int midX = (square.left + square.right) / 2, midY = (square.top + square.bottom) / 2;
        const bool opensUp = corner == kBottomLeft || corner == kBottomRight;
        const bool up = MovesTowardsOpen() == opensUp;
        const int barY = up ? square.bottom : square.top;
        bar[0] = {square.left, barY};
        bar[1] = {square.right, barY};
        chevron[0] = {square.left, midY};
        chevron[1] = {midX, up ? square.top : square.bottom};
        chevron[2] = {square.right, midY};
    }
    const auto stroke = [&](int width, COLORREF colour) {
        if (width < 1)
            return;
        LOGBRUSH brush{BS_SOLID, colour, 0};
        CPen pen;
        pen.CreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, width, &brush);
        CPen* oldPen = dc->SelectObject(&pen);
        dc->MoveTo(bar[0]);
        dc->LineTo(bar[1]);
        dc->Polyline(chevron, 3);
        dc->SelectObject(oldPen);
    };
    // The wider blended stroke goes first and the narrower plain one covers its middle, leaving a
    // rim of about a pixel on each side. With arrowWidth 2 the second width is 0 and is skipped.
    stroke(arrowWidth, OSPBlendColor(arrowColor, 0x808080, 0.5));
    stroke(arrowWidth - 2, arrowColor);
}

void COCTRLPSliderCtrl::OnPaint()
{
    CPaintDC dc(this);
    COCTRLPOffscreenDC offscreen(&dc, this);
    if (!offscreen.IsReady())
        return;
    Draw(offscreen.Memory());
}

BOOL COCTRLPSliderCtrl::OnEraseBkgnd(CDC*)
{
    // Reports the erasing as done, since Draw paints the background itself; a separate erase would
    // flicker.
    return TRUE;
}

BOOL COCTRLPSliderCtrl::OnSetCursor(CWnd*, UINT, UINT)
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void COCTRLPSliderCtrl::OnLButtonDown(UINT, CPoint)
{
    pressed = TRUE;
    // Capture brings the button release here even when the pointer has left the window, so pressed
    // cannot stay set after a drag outside.
    SetCapture();
    Default();
}

void COCTRLPSliderCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (pressed) {
        ReleaseCapture();
        pressed = FALSE;
        CRect client;
        GetClientRect(&client);
        // Releasing outside the client area cancels the click.
        if (client.PtInRect(point)) {
            open = !open;
            if (animated)
                StartSlide();
            else
                PlaceDrawer(TRUE);
        }
    }
    Default();
}
