// The tree's navigation by handle, selection, expansion and the update
// nesting that holds layout and painting back.
#include "controls/tree_control.h"

// ---------------------------------------------------------------- navigation

HTREEITEM COCTRLPTreeCtrl::GetParentItem(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || item == &root)
        return nullptr;
    return item->parent->handle;
}

int COCTRLPTreeCtrl::GetItemLevel(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || item == &root)
        return 0;
    return item->level;
}

BOOL COCTRLPTreeCtrl::IsDescendantOf(HTREEITEM node, HTREEITEM ancestor, int* distance)
{
    COCTRLPTreeItem* item = Find(node);
    COCTRLPTreeItem* up = Find(ancestor);
    if (item == nullptr || up == nullptr || item == &root)
        return FALSE;
    int steps = 0;
    for (COCTRLPTreeItem* at = item->parent; at != nullptr; at = at->parent) {
        ++steps;
        if (at == up) {
            if (distance)
                *distance = steps;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL COCTRLPTreeCtrl::ItemHasChildren(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    return item != nullptr && item->firstChild != nullptr;
}

BOOL COCTRLPTreeCtrl::IsCellItem(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    return item != nullptr && item->IsCellRow();
}

HTREEITEM COCTRLPTreeCtrl::GetChildItem(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr)
        return nullptr;
    COCTRLPTreeItem* child = item->firstChild;
    if (child && child->IsCellRow())
        child = child->nextSibling;
    return child ? child->handle : nullptr;
}

HTREEITEM COCTRLPTreeCtrl::GetNextSiblingItem(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    return item && item->nextSibling ? item->nextSibling->handle : nullptr;
}

int COCTRLPTreeCtrl::GetChildCount(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr)
        return -1;
    int children = 0;
    for (COCTRLPTreeItem* child = item->firstChild; child != nullptr; child = child->nextSibling)
        ++children;
    return children;
}

HTREEITEM COCTRLPTreeCtrl::GetFollowingItem(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    return item && item->nextDisplay ? item->nextDisplay->handle : nullptr;
}

int COCTRLPTreeCtrl::GetSelectedCount()
{
    int selected = 0;
    for (COCTRLPTreeItem* row = root.nextDisplay; row != nullptr; row = row->nextDisplay)
        if (row->IsSelected())
            ++selected;
    return selected;
}

HTREEITEM COCTRLPTreeCtrl::GetFirstSelectedItem()
{
    for (COCTRLPTreeItem* row = root.nextDisplay; row != nullptr; row = row->nextDisplay)
        if (row->IsSelected() && !row->IsCellRow())
            return row->handle;
    return nullptr;
}

HTREEITEM COCTRLPTreeCtrl::GetNextSelectedItem(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || item == &root)
        return nullptr;
    for (COCTRLPTreeItem* row = item->nextDisplay; row != nullptr; row = row->nextDisplay)
        if (row->IsSelected() && !row->IsCellRow())
            return row->handle;
    return nullptr;
}

// ---------------------------------------------------------------- selection

void COCTRLPTreeCtrl::SelectItem(COCTRLPTreeItem* item, bool select)
{
    auto apply = [select](UINT& state) {
        if (select)
            state |= OCTRLP_TREE_STATE_SELECTED;
        else
            state &= ~OCTRLP_TREE_STATE_SELECTED;
    };
    apply(item->state);
    if (styles & OCTRLP_TVS_FULLROWSELECT)
        for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next)
            apply(cell->state);
}

void COCTRLPTreeCtrl::DeselectDescendants(COCTRLPTreeItem* item)
{
    // The row stays selected; what lies below it goes.
    COCTRLPTreeItem* end = item->LastDescendant()->nextDisplay;
    for (COCTRLPTreeItem* row = item->nextDisplay; row != end; row = row->nextDisplay)
        SelectItem(row, false);
}

void COCTRLPTreeCtrl::DeselectNested(COCTRLPTreeItem* item)
{
    for (COCTRLPTreeItem* child = item->firstChild; child != nullptr; child = child->nextSibling) {
        if (child->IsSelected() && !child->IsCellRow())
            DeselectDescendants(child);
        else
            DeselectNested(child);
    }
}

void COCTRLPTreeCtrl::DeselectNestedItems(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr)
        return;
    DeselectNested(item);
    Redraw(FALSE);
}

void COCTRLPTreeCtrl::ChangeSelection(COCTRLPTreeItem* item, BOOL clearOthers, BOOL range)
{
    if (clearOthers)
        for (COCTRLPTreeItem* row = root.nextDisplay; row != nullptr; row = row->nextDisplay)
            if (row->IsSelected() && !row->IsCellRow())
                SelectItem(row, false);
    if (item == nullptr || item->IsCellRow())
        return;
    if (range) {
        COCTRLPTreeItem* from = anchor ? anchor : root.nextDisplay;
        // The anchor may lie before or after the item in display order.
        bool itemFirst = false;
        for (COCTRLPTreeItem* row = item; row != nullptr; row = row->nextDisplay)
            if (row == from) {
                itemFirst = true;
                break;
            }
        COCTRLPTreeItem* start = itemFirst ? item : from;
        COCTRLPTreeItem* stop = itemFirst ? from : item;
        for (COCTRLPTreeItem* row = start; row != nullptr; row = row->nextDisplay) {
            if (!row->IsCellRow() && IsShown(row))
                SelectItem(row, true);
            if (row == stop)
                break;
        }
    } else {
        SelectItem(item, true);
        anchor = item;
    }
    Notify(OCTRLP_TVN_SELCHANGED, item->handle);
}

BOOL COCTRLPTreeCtrl::SelectOnly(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (node != nullptr && (item == nullptr || item == &root))
        return FALSE;
    ChangeSelection(item, TRUE, FALSE);
    Redraw(FALSE);
    return TRUE;
}

// ---------------------------------------------------------------- expansion

BOOL COCTRLPTreeCtrl::Expand(HTREEITEM node, BOOL recursive)
{
    COCTRLPTreeItem* item = node == nullptr ? &root : Find(node);
    if (item == nullptr || item->firstChild == nullptr)
        return FALSE;
    if ((styles & OCTRLP_TVS_SINGLEEXPAND) && lastExpanded != nullptr && lastExpanded != &root) {
        COCTRLPTreeItem* top = lastExpanded;
        while (top->parent != &root && top->parent != nullptr)
            top = top->parent;
        bool below = false;
        for (COCTRLPTreeItem* up = item->parent; up != nullptr; up = up->parent)
            if (up == top)
                below = true;
        if (!below && top->firstChild != nullptr)
            Collapse(top->handle, TRUE);
    }
    if (item != &root)
        item->state |= OCTRLP_TREE_STATE_EXPANDED;
    if (recursive)
        for (COCTRLPTreeItem* child = item->firstChild; child != nullptr; child = child->nextSibling)
            if (child->firstChild != nullptr)
                Expand(child->handle, TRUE);
    if (styles & OCTRLP_TVS_FITONEXPAND) {
        FitColumnWidths(item->handle, -1, TRUE, TRUE, FALSE);
    } else {
        RecalcLayout();
        Redraw(FALSE);
    }
    lastExpanded = item;
    Notify(OCTRLP_TVN_EXPANDED, item->handle);
    return TRUE;
}

BOOL COCTRLPTreeCtrl::Collapse(HTREEITEM node, BOOL recursive)
{
    COCTRLPTreeItem* item = node == nullptr ? &root : Find(node);
    if (item == nullptr || item->firstChild == nullptr)
        return FALSE;
    if (item != &root)
        item->state &= ~OCTRLP_TREE_STATE_EXPANDED;
    if (recursive)
        for (COCTRLPTreeItem* child = item->firstChild; child != nullptr; child = child->nextSibling)
            if (child->firstChild != nullptr)
                Collapse(child->handle, TRUE);
    RecalcLayout();
    Redraw(FALSE);
    Notify(OCTRLP_TVN_COLLAPSED, item->handle);
    return TRUE;
}

// ---------------------------------------------------------------- updates

void COCTRLPTreeCtrl::EndUpdate()
{
    if (updateCount > 0)
        --updateCount;
    if (updateCount == 0) {
        RecalcLayout();
        Redraw(TRUE);
    }
}

void COCTRLPTreeCtrl::ScheduleLayout()
{
    // Row by row a fill of tens of thousands would lay the whole tree out
    // once per row; the layout waits instead for the event loop (or for the
    // first reader that needs it) and runs once.
    if (!GetSafeHwnd()) {
        RecalcLayout();
        return;
    }
    if (updateCount > 0)
        return;  // EndUpdate lays out
    for (COCTRLPTreeCtrl* tree = this; tree != nullptr; tree = tree->linked) {
        tree->layoutPending = true;
        if (tree->linked == this)
            break;
    }
    if (!layoutPosted) {
        layoutPosted = true;
        PostMessage(kLayoutMessage);
    }
}

void COCTRLPTreeCtrl::EnsureLayout()
{
    if (partner && partner->layoutPending)
        partner->RecalcLayout();
    if (layoutPending)
        RecalcLayout();
}

void COCTRLPTreeCtrl::RecalcLayout()
{
    for (COCTRLPTreeCtrl* tree = this; tree != nullptr; tree = tree->linked) {
        if (tree->updateCount == 0) {
            tree->layoutPending = false;
            tree->ComputeExtents();
            tree->UpdateScrollBars();
        }
        if (tree->linked == this)
            break;
    }
}

void COCTRLPTreeCtrl::Redraw(BOOL now)
{
    if (!GetSafeHwnd() || updateCount > 0)
        return;
    if (now)
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    else
        Invalidate(FALSE);
}

void COCTRLPTreeCtrl::Notify(UINT message, HTREEITEM node)
{
    if (message < OCTRLP_TVN_PRESSED || message > OCTRLP_TVN_RELEASED || !GetSafeHwnd())
        return;
    CWnd* parent = GetParent();
    if (parent != nullptr)
        parent->PostMessage(message, reinterpret_cast<WPARAM>(node), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}
