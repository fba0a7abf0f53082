/*
 * A child window that shows a layout with its images and turns mouse and keyboard input into
 * selecting, moving, resizing and dragging. A button press picks m_mode and the tile under the
 * cursor, mouse moves act on that mode, and the release finishes it and resets the mode. Drawing,
 * hit tests and coordinate conversion go through m_drawer, so a change to tiles or images has to
 * be followed by RecalcLayout. Results reach the owner as posted messages carrying a tile pointer,
 * which ResolveNotifiedTile checks before it is used. The layout and the tracker are deleted here
 * only if the matching ownership flag is set.
 */
#include "layouts/layout_view.h"

#include <algorithm>

#include "controls/offscreen_dc.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/posted_messages.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/wnd_class.h"
#include "layouts/layout.h"
#include "imaging/image.h"
#include "platform/ui/window_map.h"
#include "layouts/layout_image_tracker.h"
#include "utility_ui/image_list.h"
#include "utility_ui/tool_tip_ctrl.h"

namespace {

constexpr int kToolTipTextSize = 2024;

bool ShiftOrControl(UINT flags) { return (flags & (MK_SHIFT | MK_CONTROL)) != 0; }

}  // namespace

COLPLayoutView::COLPLayoutView()
{
    m_background.SetSolid();
    m_background.SetColor(0);
    // Program tests find a tile by the names of the images it holds.
    using qm::platform::ui::WindowMapEntry;
    // The callback captures this and reads m_drawer and m_tracker, so it must be unregistered
    // before they go, which is the first thing the destructor does.
    qm::platform::ui::RegisterWindowMapSource(this, "tiles", [this](std::vector<WindowMapEntry>& out) {
        for (int i = 0; i < m_drawer.GetEntryCount(); ++i) {
            const COLPLayoutDrawerTileEntry* entry = m_drawer.GetEntryAt(i);
            if (!entry || !entry->Tile)
                continue;
            CString names;
            const COLPLayoutImageTrackerAssociation* association =
                m_tracker ? m_tracker->GetAssociation(entry->Tile->GetID()) : nullptr;
            // Names are joined with single spaces, so images A and B give "A B". A tile without
            // images is still listed, with an empty name.
            for (int j = 0; association && j < association->GetItemCount(); ++j)
                if (const COLPLayoutImageTrackerItem* item = association->GetItemAt(j); item && item->Image)
                    names += (names.IsEmpty() ? "" : " ") + item->Image->GetName();
            out.push_back({names, entry->TileRect, true, entry->Tile->IsSelected() != FALSE});
        }
    });
    MapMessage(kEnterMessage, [this](WPARAM, LPARAM) {
        OnMouseEnter();
        return LRESULT{0};
    });
}

COLPLayoutView::~COLPLayoutView()
{
    qm::platform::ui::UnregisterWindowMapSource(this);
    EndDragImage();
    // Called here because the base class destructor can no longer reach this class's override,
    // which also takes down the tooltip.
    DestroyWindow();
    if (m_ownsLayout)
        delete m_layout;
    if (m_ownsTracker)
        delete m_tracker;
    m_drawer.RemoveAllEntries();
}

BOOL COLPLayoutView::RegisterWindowClass()
{
    WNDCLASS wc{};
    // Without CS_DBLCLKS the window would get a second button press instead of WM_LBUTTONDBLCLK,
    // and OnLButtonDblClk would never run.
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    // AfxRegisterClass also succeeds when the class is already registered, so every Create can
    // call this.
    return AfxRegisterClass(&wc);
}

BOOL COLPLayoutView::Create(CWnd* parent, const RECT& rect, UINT id)
{
    if (!RegisterWindowClass())
        return FALSE;
    return CWnd::Create(kClassName, "", WS_CHILD | WS_VISIBLE | WS_BORDER, rect, parent, id);
}

void COLPLayoutView::RegisterDropWindow(HWND window) { m_dropTargets.Register(window); }

void COLPLayoutView::ClearDropWindows() { m_dropTargets.RemoveAll(); }

// Only stores the settings; the tooltip window itself is made at the next mouse entry. The
// callback and its data must stay valid while tips are on.
void COLPLayoutView::EnableToolTips(BOOL enable, OLPLayoutToolTipCallback callback, void* data)
{
    m_toolTipsOn = enable;
    m_toolTipCallback = callback;
    m_toolTipData = data;
    if (!enable && m_toolTip) {
        m_toolTip->DestroyWindow();
        m_toolTip.reset();
    }
}

BOOL COLPLayoutView::Enable(BOOL enable)
{
    EnableWindow(enable);
    Invalidate(TRUE);
    return TRUE;
}

BOOL COLPLayoutView::DestroyWindow()
{
    if (m_toolTip) {
        m_toolTip->DestroyWindow();
        m_toolTip.reset();
    }
    return CWnd::DestroyWindow();
}

void COLPLayoutView::SetLayout(COLPLayout* layout, BOOL owns)
{
    // The same pointer may be passed again, for instance to change just the ownership flag,
    // without the layout being deleted under it.
    if (m_ownsLayout && m_layout != layout)
        delete m_layout;
    m_layout = layout;
    m_ownsLayout = owns;
    if (layout)
        m_background.SetColor(layout->BackgroundColour);
    m_drawer.SetLayout(layout);
    // The focus tile belonged to the previous layout, and the cached stack answer was computed for
    // its tiles.
    m_focusTile = nullptr;
    m_stackPoint = CPoint(-1, -1);
    RecalcLayout();
}

void COLPLayoutView::SetImageTracker(COLPLayoutImageTracker* tracker, BOOL owns)
{
    if (m_ownsTracker && m_tracker != tracker)
        delete m_tracker;
    m_tracker = tracker;
    m_ownsTracker = owns;
    m_drawer.SetImageTracker(tracker);
    m_stackPoint = CPoint(-1, -1);
    RecalcLayout();
}

void COLPLayoutView::ClearLayout()
{
    if (m_ownsLayout)
        delete m_layout;
    if (m_ownsTracker)
        delete m_tracker;
    m_layout = nullptr;
    m_tracker = nullptr;
    m_ownsLayout = FALSE;
    m_ownsTracker = FALSE;
    m_focusTile = nullptr;
    m_drawer.RemoveAllEntries();
    RecalcLayout();
}

void COLPLayoutView::SetEditable(BOOL on)
{
    m_editable = on;
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Selects the first tile if nothing is selected yet; an empty layout stays without a selection.
// From then on Click ignores clicks on empty space, while DeselectAll can still clear everything.
void COLPLayoutView::SetSelectionRequired(BOOL on)
{
    m_selectionRequired = on;
    if (on && m_layout && m_layout->GetTileCount() > 0 && m_layout->GetSelectedCount() == 0)
        m_layout->SelectFirstTile();
}

void COLPLayoutView::SetMargins(int left, int top, int right, int bottom)
{
    m_margins = CRect(left, top, right, bottom);
    RecalcLayout();
}

void COLPLayoutView::SetTeethSelectionFormat(const tagOSPTeethSelection& format)
{
    m_drawer.SetTeethSelectionFormat(format);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COLPLayoutView::SetTeethNumberingFormat(uint32_t value)
{
    m_drawer.SetTeethNumberingFormat(value);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COLPLayoutView::SetFramedTiles(BOOL on)
{
    m_drawer.SetFramedTiles(on);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void COLPLayoutView::DeselectAll()
{
    if (m_layout)
        m_layout->ClearSelection();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

// Does nothing before the window exists, so the setters may be called early; OnSize does the
// layout once there is a window. The stack cache is dropped because another tile may now lie under
// the same pixel.
void COLPLayoutView::RecalcLayout()
{
    if (!GetSafeHwnd())
        return;
    m_drawer.LayoutInClient(this, m_margins.left, m_margins.top, m_margins.right, m_margins.bottom);
    m_stackPoint = CPoint(-1, -1);
    Invalidate(FALSE);
}

HWND COLPLayoutView::NotifyTarget() const
{
    if (m_notifyWindow)
        return m_notifyWindow;
    CWnd* parent = GetParent();
    return parent ? parent->GetSafeHwnd() : nullptr;
}

// A message number of 0 means that the notification is switched off. Posting returns at once, so
// the owner handles the message later, when a tile passed in lParam may already be gone.
void COLPLayoutView::Post(const Notification& notification, LPARAM lParam)
{
    if (notification.message == 0)
        return;
    if (HWND target = NotifyTarget())
        ::PostMessage(target, notification.message, notification.wParam, lParam);
}

void COLPLayoutView::PostTile(const Notification& notification, COLPLayoutTile* tile)
{
    if (notification.message == 0)
        return;
    const LPARAM lParam = reinterpret_cast<LPARAM>(tile);
    // Remembers which ID this address stood for when the message was sent. If the address is
    // reused and posted again, the newer ID replaces the old one.
    if (tile)
        m_notifiedTiles[lParam] = tile->ID;
    Post(notification, lParam);
}

COLPLayoutTile* COLPLayoutView::ResolveNotifiedTile(LPARAM lParam) const
{
    const auto found = m_notifiedTiles.find(lParam);
    if (!m_layout || lParam == 0 || found == m_notifiedTiles.end())
        return nullptr;
    // Only a pointer still listed is dereferenced.
    for (int i = 0; i < m_layout->GetTileCount(); ++i) {
        COLPLayoutTile* tile = m_layout->GetTileAt(i);
        // An address can be reused: if tile 5 is posted, deleted, and tile 9 is then allocated in
        // the same place, the pointer matches but the stored ID 5 does not, and the result is
        // null.
        if (reinterpret_cast<LPARAM>(tile) == lParam)
            return tile->ID == found->second ? tile : nullptr;
    }
    return nullptr;
}

void COLPLayoutView::OnPaint()
{
    CPaintDC dc(this);
    CRect clip;
    const int kind = dc.GetClipBox(&clip);
    if (kind == RGN_ERROR || kind == NULLREGION || clip.IsRectEmpty())
        return;
    // Everything is composed off screen and copied in one go, which avoids flicker. OnEraseBkgnd
    // clears nothing, so the background has to be drawn over the whole clip area first.
    COCTRLPOffscreenDC buffer(&dc, this);
    if (!buffer.IsReady())
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_background.Draw(this, buffer.Memory(), clip);
    m_drawer.DrawAll(buffer.Memory(), clip);
    buffer.CopyBackOnly(clip);
}

BOOL COLPLayoutView::OnEraseBkgnd(CDC*) { return TRUE; }

void COLPLayoutView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    RecalcLayout();
    Invalidate(TRUE);
}

void COLPLayoutView::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    RecalcLayout();
    Invalidate(TRUE);
}

void COLPLayoutView::OnSetFocus(CWnd* oldWindow)
{
    CWnd::OnSetFocus(oldWindow);
    Invalidate(TRUE);
}

// Tells whether the tile whose image area is hit holds more than one image. The last point and
// answer are cached because OnSetCursor asks on every mouse move; code that moves tiles or changes
// image counts must reset m_stackPoint, as RecalcLayout does.
bool COLPLayoutView::IsStackedAt(CPoint point)
{
    if (!m_layout || !m_tracker)
        return false;
    if (point == m_stackPoint)
        return m_stackAnswer;
    const COLPLayoutDrawerTileEntry* entry = m_drawer.HitTestImageArea(point.x, point.y);
    m_stackPoint = point;
    m_stackAnswer = entry && m_tracker->GetItemCount(entry->Tile->ID) > 1;
    return m_stackAnswer;
}

BOOL COLPLayoutView::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (hitTest != HTCLIENT)
        return CWnd::OnSetCursor(window, hitTest, message);
    LPCTSTR shape = IDC_ARROW;
    if (!m_readOnly && m_layout) {
        // WM_SETCURSOR carries no coordinates, so the cursor position has to be fetched.
        CPoint point;
        GetCursorPos(&point);
        ScreenToClient(&point);
        const int handle = m_editable ? m_drawer.HitTestHandle(point.x, point.y) : -1;
        // The order sets the priority: a stack of images wins over a resize handle, and a handle
        // over the move cursor. Outside edit mode the handle stays -1, so only the arrow and the
        // stack cursor can appear.
        if (IsStackedAt(point))
            shape = IDC_UPARROW;
        else if (handle == 5 || handle == 6)
            shape = IDC_SIZENESW;
        else if (handle == 4 || handle == 7)
            shape = IDC_SIZENWSE;
        else if (m_editable && m_drawer.IsPointInSelectedTile(point.x, point.y))
            shape = IDC_SIZEALL;
    }
    SetCursor(LoadCursor(nullptr, shape));
    return TRUE;
}

// Capturing the mouse makes moves and the release arrive even outside the window. m_bandCorner
// equal to m_pressPoint means that no selection band has been drawn yet.
void COLPLayoutView::StartTracking(CPoint point)
{
    m_focusTile = m_drawer.HitTestTile(point.x, point.y);
    m_pressPoint = point;
    m_gridPoint = m_drawer.SnapToGrid(point.x, point.y);
    m_bandCorner = point;
    SetCapture();
    SetFocus();
}

// Leaves m_mode alone, since the release handlers still need it. It may be called when nothing is
// tracked, as OnLButtonDblClk does.
void COLPLayoutView::StopTracking()
{
    m_leftTracking = false;
    m_rightTracking = false;
    if (GetCapture() == this)
        ReleaseCapture();
}

void COLPLayoutView::OnLButtonDown(UINT, CPoint point)
{
    if (!m_layout || m_readOnly || m_rightTracking)
        return;
    StartTracking(point);
    m_leftTracking = true;
    if (!m_editable) {
        m_mode = m_drawer.IsPointInAnyTile(point.x, point.y) ? kClick : kEmptyClick;
        return;
    }
    // Tested from the most specific target to the least: a handle before the selected tile it
    // belongs to, a selected tile before any other, and empty space last, where a selection band
    // starts.
    m_handle = m_drawer.HitTestHandle(point.x, point.y);
    if (m_handle >= 0)
        m_mode = kResize;
    else if (m_drawer.IsPointInSelectedTile(point.x, point.y))
        m_mode = kMove;
    else if (m_drawer.IsPointInAnyTile(point.x, point.y))
        m_mode = kTileClick;
    else
        m_mode = kBand;
}

// Moves by the difference from the last snapped point, not from the press, because earlier steps
// are already in the tiles. If the snapped x goes from 100 to 110, dx is 10 and m_gridPoint
// becomes 110; further moves that snap to 110 do nothing.
void COLPLayoutView::Step(CPoint point)
{
    const CPoint snapped = m_drawer.SnapToGrid(point.x, point.y);
    if (snapped == m_gridPoint)
        return;
    const int dx = snapped.x - m_gridPoint.x;
    const int dy = snapped.y - m_gridPoint.y;
    if (m_mode == kResize)
        m_drawer.ResizeSelected(dx, dy, m_handle);
    else
        m_drawer.MoveSelected(dx, dy);
    m_gridPoint = snapped;
    Invalidate(TRUE);
}

// R2_NOT inverts the pixels, so drawing the same rectangle a second time removes it. The null
// brush keeps the inside untouched.
void COLPLayoutView::DrawBand(CPoint corner)
{
    CClientDC dc(this);
    const int rop = dc.SetROP2(R2_NOT);
    CGdiObject* brush = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(m_pressPoint.x, m_pressPoint.y, corner.x, corner.y);
    if (brush)
        dc.SelectObject(brush);
    dc.SetROP2(rop);
}

void COLPLayoutView::OnMouseMove(UINT flags, CPoint point)
{
    m_mouseTracker.OnMouseMove(this, flags, point);
    if (!m_layout || m_readOnly || (!m_leftTracking && !m_rightTracking)) {
        UpdateToolTip(point);
        return;
    }
    if (m_rightTracking) {
        if (m_mode == kMove)
            Step(point);
        return;
    }
    switch (m_mode) {
    case kResize:
    case kMove:
        Step(point);
        break;
    case kBand: {
        // Erases the band from the previous move, which works only if exactly the same corner is
        // used. No band exists while the corner equals the press point.
        if (m_bandCorner != m_pressPoint)
            DrawBand(m_bandCorner);
        CRect client;
        GetClientRect(&client);
        // Keeps the band inside the window although the captured mouse may be outside: in a client
        // area 200 wide, x stops at 199.
        CPoint corner(std::clamp(point.x, client.left, client.right - 1),
                      std::clamp(point.y, client.top, client.bottom - 1));
        if (corner != m_pressPoint)
            DrawBand(corner);
        m_bandCorner = corner;
        break;
    }
    case kClick: {
        if (!m_imageDrag || !m_focusTile || !m_tracker)
            break;
        const CPoint inLayout = m_drawer.ScreenToLayout(point.x, point.y);
        // A press turns into a drag only once the cursor has left the tile, so small movements
        // within it still count as a click.
        if (m_focusTile->Rect.PtInRect(inLayout) || !m_tracker->FirstItemIsImage(m_focusTile->ID))
            break;
        // Sent rather than posted because the answer is needed now: 0 refuses the drag. The mode
        // then stays kClick, so the owner is asked again at the next move outside the tile.
        // Without a target window the drag goes ahead.
        if (m_dragQuery.message != 0) {
            HWND target = NotifyTarget();
            const LPARAM lParam = reinterpret_cast<LPARAM>(m_focusTile);
            m_notifiedTiles[lParam] = m_focusTile->ID;
            if (target && ::SendMessage(target, m_dragQuery.message, m_dragQuery.wParam, lParam) == 0)
                break;
        }
        m_mode = kDrag;
        CPoint hotSpot;
        m_dragImages.reset(m_tracker->CreateDragImageList(m_focusTile->ID, &hotSpot));
        // The drag goes on without a picture if none could be made; the mode is already kDrag and
        // the drop works the same.
        if (m_dragImages) {
            CPoint screen = point;
            ClientToScreen(&screen);
            m_dragImages->BeginDrag(0, hotSpot);
            // With a null window the drag image is placed in screen coordinates, hence the
            // conversion.
            COSPImageList::DragEnter(nullptr, screen);
        }
        break;
    }
    case kDrag:
        if (m_dragImages) {
            CPoint screen = point;
            ClientToScreen(&screen);
            COSPImageList::DragMove(screen);
        }
        break;
    default:
        break;
    }
}

void COLPLayoutView::EndDragImage()
{
    if (!m_dragImages)
        return;
    COSPImageList::DragLeave(nullptr);
    COSPImageList::EndDrag();
    m_dragImages.reset();
}

void COLPLayoutView::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_leftTracking)
        return;
    StopTracking();
    const int mode = m_mode;
    m_mode = kNone;
    switch (mode) {
    case kResize:
    case kMove:
        // Step reads m_mode to choose between resizing and moving, so the mode just cleared is put
        // back for this last step. Otherwise a resize would end as a move.
        m_mode = mode;
        Step(point);
        m_mode = kNone;
        RecalcLayout();
        break;
    case kTileClick:
        if (!ShiftOrControl(flags)) {
            if (!m_focusTile) {
                m_layout->ClearSelection();
                PostTile(m_selectionChanged, nullptr);
            } else if (!m_focusTile->IsSelected()) {
                m_layout->SelectTile(m_focusTile, TRUE);
                PostTile(m_selectionChanged, m_focusTile);
            }
        } else if (m_focusTile) {
            m_layout->ToggleTile(m_focusTile);
            PostTile(m_selectionChanged, m_focusTile);
        }
        Invalidate(FALSE);
        break;
    case kBand: {
        CRect band(m_pressPoint, point);
        band.NormalizeRect();
        // The band is in window pixels while tiles are stored in layout coordinates. Normalizing
        // first lets the user drag in any direction.
        const CRect inLayout = m_drawer.ScreenRectToLayout(band);
        if (!ShiftOrControl(flags))
            m_layout->SelectTilesInRect(inLayout, TRUE);
        else
            m_layout->ToggleTilesInRect(inLayout);
        // No single tile stands for a band selection, so the message carries null. The repaint
        // after it also removes the last band drawn.
        PostTile(m_selectionChanged, nullptr);
        Invalidate(TRUE);
        break;
    }
    case kClick:
        Click(m_focusTile, m_pressPoint, point);
        break;
    case kEmptyClick:
        Click(nullptr, m_pressPoint, point);
        break;
    case kDrag:
        EndDragImage();
        if (m_focusTile)
            DropImage(point);
        break;
    default:
        break;
    }
}

// With multiple selection a plain click toggles the tile and the change is reported with null;
// otherwise it selects only that tile and reports it, and a click on a tile already selected
// changes nothing. Clearing posts m_selectionCleared before m_selectionChanged.
void COLPLayoutView::Click(COLPLayoutTile* tile, CPoint pressed, CPoint released)
{
    if (m_selectionRequired && !tile)
        return;
    if (m_multipleSelection) {
        if (tile) {
            m_layout->ToggleTile(tile);
        } else {
            m_layout->ClearSelection();
            PostTile(m_selectionCleared, nullptr);
        }
        Invalidate(TRUE);
        PostTile(m_selectionChanged, nullptr);
    } else {
        if (!tile) {
            m_layout->ClearSelection();
            PostTile(m_selectionCleared, nullptr);
            PostTile(m_selectionChanged, nullptr);
        } else if (!tile->IsSelected()) {
            m_layout->SelectTile(tile, TRUE);
            PostTile(m_selectionChanged, tile);
        }
        Invalidate(TRUE);
    }
    // Both the press and the release must be over a stack, so a click that starts on the caption
    // and ends on the image does not count.
    if (tile && m_stackClick.message != 0 && IsStackedAt(pressed) && IsStackedAt(released))
        PostTile(m_stackClick, tile);
}

// Removes only tiles that DropImage created; ordinary tiles stay even when empty. The caller must
// have checked m_tracker.
void COLPLayoutView::RemoveIfEmptyExtraCopy(COLPLayoutTile* tile)
{
    if (!tile || !tile->IsExtraCopy || m_tracker->GetItemCount(tile->ID) > 0)
        return;
    // Cleared before the removal so that m_focusTile does not keep pointing to a removed tile.
    if (m_focusTile == tile)
        m_focusTile = nullptr;
    m_layout->RemoveTile(tile);
}

// The targets are tried in order: a registered drop window, the tile the drag began on, another
// tile, then free space. A release outside both the drop windows and the client area does nothing.
// Needs a non-null m_focusTile.
void COLPLayoutView::DropImage(CPoint point)
{
    if (HWND window = m_dropTargets.FindWindowAtClientPoint(GetSafeHwnd(), point.x, point.y)) {
        Post(m_externalDrop, reinterpret_cast<LPARAM>(window));
        return;
    }
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point))
        return;
    COLPLayoutTile* target = m_drawer.HitTestTile(point.x, point.y);
    // Coming back to the starting tile cancels the drag and counts as a click.
    if (target == m_focusTile) {
        Click(m_focusTile, m_pressPoint, point);
        return;
    }
    if (!m_tracker)
        return;
    if (target) {
        // The image has to be moved before the source is checked, since only then can an extra
        // copy turn out to be empty.
        m_tracker->MoveFirstImage(m_focusTile->ID, target->ID);
        RemoveIfEmptyExtraCopy(m_focusTile);
        m_layout->Normalize();
        RecalcLayout();
        PostTile(m_drop, target);
        return;
    }
    if (!m_allowExtraTiles)
        return;
    COLPLayoutTile* copy = m_layout->DuplicateTile(*m_focusTile);
    if (!copy)
        return;
    // Marks the new tile so that it disappears again once its last image is dragged away.
    copy->IsExtraCopy = TRUE;
    const CPoint inLayout = m_drawer.ScreenToLayout(point.x, point.y);
    copy->CenterAt(inLayout.x, inLayout.y);
    m_tracker->MoveFirstImage(m_focusTile->ID, copy->ID);
    RemoveIfEmptyExtraCopy(m_focusTile);
    m_layout->Normalize();
    RecalcLayout();
    // Null tells the owner that the drop made a new tile; a drop on an existing tile carries that
    // tile.
    PostTile(m_drop, nullptr);
}

void COLPLayoutView::OnLButtonDblClk(UINT, CPoint point)
{
    // Windows sends the double click in place of the second press, so no tracking starts and the
    // release that follows is ignored by OnLButtonUp.
    StopTracking();
    m_mode = kNone;
    COLPLayoutDrawerTileEntry* entry = nullptr;
    COLPLayoutTile* tile = m_drawer.HitTestTile(point.x, point.y, &entry);
    if (!tile)
        return;
    // The tile message goes out for a hit anywhere on the tile; the image and text messages come
    // in addition to it.
    PostTile(m_tileDoubleClick, tile);
    if (entry->IsPointInImageArea(point))
        PostTile(m_imageDoubleClick, tile);
    if (entry->IsPointInTextArea(point))
        PostTile(m_textDoubleClick, tile);
}

void COLPLayoutView::OnRButtonDown(UINT, CPoint point)
{
    if (!m_layout || m_readOnly || m_leftTracking)
        return;
    StartTracking(point);
    m_rightTracking = true;
    m_mode = kNone;
    if (!m_focusTile)
        return;
    m_layout->SelectTile(m_focusTile, !m_multipleSelection);
    PostTile(m_selectionChanged, m_focusTile);
    // Checked after the selection above, so even a tile that was not selected before can be moved
    // with the same press.
    if (m_rightButtonMove && m_drawer.IsPointInSelectedTile(point.x, point.y))
        m_mode = kMove;
    Invalidate(FALSE);
}

void COLPLayoutView::OnRButtonUp(UINT, CPoint point)
{
    if (!m_rightTracking)
        return;
    StopTracking();
    if (m_mode == kMove) {
        Step(point);
        m_mode = kNone;
        RecalcLayout();
        // When right-button moving is possible, only a release on the very pixel of the press
        // counts as a right click; anything else was a move.
        if (point == m_pressPoint)
            PostTile(m_rightClick, m_focusTile);
        return;
    }
    m_mode = kNone;
    PostTile(m_rightClick, m_focusTile);
}

// These keys are left to OnKeyDown. A negative GetKeyState means that the key is down, so A counts
// only together with Ctrl.
bool COLPLayoutView::IsEditingKey(UINT key) const
{
    if (!m_editable)
        return false;
    return key == VK_BACK || key == VK_DELETE || (key == 'A' && GetKeyState(VK_CONTROL) < 0);
}

BOOL COLPLayoutView::PreTranslateMessage(MSG* msg)
{
    if (!msg || msg->hwnd != GetSafeHwnd() || (msg->message != WM_KEYDOWN && msg->message != WM_KEYUP))
        return CWnd::PreTranslateMessage(msg);
    const UINT key = static_cast<UINT>(msg->wParam);
    // In a dialog Enter, Esc and Tab do not come here: the view does not
    // ask for them (WM_GETDLGCODE), so they are the dialog's.
    if (IsEditingKey(key))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        HandleNavigationKey(key);
        Post(m_key, static_cast<LPARAM>(key));
    }
    // TRUE ends the processing here, so OnKeyDown does not handle the same typed key a second
    // time. Key releases are swallowed as well.
    return TRUE;
}

void COLPLayoutView::HandleNavigationKey(UINT key)
{
    if (!m_keyboardNavigation || !m_layout || m_readOnly)
        return;
    BOOL moved = FALSE;
    switch (key) {
    case VK_END:
        moved = m_layout->SelectFirstTile();
        break;
    case VK_HOME:
        moved = m_layout->SelectLastTile();
        break;
    case VK_LEFT:
        moved = m_layout->MoveSelectionLeft();
        break;
    case VK_UP:
        moved = m_layout->MoveSelectionUp();
        break;
    case VK_RIGHT:
        moved = m_layout->MoveSelectionRight();
        break;
    case VK_DOWN:
        moved = m_layout->MoveSelectionDown();
        break;
    default:
        return;
    }
    // A key that moves nothing causes no repaint and no selection message; the callers post m_key
    // regardless.
    if (!moved)
        return;
    Invalidate(TRUE);
    PostTile(m_selectionChanged, m_layout->GetFirstSelectedTile());
}

void COLPLayoutView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // A key posted to the view (an owner handing on its navigation keys)
    // never passes PreTranslateMessage: it moves the selection here as a
    // typed one does there.
    if (!IsEditingKey(key)) {
        HandleNavigationKey(key);
        Post(m_key, static_cast<LPARAM>(key));
        return;
    }
    if (!m_layout || m_readOnly) {
        CWnd::OnKeyDown(key, repeat, flags);
        return;
    }
    if (key == 'A') {
        m_layout->SelectAll();
    } else {
        m_layout->DeleteSelectedTiles();
        // The deletion may have removed the focus tile, so the pointer is only looked up in the
        // layout, not read.
        if (m_focusTile && !m_layout->ContainsTile(m_focusTile))
            m_focusTile = nullptr;
        RecalcLayout();
    }
    Invalidate(TRUE);
    PostTile(m_selectionChanged, nullptr);
}

void COLPLayoutView::OnMouseEnter()
{
    if (!m_toolTipsOn || m_toolTip)
        return;
    // Held in a local until it has been created, so after a failure m_toolTip stays null and the
    // next mouse entry tries again.
    auto tip = std::make_unique<COSPToolTipCtrl>();
    if (!tip->Create(this))
        return;
    CRect area;
    GetClientRect(&area);
    {
        CClientDC dc(this);
        CFont* previous = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
        const CSize line = dc.GetTextExtent("W");
        if (previous)
            dc.SelectObject(previous);
        // The tool area reaches two text lines below the client area: with a height of 100 and
        // lines of 16 it ends at 132.
        area.bottom += 2 * line.cy;
    }
    tip->AddTool(this, m_toolTipText, &area);
    m_toolTip = std::move(tip);
    if (!m_toolTipText.IsEmpty())
        m_toolTip->TrackActivate(TRUE, this);
}

void COLPLayoutView::UpdateToolTip(CPoint point)
{
    // Windows can send mouse moves although the cursor has not moved; skipping them saves the
    // callback and repeated placing of the tip.
    if (!m_toolTip || point == m_lastToolTipPoint)
        return;
    m_lastToolTipPoint = point;
    CPoint screen = point;
    ClientToScreen(&screen);
    CString text;
    if (m_toolTipCallback) {
        COLPLayoutTile* tile = m_drawer.HitTestTile(point.x, point.y);
        // A callback that returns FALSE counts as having no text, which hides the tip below.
        if (!m_toolTipCallback(m_toolTipData, this, tile, screen.x, screen.y, text))
            text.Empty();
    }
    // Longer text is cut to 2023 characters, one below the limit.
    if (text.GetLength() >= kToolTipTextSize)
        text = text.Left(kToolTipTextSize - 1);
    if (text != m_toolTipText) {
        m_toolTipText = text;
        m_toolTip->UpdateTipText(m_toolTipText, this);
    }
    if (m_toolTipText.IsEmpty()) {
        m_toolTip->TrackActivate(FALSE, this);
        return;
    }
    m_toolTip->TrackActivate(TRUE, this);
    if (m_toolTipTracking)
        OSPTrackToolTip(m_toolTip.get(), screen.x, screen.y);
    else
        OSPPositionToolTip(m_toolTip.get(), nullptr, FALSE, screen.x, screen.y, m_toolTipText);
}

void COLPLayoutView::OnMouseLeave()
{
    // The tip is only hidden, so it can be shown again without being created anew.
    if (m_toolTip)
        m_toolTip->TrackActivate(FALSE, this);
    m_mouseTracker.Reset();
    Invalidate(TRUE);
}
