// The viewer's mouse modes and image tools: pan, free and click zoom, colour
// dropper and probe, the four spots, brightness/contrast and gamma drags,
// area selection and line.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging_ui/image_viewer_control.h"
#include "imaging/histogram_tone.h"
#include "imaging/palettes.h"
#include "imaging/point_tone.h"
#include "imaging/spectra.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_region.h"
#include "platform/ui/menu.h"
#include "utility_ui/drawing_helpers.h"
#include "utility/translator.h"

namespace {

// Hit-test codes of the scroll bars (WM_SETCURSOR).
constexpr UINT kHitHorizontalScroll = 6;
constexpr UINT kHitVerticalScroll = 7;

// Returns null for modes without a cursor resource of their own, among them click zoom, selection,
// line and the temporary pans. LoadModeCursor handles those cases.
const char* CursorOfMode(int mode)
{
    switch (mode) {
    case OIPIV_MODE_PAN: return "IDC_OIP_MOVE_CURSOR";
    case OIPIV_MODE_FREE_ZOOM: return "IDC_OIP_MAGNIFY_CURSOR";
    case OIPIV_MODE_DROPPER: return "IDC_OIP_DRIPPER_CURSOR";
    case OIPIV_MODE_PROBE: return "IDC_OIP_CROSS_CURSOR";
    case OIPIV_MODE_MAGNIFIER_SPOT: return "IDC_OIP_MAGNIFYSPOT_CURSOR";
    case OIPIV_MODE_ENHANCE_SPOT: return "IDC_OIP_ENHANCESPOT_CURSOR";
    case OIPIV_MODE_COLORIZE_SPOT: return "IDC_OIP_COLORIZESPOT_CURSOR";
    case OIPIV_MODE_INVERT_SPOT: return "IDC_OIP_INVERTSPOT_CURSOR";
    case OIPIV_MODE_BRIGHTNESS_CONTRAST: return "IDC_OIP_BC_CURSOR";
    case OIPIV_MODE_GAMMA: return "IDC_OIP_GAMMA_CURSOR";
    default: return nullptr;
    }
}

HCURSOR LoadModeCursor(int mode)
{
    if (mode == OIPIV_MODE_CLICK_ZOOM)
        return LoadCursor(nullptr, IDC_ARROW);
    if (mode == OIPIV_MODE_SELECT || mode == OIPIV_MODE_LINE)
        return LoadCursor(nullptr, IDC_CROSS);
    const char* name = CursorOfMode(mode);
    HCURSOR cursor = name ? LoadCursor(nullptr, name) : nullptr;
    // A mode without a name and a cursor that fails to load both end up with the arrow, so a
    // caller never has to deal with a missing mode cursor. Cursors from LoadCursor are shared and
    // need no cleanup.
    return cursor ? cursor : LoadCursor(nullptr, IDC_ARROW);
}

bool IsTemporaryPan(int mode)
{
    // The four codes are set by OnLButtonDown for the length of one drag and undone by
    // OnLButtonUp.
    return mode >= 1000 && mode <= 1003;
}

// The mode a temporary pan returns to.
int ModeAfterPan(int mode)
{
    static const int back[4] = {OIPIV_MODE_FREE_ZOOM, OIPIV_MODE_PROBE, OIPIV_MODE_SELECT, OIPIV_MODE_LINE};
    // Valid for codes 1000 to 1003 alone, so check IsTemporaryPan first. The table order must
    // match the codes given out in OnLButtonDown: 1002 reads entry 2 and returns to the selection
    // mode.
    return back[mode - 1000];
}

LPARAM ColorParam(const RGBQUAD& c)
{
    // Packs red into the lowest byte: red 255, green 128, blue 0 gives 33023. The value is never
    // negative, which leaves -1 free to mark the end of a dropper drag.
    return static_cast<LPARAM>(RGB(c.rgbRed, c.rgbGreen, c.rgbBlue));
}

// Turns a drag distance into a gamma value. -100 gives 0.01, -50 gives 0.51, 50 gives 3.5 and 100
// gives 6.0; larger distances are clamped. Zero gives 0 rather than 1, which SetGamma takes in its
// palette branch as no curve at all.
double MapGamma(double v)
{
    v = std::clamp(v, -100.0, 100.0);
    if (v < 0)
        return 1.01 + v / 100.0;
    if (v > 0)
        return 1.0 + 5.0 * v / 100.0;
    return 0;
}

}  // namespace

void COIPImageViewerControl::SetMouseMode(int mode, BOOL notify)
{
    // Setting the current mode again neither reloads the cursor nor notifies the host, but the
    // mode is still passed on to linked viewers, which may be in another one.
    if (mode != m_mouseMode) {
        m_mouseMode = mode;
        m_modeCursor = LoadModeCursor(mode);
        if (notify)
            Notify(OIPIV_NOTIFY_MOUSE_MODE, mode);
    }
    if (m_hasLinks)
        ForwardMouseModeToLinked(mode);
}

BOOL COIPImageViewerControl::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    // The arrow wins over child windows, scroll bars, an open menu and auto-fit. While a spot is
    // active the cursor is hidden, since the spot itself shows the position.
    if (window != this || m_menuUp || m_autoFit || hitTest == kHitHorizontalScroll || hitTest == kHitVerticalScroll)
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
    else if (m_spotActive)
        SetCursor(nullptr);
    else
        SetCursor(m_modeCursor);
    (void)message;
    // TRUE ends the handling, so default processing does not put the class cursor back.
    return TRUE;
}

COIPImageViewerControl::MouseRecord COIPImageViewerControl::Record(CPoint point) const
{
    // The image points are worked out at once, with the zoom and scroll position of this event.
    // Later code can then measure drags in client pixels and still find the spot in the image
    // after the view has changed.
    return MouseRecord{point, ClientToImage(point.x, point.y, TRUE, 0.5), ClientToImage(point.x, point.y, FALSE, 0.5)};
}

void COIPImageViewerControl::PanTo(CPoint point)
{
    // An image that fits has nothing to scroll.
    if (m_imageFits)
        return;
    // Relies on OnMouseMove having already shifted its records, so that this is the position
    // before the current one.
    const CPoint last = m_records[kPreviousMove].client;
    // Previous minus current makes the picture follow the mouse: a move 10 pixels to the right
    // gives -10, and the scroll origin goes back by 10.
    const int dx = last.x - point.x;
    const int dy = last.y - point.y;
    if (dx == 0 && dy == 0)
        return;
    const CPoint origin = GetScrollOrigin();
    ScrollTo(origin.x + dx, origin.y + dy, FALSE);
    UpdateWindow();
    Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
    // Linked viewers get the distance, not the new origin, so each one moves from its own
    // position.
    ForwardScrollByToLinked(dx, dy);
}

// ---- left button ----

void COIPImageViewerControl::OnLButtonDown(UINT flags, CPoint point)
{
    COWPScrollWnd::OnLButtonDown(flags, point);
    if (!m_displayImage)
        return;
    // Ctrl (and every press in the probe mode) pans for the length of the drag.
    const bool ctrl = (flags & MK_CONTROL) != 0;
    if (m_mouseMode == OIPIV_MODE_PROBE || (ctrl && (m_mouseMode == OIPIV_MODE_FREE_ZOOM ||
                                                     m_mouseMode == OIPIV_MODE_SELECT ||
                                                     m_mouseMode == OIPIV_MODE_LINE))) {
        const int temporary = m_mouseMode == OIPIV_MODE_FREE_ZOOM ? 1000
                              : m_mouseMode == OIPIV_MODE_PROBE   ? 1001
                              : m_mouseMode == OIPIV_MODE_SELECT  ? 1002
                                                                  : 1003;
        // Set directly instead of through SetMouseMode, so neither the host nor the linked viewers
        // hear of this passing change.
        m_mouseMode = temporary;
        SetCursor(LoadCursor(nullptr, "IDC_OIP_MOVE_CURSOR"));
    }
    m_panning = true;
    m_leftDown = true;
    m_records[kLeftDown] = Record(point);
    m_moved = false;
    // With all the records equal, the first move measures its distance from the press, and m_moved
    // stays false until the position really changes.
    m_records[kMove] = m_records[kPreviousMove] = m_records[kLeftDown];
    m_lastImagePoint = m_records[kLeftDown].image;
    HideToolbars(OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);

    const CPoint image = m_records[kLeftDown].image;
    switch (m_mouseMode) {
    case OIPIV_MODE_FREE_ZOOM:
        // Capture keeps the moves and the release coming when the mouse leaves the window during
        // the drag.
        SetCapture();
        break;
    case OIPIV_MODE_DROPPER: {
        RGBQUAD c{};
        // No notification is sent when the pixel has no colour to give.
        if (m_displayImage->GetPixelColor(image.x, image.y, &c))
            Notify(OIPIV_NOTIFY_COLOR_PICKED, ColorParam(c));
        break;
    }
    case OIPIV_MODE_CLICK_ZOOM:
        SetCapture();
        SetCursor(LoadCursor(nullptr, "IDC_OIP_MAGNIFY_CURSOR"));
        // The press may still turn out to be a click or a drag. It counts as a click until the
        // first move in OnMouseMove, which sets this flag and starts a pan.
        m_clickZoomCancelled = false;
        m_panning = false;
        break;
    case OIPIV_MODE_MAGNIFIER_SPOT:
    case OIPIV_MODE_ENHANCE_SPOT:
    case OIPIV_MODE_COLORIZE_SPOT:
    case OIPIV_MODE_INVERT_SPOT:
        m_spotActive = true;
        SetCapture();
        SetCursor(nullptr);
        m_dragStart = CPoint();
        // The pending paint has to happen before the spot is drawn. DrawSpot writes straight to
        // the window, and a later paint would wipe the spot out.
        Invalidate(FALSE);
        UpdateWindow();
        DrawSpot(m_mouseMode, point.x, point.y, point.x, point.y);
        break;
    case OIPIV_MODE_BRIGHTNESS_CONTRAST:
    case OIPIV_MODE_GAMMA:
        SetCapture();
        SetCursor(LoadCursor(nullptr, IDC_SIZEALL));
        m_dragStart = point;
        // The window size at the press sets how far the mouse must travel per step, so the scale
        // stays constant throughout the drag.
        GetClientRect(&m_dragClientRect);
        break;
    case OIPIV_MODE_SELECT:
        // A timer tick during the drag would draw the animated frame between the paired XOR
        // drawings and leave traces behind.
        m_selectionTimer.Stop();
        SetCapture();
        if (!m_selection.IsRectEmpty())
            RedrawImageRect(m_selection.left, m_selection.top, m_selection.right, m_selection.bottom);
        // A rectangle from a point to itself is empty, so a press without a drag leaves no
        // selection.
        m_selection = CRect(image, image);
        break;
    case OIPIV_MODE_LINE:
        m_selectionTimer.Stop();
        SetCapture();
        m_lineStart = m_lineEnd = image;
        break;
    default:  // pan and the temporary pans
        SetCapture();
        break;
    }
}

void COIPImageViewerControl::OnMouseMove(UINT flags, CPoint point)
{
    COWPScrollWnd::OnMouseMove(flags, point);
    m_mouseTracker.OnMouseMove(this, flags, point);
    if (!m_displayImage)
        return;
    if (point != m_records[kMove].client)
        m_moved = true;
    // The old position is saved before it is overwritten; panning, free zoom and the spots all
    // need both.
    m_records[kPreviousMove] = m_records[kMove];
    m_records[kMove] = Record(point);
    m_lastImagePoint = m_records[kMove].image;
    const bool left = (flags & MK_LBUTTON) != 0;
    const bool right = (flags & MK_RBUTTON) != 0;
    const CPoint image = m_records[kMove].image;

    switch (m_mouseMode) {
    case OIPIV_MODE_FREE_ZOOM:
        if (left || right) {
            // Upward movement is positive and enlarges. Every 5 pixels count as 2 percent: 50
            // pixels up give 1.02 to the tenth power, about 1.22.
            const int d = m_records[kPreviousMove].client.y - point.y;
            if (d == 0)
                break;
            const double factor = std::pow(1.02, d / 5.0);
            if (factor == 1.0)
                break;
            // Read before the zoom changes and restored afterwards, so the picture grows around
            // the middle of the view.
            const CPoint centre = GetViewCentre();
            SetZoom(factor * m_zoom, FALSE);
            CentreOnImagePoint(centre);
            Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
            float sent = static_cast<float>(factor);
            LPARAM bits = 0;
            // The factor travels as the raw bits of a float, because a plain conversion to LPARAM
            // would cut 1.02 down to 1. The receiver must copy the bits back the same way. LPARAM
            // can be wider than a float, so it is cleared first.
            std::memcpy(&bits, &sent, sizeof sent);
            ForwardMessageToLinked(OIPIV_MSG_FREE_ZOOM, 0, bits);
            UpdateWindow();
        }
        break;
    case OIPIV_MODE_DROPPER:
        if (left) {
            RGBQUAD c{};
            if (m_displayImage->GetPixelColor(image.x, image.y, &c))
                Notify(OIPIV_NOTIFY_COLOR_PICKED, ColorParam(c));
        }
        break;
    case OIPIV_MODE_PROBE: {
        RGBQUAD c{};
        // Needs no button. During a press the mode is the temporary pan 1001, so colours are not
        // probed while dragging.
        if (m_displayImage->GetPixelColor(image.x, image.y, &c))
            Notify(OIPIV_NOTIFY_COLOR_PROBED, ColorParam(c));
        break;
    }
    case OIPIV_MODE_CLICK_ZOOM:
        if (left && m_leftDown) {
            if (!m_clickZoomCancelled) {
                // The first move with the button held turns the click into a pan; the release then
                // no longer zooms.
                m_clickZoomCancelled = true;
                m_panning = true;
                SetCursor(LoadCursor(nullptr, "IDC_OIP_MOVE_CURSOR"));
            }
            PanTo(point);
        }
        break;
    case OIPIV_MODE_MAGNIFIER_SPOT:
    case OIPIV_MODE_ENHANCE_SPOT:
    case OIPIV_MODE_COLORIZE_SPOT:
    case OIPIV_MODE_INVERT_SPOT:
        if (left && m_spotActive) {
            const CPoint old = m_records[kPreviousMove].client;
            DrawSpot(m_mouseMode, old.x, old.y, point.x, point.y);
        }
        break;
    case OIPIV_MODE_BRIGHTNESS_CONTRAST:
    case OIPIV_MODE_GAMMA:
        if (left && m_leftDown) {
            const int w = m_dragClientRect.Width();
            const int h = m_dragClientRect.Height();
            if (m_mouseMode == OIPIV_MODE_BRIGHTNESS_CONTRAST) {
                // Dragging up raises brightness and dragging right raises contrast. A 1024 pixel
                // high window needs 4 pixels per step, so 40 pixels up give 10. Below 256 pixels
                // the division yields 0, and the minimum of 1 prevents a division by zero.
                const int b = (m_dragStart.y - point.y) / std::max(1, h / 256);
                const int c = (point.x - m_dragStart.x) / std::max(1, w / 256);
                SetBrightnessContrast(b, c);
            } else {
                const double dh = h / 200 == 0 ? 1.0 : static_cast<double>(h / 200);
                const double dw = w / 200 == 0 ? 1.0 : static_cast<double>(w / 200);
                SetGamma(MapGamma((point.x - m_dragStart.x) / dh), MapGamma((point.y - m_dragStart.y) / dw));
            }
        }
        break;
    case OIPIV_MODE_SELECT:
        if (left && m_leftDown) {
            // The frame is drawn with XOR, so drawing it again in the same place removes it. That
            // must happen before m_selection changes.
            if (!m_selection.IsRectEmpty())
                DrawSelectionOnWindow(FALSE);
            m_selection = CRect(m_records[kLeftDown].image, image);
            // Dragging up or left gives a right edge below the left one or a bottom above the top.
            // Such a rectangle would count as empty until its edges are swapped.
            OSPNormalizeRect(&m_selection);
            if (!m_selection.IsRectEmpty())
                DrawSelectionOnWindow(FALSE);
        }
        break;
    case OIPIV_MODE_LINE:
        if (left && m_leftDown) {
            // Same XOR pairing as for the selection: take away the old line, move its end, draw
            // the new one. A line of no length is skipped both times.
            if (m_lineStart != m_lineEnd)
                DrawLineOnWindow();
            m_lineEnd = image;
            if (m_lineStart != m_lineEnd)
                DrawLineOnWindow();
        }
        break;
    default:
        if (left && m_panning)
            PanTo(point);
        break;
    }
}

void COIPImageViewerControl::OnLButtonUp(UINT flags, CPoint point)
{
    COWPScrollWnd::OnLButtonUp(flags, point);
    // Ignores a release whose press was not handled here, for instance because no image was loaded
    // at that time.
    if (!m_displayImage || !m_leftDown)
        return;
    m_records[kLeftUp] = Record(point);
    m_panning = false;
    m_leftDown = false;
    m_lastImagePoint = m_records[kLeftUp].image;
    LayoutToolbars(FALSE);
    ShowToolbars(OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);
    const CPoint image = m_records[kLeftUp].image;

    switch (m_mouseMode) {
    case OIPIV_MODE_FREE_ZOOM:
        ReleaseCapture();
        // A press and release without movement is a click, which enlarges by half around the
        // clicked image point. After a drag the zoom has already been applied.
        if (!m_moved) {
            SetZoom(m_zoom * 1.5, TRUE);
            CentreOnImagePoint(image);
            Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
            ForwardMessageToLinked(WM_COMMAND, 2, 0);
        }
        break;
    case OIPIV_MODE_DROPPER:
        // Tells the host that the pick is over; the last real colour was sent with the press or a
        // move.
        Notify(OIPIV_NOTIFY_COLOR_PICKED, -1);
        break;
    case OIPIV_MODE_CLICK_ZOOM:
        ReleaseCapture();
        if (point == m_records[kLeftDown].client && !m_clickZoomCancelled) {
            // Stops at ten times: 8 becomes 10, not 12. The content size must be brought up to
            // date before centring, because the scroll range depends on it.
            m_zoom = std::min(m_zoom * 1.5, 10.0);
            UpdateContentSize();
            CentreOnImagePoint(image);
            Invalidate(FALSE);
            Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
            ForwardMessageToLinked(WM_COMMAND, 2, 0);
        } else {
            Invalidate(FALSE);
            InvalidateLinked();
        }
        break;
    case OIPIV_MODE_MAGNIFIER_SPOT:
    case OIPIV_MODE_ENHANCE_SPOT:
    case OIPIV_MODE_COLORIZE_SPOT:
    case OIPIV_MODE_INVERT_SPOT:
        ReleaseCapture();
        m_spotActive = false;
        Invalidate(TRUE);
        break;
    case OIPIV_MODE_BRIGHTNESS_CONTRAST:
    case OIPIV_MODE_GAMMA:
        m_leftDown = true;  // the release applies the values like a move
        // A button-up message no longer carries MK_LBUTTON, and the move branch tests both that
        // flag and m_leftDown, so both are put back for this one call.
        OnMouseMove(flags | MK_LBUTTON, point);
        m_leftDown = false;
        ReleaseCapture();
        break;
    case OIPIV_MODE_SELECT:
        // Removes the last XOR frame while m_selection still holds the rectangle it was drawn
        // with.
        if (!m_selection.IsRectEmpty())
            DrawSelectionOnWindow(FALSE);
        ReleaseCapture();
        Invalidate(FALSE);
        m_selection = CRect(m_records[kLeftDown].image, image);
        OSPNormalizeRect(&m_selection);
        // From here on the timer draws the animated frame, moving it one step every 100 ms.
        if (!m_selection.IsRectEmpty())
            m_selectionTimer.Start(this, 100);
        // Sent after m_selection has its final value, so a host that reads it on the notification
        // gets the new area. The parameter is 0 when the drag enclosed nothing.
        Notify(OIPIV_NOTIFY_SELECTION, m_selection.IsRectEmpty() ? 0 : 1);
        break;
    case OIPIV_MODE_LINE:
        if (m_lineStart != m_lineEnd)
            DrawLineOnWindow();
        ReleaseCapture();
        Invalidate(FALSE);
        m_lineEnd = image;
        Notify(OIPIV_NOTIFY_LINE, m_lineStart != m_lineEnd ? 1 : 0);
        break;
    default:  // pan and the temporary pans
        ReleaseCapture();
        Invalidate(FALSE);
        Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
        InvalidateLinked();
        if (IsTemporaryPan(m_mouseMode)) {
            // Undoes the temporary mode set at the press, again without a mouse-mode notification.
            m_mouseMode = ModeAfterPan(m_mouseMode);
            m_modeCursor = LoadModeCursor(m_mouseMode);
        }
        break;
    }
}

void COIPImageViewerControl::OnLButtonDblClk(UINT flags, CPoint point)
{
    COWPScrollWnd::OnLButtonDblClk(flags, point);
    if (!m_displayImage)
        return;
    m_records[kLeftDouble] = Record(point);
    m_lastImagePoint = m_records[kLeftDouble].image;
    CPoint screen = point;
    ClientToScreen(&screen);
    if (m_mouseMode == OIPIV_MODE_MAGNIFIER_SPOT) {
        const int chosen = TrackSpotSizeAndFactorMenu(screen.x, screen.y, this, m_spotRadius, m_magnifierFactor);
        // Negative means that the menu could not be shown. Dismissing it returns the current
        // values, so storing them again changes nothing.
        if (chosen >= 0) {
            // Radius in the low 16 bits, factor in the high 16: 196708 unpacks to radius 100 and
            // factor 3.
            m_spotRadius = chosen & 0xFFFF;
            m_magnifierFactor = (chosen >> 16) & 0xFFFF;
            OIPSetSpotDefaults(m_spotRadius, m_magnifierFactor);
        }
    } else if (m_mouseMode >= OIPIV_MODE_ENHANCE_SPOT && m_mouseMode <= OIPIV_MODE_INVERT_SPOT) {
        // Here a dismissed menu returns -1 as well, and the radius stays as it is. The range test
        // above relies on the spot modes having consecutive values.
        const int chosen = TrackSpotSizeMenu(screen.x, screen.y, this, m_spotRadius);
        if (chosen >= 0) {
            m_spotRadius = chosen;
            OIPSetSpotDefaults(m_spotRadius, m_magnifierFactor);
        }
    }
}

// ---- right and middle buttons ----

void COIPImageViewerControl::OnRButtonDown(UINT flags, CPoint point)
{
    COWPScrollWnd::OnRButtonDown(flags, point);
    if (!m_displayImage)
        return;
    m_records[kRightDown] = Record(point);
    m_moved = false;
    m_rightDown = true;
    // Free zoom works with the right button too, so the move records are reset just as for a left
    // press.
    m_records[kMove] = m_records[kPreviousMove] = m_records[kRightDown];
    if (m_mouseMode == OIPIV_MODE_FREE_ZOOM) {
        SetCapture();
    } else if (m_mouseMode == OIPIV_MODE_CLICK_ZOOM) {
        // The right button shrinks at once on the press, unlike the left one, which has to wait
        // for the release to tell a click from a drag.
        SetZoom(m_zoom / 1.5, TRUE);
        CentreOnImagePoint(m_records[kRightDown].image);
        Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
        ForwardMessageToLinked(WM_COMMAND, 1, 0);
    }
}

void COIPImageViewerControl::OnRButtonUp(UINT flags, CPoint point)
{
    COWPScrollWnd::OnRButtonUp(flags, point);
    if (!m_displayImage || !m_rightDown)
        return;
    m_records[kRightUp] = Record(point);
    m_rightDown = false;
    if (m_mouseMode == OIPIV_MODE_FREE_ZOOM) {
        ReleaseCapture();
        // A right click without movement is the counterpart of the left click: it divides by 1.5
        // what the left one multiplies.
        if (!m_moved) {
            SetZoom(m_zoom / 1.5, TRUE);
            CentreOnImagePoint(m_records[kRightUp].image);
            Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
            ForwardMessageToLinked(WM_COMMAND, 1, 0);
        }
    } else if (m_mouseMode >= OIPIV_MODE_MAGNIFIER_SPOT && m_mouseMode <= OIPIV_MODE_INVERT_SPOT) {
        // The spot stays on the screen until the next repaint.
        Invalidate(FALSE);
        // Paints right away, since a paint arriving after DrawSpot would remove the spot again.
        UpdateWindow();
        DrawSpot(m_mouseMode, point.x, point.y, point.x, point.y);
    }
}

void COIPImageViewerControl::OnRButtonDblClk(UINT flags, CPoint point)
{
    COWPScrollWnd::OnRButtonDblClk(flags, point);
    if (!m_displayImage)
        return;
    m_records[kRightDouble] = Record(point);
    m_lastImagePoint = m_records[kRightDouble].image;
}

void COIPImageViewerControl::OnMButtonDown(UINT flags, CPoint point)
{
    COWPScrollWnd::OnMButtonDown(flags, point);
    if (!m_displayImage)
        return;
    m_moved = false;
    m_middleDown = true;
    m_lastImagePoint = ClientToImage(point.x, point.y, TRUE, 0.5);
    if (m_mouseMode == OIPIV_MODE_FREE_ZOOM) {
        ZoomToFit();
        Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
        // Code 3 makes the linked viewers fit their images as well, like the toolbar button.
        ForwardMessageToLinked(WM_COMMAND, 3, 0);
    }
}

void COIPImageViewerControl::OnMButtonUp(UINT flags, CPoint point)
{
    COWPScrollWnd::OnMButtonUp(flags, point);
    // Cleared even without an image, so the flag cannot stay set if the image goes away during the
    // press.
    m_middleDown = false;
}

void COIPImageViewerControl::OnMButtonDblClk(UINT flags, CPoint point)
{
    COWPScrollWnd::OnMButtonDblClk(flags, point);
    if (m_displayImage)
        m_lastImagePoint = ClientToImage(point.x, point.y, TRUE, 0.5);
}

BOOL COIPImageViewerControl::OnMouseWheel(UINT flags, short delta, CPoint screenPoint)
{
    // In the other modes, or without an image, the wheel keeps the base window's behaviour.
    if (m_mouseMode != OIPIV_MODE_FREE_ZOOM || !m_displayImage)
        return COWPScrollWnd::OnMouseWheel(flags, delta, screenPoint);
    const CPoint centre = GetViewCentre();
    // Only the sign of the wheel delta counts: 120 and 240 both enlarge by one step of 2 percent.
    SetZoom(delta > 0 ? m_zoom * 1.02 : m_zoom / 1.02, FALSE);
    CentreOnImagePoint(centre);
    Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
    // Packed as in a real wheel message, flags low and delta high. The cast to WORD keeps the bits
    // of a negative delta, so -120 travels as 65416 and reads back as -120 when taken as a short.
    ForwardMessageToLinked(WM_MOUSEWHEEL,
                           static_cast<WPARAM>(MAKELONG(static_cast<WORD>(flags), static_cast<WORD>(delta))), 0);
    return TRUE;
}

void COIPImageViewerControl::OnChar(UINT ch, UINT repeat, UINT flags)
{
    // Only a viewer inside a full-screen frame takes Escape for itself; elsewhere the key goes on
    // to the base window.
    if (ch == VK_ESCAPE && m_fullScreenViewer) {
        ExitFullScreen();
        return;
    }
    COWPScrollWnd::OnChar(ch, repeat, flags);
}

void COIPImageViewerControl::OnTimer(UINT_PTR id)
{
    if (m_selectionTimer.IsTimerID(id)) {
        // The phase runs from 0 to 7 and starts over, so at 100 ms per tick the frame pattern
        // repeats every 0.8 seconds.
        m_selectionFrame.m_phase = (m_selectionFrame.m_phase + 1) % 8;
        DrawSelectionOnWindow(TRUE);
        return;
    }
    COWPScrollWnd::OnTimer(id);
}

// ---- adjustments ----

void COIPImageViewerControl::SetBrightnessContrast(int brightness, int contrast)
{
    brightness = std::clamp(brightness, -128, 128);
    contrast = std::clamp(contrast, -128, 128);
    if (m_sourceImage) {
        if (m_greyPalette) {
            // Palette changes must not reach the source, so a display image that is still the
            // source itself is cloned first.
            if (m_displayImage == m_sourceImage)
                m_displayImage = m_sourceImage->Clone(TRUE);
            if (m_displayImage) {
                // Every call starts from an untouched grey ramp. The values therefore replace the
                // earlier ones instead of adding up during a drag; the pixels are not changed.
                m_displayImage->SetPalette(256, OIPCreateGrayscalePalette());
                OIPApplyBrightnessContrastToPalette(m_displayImage, brightness, contrast);
            } else {
                // The clone failed: show the source again, without the adjustment.
                m_displayImage = m_sourceImage;
            }
        } else if (COIPImage* adjusted = OIPBrightnessContrast(m_sourceImage, brightness, contrast, CLR_NONE, nullptr)) {
            // Without a grey palette the pixels are recalculated, from the source each time, so a
            // long drag does not pile up rounding losses.
            ReplaceDisplayImage(adjusted);
        }
    }
    // Kept even when there is no image. These are the clamped values, and linked viewers receive
    // the same ones.
    m_brightness = brightness;
    m_contrast = contrast;
    if (GetSafeHwnd() && m_displayImage) {
        const CRect r = GetImageClientRect();
        // Repaints only the image area, and does so before returning, so the picture keeps up with
        // the mouse.
        RedrawWindow(&r, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    ForwardBrightnessContrastToLinked(brightness, contrast);
}

void COIPImageViewerControl::SetGamma(double gamma, double gamma2)
{
    if (m_sourceImage) {
        if (m_greyPalette) {
            if (m_displayImage == m_sourceImage)
                m_displayImage = m_sourceImage->Clone(TRUE);
            if (m_displayImage) {
                m_displayImage->SetPalette(256, OIPCreateGrayscalePalette());
                // Zero, which MapGamma returns for no movement, leaves the plain grey ramp from
                // the line above.
                if (gamma > 0)
                    OIPApplyGammaToPalette(m_displayImage, gamma, gamma, gamma);
            } else {
                m_displayImage = m_sourceImage;
            }
        } else if (COIPImage* adjusted = OIPGamma(m_sourceImage, gamma, gamma, gamma, CLR_NONE, nullptr)) {
            ReplaceDisplayImage(adjusted);
        }
    }
    m_gamma = gamma;
    m_gamma2 = gamma2;
    if (GetSafeHwnd() && m_displayImage) {
        const CRect r = GetImageClientRect();
        RedrawWindow(&r, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    ForwardGammaToLinked(gamma, gamma2);
}

// ---- selection and line ----

void COIPImageViewerControl::DrawSelection(CDC* dc, BOOL animated)
{
    // An empty selection draws nothing, so callers such as the timer need not test for it.
    if (!dc || m_selection.IsRectEmpty())
        return;
    // Converted from image to client coordinates on every drawing, so the frame follows zooming
    // and scrolling. The XOR form must be drawn twice with the same view to disappear.
    const CRect r = ImageRectToClient(m_selection);
    if (animated)
        m_selectionFrame.Draw(dc, r.left, r.top, r.right, r.bottom);
    else
        OSPDrawXorRect(dc, r.left, r.top, r.right, r.bottom);
}

void COIPImageViewerControl::DrawSelectionOnWindow(BOOL animated)
{
    // Draws directly on the window, outside a paint message, as the drag handlers and the timer
    // need.
    CClientDC dc(this);
    DrawSelection(&dc, animated);
}

void COIPImageViewerControl::DrawLine(CDC* dc)
{
    if (!dc)
        return;
    const CPoint a = ImageToClient(m_lineStart.x, m_lineStart.y);
    const CPoint b = ImageToClient(m_lineEnd.x, m_lineEnd.y);
    // XOR as well: a second call with the same end points and the same view removes the line.
    OSPDrawXorLine(dc, a.x, a.y, b.x, b.y);
}

void COIPImageViewerControl::DrawLineOnWindow()
{
    CClientDC dc(this);
    DrawLine(&dc);
}

// ---- spots ----

void COIPImageViewerControl::DrawMagnifierSpot(int oldX, int oldY, int newX, int newY)
{
    DrawSpot(OIPIV_MODE_MAGNIFIER_SPOT, oldX, oldY, newX, newY);
}

void COIPImageViewerControl::DrawEnhanceSpot(int oldX, int oldY, int newX, int newY)
{
    DrawSpot(OIPIV_MODE_ENHANCE_SPOT, oldX, oldY, newX, newY);
}

void COIPImageViewerControl::DrawColorizeSpot(int oldX, int oldY, int newX, int newY)
{
    DrawSpot(OIPIV_MODE_COLORIZE_SPOT, oldX, oldY, newX, newY);
}

void COIPImageViewerControl::DrawInvertSpot(int oldX, int oldY, int newX, int newY)
{
    DrawSpot(OIPIV_MODE_INVERT_SPOT, oldX, oldY, newX, newY);
}

void COIPImageViewerControl::DrawSpot(int kind, int oldX, int oldY, int newX, int newY)
{
    if (!m_displayImage || !m_displayImage->IsValid() || !GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // Covers the old and the new position, so one pass removes the spot from the one and shows it
    // at the other. Parts outside the window are cut off.
    const CRect update = GetSpotUpdateRect(oldX, oldY, newX, newY) & client;
    if (update.IsRectEmpty())
        return;
    CClientDC window(this);
    CDC memory;
    CBitmap bitmap;
    // The bitmap is as large as the client area so that window coordinates can be used unchanged,
    // though only the update area is drawn and copied. It is made from the window's context
    // because a new memory context is still monochrome.
    if (!memory.CreateCompatibleDC(&window) || !bitmap.CreateCompatibleBitmap(&window, client.Width(), client.Height()))
        return;
    CBitmap* previous = memory.SelectObject(&bitmap);
    memory.FillSolidRect(&client, RGB(0, 0, 0));
    // The normal picture over the whole update area removes the old spot.
    m_background.Draw(this, &memory, update);
    DrawImage(&memory, &update);

    const int r = m_spotRadius;
    const CRect square(newX - r, newY - r, newX + r, newY + r);
    CRgn circle;
    // Built around the origin and then moved, so the circle is centred on the mouse with the same
    // radius as the square.
    circle.CreateEllipticRgn(-r, -r, r, r);
    circle.OffsetRgn(newX, newY);
    switch (kind) {
    case OIPIV_MODE_MAGNIFIER_SPOT: {
        CRect area = ClientPointsToImageRect(square.left, square.top, square.right, square.bottom, FALSE);
        const int f = std::max(1, m_magnifierFactor);
        // Leaves the middle 1/f of the area. With 200 image pixels under the square and factor 4,
        // 75 go from each side and the remaining 50 are stretched over the full square. The
        // minimum of 1 for f prevents a division by zero.
        const int shrinkX = (area.Width() - area.Width() / f) / 2;
        const int shrinkY = (area.Height() - area.Height() / f) / 2;
        area.DeflateRect(shrinkX, shrinkY);
        memory.SelectClipRgn(&circle);
        memory.SetStretchBltMode(HALFTONE);
        m_displayImage->StretchBlt(&memory, square.left, square.top, square.Width(), square.Height(), area.left,
                                   area.top, area.Width(), area.Height());
        memory.SelectClipRgn(nullptr);
        break;
    }
    case OIPIV_MODE_ENHANCE_SPOT:
    case OIPIV_MODE_COLORIZE_SPOT: {
        // Both spots work by swapping the colour table, which deeper images do not use. Leaving
        // the switch still copies the normal picture to the window, so an old spot is removed.
        if (m_displayImage->GetBitsPerPixel() > 8)
            break;
        RGBQUAD table[256]{};
        if (kind == OIPIV_MODE_ENHANCE_SPOT) {
            const CRect area = ClientPointsToImageRect(square.left, square.top, square.right, square.bottom, TRUE);
            OIPSpotEnhancePalette(m_displayImage, area, table, 2, 3, 15);
        } else {
            // The values are the menu ids from TrackImageOperationsMenu. 8 and anything unexpected
            // give the standard spectrum.
            switch (m_colorizeSpectrum) {
            case 9: OIPFillSpectrumFire(table); break;
            case 10: OIPFillSpectrumIce(table); break;
            case 11: OIPFillSpectrumRedGreenBlue(table); break;
            case 12: OIPFillSpectrumGreenRedBlue(table); break;
            default: OIPFillSpectrumStandard(table); break;
            }
        }
        CDC second;
        CBitmap secondBitmap;
        if (!second.CreateCompatibleDC(&window) ||
            !secondBitmap.CreateCompatibleBitmap(&window, client.Width(), client.Height()))
            break;
        CBitmap* secondPrevious = second.SelectObject(&secondBitmap);
        second.FillSolidRect(&client, RGB(0, 0, 0));
        // The swapped table must be in force for this one drawing alone. Without the restore
        // below, later paints of the whole image would show the spot's colours.
        m_displayImage->SetDrawColorTable(256, table);
        const CRect spotArea = square & client;
        DrawImage(&second, &spotArea);
        m_displayImage->RestoreDrawColorTable();
        // The recoloured picture is drawn as a rectangle in the second bitmap; this clip region
        // lets only the circle through to the first.
        memory.SelectClipRgn(&circle);
        memory.BitBlt(square.left, square.top, square.Width(), square.Height(), &second, square.left, square.top,
                      SRCCOPY);
        memory.SelectClipRgn(nullptr);
        second.SelectObject(secondPrevious);
        break;
    }
    case OIPIV_MODE_INVERT_SPOT: {
        memory.SelectClipRgn(&circle);
        memory.InvertRect(&square);
        memory.SelectClipRgn(nullptr);
        break;
    }
    default: break;
    }
    // The finished area reaches the window in a single copy, so no state between removing and
    // drawing the spot becomes visible.
    window.BitBlt(update.left, update.top, update.Width(), update.Height(), &memory, update.left, update.top, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a context, so the original one goes
    // back before the destructors run.
    memory.SelectObject(previous);
}

// ---- spot menus ----

int COIPImageViewerControl::TrackSpotSizeAndFactorMenu(int x, int y, CWnd* window, int size, int factor)
{
    if (!window)
        return -1;
    static const int sizes[5] = {25, 50, 100, 150, 200};
    static const char* const sizeTexts[5] = {"&Very Small", "&Small", "&Medium", "&Large", "&Very Large"};
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return -1;
    for (int i = 0; i < 5; ++i)
        menu.AppendMenu(MF_STRING | (sizes[i] == size ? MF_CHECKED : 0), static_cast<UINT_PTR>(i + 1),
                        OSPTranslate(sizeTexts[i]));
    menu.AppendMenu(MF_SEPARATOR);
    for (int f = 2; f <= 5; ++f) {
        CString text;
        text.Format("Magnify x&%d", f);
        // The factors 2 to 5 become ids 6 to 9, following on from the sizes; the evaluation below
        // subtracts the same 4.
        menu.AppendMenu(MF_STRING | (f == factor ? MF_CHECKED : 0), static_cast<UINT_PTR>(f + 4),
                        OSPTranslate(text));
    }
    m_menuUp = true;
    const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, window);
    m_menuUp = false;
    if (chosen >= 1 && chosen <= 5)
        size = sizes[chosen - 1];
    else if (chosen >= 6 && chosen <= 9)
        factor = chosen - 4;
    // One choice changes one value and the other is handed back as it came. With size 100 and
    // factor 3, id 9 gives factor 5 and the result 327780. A dismissed menu returns both inputs.
    return (size & 0xFFFF) | ((factor & 0xFFFF) << 16);
}

int COIPImageViewerControl::TrackSpotSizeMenu(int x, int y, CWnd* window, int size)
{
    if (!window)
        return -1;
    static const int sizes[5] = {25, 50, 100, 150, 200};
    static const char* const sizeTexts[5] = {"&Very Small", "&Small", "&Medium", "&Large", "&Very Large"};
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return -1;
    for (int i = 0; i < 5; ++i)
        menu.AppendMenu(MF_STRING | (sizes[i] == size ? MF_CHECKED : 0), static_cast<UINT_PTR>(i + 1),
                        OSPTranslate(sizeTexts[i]));
    m_menuUp = true;
    const int chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, window);
    m_menuUp = false;
    // Unlike the combined menu, a dismissed one gives -1, so the caller can tell that nothing was
    // chosen.
    return chosen >= 1 && chosen <= 5 ? sizes[chosen - 1] : -1;
}
