// A thumbnail cell's mouse: clicks, right clicks and hovering reported to
// the strip, and dragging the entry's picture onto a registered window.
#include "imaging_ui/thumbnail_button.h"
#include "imaging_ui/thumbnail_ctrl.h"
#include "utility_ui/image_list.h"

void COIPThumbnailButton::OnLButtonDown(UINT flags, CPoint point)
{
    // An empty cell sets no flag and takes no capture, so the matching button-up also returns at
    // once.
    if (!Entry())
        return;
    leftButtonDown = TRUE;
    dragging = FALSE;
    // The capture keeps moves coming once the pointer has left the cell, which is the very thing
    // that starts a drag.
    SetCapture();
    CButton::OnLButtonDown(flags, point);
}

void COIPThumbnailButton::OnMouseMove(UINT flags, CPoint point)
{
    COIPThumbnailCtrlEntry* entry = Entry();
    if (!entry || !m_owner)
        return;
    CPoint screen = point;
    // The drag picture is shown with a null window, so its positions have to be in screen
    // coordinates.
    ClientToScreen(&screen);
    if (leftButtonDown && dragging) {
        COSPImageList::DragMove(screen);
        return;
    }
    // Leaving the cell with the button down starts the drag; moves inside the cell still count
    // towards a click. Text-only entries have no picture to drag.
    if (leftButtonDown && m_owner->IsDragEnabled() && IsOutside(point) && !entry->textOnly) {
        if (!entry->loaded && !m_owner->QueuesLoading())
            entry->Load(0);
        // Set before the picture is made, so the drag goes on and can be dropped even if
        // CreateDragImage returns null.
        dragging = TRUE;
        m_dragImage.reset();
        POINT hotSpot{0, 0};
        m_dragImage.reset(entry->CreateDragImage(&hotSpot));
        if (m_dragImage) {
            m_dragImage->BeginDrag(0, CPoint(hotSpot));
            COSPImageList::DragEnter(nullptr, screen);
        }
        return;
    }
    // Hovering is reported only with both buttons up, so a press or drag across the strip does not
    // trigger it.
    if (!leftButtonDown && !rightButtonDown) {
        m_mouseTracker.OnMouseMove(this, flags, point);
        m_owner->OnCellHover(entryIndex);
    }
    CButton::OnMouseMove(flags, point);
}

void COIPThumbnailButton::EndDrag()
{
    dragging = FALSE;
    if (m_dragImage) {
        COSPImageList::DragLeave(nullptr);
        COSPImageList::EndDrag();
    }
    // The picture is released only after the image list has stopped using it.
    m_dragImage.reset();
}

void COIPThumbnailButton::OnLButtonUp(UINT flags, CPoint point)
{
    // Ignores a release whose press did not start on this cell. A set flag also means that the
    // press found an entry, and so an owner.
    if (!leftButtonDown)
        return;
    leftButtonDown = FALSE;
    if (GetCapture() == this)
        ReleaseCapture();
    if (dragging) {
        EndDrag();
        CPoint screen = point;
        ClientToScreen(&screen);
        const HWND target = m_owner->dropTargets().FindWindowAt(screen.x, screen.y);
        // Set before the drop is reported, so that the strip can already read the target in
        // OnCellDropped. A null target is passed on too and replaces the one from an earlier drag.
        m_owner->SetDropWindow(target);
        if (target)
            m_owner->OnCellDropped(entryIndex);
    } else if (!IsOutside(point)) {
        // A press counts as a click only when it is released inside the cell and no drag took
        // place.
        m_owner->OnCellClicked(entryIndex);
    }
    CButton::OnLButtonUp(flags, point);
}

void COIPThumbnailButton::OnLButtonDblClk(UINT flags, CPoint point)
{
    if (!Entry())
        return;
    if (m_owner) {
        m_owner->OnCellDoubleClicked(entryIndex);
        CButton::OnLButtonDblClk(flags, point);
        Invalidate(FALSE);
    }
}

void COIPThumbnailButton::OnRButtonDown(UINT flags, CPoint point)
{
    if (!Entry())
        return;
    rightButtonDown = TRUE;
    dragging = FALSE;
    SetCapture();
    CButton::OnRButtonDown(flags, point);
}

void COIPThumbnailButton::OnRButtonUp(UINT flags, CPoint point)
{
    if (!rightButtonDown)
        return;
    rightButtonDown = FALSE;
    if (GetCapture() == this)
        ReleaseCapture();
    if (!IsOutside(point))
        m_owner->OnCellRightClicked(entryIndex, point.x + cellLeft, point.y + cellTop);
    CButton::OnRButtonUp(flags, point);
}

BOOL COIPThumbnailButton::OnEraseBkgnd(CDC*)
{
    // The cell is never erased: every paint draws all of it through the
    // off-screen bitmap. (Invalidating here, inside the paint that sent
    // the erase, would only ask for the same paint again, without end.)
    return TRUE;
}

void COIPThumbnailButton::OnMouseLeave()
{
    // DrawFrame asks the tracker whether the pointer is over the cell, so it is reset before the
    // repaint that removes the hover look.
    m_mouseTracker.Reset();
    Invalidate(FALSE);
}
