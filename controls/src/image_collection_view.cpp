// The collection's layout, painting, mouse and dragging.
#include <algorithm>

#include "controls/image_collection.h"
#include "controls/offscreen_dc.h"
#include "image_collection_fonts.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/system_metrics.h"
#include "utility/scoped_lock.h"
#include "utility_ui/text_measure.h"

namespace {

constexpr UINT kMouseEnter = 0x2A4;

}  // namespace

// Gives the entries their cells from the grid for the current count. It runs on demand: size, move
// and reorder handlers just clear layoutValid, and the next paint or button press that finds it
// cleared calls this first. The entries' fonts are reset in the same pass, because a font fitted
// to the old cell need not suit the new one.
void COCTRLPImageCollection::Layout()
{
    gridLayout.LayoutInWindow(this, GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        COCTRLPImageCollectionEntry* entry = entries[static_cast<size_t>(i)].get();
        entry->cellRect = gridLayout.GetCell(i);
        entry->ResetFonts();
    }
    layoutValid = TRUE;
}

// Searches in list order and returns the first entry whose cell holds the client point, or null
// with index -1. It reads the cells of the last Layout, so a caller that may run after a change
// checks layoutValid first. PtInRect leaves out the right and bottom edges: a cell from 0 to 100
// holds x = 99 but not x = 100, which belongs to the neighbour.
COCTRLPImageCollectionEntry* COCTRLPImageCollection::HitTest(int x, int y, int* index) const
{
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i]->cellRect.PtInRect(CPoint(x, y))) {
            if (index != nullptr)
                *index = static_cast<int>(i);
            return entries[i].get();
        }
    }
    if (index != nullptr)
        *index = -1;
    return nullptr;
}

BOOL COCTRLPImageCollection::IsPointInEntry(int x, int y, const COCTRLPImageCollectionEntry* entry) const
{
    return entry != nullptr && entry->cellRect.PtInRect(CPoint(x, y));
}

COCTRLPImageCollectionEntry* COCTRLPImageCollection::GetEntryUnderCursor()
{
    if (!GetSafeHwnd())
        return nullptr;
    // GetMessagePos gives the cursor position at the time of the last message, not the present
    // one. The casts to SHORT keep the sign for monitors left of or above the primary one: a low
    // word of 0xFFF6 becomes -10, not 65526.
    const DWORD position = GetMessagePos();
    CPoint point(static_cast<SHORT>(LOWORD(position)), static_cast<SHORT>(HIWORD(position)));
    ScreenToClient(&point);
    if (!layoutValid)
        Layout();
    return HitTest(point.x, point.y, nullptr);
}

// Turns a client point into the coordinates used for the own drag image: client coordinates while
// dragInsideWindow is set, screen coordinates otherwise. DragEnter and DragMove both get their
// point from here, so the image does not jump between them.
void COCTRLPImageCollection::GetDragPoint(CPoint* point, int x, int y) const
{
    if (point == nullptr)
        return;
    *point = CPoint(x, y);
    if (!dragInsideWindow)
        ClientToScreen(point);
}

void COCTRLPImageCollection::PaintBuffered(CDC* dc)
{
    if (dc == nullptr)
        return;
    CRect clip;
    const int kind = dc->GetClipBox(clip);
    // An empty or failed clip box means there is nothing to paint, so no buffer is built.
    if (kind == NULLREGION || kind == RGN_ERROR || clip.IsRectEmpty())
        return;
    COCTRLPOffscreenDC offscreen(dc, this);
    if (!offscreen.IsReady())
        return;
    // The buffer and Draw get the same clip, so the part that is copied back is also the part that
    // was drawn.
    offscreen.CopyBackOnly(clip);
    Draw(offscreen.Memory(), &clip);
}

void COCTRLPImageCollection::Draw(CDC* dc, const CRect* clip)
{
    // The lock is held for the whole paint. The early return below comes before PauseAnimation, so
    // a pause is matched by the ResumeAnimation at the end.
    COSPCriticalSectionLock lock(&paintLock);
    if (dc == nullptr || !GetSafeHwnd() || (clip != nullptr && clip->IsRectEmpty()))
        return;
    PauseAnimation();
    if (!layoutValid)
        Layout();
    CRect area;
    if (clip != nullptr)
        area = *clip;
    else
        GetClientRect(area);
    // The background goes first since the entries are drawn over it. Without a clip the area is
    // the whole client rectangle.
    background.Draw(this, dc, area);
    if (entries.empty()) {
        DrawEmptyText(dc);
    } else {
        for (const auto& entry : entries) {
            CRect shown;
            // Entries whose cells do not touch the area are skipped, so an animation tick that
            // invalidates one cell does not redraw the whole collection.
            if (shown.IntersectRect(entry->cellRect, area))
                entry->Draw(dc, animationInterval, animationCycle, useReducedCopies, reducedSize);
        }
    }
    ResumeAnimation();
}

void COCTRLPImageCollection::DrawEmptyText(CDC* dc)
{
    CRect rect;
    GetClientRect(rect);
    if (!showEmptyText || dc == nullptr || rect.IsRectEmpty())
        return;
    rect.DeflateRect(10, 10);
    // The size limit of 200 is in tenths of a point, so the text grows to 20 points at most. In a
    // client area of 300 by 200 it has 280 by 180 pixels to fill.
    std::unique_ptr<CFont> font = OCTRLPFitCollectionFont(dc, rect, emptyText, 200, TRUE);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc->SetTextColor(IsWindowEnabled() ? captionColor : GetSysColor(COLOR_BTNFACE));
    OSPDrawTextAligned(dc, font.get(), rect, emptyText, TRUE, TRUE);
    dc->SetTextColor(oldColor);
    dc->SetBkMode(oldMode);
}

void COCTRLPImageCollection::OnPaint()
{
    CPaintDC dc(this);
    PaintBuffered(&dc);
}

// The whole client area is painted from the buffer: there is nothing to erase.
BOOL COCTRLPImageCollection::OnEraseBkgnd(CDC*) { return TRUE; }

void COCTRLPImageCollection::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    layoutValid = FALSE;
    Repaint();
}

void COCTRLPImageCollection::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    layoutValid = FALSE;
    Repaint();
}

void COCTRLPImageCollection::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    Repaint();
}

void COCTRLPImageCollection::OnTimer(UINT_PTR id)
{
    if (animationTimer.IsTimerID(id)) {
        for (const auto& entry : entries) {
            // Just the cells of sequences are invalidated. Without RDW_UPDATENOW the painting
            // waits for the next WM_PAINT, so ticks that come faster than the painting merge into
            // one.
            if (entry->IsSequence())
                RedrawWindow(entry->cellRect, nullptr, RDW_INVALIDATE);
        }
    }
    CWnd::OnTimer(id);
}

LRESULT COCTRLPImageCollection::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMouseEnter) {
        Repaint();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void COCTRLPImageCollection::OnMouseLeave()
{
    mouseTracker.Reset();
    Repaint();
    CWnd::OnMouseLeave();
}

// A press only records the entry and its index. Whether it becomes a drag is decided in
// OnMouseMove, and a click is recognised in OnLButtonUp. The capture keeps moves and the release
// coming when the pointer leaves the window.
void COCTRLPImageCollection::OnLButtonDown(UINT flags, CPoint point)
{
    if (!layoutValid)
        Layout();
    leftButtonDown = TRUE;
    leftPressPoint = point;
    pressedEntry = HitTest(point.x, point.y, &pressedIndex);
    dragging = FALSE;
    SetCapture();
    CWnd::OnLButtonDown(flags, point);
}

void COCTRLPImageCollection::OnMouseMove(UINT flags, CPoint point)
{
    if (!leftButtonDown) {
        if (!rightButtonDown)
            mouseTracker.OnMouseMove(this, flags, point);
        CWnd::OnMouseMove(flags, point);
        return;
    }
    if (dragging) {
        if (dragMoveCallback != nullptr) {
            dragMoveCallback(point.x, point.y, pressedEntry, dragContext);
        } else if (dragImage) {
            CPoint at;
            GetDragPoint(&at, point.x, point.y);
            COSPImageList::DragMove(at);
        }
    } else if (pressedEntry != nullptr && !IsPointInEntry(point.x, point.y, pressedEntry) &&
               pressedEntry->HasImage()) {
        dragging = TRUE;
        // A begin callback takes over the drag display entirely; the collection then makes no drag
        // image of its own.
        if (beginDragCallback != nullptr) {
            beginDragCallback(point.x, point.y, pressedEntry, dragContext);
        } else {
            EndOwnDragImage();
            CPoint hotSpot;
            dragImage.reset(pressedEntry->CreateDragImage(&hotSpot));
            if (dragImage && dragImage->BeginDrag(0, hotSpot)) {
                CPoint at;
                GetDragPoint(&at, point.x, point.y);
                COSPImageList::DragEnter(DragLockWindow(), at);
            } else {
                // Without an image nothing follows the pointer, but dragging stays TRUE and the
                // release is still handled as a drop.
                dragImage.reset();
            }
        }
    }
    CWnd::OnMouseMove(flags, point);
}

// Undoes the drag start in reverse: leave the window given to DragEnter, end the drag, then free
// the image. With no image it does nothing, so it can be called before a new drag as well as after
// one.
void COCTRLPImageCollection::EndOwnDragImage()
{
    if (!dragImage)
        return;
    COSPImageList::DragLeave(DragLockWindow());
    COSPImageList::EndDrag();
    dragImage.reset();
}

void COCTRLPImageCollection::OnLButtonUp(UINT flags, CPoint point)
{
    if (!leftButtonDown) {
        CWnd::OnLButtonUp(flags, point);
        return;
    }
    leftButtonDown = FALSE;
    if (GetCapture() == this)
        ReleaseCapture();
    if (!layoutValid)
        Layout();
    int targetIndex = -1;
    COCTRLPImageCollectionEntry* target = HitTest(point.x, point.y, &targetIndex);
    // The flag is copied and cleared before any callback runs, so code called from here already
    // sees the drag as finished.
    const BOOL wasDragging = dragging;
    dragging = FALSE;
    if (wasDragging && dropCallback != nullptr) {
        // Released on its own entry, a drag also selects it before the callback hears of the drop.
        if (target != nullptr && target == pressedEntry)
            Select(targetIndex, TRUE);
        dropCallback(point.x, point.y, pressedEntry, target, dragContext);
        Repaint();
    } else if (wasDragging) {
        EndOwnDragImage();
        // A registered drop window under the pointer takes precedence over moving the entry within
        // the collection.
        const HWND dropWindow = dropTargets.FindWindowAtClientPoint(m_hWnd, point.x, point.y);
        if (dropWindow != nullptr && pressedEntry != nullptr) {
            NotifyDropped(pressedIndex, dropWindow);
        } else if (target == nullptr) {
            return;  // released over no entry: nothing at all
        } else if (target == pressedEntry) {
            Select(targetIndex, TRUE);
        } else if (pressedEntry != nullptr && pressedIndex >= 0 && pressedIndex < GetCount()) {
            // The moved entry ends at the index the target had. In A B C D, dragging B (1) onto D
            // (3) leaves A C D after the erase and gives A C D B; dragging D onto B gives A D B C.
            // Only the owning pointer moves, so raw pointers to the entry stay valid.
            std::unique_ptr<COCTRLPImageCollectionEntry> moved = std::move(entries[static_cast<size_t>(pressedIndex)]);
            entries.erase(entries.begin() + pressedIndex);
            const int at = std::min(targetIndex, GetCount());
            entries.insert(entries.begin() + at, std::move(moved));
            NotifyMoved(pressedIndex, targetIndex);
            layoutValid = FALSE;
            Repaint();
        }
    } else if (target != nullptr && target == pressedEntry) {
        Select(targetIndex, TRUE);
    }
    // Selection and notification run code outside this class that may destroy the window, so the
    // base class is called only while there still is one.
    if (GetSafeHwnd())
        CWnd::OnLButtonUp(flags, point);
}

void COCTRLPImageCollection::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (!layoutValid)
        Layout();
    int index = -1;
    if (HitTest(point.x, point.y, &index) != nullptr)
        NotifyDoubleClick(index);
    if (GetSafeHwnd())
        CWnd::OnLButtonDblClk(flags, point);
}

void COCTRLPImageCollection::OnRButtonDown(UINT flags, CPoint point)
{
    if (!layoutValid)
        Layout();
    rightButtonDown = TRUE;
    rightPressPoint = point;
    rightPressedEntry = HitTest(point.x, point.y, &rightPressedIndex);
    dragging = FALSE;
    SetCapture();
    CWnd::OnRButtonDown(flags, point);
}

void COCTRLPImageCollection::OnRButtonUp(UINT flags, CPoint point)
{
    if (!rightButtonDown) {
        CWnd::OnRButtonUp(flags, point);
        return;
    }
    rightButtonDown = FALSE;
    if (GetCapture() == this)
        ReleaseCapture();
    int index = -1;
    COCTRLPImageCollectionEntry* entry = HitTest(point.x, point.y, &index);
    // A right click needs press and release on the same entry, compared by pointer. The index
    // passed on is the one found at the release.
    if (entry != nullptr && entry == rightPressedEntry)
        NotifyRightClick(index);
    if (!GetSafeHwnd())
        return;
    // OnMouseMove holds the tracker back while the right button is down, so it gets the release
    // position here.
    mouseTracker.OnMouseMove(this, flags, point);
    CWnd::OnRButtonUp(flags, point);
}
