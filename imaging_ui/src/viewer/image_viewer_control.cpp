// The viewer's images, coordinates, zoom, painting, notifications and links.
#include "imaging_ui/image_viewer_control.h"

#include "controls/button_slider_container.h"
#include "controls/sliding_drawer.h"
#include "platform/ui/tool_tip_ctrl.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/crop.h"
#include "imaging/flips.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_palette.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/win_messages.h"
#include "utility_ui/window_class.h"
#include "viewer/viewer_scaling.h"

namespace {

// Shared by all viewers but read when one is constructed, so a change does not reach viewers that
// already exist.
int g_defaultSpotRadius = 150;
int g_defaultMagnifierFactor = 2;

// SetZoom applies these limits. They are wider than the ladder's 0.0625 to 16, so the outer values
// are reached by unsnapped or auto-fit zooming.
constexpr double kMinimumZoom = 0.05;
constexpr double kMaximumZoom = 30.0;

// The zoom ladder: 0.0625 × 1.5^k up to 16; 1.0 stays.
double SnapToLadder(double zoom)
{
    // 1.0 is not a rung: its neighbours are about 0.712 and 1.068, and without this test actual
    // size would become 1.068.
    if (zoom == 1.0)
        return 1.0;
    // Rounds up to the first rung that is not below the zoom: 2.0 passes 1.602 and stops at about
    // 2.403.
    double step = 0.0625;
    while (step < zoom) {
        step *= 1.5;
        // The rung after 12.16 would be 18.25, so any zoom above 12.16 gives 16.
        if (step > 16.0)
            return 16.0;
    }
    return step;
}

int Trunc(double value)
{
    return static_cast<int>(std::trunc(value));
}

// The remainder that takes the sign of the dividend (C++'s %).
int SnapDown(int value)
{
    // Rounds towards zero: 27 gives 20, -13 gives -10 and -1 gives 0.
    return value - value % 10;
}

}  // namespace

int OIPGetDefaultSpotRadius()
{
    return g_defaultSpotRadius;
}

int OIPGetDefaultMagnifierFactor()
{
    return g_defaultMagnifierFactor;
}

// Values are stored unchecked; the viewer's constructor replaces anything below 1 with 150 or 2.
void OIPSetSpotDefaults(int radius, int factor)
{
    g_defaultSpotRadius = radius;
    g_defaultMagnifierFactor = factor;
}

COIPImageViewerControl::COIPImageViewerControl()
    : m_spotRadius(g_defaultSpotRadius < 1 ? 150 : g_defaultSpotRadius),
      m_magnifierFactor(g_defaultMagnifierFactor < 1 ? 2 : g_defaultMagnifierFactor)
{
    m_modeCursor = LoadCursor(nullptr, "IDC_OIP_MOVE_CURSOR");
    m_background.SetColor(RGB(0, 0, 0));
    m_background.SetSolid();
    SetCenterSmallContent(TRUE);
}

// Unlinks here as well as in OnDestroy, because a viewer can be linked without ever having had a
// window. The images go last, after the full-screen frame that uses them.
COIPImageViewerControl::~COIPImageViewerControl()
{
    m_toolTip.reset();
    DestroyToolbar();
    CloseFullScreen();
    UnlinkAllViewers();
    DeleteImages();
}

BOOL COIPImageViewerControl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle)
{
    // An existing window counts as success, and the new arguments are ignored.
    if (GetSafeHwnd())
        return TRUE;
    // Windows sends double-click messages only to classes registered with CS_DBLCLKS.
    if (!OWPRegisterWindowClass("COIPImageViewerControl", CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, nullptr, nullptr,
                                nullptr, nullptr))
        return FALSE;
    if (!CWnd::CreateEx(exStyle, "COIPImageViewerControl", "", style, rect, parent, id))
        return FALSE;
    MapMessage(0x2A4, [this](WPARAM, LPARAM) {
        if (m_focusOnHover)
            SetFocus();
        return LRESULT(0);
    });
    MapMessage(WM_MOUSELEAVE, [this](WPARAM, LPARAM) {
        m_mouseTracker.Reset();
        return LRESULT(0);
    });
    // Linked viewers follow a free-zoom drag: the factor is a 32-bit float.
    MapMessage(OIPIV_MSG_FREE_ZOOM, [this](WPARAM, LPARAM lParam) {
        // The float travels as raw bits in the low 32 bits of lParam, so the bits are copied, not
        // converted. It multiplies the current zoom: 1.1 at zoom 2.0 gives 2.2.
        float factor = 0;
        const auto bits = static_cast<uint32_t>(lParam);
        std::memcpy(&factor, &bits, sizeof factor);
        // Read before SetZoom, since the centre is worked out from the current zoom and scroll
        // position.
        const CPoint centre = GetViewCentre();
        SetZoom(factor * m_zoom, FALSE);
        CentreOnImagePoint(centre);
        Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
        return LRESULT(0);
    });
    MapToolbarMessages();
    return TRUE;
}

// Tears down the timer, tool tips and toolbar while the window still exists.
BOOL COIPImageViewerControl::DestroyWindow()
{
    m_selectionTimer.Stop();
    SetToolTips(FALSE);
    DestroyToolbar();
    return COWPScrollWnd::DestroyWindow();
}

void COIPImageViewerControl::OnDestroy()
{
    // A viewer that goes while linked must not stay in the others' lists:
    // their next forwarded action would reach a destroyed window.
    UnlinkAllViewers();
    m_selectionTimer.Stop();
    CloseFullScreen();
    // Also when the parent's destruction takes the viewer with it.
    SetToolTips(FALSE);
    DestroyToolbar();
    COWPScrollWnd::OnDestroy();
}

BOOL COIPImageViewerControl::PreTranslateMessage(MSG* msg)
{
    // Relayed before the key filter below, so the tool tip also sees messages that are then
    // swallowed.
    if (msg && m_toolTip)
        m_toolTip->RelayEvent(msg);
    // With a notify window set, these keys belong to its owner: the press is posted to it, and
    // both press and release are consumed so that the viewer does not act on them too. Without one
    // they take the normal route.
    if (msg && m_notifyHandle && m_notifyMessage && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) &&
        msg->wParam >= 0x21 && msg->wParam <= 0x28) {
        if (msg->message == WM_KEYDOWN)
            Notify(OIPIV_NOTIFY_KEY, static_cast<LPARAM>(msg->wParam));
        return TRUE;
    }
    return COWPScrollWnd::PreTranslateMessage(msg);
}

// Posts instead of sending, so the caller carries on before the receiver has reacted. Anything the
// value refers to must still be valid when the message is handled. Does nothing until both a
// window handle and a message are set.
void COIPImageViewerControl::Notify(WPARAM code, LPARAM value)
{
    if (!m_notifyHandle || !m_notifyMessage)
        return;
    ::PostMessage(m_notifyHandle, m_notifyMessage, code, value);
}

// The handle is taken now, so the window must already be created; otherwise notifications are
// dropped until this is called again. A null window or a zero message turns them off.
void COIPImageViewerControl::SetNotifyWindow(CWnd* window, UINT message)
{
    m_notifyWindow = window;
    m_notifyHandle = window ? window->GetSafeHwnd() : nullptr;
    m_notifyMessage = message;
}

BOOL COIPImageViewerControl::IsToolbarButtonEnabled(DWORD bits, DWORD moreBits) const
{
    // One matching bit in either word is enough; a mask of several buttons does not require all of
    // them.
    return ((bits & m_toolbarButtons) | (moreBits & m_moreToolbarButtons)) != 0;
}

// A plain flag, not a counter: one FALSE resumes drawing however many times TRUE was passed.
// Resuming works out the content size again, because SetImage and SetZoom skip that step while
// suspended.
void COIPImageViewerControl::SuspendRedraw(BOOL suspend)
{
    m_redrawSuspended = suspend != FALSE;
    if (!m_redrawSuspended) {
        UpdateContentSize();
        if (GetSafeHwnd())
            Invalidate(TRUE);
    }
}

// ---- images ----

void COIPImageViewerControl::CloseFullScreen()
{
    // The full-screen frame borrows this viewer's images: it goes before they do.
    if (m_fullScreenFrame && ::IsWindow(m_fullScreenFrame)) {
        if (CWnd* frame = CWnd::FromHandle(m_fullScreenFrame))
            frame->DestroyWindow();
    }
    m_fullScreenFrame = nullptr;
}

// The display image is either the source itself or a processed copy. A copy always belongs to the
// viewer and is deleted here; the source and palette are deleted only under m_ownsImages.
// Comparing the pointers prevents a double delete when both are the same image.
void COIPImageViewerControl::DeleteImages()
{
    if (m_displayImage != m_sourceImage)
        delete m_displayImage;
    if (m_ownsImages) {
        delete m_sourceImage;
        delete m_palette;
    }
    m_displayImage = nullptr;
    m_sourceImage = nullptr;
    m_palette = nullptr;
    m_ownsImages = false;
}

// Drops the old images before looking at the new one, so the image passed in must not be one that
// the viewer already owns. Null leaves the viewer empty. The result is 0 in every case.
int COIPImageViewerControl::SetImage(COIPImage* image, CPalette* palette, BOOL resetZoom, BOOL takeOwnership)
{
    m_selectionTimer.Stop();
    CloseFullScreen();
    DeleteImages();
    // A flipped image is replaced by an upright copy, which the viewer owns whatever the caller
    // asked for. The original is deleted only if it was handed over. If the flip fails, the image
    // is shown as it came.
    if (image && image->IsFlipped()) {
        COIPImage* flipped = OIPFlipVertical(image, nullptr);
        if (flipped) {
            flipped->SetFlipped(false);
            if (takeOwnership)
                delete image;
            image = flipped;
            takeOwnership = TRUE;
        }
    }
    m_sourceImage = image;
    m_displayImage = image;
    m_ownsImages = image && takeOwnership;
    m_greyPalette = image && image->GetBitsPerPixel() == 8 && image->HasGrayscalePalette();
    m_palette = palette;
    // Without the reset, the next image keeps the current magnification.
    if (resetZoom)
        m_zoom = 1.0;
    // Comes after the image and zoom are set, as the scroll size is computed from both.
    if (!m_redrawSuspended) {
        UpdateContentSize();
        if (GetSafeHwnd())
            Invalidate(TRUE);
    }
    // The new image is unprocessed, so the recorded adjustments return to zero to match it.
    m_brightness = m_contrast = 0;
    m_gamma = m_gamma2 = 0;
    m_selection.SetRectEmpty();
    m_lineStart = m_lineEnd = CPoint();
    return 0;
}

void COIPImageViewerControl::SetPalette(CPalette* palette)
{
    // The palette falls under the m_ownsImages flag from SetImage: when that is set, DeleteImages
    // deletes this palette too.
    m_palette = palette;
    if (!m_redrawSuspended && GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::ClearImage()
{
    m_selectionTimer.Stop();
    SetMouseMode(OIPIV_MODE_PAN, TRUE);
    CloseFullScreen();
    DeleteImages();
    m_zoom = 1.0;
    m_selection.SetRectEmpty();
    m_lineStart = m_lineEnd = CPoint();
    m_gamma = m_gamma2 = 0;
    m_brightness = m_contrast = 0;
    m_greyPalette = false;
    m_overlayShown = false;
    m_overlay.Clear();
    Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
    if (!m_redrawSuspended && GetSafeHwnd()) {
        UpdateContentSize();
        Invalidate(TRUE);
    }
}

void COIPImageViewerControl::ClearImageIfShowing(const COIPImage* image)
{
    if (IsShowing(image))
        ClearImage();
}

// Takes ownership of the image unless it is the source, and passing the source goes back to the
// unprocessed picture. It must not be the processed image already on display, which is deleted
// first. Neither the scroll size nor the window is refreshed; that is left to the caller.
void COIPImageViewerControl::ReplaceDisplayImage(COIPImage* image)
{
    if (!image)
        return;
    CloseFullScreen();
    if (m_displayImage != m_sourceImage)
        delete m_displayImage;
    m_displayImage = image;
}

// Goes back to the source when m_restoreSourceOnTool is set and a processed copy is showing. It
// does not repaint.
void COIPImageViewerControl::DropProcessedImage()
{
    if (!m_restoreSourceOnTool || m_displayImage == m_sourceImage)
        return;
    CloseFullScreen();
    delete m_displayImage;
    m_displayImage = m_sourceImage;
}

COIPImage* COIPImageViewerControl::GetVisibleImage()
{
    if (!GetSafeHwnd() || !m_sourceImage || !m_displayImage)
        return nullptr;
    CRect client;
    GetClientRect(&client);
    // The rectangle is padded by ClientRectToImage, so the crop can reach slightly beyond what is
    // visible.
    const CRect area = ClientRectToImage(client, TRUE);
    return OIPCrop(m_displayImage, area.left, area.top, area.right, area.bottom, nullptr);
}

// ---- coordinates ----

CPoint COIPImageViewerControl::ClientToImage(int x, int y, BOOL clamp, double offset) const
{
    if (!m_displayImage)
        return CPoint();
    const CPoint origin = GetScrollOrigin();
    // Adding the scroll origin gives a position in the zoomed picture, and dividing by the zoom
    // gives image pixels. With origin 100, zoom 2 and x 51 this is 75.5: offset 0 yields pixel 75,
    // the one under the point, and offset 0.5 rounds to 76.
    int ix = Trunc((x + origin.x) / m_zoom + offset);
    int iy = Trunc((y + origin.y) / m_zoom + offset);
    // Clamping needs an image of at least 1 by 1 pixel, since std::clamp requires its upper bound
    // not to lie below the lower one.
    if (clamp) {
        ix = std::clamp(ix, 0, static_cast<int>(m_displayImage->GetWidth()) - 1);
        iy = std::clamp(iy, 0, static_cast<int>(m_displayImage->GetHeight()) - 1);
    }
    return CPoint(ix, iy);
}

CPoint COIPImageViewerControl::ImageToClient(int x, int y) const
{
    const CPoint origin = GetScrollOrigin();
    // Rounds to the nearest pixel before taking off the scroll origin: x 3 at zoom 1.5 is 4.5 and
    // becomes 5.
    return CPoint(Trunc(x * m_zoom + 0.5) - origin.x, Trunc(y * m_zoom + 0.5) - origin.y);
}

CRect COIPImageViewerControl::ClientRectToImage(const RECT& rect, BOOL clamp) const
{
    if (!m_displayImage)
        return CRect();
    const CPoint origin = GetScrollOrigin();
    CRect r(rect);
    r.OffsetRect(origin);
    // One pixel of padding on each side makes up for the truncation, so partly visible image
    // pixels are included.
    CRect out(Trunc(r.left / m_zoom) - 1, Trunc(r.top / m_zoom) - 1, Trunc(r.right / m_zoom) + 1,
              Trunc(r.bottom / m_zoom) + 1);
    // When enlarged, the edges widen to multiples of ten, so client rectangles a few pixels apart
    // give the same image block. At zoom 2 with no scrolling, client 0 to 100 is first -1 to 51
    // and then 0 to 60.
    if (m_zoom > 1.0) {
        out.left = SnapDown(out.left);
        out.top = SnapDown(out.top);
        out.right = SnapDown(out.right) + 10;
        out.bottom = SnapDown(out.bottom) + 10;
    }
    // Clamped edges are pixel indexes, with the last one included: a 512-pixel-wide image gives a
    // right edge of 511 at most. A rectangle wholly outside the image collapses onto the nearest
    // edge instead of becoming empty.
    if (clamp) {
        const int w = static_cast<int>(m_displayImage->GetWidth()) - 1;
        const int h = static_cast<int>(m_displayImage->GetHeight()) - 1;
        out.left = std::clamp(static_cast<int>(out.left), 0, w);
        out.right = std::clamp(static_cast<int>(out.right), 0, w);
        out.top = std::clamp(static_cast<int>(out.top), 0, h);
        out.bottom = std::clamp(static_cast<int>(out.bottom), 0, h);
    }
    return out;
}

// Keeps the order of the points: if the second lies to the left of or above the first, the result
// is not normalised and left exceeds right or top exceeds bottom.
CRect COIPImageViewerControl::ClientPointsToImageRect(int x1, int y1, int x2, int y2, BOOL clamp) const
{
    const CPoint a = ClientToImage(x1, y1, clamp, 0.5);
    const CPoint b = ClientToImage(x2, y2, clamp, 0.5);
    return CRect(a, b);
}

CRect COIPImageViewerControl::ImageRectToClient(const RECT& rect) const
{
    const CPoint origin = GetScrollOrigin();
    // Left and top are cut off while right and bottom are rounded, so that the edges lean
    // outwards: 3 to 5 at zoom 1.5 becomes 4 to 8. ImageToClient rounds 3 to 5 instead, so the two
    // can differ by a pixel.
    CRect out(Trunc(rect.left * m_zoom), Trunc(rect.top * m_zoom), Trunc(rect.right * m_zoom + 0.5),
              Trunc(rect.bottom * m_zoom + 0.5));
    out.OffsetRect(-origin.x, -origin.y);
    return out;
}

void COIPImageViewerControl::SnapClientRect(const RECT& client, RECT* clientOut, RECT* imageOut) const
{
    // Worked out before either output is written, so clientOut may point to the input rectangle.
    // Either output may be null.
    const CRect image = ClientRectToImage(client, TRUE);
    if (imageOut)
        *imageOut = image;
    if (clientOut)
        *clientOut = ImageRectToClient(image);
}

CRect COIPImageViewerControl::GetImageClientRect() const
{
    if (!m_displayImage)
        return CRect();
    // This is the whole picture, not just its visible part: a 1000-pixel-wide image at zoom 0.5,
    // scrolled by 100, spans -100 to 400.
    return ImageRectToClient(
        CRect(0, 0, static_cast<int>(m_displayImage->GetWidth()), static_cast<int>(m_displayImage->GetHeight())));
}

CRect COIPImageViewerControl::GetImageScreenRect() const
{
    if (!m_displayImage)
        return CRect();
    CRect r = GetImageClientRect();
    ClientToScreen(&r);
    return r;
}

// Covers the spot's squares at both positions, so one repaint removes the old spot and shows the
// new one. With radius 150, a move from (200, 200) to (210, 200) gives 50 to 360 across and 50 to
// 350 down.
CRect COIPImageViewerControl::GetSpotUpdateRect(int oldX, int oldY, int newX, int newY) const
{
    const int r = m_spotRadius;
    CRect a(oldX - r, oldY - r, oldX + r, oldY + r);
    CRect b(newX - r, newY - r, newX + r, newY + r);
    CRect u;
    u.UnionRect(&a, &b);
    return u;
}

CPoint COIPImageViewerControl::GetImageOffset() const
{
    const CPoint origin = GetScrollOrigin();
    return CPoint(-origin.x, -origin.y);
}

CPoint COIPImageViewerControl::GetViewCentre() const
{
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return CPoint();
    // Not clamped, so the point can lie outside an image that is smaller than the window.
    return ClientToImage(client.Width() / 2, client.Height() / 2, FALSE, 0);
}

BOOL COIPImageViewerControl::IsOutsideClient(POINT screen) const
{
    CPoint p(screen);
    ScreenToClient(&p);
    CRect client;
    GetClientRect(&client);
    return !client.PtInRect(p);
}

BOOL COIPImageViewerControl::IsPointInWindow(POINT screen, CWnd* window) const
{
    if (!window || !window->GetSafeHwnd())
        return FALSE;
    CRect r;
    window->GetWindowRect(&r);
    return r.PtInRect(screen);
}

// ---- zoom and scrolling ----

BOOL COIPImageViewerControl::UpdateContentSize()
{
    if (!m_displayImage) {
        SetScrollSizes(0, 0);
        m_imageFits = false;
        return FALSE;
    }
    const int width = Trunc(m_zoom * m_displayImage->GetWidth());
    const int height = Trunc(m_zoom * m_displayImage->GetHeight());
    SetScrollSizes(width, height);
    // Read after the scroll sizes are set, because a scroll bar that appears or disappears changes
    // the client area. ScrollBy relies on m_imageFits being current.
    CRect client;
    GetClientRect(&client);
    m_imageFits = client.Width() >= width && client.Height() >= height;
    return TRUE;
}

// Zooms without keeping the centre or forwarding to linked viewers; callers see to both. The
// notification is posted even while redrawing is suspended.
void COIPImageViewerControl::SetZoom(double zoom, BOOL snap)
{
    if (!m_displayImage)
        return;
    // An auto-fit viewer needs the exact ratio, so snapping is skipped even when it is asked for.
    if (snap && !m_autoFit)
        zoom = SnapToLadder(zoom);
    m_zoom = std::clamp(zoom, kMinimumZoom, kMaximumZoom);
    if (!m_redrawSuspended) {
        UpdateContentSize();
        if (GetSafeHwnd())
            Invalidate(FALSE);
    }
    Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
}

void COIPImageViewerControl::ZoomToFit()
{
    if (m_displayImage) {
        CRect client;
        GetClientRect(&client);
        if (!client.IsRectEmpty()) {
            const double byHeight = static_cast<double>(client.Height()) / m_displayImage->GetHeight();
            const double byWidth = static_cast<double>(client.Width()) / m_displayImage->GetWidth();
            // The smaller ratio lets both sides fit: a 1600 by 900 image in an 800 by 600 client
            // has ratios 0.5 and 0.667 and gets 0.5. Small images are enlarged, which BestFit
            // avoids.
            SetZoom(std::min(byHeight, byWidth), FALSE);
        }
    }
    // Forwarded even when this viewer is empty, since a linked one may hold an image.
    ForwardZoomToFitToLinked();
}

void COIPImageViewerControl::BestFit()
{
    if (m_displayImage) {
        CRect client;
        GetClientRect(&client);
        // One side that is too large is enough to shrink the image; anything smaller is shown at
        // 1.0.
        if (static_cast<int>(m_displayImage->GetWidth()) > client.Width() ||
            static_cast<int>(m_displayImage->GetHeight()) > client.Height()) {
            // ZoomToFit would forward too; the links follow once, below.
            const bool forwarding = m_forwarding;
            m_forwarding = true;
            ZoomToFit();
            // Restored, not cleared, so that a forwarding already under way stays marked.
            m_forwarding = forwarding;
        } else {
            SetZoom(1.0, TRUE);
        }
    }
    ForwardBestFitToLinked();
}

void COIPImageViewerControl::ZoomActualSize()
{
    SetZoom(1.0, TRUE);
    ForwardActualSizeToLinked();
}

// Snapping rounds the product up to a rung: from 1.0, a factor of 1.5 leads to about 1.602 and a
// factor of 0.5 to about 0.712. The centre is taken before the zoom changes and put back
// afterwards.
void COIPImageViewerControl::ZoomBy(double factor)
{
    const CPoint centre = GetViewCentre();
    SetZoom(m_zoom * factor, TRUE);
    CentreOnImagePoint(centre);
    Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
}

void COIPImageViewerControl::CentreOnImagePoint(CPoint point)
{
    // Scrolling works in zoomed pixels, so the image point is scaled first; the new zoom must
    // already be set.
    CenterOnPoint(Trunc(point.x * m_zoom), Trunc(point.y * m_zoom));
    LayoutToolbars(FALSE);
}

// When the image fits or there is none, the scroll is not forwarded either. The side toolbars are
// hidden during the move and laid out before they reappear. UpdateWindow paints at once instead of
// waiting for the message queue.
void COIPImageViewerControl::ScrollBy(int dx, int dy)
{
    if (m_imageFits || !m_displayImage)
        return;
    HideToolbars(OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);
    const CPoint origin = GetScrollOrigin();
    ScrollTo(origin.x + dx, origin.y + dy, FALSE);
    LayoutToolbars(FALSE);
    ShowToolbars(OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);
    UpdateWindow();
    Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
    // Linked viewers move by the same number of screen pixels, whatever their own zoom.
    ForwardScrollByToLinked(dx, dy);
}

void COIPImageViewerControl::SyncScrollFrom(COIPImageViewerControl* other, BOOL notify)
{
    if (!other)
        return;
    // Takes just the horizontal position from the other viewer and keeps its own vertical one. The
    // position is copied in zoomed pixels, with no conversion between different zooms.
    ScrollTo(other->GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT), FALSE);
    LayoutToolbars(FALSE);
    ShowToolbars(OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);
    if (notify)
        Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
}

void COIPImageViewerControl::OnBeforeScroll(int, int, LPCRECT, LPCRECT)
{
    HideToolbars(OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);
}

void COIPImageViewerControl::OnAfterScroll(int, int, LPCRECT, LPCRECT)
{
    LayoutToolbars(TRUE);
    ShowToolbars(OIPIV_TOOLBAR_LEFT | OIPIV_TOOLBAR_RIGHT);
    Invalidate(FALSE);
    Notify(OIPIV_NOTIFY_VIEW_CHANGED, SelfParam());
}

void COIPImageViewerControl::OnSize(UINT type, int cx, int cy)
{
    // A call with three zeros skips the base class and merely refits the image and lays out the
    // toolbars.
    if (type || cx || cy)
        COWPScrollWnd::OnSize(type, cx, cy);
    // ZoomToFit updates the content size through SetZoom, and also passes the fit on to linked
    // viewers.
    if (m_autoFit)
        ZoomToFit();
    else if (m_displayImage)
        UpdateContentSize();
    LayoutToolbars(TRUE);
    Invalidate(FALSE);
}

void COIPImageViewerControl::OnMove(int x, int y)
{
    COWPScrollWnd::OnMove(x, y);
    LayoutToolbars(FALSE);
    Invalidate(FALSE);
}

// ---- overlay and adjustments read back ----

void COIPImageViewerControl::SetOverlay(BOOL show, COLORREF colour, const char* topLeft)
{
    m_overlayShown = show != FALSE;
    m_overlay.m_textColor = colour;
    // Null keeps the present text here, whereas SetOverlayTopLeft clears it on null.
    if (topLeft)
        m_overlay.m_topLeft = topLeft;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::SetOverlayTopLeft(const char* text)
{
    m_overlay.m_topLeft = text ? text : "";
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::SetOverlayBottomLeft(const char* text)
{
    m_overlay.m_bottomLeft = text ? text : "";
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COIPImageViewerControl::SetOverlayTopRight(const char* text)
{
    m_overlay.m_topRight = text ? text : "";
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Either pointer may be null. The result tells whether an adjustment is in force, zero being the
// neutral value for both.
BOOL COIPImageViewerControl::GetBrightnessContrast(int* brightness, int* contrast) const
{
    if (brightness)
        *brightness = m_brightness;
    if (contrast)
        *contrast = m_contrast;
    return m_brightness != 0 || m_contrast != 0;
}

BOOL COIPImageViewerControl::GetGamma(double* gamma, double* gamma2) const
{
    if (gamma)
        *gamma = m_gamma;
    if (gamma2)
        *gamma2 = m_gamma2;
    // Zero stands for no gamma adjustment; SetImage and ClearImage set both values to it.
    return m_gamma != 0 || m_gamma2 != 0;
}

void COIPImageViewerControl::GetLine(POINT* start, POINT* end) const
{
    if (start)
        *start = m_lineStart;
    if (end)
        *end = m_lineEnd;
}

// ---- painting ----

BOOL COIPImageViewerControl::OnEraseBkgnd(CDC*)
{
    // Everything is painted, double-buffered, by OnPaint.
    return TRUE;
}

void COIPImageViewerControl::OnPaint()
{
    // Constructed before any early return, because BeginPaint validates the update region; without
    // it Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    CRect clip;
    const int kind = dc.GetClipBox(&clip);
    if (kind == RGN_ERROR || clip.IsRectEmpty())
        return;
    CRect client;
    GetClientRect(&client);
    if (!m_paintBitmap) {
        m_paintBitmap = std::make_unique<CBitmap>();
    }
    BITMAP size{};
    // The off-screen bitmap is kept between paints and made anew when the client size changes.
    if (!m_paintBitmap->GetSafeHandle() || m_paintBitmap->GetBitmap(&size) == 0 || size.bmWidth != client.Width() ||
        size.bmHeight != client.Height()) {
        m_paintBitmap = std::make_unique<CBitmap>();
        if (!m_paintBitmap->CreateCompatibleBitmap(&dc, std::max(1, client.Width()), std::max(1, client.Height())))
            return;
    }
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* previous = memory.SelectObject(m_paintBitmap.get());
    // The kept bitmap still holds the previous paint outside the clip, so background, picture and
    // copy all have to cover the same clip area.
    m_background.Draw(this, &memory, clip);
    DrawImage(&memory, &clip);
    dc.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &memory, clip.left, clip.top, SRCCOPY);
    // A bitmap can be selected into only one device context at a time, so it is released here for
    // the next paint.
    memory.SelectObject(previous);
    Notify(OIPIV_NOTIFY_PAINTED, SelfParam());
    // The drawers stay on top of the picture.
    for (COCTRLPSliderCtrl* drawer : {m_leftDrawer.get(), m_rightDrawer.get()})
        if (drawer && drawer->GetSafeHwnd())
            drawer->Invalidate(FALSE);
}

void COIPImageViewerControl::DrawImage(CDC* dc, const RECT* clip)
{
    // While redrawing is suspended, OnPaint therefore shows just the background.
    if (!dc || m_redrawSuspended)
        return;
    CRect area;
    if (clip)
        area = *clip;
    else
        GetClientRect(&area);
    if (area.IsRectEmpty())
        return;
    if (m_displayImage) {
        // The toolbar is asked for while painting, for as long as the right drawer does not exist;
        // auto-fit viewers are left out.
        if (m_toolbarEnabled && !m_autoFit && !m_rightDrawer)
            RequestToolbar();
        // The clamped image rectangle holds its corners (the last column and
        // row included); drawn as an extent it is one pixel wider and taller,
        // or the image's last column and row would never show.
        const auto snapped = [this](const CRect& from, CRect& image, CRect& client) {
            image = ClientRectToImage(from, TRUE);
            image.right += 1;
            image.bottom += 1;
            client = ImageRectToClient(image);
        };
        CRect image, client;
        snapped(area, image, client);
        if (image.IsRectEmpty())
            return;
        // The stretch is the one of the whole view, of which only the area is
        // worked out: a paint of a part (an uncovered strip, a spot) shows the
        // same pixels as a paint of everything, without seams between them.
        CRect view;
        GetClientRect(&view);
        // A caller's clip may reach outside the client area, so the view is widened to contain it.
        view.UnionRect(&view, &area);
        CRect viewImage, viewClient;
        snapped(view, viewImage, viewClient);
        const int saved = dc->SaveDC();
        dc->SetStretchBltMode(HALFTONE);
        // Windows requires the brush origin to be set again after choosing HALFTONE, or the
        // pattern may be misaligned. RestoreDC puts both settings back.
        dc->SetBrushOrg(0, 0);
        // Scaled on all processors; other kinds of image go through the
        // context's own stretch of the area.
        if (!oip_viewer::DrawScaled(dc, *m_displayImage, viewImage, viewClient, area))
            m_displayImage->StretchBlt(dc, client.left, client.top, client.Width(), client.Height(), image.left,
                                       image.top, image.Width(), image.Height());
        dc->RestoreDC(saved);
        // The overlay is left out during a pan.
        if (m_panning)
            return;
    } else {
        CRect client;
        GetClientRect(&client);
        // An empty viewer shows a diagonal cross. The pen is a stock object and needs no deletion,
        // just the previous pen selected again.
        CGdiObject* pen = dc->SelectStockObject(BLACK_PEN);
        dc->MoveTo(client.left, client.top);
        dc->LineTo(client.right, client.bottom);
        dc->MoveTo(client.right, client.top);
        dc->LineTo(client.left, client.bottom);
        if (pen)
            dc->SelectObject(pen);
    }
    if (m_overlayShown)
        m_overlay.DrawAllInClient(this, dc);
}

void COIPImageViewerControl::RedrawImageRect(int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive: columns 10 to 11 at zoom 4, unscrolled, cover client pixels
    // 40 to 44. The repaint happens before this returns.
    const CRect client = ImageRectToClient(CRect(left, top, right, bottom));
    RedrawWindow(&client, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Accepts the two corners in any order: (50, 10) and (20, 40) give 20, 10, 50, 40.
void COIPImageViewerControl::RedrawImageArea(POINT first, POINT second)
{
    RedrawImageRect(std::min(first.x, second.x), std::min(first.y, second.y), std::max(first.x, second.x),
                    std::max(first.y, second.y));
}

// ---- linked viewers ----

void COIPImageViewerControl::LinkViewer(COIPImageViewerControl* other)
{
    // Links one way only; LinkViewers calls this on both sides. A repeated link is ignored, and a
    // viewer cannot be linked to itself.
    if (!other || other == this)
        return;
    if (std::find(m_linkedViewers.begin(), m_linkedViewers.end(), other) == m_linkedViewers.end())
        m_linkedViewers.push_back(other);
    m_hasLinks = true;
}

void COIPImageViewerControl::LinkViewers(COIPImageViewerControl* other)
{
    if (!other || other == this)
        return;
    LinkViewer(other);
    other->LinkViewer(this);
}

// Removes the link on this side alone and returns how many entries went: 1, or 0 if there was no
// link.
int COIPImageViewerControl::UnlinkViewer(COIPImageViewerControl* other)
{
    const auto before = m_linkedViewers.size();
    m_linkedViewers.erase(std::remove(m_linkedViewers.begin(), m_linkedViewers.end(), other),
                          m_linkedViewers.end());
    m_hasLinks = !m_linkedViewers.empty();
    return static_cast<int>(before - m_linkedViewers.size());
}

void COIPImageViewerControl::UnlinkAllViewers()
{
    // Both ways: the others forget this viewer too.
    const auto linked = m_linkedViewers;
    // Only viewers in this list are told to forget this one. A one-way link made by another
    // viewer's LinkViewer must be removed from that side before this viewer goes.
    m_linkedViewers.clear();
    m_hasLinks = false;
    for (COIPImageViewerControl* other : linked)
        other->UnlinkViewer(this);
}

// Stops echoes: while A forwards to B, B finds A marked and does not send the action back. It also
// means that B passes nothing on to a further viewer C, so a group has to be linked pairwise for
// all to follow.
BOOL COIPImageViewerControl::IsLinkedViewerForwarding() const
{
    return std::any_of(m_linkedViewers.begin(), m_linkedViewers.end(),
                       [](const COIPImageViewerControl* v) { return v->m_forwarding; });
}

namespace {

template <class Action>
void ForEachLinked(COIPImageViewerControl& self, std::vector<COIPImageViewerControl*>& linked, Action action)
{
    if (linked.empty() || self.IsLinkedViewerForwarding())
        return;
    self.SetForwarding(TRUE);
    // Iterates over a copy, so an action that links or unlinks viewers does not upset the loop. No
    // viewer in the list may be deleted meanwhile.
    const auto viewers = linked;
    for (COIPImageViewerControl* viewer : viewers)
        action(*viewer);
    self.SetForwarding(FALSE);
}

}  // namespace

void COIPImageViewerControl::ForwardMessageToLinked(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Sent, not posted: the receiver must handle the message while this viewer is still marked as
    // forwarding, or the echo check would no longer hold.
    ForEachLinked(*this, m_linkedViewers, [&](COIPImageViewerControl& v) {
        if (v.GetSafeHwnd())
            v.SendMessage(message, wParam, lParam);
    });
}

void COIPImageViewerControl::ForwardMouseModeToLinked(int mode)
{
    ForEachLinked(*this, m_linkedViewers, [&](COIPImageViewerControl& v) { v.SetMouseMode(mode, TRUE); });
}

void COIPImageViewerControl::ForwardZoomToFitToLinked()
{
    // The one Forward method that checks its own flag, which BestFit sets so that its inner
    // ZoomToFit stays local.
    if (m_forwarding)
        return;
    ForEachLinked(*this, m_linkedViewers, [](COIPImageViewerControl& v) { v.ZoomToFit(); });
}

void COIPImageViewerControl::ForwardBestFitToLinked()
{
    ForEachLinked(*this, m_linkedViewers, [](COIPImageViewerControl& v) { v.BestFit(); });
}

void COIPImageViewerControl::ForwardActualSizeToLinked()
{
    ForEachLinked(*this, m_linkedViewers, [](COIPImageViewerControl& v) { v.ZoomActualSize(); });
}

void COIPImageViewerControl::ForwardBrightnessContrastToLinked(int brightness, int contrast)
{
    ForEachLinked(*this, m_linkedViewers,
                  [&](COIPImageViewerControl& v) { v.SetBrightnessContrast(brightness, contrast); });
}

void COIPImageViewerControl::ForwardGammaToLinked(double gamma, double gamma2)
{
    ForEachLinked(*this, m_linkedViewers, [&](COIPImageViewerControl& v) { v.SetGamma(gamma, gamma2); });
}

void COIPImageViewerControl::ForwardScrollByToLinked(int dx, int dy)
{
    ForEachLinked(*this, m_linkedViewers, [&](COIPImageViewerControl& v) { v.ScrollBy(dx, dy); });
}

void COIPImageViewerControl::InvalidateLinked()
{
    ForEachLinked(*this, m_linkedViewers, [](COIPImageViewerControl& v) {
        if (v.GetSafeHwnd())
            v.Invalidate(FALSE);
    });
}

// ---- messages without a handler of their own ----

BOOL COIPImageViewerControl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Only the id in the low word is examined; the notification code in the high word is ignored.
    const UINT id = LOWORD(wParam);
    switch (id) {
    case 1: OnZoomOutButton(); return TRUE;
    case 2: OnZoomInButton(); return TRUE;
    case 3: OnZoomToFitButton(); return TRUE;
    case 4: OnPanButton(); return TRUE;
    case 5: OnSpotMagnifierButton(); return TRUE;
    case 6: OnSpotEnhanceButton(); return TRUE;
    case 7: OnFullScreenButton(); return TRUE;
    case 8: OnBrightnessContrastButton(); return TRUE;
    case 9: OnGammaButton(); return TRUE;
    case 10: OnImageOperationsButton(); return TRUE;
    case 11: OnFreeZoomButton(); return TRUE;
    default: break;
    }
    // Ids 2000 to 2500, both ends included, are passed to the notify window. They count as handled
    // even if none is set.
    if (id >= 2000 && id <= 2500) {
        Notify(OIPIV_NOTIFY_COMMAND, static_cast<LPARAM>(id));
        return TRUE;
    }
    return COWPScrollWnd::OnCommand(wParam, lParam);
}
