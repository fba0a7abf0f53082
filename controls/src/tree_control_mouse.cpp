// The tree's hit testing, mouse handling and column menu. The tree has no
// keyboard handling of its own.
#include <algorithm>

#include "controls/tree_control.h"
#include "platform/ui/cursor.h"

namespace {
constexpr int kBorderZone = 7;  // pixels either side of a column border that start a resize
constexpr UINT kColumnZeroEntry = 0x1000;  // the column menu's caption entry: outside the handled ids
}  // namespace

// ---------------------------------------------------------------- hit test

HTREEITEM COCTRLPTreeCtrl::HitTest(int x, int y, tagOCTRLPTreeHitInfo* hit)
{
    // The walk below adds up row heights, so the layout has to be current first.
    EnsureLayout();
    // Starts at the scrolled position of the first row: with scrollY 40 and rows of 20, y = 5
    // lands in the third row, which spans 0 to 20.
    int top = -scrollY;
    COCTRLPTreeItem* found = nullptr;
    for (COCTRLPTreeItem* item = root.nextDisplay; item != nullptr; item = NextShown(item)) {
        if (y >= top && y < top + item->rowHeight) {
            // A point right of the row's width hits nothing. The walk still ends here, since no
            // other row can contain this y.
            if (x >= 0 && x + scrollX < GetRowWidth(item))
                found = item;
            break;
        }
        top += item->rowHeight;
        if (top > y)
            break;
    }
    if (found == nullptr)
        return nullptr;
    // Callers that only want the row pass null and save the text measuring below.
    if (hit == nullptr)
        return found->handle;
    // A row under columns may so far have only its height, so its rectangles are brought up to
    // date before they are tested.
    MeasureItem(found);
    // The same coordinates PlaceRow uses: x in the content with scrolling undone, y from the row's
    // top.
    const CPoint at(x + scrollX, y - top);
    int zone = OCTRLP_TREE_HIT_ROW, column = 0;
    COCTRLPTreeItem* governing = GoverningCellRow(found);
    if (!found->IsCellRow()) {
        const int firstEnd = governing ? governing->firstColumnWidth : found->width;
        if (at.x < firstEnd) {
            // PlaceRow gives a button rectangle to rows without children as well, so the child has
            // to be tested here.
            if ((styles & OCTRLP_TVS_HASBUTTONS) && found->firstChild && found->buttonRect.PtInRect(at))
                zone = OCTRLP_TREE_HIT_BUTTON;
            else if ((styles & OCTRLP_TVS_CHECKBOXES) && found->checkRect.PtInRect(at))
                zone = OCTRLP_TREE_HIT_CHECK;
            else if (found->HasImage() && found->imageRect.PtInRect(at))
                zone = OCTRLP_TREE_HIT_IMAGE;
            else if (found->labelRect.PtInRect(at))
                zone = OCTRLP_TREE_HIT_LABEL;
        } else if (governing) {
            // Column edges come from the governing row, as this row's own cells do not set them.
            // With a first column of 100 and shown columns of 80 and 60, x = 190 falls in the
            // column from 180 to 240.
            int left = firstEnd;
            for (COCTRLPTreeSubItem* columnCell = governing->firstCell; columnCell; columnCell = columnCell->next) {
                if (!(columnCell->state & OCTRLP_TREE_CELL_SHOWN))
                    continue;
                const int right = left + columnCell->width;
                if (at.x >= left && at.x < right) {
                    // Set even when the row has no cell there; the hit is then on the row, but in
                    // this column.
                    column = columnCell->column;
                    if (COCTRLPTreeSubItem* cell = found->FindCell(column)) {
                        CRect text = cell->textRect;
                        text.OffsetRect(left, 0);
                        if (text.PtInRect(at))
                            zone = OCTRLP_TREE_HIT_LABEL;
                    }
                    break;
                }
                left = right;
            }
        }
    } else {
        // Left of the offset a cell row reports a plain row hit in column 0.
        const int offset = GetContentOffset(found);
        const int firstEnd = found->firstColumnWidth;
        if (at.x >= offset && at.x < firstEnd) {
            // With a first column of 100, x from 93 to 99 is its right border, and 100 to 106 is
            // the left border of the next shown column. OnItemHit makes both resize the first
            // column.
            if (at.x >= firstEnd - kBorderZone)
                zone = OCTRLP_TREE_HIT_RIGHT_BORDER;
            else if (found->labelRect.PtInRect(at))
                zone = OCTRLP_TREE_HIT_LABEL;
        } else if (at.x >= firstEnd) {
            int left = firstEnd;
            for (COCTRLPTreeSubItem* cell = found->firstCell; cell != nullptr; cell = cell->next) {
                if (!(cell->state & OCTRLP_TREE_CELL_SHOWN))
                    continue;
                const int right = left + cell->width;
                if (at.x >= left && at.x < right) {
                    column = cell->column;
                    CRect text = cell->textRect;
                    text.OffsetRect(left, 0);
                    // The left border is tested first, so it wins in a column narrower than both
                    // zones: at a width of 10, positions 0 to 6 are left border and 7 to 9 right
                    // border.
                    if (at.x < left + kBorderZone)
                        zone = OCTRLP_TREE_HIT_LEFT_BORDER;
                    else if (at.x >= right - kBorderZone)
                        zone = OCTRLP_TREE_HIT_RIGHT_BORDER;
                    else if (text.PtInRect(at))
                        zone = OCTRLP_TREE_HIT_LABEL;
                    break;
                }
                left = right;
            }
        }
    }
    hit->zone = zone;
    hit->reserved = 0;
    hit->column = column;
    hit->left = -scrollX;
    // In client coordinates; the rectangle covers the first column of a cell row or the own width
    // of another row, not the column that was hit.
    hit->right = hit->left + (found->IsCellRow() ? found->firstColumnWidth : found->width);
    hit->top = top;
    hit->bottom = top + found->rowHeight;
    hit->reserved2 = 0;
    return found->handle;
}

// Returns TRUE only when the press should go on to change the selection. Borders, buttons, check
// boxes and sorting use the press up and return FALSE.
BOOL COCTRLPTreeCtrl::OnItemHit(COCTRLPTreeItem* item, tagOCTRLPTreeHitInfo* hit)
{
    if (item == nullptr || hit == nullptr)
        return FALSE;
    switch (hit->zone) {
    case OCTRLP_TREE_HIT_LEFT_BORDER: {
        // The border belongs to the shown column on its left.
        int previous = 0;
        // Hidden columns are passed over: if column 2 is hidden, the left border of column 3
        // resizes column 1. With no shown cell before it, the first column, 0, is taken.
        for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr && cell->column != hit->column;
             cell = cell->next)
            if (cell->state & OCTRLP_TREE_CELL_SHOWN)
                previous = cell->column;
        // OnMouseMove resizes for as long as this is set, and OnLButtonUp ends it.
        resizing = true;
        resizeColumn = previous;
        resizeRow = item;
        ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return FALSE;
    }
    case OCTRLP_TREE_HIT_RIGHT_BORDER:
        resizing = true;
        resizeColumn = hit->column;
        resizeRow = item;
        ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        return FALSE;
    case OCTRLP_TREE_HIT_BUTTON:
        if (item->IsExpanded())
            Collapse(item->handle, FALSE);
        else
            Expand(item->handle, FALSE);
        return FALSE;
    case OCTRLP_TREE_HIT_CHECK:
        SetCheck(item->handle, !(item->state & OCTRLP_TREE_STATE_CHECKED),
                 (styles & OCTRLP_TVS_RECURSIVECHECK) != 0);
        return FALSE;
    default:
        break;
    }
    if (item->IsSortable()) {
        const int column = hit->column;
        // The first press on a column sorts ascending, the next on the same column descending,
        // then ascending again. Another column starts with ascending. This must be read before
        // sortColumn and sortDirection are overwritten below.
        const bool descending =
            item->sortColumn == column && item->sortDirection == OCTRLP_TREE_SORT_ASCENDING;
        // All marks are cleared before one is set, so that a single column carries the glyph.
        // Column 0 has no cell object, so its mark is kept in the row itself.
        item->sortMarked = false;
        for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next)
            cell->state &= ~OCTRLP_TREE_CELL_SORTMARK;
        if (column == 0)
            item->sortMarked = true;
        else if (COCTRLPTreeSubItem* cell = item->FindCell(column))
            cell->state |= OCTRLP_TREE_CELL_SORTMARK;
        item->sortDirection = descending ? OCTRLP_TREE_SORT_DESCENDING : OCTRLP_TREE_SORT_ASCENDING;
        item->sortColumn = column;
        // The rows sorted are the children of the cell row's parent, that is, its siblings; the
        // root is named by TVI_ROOT.
        SortChildren(item->parent == &root ? TVI_ROOT : item->parent->handle, !descending, column, nullptr);
        Redraw(FALSE);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- mouse

void COCTRLPTreeCtrl::GiveBackCapture()
{
    // With no window noted, the pointer is null and the tree only releases the capture if it holds
    // it itself. As the handle is cleared, a second call does not hand the capture over again.
    CWnd* previous = CWnd::FromHandle(previousCapture);
    previousCapture = nullptr;
    if (previous != nullptr && previous != this)
        previous->SetCapture();
    else if (CWnd::GetCapture() == this)
        ReleaseCapture();
}

void COCTRLPTreeCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    (linked ? static_cast<CWnd*>(linked) : this)->SetFocus();
    CWnd* had = CWnd::GetCapture();
    // Notes who had the capture so that GiveBackCapture can return it. It must be read before
    // SetCapture, which takes it away.
    previousCapture = had && had != this ? had->GetSafeHwnd() : nullptr;
    SetCapture();
    // lastPoint is where a column resize measures its first step from.
    pressPoint = lastPoint = point;
    tagOCTRLPTreeHitInfo hit;
    COCTRLPTreeItem* item = Find(HitTest(point.x, point.y, &hit));
    lastHit = hit;
    if (item != nullptr) {
        // Set before OnItemHit and ChangeSelection, so that the test before the notification can
        // tell whether the row survived them.
        pressed = item;
        const bool ctrl = (flags & MK_CONTROL) != 0, shift = (flags & MK_SHIFT) != 0;
        // Ctrl alone toggles on the release, so that a press can start a drag.
        if (OnItemHit(item, &hit) && !(ctrl && !shift))
            ChangeSelection(item, (styles & OCTRLP_TVS_RANGEREPLACES) || !ctrl, shift);
        // The row may be gone when the parent's handlers ran.
        if (pressed != nullptr)
            Notify(OCTRLP_TVN_PRESSED, pressed->handle);
    } else {
        // A press beside the rows drops the pressed row and the anchor but does not touch the
        // selection.
        pressed = nullptr;
        anchor = nullptr;
    }
    Redraw(FALSE);
}

void COCTRLPTreeCtrl::OnLButtonUp(UINT flags, CPoint point)
{
    // Completes the Ctrl press that OnLButtonDown left open, and only if the button comes up over
    // the same row. An unselected row is added to the selection and a selected one is taken out.
    if ((flags & MK_CONTROL) && pressed != nullptr && Find(HitTest(point.x, point.y, nullptr)) == pressed) {
        if (!pressed->IsSelected() || (flags & MK_SHIFT))
            ChangeSelection(pressed, FALSE, FALSE);
        else
            SelectItem(pressed, false);
    }
    // Tested again, because the selection change above may have run handlers that removed the row.
    if (pressed != nullptr)
        Notify(OCTRLP_TVN_RELEASED, pressed->handle);
    resizing = false;
    resizeColumn = OCTRLP_TREE_NO_COLUMN;
    resizeRow = nullptr;
    Redraw(FALSE);
    GiveBackCapture();
}

void COCTRLPTreeCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    SetFocus();
    pressPoint = point;
    // Windows sends the double click in place of a second press, so pressed is still the row of
    // the first press and no new hit test is made.
    if (pressed != nullptr) {
        COCTRLPTreeItem* item = pressed;
        if (item->IsExpanded())
            Collapse(item->handle, FALSE);
        else
            Expand(item->handle, FALSE);
        Notify(OCTRLP_TVN_DBLCLK, item->handle);
    }
    Redraw(FALSE);
}

void COCTRLPTreeCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    // ShowColumnMenu opens the menu at this point, so it has to be stored before the call below.
    pressPoint = point;
    tagOCTRLPTreeHitInfo hit;
    // Kept after this handler ends: OnColumnMenuCommand looks up the chosen column in this row.
    pressed = Find(HitTest(point.x, point.y, &hit));
    lastHit = hit;
    if (pressed != nullptr) {
        if (pressed->IsCellRow())
            ShowColumnMenu(pressed);
        else
            Notify(OCTRLP_TVN_RCLICK, pressed->handle);
    }
    CWnd::OnRButtonDown(flags, point);
}

void COCTRLPTreeCtrl::OnRButtonUp(UINT flags, CPoint point)
{
    GiveBackCapture();
    CWnd::OnRButtonUp(flags, point);
}

void COCTRLPTreeCtrl::OnRButtonDblClk(UINT flags, CPoint point)
{
    pressPoint = point;
    CWnd::OnRButtonDblClk(flags, point);
}

void COCTRLPTreeCtrl::OnMouseMove(UINT flags, CPoint point)
{
    if (resizing && resizeRow != nullptr) {
        const int current = resizeColumn == 0 ? resizeRow->firstColumnWidth
                            : resizeRow->FindCell(resizeColumn) ? resizeRow->FindCell(resizeColumn)->width
                                                                : 0;
        // Each move adds its own step to the current width: from 100, a move from x = 200 to 205
        // gives 105. That needs lastPoint to be updated on each move, and only after this line.
        const int width = point.x + current - lastPoint.x;
        // The first column of a nested cell row also contains the indent, so it must keep more
        // than 11 beyond it: with an offset of 34 the smallest width accepted is 46. Other columns
        // are passed on without this limit.
        const bool nestedFirst = resizeColumn == 0 && resizeRow->level > 0;
        if (!nestedFirst || width - GetContentOffset(resizeRow) > 11)
            SetColumnWidth(resizeRow->handle, resizeColumn, width);
    } else {
        tagOCTRLPTreeHitInfo hit;
        COCTRLPTreeItem* item = Find(HitTest(point.x, point.y, &hit));
        lastHit = hit;
        COCTRLPTreeItem* previousHot = hot;
        // The old row loses its mark before hot moves on, so two rows are not drawn hot together.
        if (hot != nullptr)
            hot->state &= ~OCTRLP_TREE_STATE_HOT;
        hot = item;
        if (item != nullptr && (hit.zone == OCTRLP_TREE_HIT_LEFT_BORDER || hit.zone == OCTRLP_TREE_HIT_RIGHT_BORDER) &&
            item->IsCellRow())
            ::SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
        else
            ::SetCursor(nullptr);
        if ((styles & OCTRLP_TVS_HOTTRACK) && item != nullptr && !item->IsCellRow())
            item->state |= OCTRLP_TREE_STATE_HOT;
        // Repaints only when the pointer reaches another row, not on each move within one.
        if ((styles & OCTRLP_TVS_HOTTRACK) && previousHot != hot)
            Invalidate(FALSE);
    }
    lastPoint = point;
    ShowToolTipAgain();
    CWnd::OnMouseMove(flags, point);
}

// ---------------------------------------------------------------- column menu

void COCTRLPTreeCtrl::ShowColumnMenu(COCTRLPTreeItem* cellNode)
{
    if (cellNode == nullptr || !cellNode->IsCellRow())
        return;
    // The menu of the last call is destroyed first, since the same object is about to get a new
    // handle.
    columnMenu.DestroyMenu();
    if (!columnMenu.CreatePopupMenu())
        return;
    // Shown checked but greyed, as the first column cannot be hidden.
    columnMenu.AppendMenu(MF_STRING | MF_GRAYED | MF_DISABLED | MF_CHECKED, kColumnZeroEntry, cellNode->text);
    // Ids go by position, and hidden columns take one too: the third cell gets
    // OCTRLP_TREE_MENU_FIRST + 2. OnColumnMenuCommand counts back the same way, so both walks must
    // visit the same cells in the same order. Cells past the last id get no entry.
    UINT id = OCTRLP_TREE_MENU_FIRST;
    for (COCTRLPTreeSubItem* cell = cellNode->firstCell; cell != nullptr && id <= OCTRLP_TREE_MENU_LAST;
         cell = cell->next, ++id)
        columnMenu.AppendMenu(MF_STRING | ((cell->state & OCTRLP_TREE_CELL_SHOWN) ? MF_CHECKED : MF_UNCHECKED), id,
                              cell->text);
    // The point is in client coordinates, while TrackPopupMenu wants screen ones.
    CPoint at = pressPoint;
    ClientToScreen(&at);
    // The choice does not come back from this call but as a command message to this window, which
    // OnCommand picks up.
    columnMenu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
}

BOOL COCTRLPTreeCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Commands outside the menu's ids go on to the base class.
    if (id >= OCTRLP_TREE_MENU_FIRST && id <= OCTRLP_TREE_MENU_LAST) {
        OnColumnMenuCommand(id);
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void COCTRLPTreeCtrl::OnColumnMenuCommand(UINT id)
{
    if (pressed == nullptr || id < OCTRLP_TREE_MENU_FIRST)
        return;
    COCTRLPTreeSubItem* cell = pressed->firstCell;
    for (UINT position = OCTRLP_TREE_MENU_FIRST; cell != nullptr && position < id; ++position)
        cell = cell->next;
    // An id beyond the row's last cell changes nothing.
    if (cell == nullptr)
        return;
    if (cell->owner && cell->owner->IsCellRow())
        cell->state ^= OCTRLP_TREE_CELL_SHOWN;
    Notify(OCTRLP_TVN_COLUMNSHOWN, pressed->handle);
    // Hiding or showing a column changes the width of each row it governs, so the layout is redone
    // before the redraw.
    RecalcLayout();
    Redraw(TRUE);
    if (linked)
        linked->Redraw(TRUE);
}
