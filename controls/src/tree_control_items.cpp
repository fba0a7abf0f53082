// The tree's item model: rows, cells, handles, navigation, selection,
// expansion and insertion. Measuring and painting are in
// tree_control_paint.cpp, the mouse and scrolling in tree_control_mouse.cpp,
// columns and sorting in tree_control_columns.cpp.
#include <algorithm>
#include <cstring>

#include "controls/tool_tip.h"
#include "controls/tree_control.h"
#include "platform/ui/dc.h"
#include "utility/image_list.h"

namespace {
// Below this many siblings a sorted insertion scans the list; above it the
// ordered index pays for itself.
constexpr size_t kIndexThreshold = 32;
}  // namespace

COCTRLPTreeItem::~COCTRLPTreeItem()
{
    for (COCTRLPTreeSubItem* cell = firstCell; cell != nullptr;) {
        COCTRLPTreeSubItem* next = cell->next;
        delete cell;
        cell = next;
    }
}

COCTRLPTreeSubItem* COCTRLPTreeItem::FindCell(int column) const
{
    for (COCTRLPTreeSubItem* cell = firstCell; cell != nullptr; cell = cell->next)
        if (cell->column == column)
            return cell;
    return nullptr;
}

BOOL COCTRLPTreeItem::AddCell(COCTRLPTreeSubItem* cell)
{
    if (FindCell(cell->column) != nullptr)
        return FALSE;
    cell->owner = this;
    cell->next = nullptr;
    if (lastCell)
        lastCell->next = cell;
    else
        firstCell = cell;
    lastCell = cell;
    ++cellCount;
    return TRUE;
}

COCTRLPTreeItem* COCTRLPTreeItem::LastDescendant()
{
    COCTRLPTreeItem* item = this;
    while (item->lastChild != nullptr)
        item = item->lastChild;
    return item;
}

COCTRLPTreeCtrl::COCTRLPTreeCtrl()
{
    root.handle = TVI_ROOT;
    root.level = -1;
    root.state = OCTRLP_TREE_STATE_EXPANDED;
    root.dirty = 0;
    ResetStyles(FALSE);
}

COCTRLPTreeCtrl::~COCTRLPTreeCtrl()
{
    DestroyToolTip();
    if (GetSafeHwnd())
        DestroyWindow();
    for (COCTRLPTreeItem* child = root.firstChild; child != nullptr;) {
        COCTRLPTreeItem* next = child->nextSibling;
        FreeSubtree(child);
        child = next;
    }
}

HTREEITEM COCTRLPTreeCtrl::NextHandle()
{
    // Counting up from 1 never meets the TVI_ values at the top of the range.
    return reinterpret_cast<HTREEITEM>(++handleCounter);
}

COCTRLPTreeItem* COCTRLPTreeCtrl::Find(HTREEITEM handle)
{
    if (handle == nullptr)
        return nullptr;
    if (handle == TVI_ROOT)
        return &root;
    COCTRLPTreeItem* item = nullptr;
    return handles.Lookup(reinterpret_cast<ULONG_PTR>(handle), item) ? item : nullptr;
}

bool COCTRLPTreeCtrl::IsShown(const COCTRLPTreeItem* item)
{
    for (const COCTRLPTreeItem* up = item->parent; up != nullptr; up = up->parent)
        if (!up->IsExpanded())
            return false;
    return item->parent != nullptr;
}

COCTRLPTreeItem* COCTRLPTreeCtrl::NextShown(COCTRLPTreeItem* item)
{
    if (item->firstChild != nullptr && !item->IsExpanded())
        item = item->LastDescendant();
    return item->nextDisplay;
}

// ---------------------------------------------------------------- get / set

BOOL COCTRLPTreeCtrl::GetItem(UINT mask, tagOCTRLPTreeItemInfo* info, HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || info == nullptr)
        return FALSE;
    if (info->column >= 1) {
        COCTRLPTreeSubItem* cell = item->FindCell(info->column);
        if (cell == nullptr)
            return FALSE;
        if (mask & OCTRLP_TIF_HANDLE)
            info->handle = item->handle;
        if (mask & OCTRLP_TIF_TEXT)
            info->text = cell->text.GetString();
        if (mask & OCTRLP_TIF_STATE) {
            info->state = cell->state;
            info->state2 = cell->state2;
        }
        if (mask & OCTRLP_TIF_TEXTCOLOR)
            info->textColor = cell->textColor;
        return TRUE;
    }
    if (mask & OCTRLP_TIF_HANDLE)
        info->handle = item->handle;
    if (mask & OCTRLP_TIF_TEXT)
        info->text = item->text.GetString();
    if (mask & OCTRLP_TIF_STATE) {
        info->state = item->state;
        info->state2 = item->state2;
    }
    if (mask & OCTRLP_TIF_IMAGELIST)
        info->imageList = item->imageList;
    if (mask & OCTRLP_TIF_IMAGES) {
        info->image = item->image;
        info->selectedImage = item->selectedImage;
        info->expandedImage = item->expandedImage;
    }
    if (mask & OCTRLP_TIF_DATA)
        info->data = item->data;
    if (mask & OCTRLP_TIF_FONT)
        info->font = item->font;
    if (mask & OCTRLP_TIF_TEXTCOLOR)
        info->textColor = item->textColor;
    return TRUE;
}

BOOL COCTRLPTreeCtrl::SetItem(UINT mask, tagOCTRLPTreeItemInfo* info, HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || item == &root || info == nullptr)
        return FALSE;
    if (info->column >= 1) {
        COCTRLPTreeSubItem* cell = item->FindCell(info->column);
        if (cell == nullptr)
            return FALSE;
        if (mask & OCTRLP_TIF_TEXT)
            cell->text = info->text ? info->text : "";
        if (mask & OCTRLP_TIF_STATE) {
            cell->state = info->state;
            cell->state2 = info->state2;
        }
        if (mask & OCTRLP_TIF_TEXTCOLOR)
            cell->textColor = info->textColor;
        cell->dirty = TRUE;
        item->dirty |= COCTRLPTreeItem::kDirtyCells;
        return TRUE;
    }
    if (mask & OCTRLP_TIF_IMAGELIST) {
        if (item->IsCellRow())
            return FALSE;
        if (info->imageList != nullptr) {
            if (!info->imageList->IsCreated() || info->imageList->GetImageCount() < 1)
                return FALSE;
            item->imageList = info->imageList;
            item->imageSize = info->imageList->GetImageSize();
        }
    }
    if ((mask & OCTRLP_TIF_FONT) && info->font == nullptr)
        return FALSE;
    if (mask & OCTRLP_TIF_TEXT) {
        item->text = info->text ? info->text : "";
        if (sortIndex && item->parent == sortIndex->parent)
            sortIndex.reset();
    }
    if (mask & OCTRLP_TIF_STATE) {
        item->state = info->state;
        item->state2 = info->state2;
    }
    if (mask & OCTRLP_TIF_IMAGES) {
        item->image = info->image;
        item->selectedImage = info->selectedImage;
        item->expandedImage = info->expandedImage;
    }
    if (mask & OCTRLP_TIF_DATA)
        item->data = info->data;
    if (mask & OCTRLP_TIF_FONT) {
        item->font = info->font;
        CDC& dc = MeasuringDC();
        CFont* previous = dc.SelectObject(CFont::FromHandle(info->font));
        item->lineHeight = dc.GetTextExtent("X").cy;
        dc.SelectObject(previous);
        for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next)
            cell->dirty = TRUE;
        item->dirty |= COCTRLPTreeItem::kDirtyCells;
    }
    if (mask & OCTRLP_TIF_TEXTCOLOR)
        item->textColor = info->textColor;
    item->dirty |= COCTRLPTreeItem::kDirtyRow;
    return TRUE;
}

// ---------------------------------------------------------------- insertion

COCTRLPTreeItem* COCTRLPTreeCtrl::SortedPosition(COCTRLPTreeItem* parent, const CString& text)
{
    // The new row goes in front of the first sibling whose text is greater
    // (case-sensitive), behind the column-cell row when there is one.
    COCTRLPTreeItem* cellRow =
        parent->firstChild && parent->firstChild->IsCellRow() ? parent->firstChild : nullptr;
    COCTRLPTreeItem* first = cellRow ? cellRow->nextSibling : parent->firstChild;
    if (!sortIndex || sortIndex->parent != parent) {
        sortIndex.reset();
        std::vector<COCTRLPTreeItem*> ordered;
        bool inOrder = true;
        for (COCTRLPTreeItem* child = first; child != nullptr && inOrder; child = child->nextSibling) {
            if (!ordered.empty() && std::strcmp(ordered.back()->text.GetString(), child->text.GetString()) > 0)
                inOrder = false;
            ordered.push_back(child);
        }
        if (inOrder && ordered.size() >= kIndexThreshold) {
            sortIndex = std::make_unique<SortIndex>();
            sortIndex->parent = parent;
            sortIndex->children = std::move(ordered);
        } else {
            COCTRLPTreeItem* after = cellRow;
            for (COCTRLPTreeItem* child = first; child != nullptr; child = child->nextSibling) {
                if (std::strcmp(child->text.GetString(), text.GetString()) > 0)
                    break;
                after = child;
            }
            return after;
        }
    }
    auto& children = sortIndex->children;
    const char* key = text.GetString();
    auto at = std::upper_bound(children.begin(), children.end(), key, [](const char* k, const COCTRLPTreeItem* c) {
        return std::strcmp(k, c->text.GetString()) < 0;
    });
    sortIndex->position = static_cast<size_t>(at - children.begin());
    return at == children.begin() ? cellRow : *(at - 1);
}

BOOL COCTRLPTreeCtrl::LinkItem(COCTRLPTreeItem* item, COCTRLPTreeItem* parent, HTREEITEM insertAfter)
{
    if (parent == nullptr)
        return FALSE;
    if (item->IsCellRow() && parent != &root && parent->firstChild && parent->firstChild->IsCellRow())
        return FALSE;
    COCTRLPTreeItem* cellRow =
        parent->firstChild && parent->firstChild->IsCellRow() ? parent->firstChild : nullptr;
    COCTRLPTreeItem* after = nullptr;  // null: at the very front
    bool sorted = false;
    if (insertAfter == TVI_FIRST) {
        after = cellRow;
    } else if (insertAfter == TVI_LAST) {
        after = parent->lastChild;
    } else if (insertAfter == TVI_SORT) {
        after = parent->firstChild ? SortedPosition(parent, item->text) : nullptr;
        sorted = true;
    } else {
        after = Find(insertAfter);
        if (after == nullptr || after == &root || after->parent != parent)
            return FALSE;
    }
    if (sortIndex && sortIndex->parent == parent) {
        if (sorted) {
            auto& children = sortIndex->children;
            children.insert(children.begin() + static_cast<std::ptrdiff_t>(sortIndex->position), item);
        } else {
            sortIndex.reset();
        }
    }
    item->parent = parent;
    item->level = parent->level + 1;
    item->previousSibling = after;
    if (after == nullptr) {
        item->nextSibling = parent->firstChild;
        parent->firstChild = item;
    } else {
        item->nextSibling = after->nextSibling;
        after->nextSibling = item;
    }
    if (item->nextSibling)
        item->nextSibling->previousSibling = item;
    else
        parent->lastChild = item;
    COCTRLPTreeItem* before = after ? after->LastDescendant() : parent;
    COCTRLPTreeItem* last = item->LastDescendant();
    last->nextDisplay = before->nextDisplay;
    before->nextDisplay = item;
    handles.SetAt(reinterpret_cast<ULONG_PTR>(item->handle), item);
    ++count;
    parent->sortDirection = OCTRLP_TREE_SORT_NONE;
    parent->sortColumn = OCTRLP_TREE_NO_COLUMN;
    return TRUE;
}

HTREEITEM COCTRLPTreeCtrl::InsertItem(UINT mask, tagOCTRLPTreeItemInfo* info, HTREEITEM parent,
                                      HTREEITEM insertAfter)
{
    if (info == nullptr)
        return nullptr;
    if (info->column >= 1) {
        COCTRLPTreeItem* item = Find(info->handle);
        if (item == nullptr || item == &root || item->FindCell(info->column) != nullptr)
            return nullptr;
        auto* cell = new COCTRLPTreeSubItem;
        cell->column = info->column;
        item->AddCell(cell);
        SetItem(mask, info, item->handle);
        ScheduleLayout();
        Redraw(FALSE);
        return item->handle;
    }
    auto item = std::make_unique<COCTRLPTreeItem>();
    item->handle = NextHandle();
    // Written before it is linked, so that a sorted insertion sees its text.
    handles.SetAt(reinterpret_cast<ULONG_PTR>(item->handle), item.get());
    const bool written = SetItem(mask & ~OCTRLP_TIF_HANDLE, info, item->handle) != FALSE;
    handles.RemoveKey(reinterpret_cast<ULONG_PTR>(item->handle));
    if (!written || !LinkItem(item.get(), Find(parent), insertAfter))
        return nullptr;
    COCTRLPTreeItem* linkedItem = item.release();
    ScheduleLayout();
    Redraw(FALSE);
    return linkedItem->handle;
}

HTREEITEM COCTRLPTreeCtrl::InsertItem(LPCTSTR text, HTREEITEM parent, HTREEITEM insertAfter)
{
    tagOCTRLPTreeItemInfo info;
    info.text = text;
    return InsertItem(OCTRLP_TIF_TEXT, &info, parent, insertAfter);
}

HTREEITEM COCTRLPTreeCtrl::InsertCell(HTREEITEM node, UINT kind, UINT kind2)
{
    if (node == nullptr || node == TVI_ROOT)
        return nullptr;
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || (item->firstChild && item->firstChild->IsCellRow()))
        return nullptr;
    auto cellRow = std::make_unique<COCTRLPTreeItem>();
    cellRow->handle = NextHandle();
    cellRow->kind = kind | OCTRLP_TREE_KIND_CELLS;
    cellRow->kind2 = kind2;
    if (!LinkItem(cellRow.get(), item, TVI_FIRST))
        return nullptr;
    HTREEITEM handle = cellRow.release()->handle;
    RecalcLayout();
    Redraw(TRUE);
    return handle;
}

BOOL COCTRLPTreeCtrl::SetItemText(HTREEITEM node, int column, LPCTSTR text)
{
    if (column < 1)
        return ChangeItemText(node, 0, text);
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || item == &root)
        return FALSE;
    tagOCTRLPTreeItemInfo info;
    info.column = column;
    info.handle = node;
    info.text = text;
    return InsertItem(OCTRLP_TIF_TEXT, &info, nullptr, nullptr) != nullptr;
}

BOOL COCTRLPTreeCtrl::ChangeItemText(HTREEITEM node, int column, LPCTSTR text)
{
    tagOCTRLPTreeItemInfo info;
    info.column = column;
    info.text = text;
    if (!SetItem(OCTRLP_TIF_TEXT, &info, node))
        return FALSE;
    ScheduleLayout();
    Redraw(FALSE);
    return TRUE;
}

CString COCTRLPTreeCtrl::GetItemText(HTREEITEM node, int column)
{
    tagOCTRLPTreeItemInfo info;
    info.column = column;
    if (!GetItem(OCTRLP_TIF_TEXT, &info, node) || info.text == nullptr)
        return CString();
    return CString(info.text);
}

ULONGLONG COCTRLPTreeCtrl::GetItemData(HTREEITEM node)
{
    tagOCTRLPTreeItemInfo info;
    return GetItem(OCTRLP_TIF_DATA, &info, node) ? info.data : 0;
}

BOOL COCTRLPTreeCtrl::SetItemData(HTREEITEM node, DWORD low, DWORD high)
{
    tagOCTRLPTreeItemInfo info;
    info.data = (static_cast<ULONGLONG>(high) << 32) | low;
    return SetItem(OCTRLP_TIF_DATA, &info, node);
}

BOOL COCTRLPTreeCtrl::SetItemImage(HTREEITEM node, int image, int selectedImage, int expandedImage)
{
    tagOCTRLPTreeItemInfo info;
    info.image = image;
    info.selectedImage = selectedImage == -1 ? image : selectedImage;
    info.expandedImage = selectedImage == -1 ? image : expandedImage;
    if (!SetItem(OCTRLP_TIF_IMAGES, &info, node))
        return FALSE;
    ScheduleLayout();
    Redraw(FALSE);
    return TRUE;
}

BOOL COCTRLPTreeCtrl::GetCheck(HTREEITEM node)
{
    tagOCTRLPTreeItemInfo info;
    return GetItem(OCTRLP_TIF_STATE, &info, node) && (info.state & OCTRLP_TREE_STATE_CHECKED) != 0;
}

void COCTRLPTreeCtrl::SetCheckState(COCTRLPTreeItem* item, BOOL check, BOOL recursive)
{
    if (check)
        item->state |= OCTRLP_TREE_STATE_CHECKED;
    else
        item->state &= ~OCTRLP_TREE_STATE_CHECKED;
    if (recursive)
        for (COCTRLPTreeItem* child = item->firstChild; child != nullptr; child = child->nextSibling)
            SetCheckState(child, check, TRUE);
}

BOOL COCTRLPTreeCtrl::SetCheck(HTREEITEM node, BOOL check, BOOL recursive)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || item == &root)
        return FALSE;
    SetCheckState(item, check, recursive);
    Redraw(FALSE);
    return TRUE;
}

BOOL COCTRLPTreeCtrl::SetItemTextColor(HTREEITEM node, int column, COLORREF color)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || item == &root)
        return FALSE;
    BeginUpdate();
    tagOCTRLPTreeItemInfo info;
    info.textColor = color;
    BOOL done = TRUE;
    if (column <= 0)
        done = SetItem(OCTRLP_TIF_TEXTCOLOR, &info, node);
    if (column == -1) {
        for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next) {
            info.column = cell->column;
            SetItem(OCTRLP_TIF_TEXTCOLOR, &info, node);
        }
    } else if (column >= 1) {
        info.column = column;
        done = SetItem(OCTRLP_TIF_TEXTCOLOR, &info, node);
    }
    --updateCount;
    ScheduleLayout();
    Redraw(FALSE);
    return done;
}

// ---------------------------------------------------------------- deletion

void COCTRLPTreeCtrl::FreeSubtree(COCTRLPTreeItem* item)
{
    // Iterative so that a deep chain cannot exhaust the stack.
    std::vector<COCTRLPTreeItem*> pending{item};
    while (!pending.empty()) {
        COCTRLPTreeItem* next = pending.back();
        pending.pop_back();
        for (COCTRLPTreeItem* child = next->firstChild; child != nullptr; child = child->nextSibling)
            pending.push_back(child);
        delete next;
    }
}

void COCTRLPTreeCtrl::ForgetSubtree(COCTRLPTreeItem* item)
{
    COCTRLPTreeItem* end = item->LastDescendant()->nextDisplay;
    for (COCTRLPTreeItem* row = item; row != end; row = row->nextDisplay) {
        handles.RemoveKey(reinterpret_cast<ULONG_PTR>(row->handle));
        ClearTransientPointers(row);
        --count;
    }
}

void COCTRLPTreeCtrl::ClearTransientPointers(COCTRLPTreeItem* removed)
{
    if (pressed == removed)
        pressed = nullptr;
    if (anchor == removed)
        anchor = nullptr;
    if (hot == removed)
        hot = nullptr;
    if (lastExpanded == removed)
        lastExpanded = nullptr;
    if (resizeRow == removed) {
        resizeRow = nullptr;
        resizing = false;
        resizeColumn = OCTRLP_TREE_NO_COLUMN;
    }
}

BOOL COCTRLPTreeCtrl::DeleteItem(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr || item == &root)
        return FALSE;
    COCTRLPTreeItem* parent = item->parent;
    if (sortIndex && sortIndex->parent == parent)
        sortIndex.reset();
    ForgetSubtree(item);
    COCTRLPTreeItem* before = item->previousSibling ? item->previousSibling->LastDescendant() : parent;
    before->nextDisplay = item->LastDescendant()->nextDisplay;
    if (item->previousSibling)
        item->previousSibling->nextSibling = item->nextSibling;
    else
        parent->firstChild = item->nextSibling;
    if (item->nextSibling)
        item->nextSibling->previousSibling = item->previousSibling;
    else
        parent->lastChild = item->previousSibling;
    FreeSubtree(item);
    ScheduleLayout();
    Redraw(FALSE);
    return TRUE;
}

void COCTRLPTreeCtrl::DeleteChildren(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr)
        return;
    BeginUpdate();
    while (item->firstChild != nullptr)
        DeleteItem(item->firstChild->handle);
    EndUpdate();
}

void COCTRLPTreeCtrl::DeleteAllItems()
{
    pressed = anchor = hot = lastExpanded = resizeRow = nullptr;
    resizing = false;
    sortIndex.reset();
    handles.RemoveAll();
    count = 0;
    for (COCTRLPTreeItem* child = root.firstChild; child != nullptr;) {
        COCTRLPTreeItem* next = child->nextSibling;
        FreeSubtree(child);
        child = next;
    }
    root.firstChild = root.lastChild = root.nextDisplay = nullptr;
    scrollX = scrollY = 0;
    if (partner)
        partner->SetHorizontalPosition(0);
    RecalcLayout();
    Redraw(FALSE);
}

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
