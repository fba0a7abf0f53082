// The tree's item model: the rows and cells, handles, reading and writing
// rows, insertion and deletion. Navigation, selection and expansion are in
// tree_control_navigation.cpp, columns and sorting in
// tree_control_columns.cpp, measuring in tree_control_measure.cpp, painting
// in tree_control_paint.cpp, the window in tree_control_window.cpp, the
// mouse in tree_control_mouse.cpp and scrolling in tree_control_scroll.cpp.
#include <algorithm>
#include <cstring>

#include "controls/tool_tip.h"
#include "controls/tree_control.h"
#include "platform/ui/dc.h"
#include "utility_ui/image_list.h"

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
