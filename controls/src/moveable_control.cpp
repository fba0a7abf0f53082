/*
 * Implements a child window that the user drags with the left button inside its parent, and a
 * divider variant that moves along one axis and draws a pair of arrowheads. Mouse handlers turn
 * the pointer position into a screen offset from dragAnchor and pass it to MoveBy, which clamps
 * the move to the rectangle from GetAllowedRect, shifts the window and posts a message to
 * notifyWindow. Margins and neighbours are read afresh for each move, so they may change between
 * moves. Painting goes through an offscreen DC, background first and then the virtual DrawContent.
 */
#include "controls/moveable_control.h"

#include <algorithm>

#include "controls/offscreen_dc.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi.h"
#include "utility_ui/window_class.h"

namespace {

constexpr UINT kMoveableControlMouseEnter = 0x2A4;

// A nonzero fraction takes precedence over the pixel value: 0.25 of an extent of 800 gives 200.
// The pixels count only while the fraction is 0.
int MarginPixels(const COCTRLPMoveableControl::Margin& margin, int extent)
{
    return margin.fraction != 0 ? static_cast<int>(margin.fraction * extent) : margin.pixels;
}

// Gives the window's outer rectangle, borders included, in the parent's client coordinates, the
// system in which GetAllowedRect and MoveBy compare positions.
CRect RectInParent(CWnd* window, CWnd* parent)
{
    CRect r;
    window->GetWindowRect(r);
    parent->ScreenToClient(r);
    return r;
}

}  // namespace

COCTRLPMoveableControl::COCTRLPMoveableControl()
{
    background.SetSolid();
    MapMessage(kMoveableControlMouseEnter, [this](WPARAM wParam, LPARAM lParam) { return OnMouseEnter(wParam, lParam); });
}

COCTRLPMoveableControl::~COCTRLPMoveableControl() = default;

// An existing window counts as success, and the arguments are then ignored. The window class is
// shared by all instances, so it is registered only when it is not yet known.
BOOL COCTRLPMoveableControl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle)
{
    if (GetSafeHwnd())
        return TRUE;
    const LPCTSTR className = "OCTRLPMoveableControlWnd";
    if (!OWPIsClassRegistered(className) &&
        !OWPRegisterClass(className, CS_OWNDC | CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr))
        return FALSE;
    return CreateEx(exStyle, className, "", style, rect, parent, id);
}

void COCTRLPMoveableControl::SetMargins(int left, int top, int right, int bottom)
{
    leftMargin.pixels = left;
    topMargin.pixels = top;
    rightMargin.pixels = right;
    bottomMargin.pixels = bottom;
}

// These are shares of the parent's client width or height, evaluated when a move is made, so they
// follow a resized parent. Passing 0 for a side hands that side back to its pixel margin.
void COCTRLPMoveableControl::SetMargins(double left, double top, double right, double bottom)
{
    leftMargin.fraction = left;
    topMargin.fraction = top;
    rightMargin.fraction = right;
    bottomMargin.fraction = bottom;
}

// Hook for derived classes; OnPaint calls it after the background has been drawn.
void COCTRLPMoveableControl::DrawContent(CDC*, const CRect&) {}

// Either output may be null. Without a window both receive the unconverted point, and without a
// parent parentPoint receives screen coordinates.
void COCTRLPMoveableControl::ClientToParent(int x, int y, POINT* screen, POINT* parentPoint)
{
    POINT point{x, y};
    if (screen)
        *screen = point;
    if (parentPoint)
        *parentPoint = point;
    if (!GetSafeHwnd())
        return;
    ClientToScreen(&point);
    if (screen)
        *screen = point;
    if (parentPoint) {
        *parentPoint = point;
        if (CWnd* parent = GetParent())
            parent->ScreenToClient(parentPoint);
    }
}

// Yields an empty rectangle at the origin when there is no window or parent, which MoveBy takes as
// a refusal to move.
void COCTRLPMoveableControl::GetAllowedRect(CRect* rect)
{
    if (rect == nullptr)
        return;
    rect->SetRectEmpty();
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (parent == nullptr)
        return;
    CRect client;
    parent->GetClientRect(client);
    CRect allowed = client;
    allowed.left += MarginPixels(leftMargin, client.Width());
    allowed.right -= MarginPixels(rightMargin, client.Width());
    allowed.top += MarginPixels(topMargin, client.Height());
    allowed.bottom -= MarginPixels(bottomMargin, client.Height());
    // Neighbours can only narrow the margins' rectangle. With a left margin of 10 and a left
    // neighbour ending at 200, the limit becomes 200; if that neighbour ended at 5, it would stay
    // 10.
    if (leftNeighbour && leftNeighbour->GetSafeHwnd())
        allowed.left = std::max(allowed.left, RectInParent(leftNeighbour, parent).right);
    if (rightNeighbour && rightNeighbour->GetSafeHwnd())
        allowed.right = std::min(allowed.right, RectInParent(rightNeighbour, parent).left);
    if (lowerNeighbour && lowerNeighbour->GetSafeHwnd())
        allowed.bottom = std::min(allowed.bottom, RectInParent(lowerNeighbour, parent).top);
    if (upperNeighbour && upperNeighbour->GetSafeHwnd())
        allowed.top = std::max(allowed.top, RectInParent(upperNeighbour, parent).bottom);
    // Limits that cross collapse to zero size instead of an inverted rectangle: left 500 and right
    // 300 become 300 and 300.
    allowed.left = std::min(allowed.left, allowed.right);
    allowed.top = std::min(allowed.top, allowed.bottom);
    *rect = allowed;
}

// Returns TRUE only if the window really changed position. An axis missing from moveFlags ignores
// its offset.
BOOL COCTRLPMoveableControl::MoveBy(int dx, int dy, POINT* anchor)
{
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (parent == nullptr)
        return FALSE;
    CRect allowed;
    GetAllowedRect(&allowed);
    if (allowed.left == 0 && allowed.top == 0 && allowed.right == 0 && allowed.bottom == 0)
        return FALSE;
    const CRect before = RectInParent(this, parent);
    CRect r = before;
    if (moveFlags & kMoveHorizontally) {
        r.OffsetRect(dx, 0);
        // The far edge is corrected first and the near edge second, so the near edge wins when the
        // control is larger than its room. A control 120 wide in a range of 0 to 100 is pushed to
        // -20 and then back to 0.
        if (r.right > allowed.right)
            r.OffsetRect(allowed.right - r.right, 0);
        if (r.left < allowed.left)
            r.OffsetRect(allowed.left - r.left, 0);
    }
    if (moveFlags & kMoveVertically) {
        r.OffsetRect(0, dy);
        if (r.bottom > allowed.bottom)
            r.OffsetRect(0, allowed.bottom - r.bottom);
        if (r.top < allowed.top)
            r.OffsetRect(0, allowed.top - r.top);
    }
    if (r == before)
        return FALSE;
    SetWindowPos(nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (anchor != nullptr) {
        // The anchor advances by the distance actually moved, not the one requested. If the
        // pointer goes 50 pixels but only 30 are free, the anchor stays 20 behind, and the control
        // does not turn back until the pointer has returned to the spot where it was grabbed.
        anchor->x += r.left - before.left;
        anchor->y += r.top - before.top;
    }
    if (notifyWindow != nullptr && notifyWindow->GetSafeHwnd())
        notifyWindow->PostMessage(notifyMessage, notifyParameter, reinterpret_cast<LPARAM>(GetSafeHwnd()));
    return TRUE;
}

LRESULT COCTRLPMoveableControl::OnMouseEnter(WPARAM, LPARAM) { return 0; }

LRESULT COCTRLPMoveableControl::OnMouseLeave(WPARAM, LPARAM)
{
    mouseTracker.Reset();
    return 0;
}

void COCTRLPMoveableControl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COCTRLPMoveableControl::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COCTRLPMoveableControl::OnLButtonDown(UINT flags, CPoint point)
{
    // The anchor is kept in screen coordinates because the control's own client coordinates travel
    // with it during the drag.
    ClientToScreen(&point);
    dragAnchor = point;
    dragging = TRUE;
    // Capture keeps the mouse messages coming when the pointer leaves the control, which happens
    // easily once a limit stops it.
    SetCapture();
    CWnd::OnLButtonDown(flags, point);
}

void COCTRLPMoveableControl::OnMouseMove(UINT flags, CPoint point)
{
    if (dragging) {
        CPoint screen = point;
        ClientToScreen(&screen);
        MoveBy(screen.x - dragAnchor.x, screen.y - dragAnchor.y, &dragAnchor);
    } else {
        mouseTracker.OnMouseMove(this, flags, point);
    }
    CWnd::OnMouseMove(flags, point);
}

void COCTRLPMoveableControl::OnLButtonUp(UINT flags, CPoint point)
{
    if (dragging) {
        dragging = FALSE;
        if (GetCapture() == this)
            ReleaseCapture();
        CPoint screen = point;
        ClientToScreen(&screen);
        // Covers any distance left since the last mouse move. The drag is over, so no anchor needs
        // updating.
        if (screen.x != dragAnchor.x || screen.y != dragAnchor.y)
            MoveBy(screen.x - dragAnchor.x, screen.y - dragAnchor.y, nullptr);
    }
    CWnd::OnLButtonUp(flags, point);
}

BOOL COCTRLPMoveableControl::OnSetCursor(CWnd*, UINT, UINT)
{
    const bool vertical = moveFlags & kMoveVertically, horizontal = moveFlags & kMoveHorizontally;
    LPCTSTR name = vertical && horizontal ? IDC_SIZEALL : vertical ? IDC_SIZENS : horizontal ? IDC_SIZEWE : IDC_ARROW;
    SetCursor(LoadCursor(nullptr, name));
    // TRUE ends the cursor handling here; otherwise default processing could replace the shape
    // just set.
    return TRUE;
}

// The paint handler covers every pixel; nothing is erased first.
BOOL COCTRLPMoveableControl::OnEraseBkgnd(CDC*) { return TRUE; }

void COCTRLPMoveableControl::OnPaint()
{
    CPaintDC dc(this);
    CRect clip, client;
    GetClientRect(client);
    const int kind = dc.GetClipBox(clip);
    if (kind == RGN_ERROR || kind == NULLREGION || client.IsRectEmpty())
        return;
    COCTRLPOffscreenDC offscreen(&dc, client);
    if (!offscreen.IsReady())
        return;
    offscreen.CopyBackOnly(clip);
    background.Draw(this, offscreen.Memory(), clip);
    DrawContent(offscreen.Memory(), clip);
}

// The axis is stored before Create so that messages handled during creation already see it. If the
// window exists, Create returns TRUE and just the axis changes.
BOOL COCTRLPMoveableControl_LRUP::CreateOriented(BOOL verticalDivider, const RECT& rect, CWnd* parent, UINT id,
                                                 DWORD style, DWORD exStyle)
{
    vertical = verticalDivider;
    moveFlags = verticalDivider ? kMoveVertically : kMoveHorizontally;
    return Create(rect, parent, id, style, exStyle);
}

void COCTRLPMoveableControl_LRUP::DrawContent(CDC* dc, const CRect&)
{
    CRect client;
    GetClientRect(client);
    // An odd size has a true centre pixel, which keeps the arrowheads symmetrical: a width of 20
    // is treated as 19, with its centre at 9. Sizes of 4 or less draw nothing.
    if (client.Width() % 2 == 0)
        client.right -= 1;
    if (client.Width() <= 4)
        return;
    if (client.Height() % 2 == 0)
        client.bottom -= 1;
    if (client.Height() <= 4)
        return;
    const int cx = client.left + client.Width() / 2, cy = client.top + client.Height() / 2;
    const int width = client.Width(), height = client.Height();
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&pen);
    if (vertical) {
        // Stacked lines fill two triangles with their tips at the outer edges. A height of 11
        // gives cy = 5: rows 1 to 4 grow from 2 to 8 pixels wide, and rows 10 to 7 mirror them.
        // The line for i = 0 has no length, because LineTo leaves out its end point.
        for (int i = 0; i < cy; ++i) {
            dc->MoveTo(cx - i, i);
            dc->LineTo(cx + i, i);
            dc->MoveTo(cx - i, height - i);
            dc->LineTo(cx + i, height - i);
        }
    } else {
        for (int i = 0; i < cx; ++i) {
            dc->MoveTo(i, cy - i);
            dc->LineTo(i, cy + i);
            dc->MoveTo(width - i, cy - i);
            dc->LineTo(width - i, cy + i);
        }
    }
    // The pen must leave the DC before its destructor deletes it.
    dc->SelectObject(old);
}
