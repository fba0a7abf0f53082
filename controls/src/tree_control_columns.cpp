// The tree's columns: which column-cell row governs a row, column widths,
// visibility and sort markers, sorting and widening columns to their contents.
#include <algorithm>
#include <cstring>

#include "controls/tree_control.h"
#include "platform/ui/cursor.h"

COCTRLPTreeItem* COCTRLPTreeCtrl::CellRowFor(COCTRLPTreeItem* item)
{
    for (COCTRLPTreeItem* at = item; at != nullptr; at = at->parent) {
        if (at->firstChild && at->firstChild->IsCellRow())
            return at->firstChild;
        if (at == &root && partner != nullptr) {
            COCTRLPTreeItem* header = partner->root.firstChild;
            return header && header->IsCellRow() ? header : nullptr;
        }
    }
    return nullptr;
}

COCTRLPTreeItem* COCTRLPTreeCtrl::GoverningCellRow(COCTRLPTreeItem* item)
{
    if (item == nullptr || item->parent == nullptr)
        return nullptr;
    if (item->IsCellRow())
        return item;
    return CellRowFor(item->parent);
}

COCTRLPTreeItem* COCTRLPTreeCtrl::CellRowByHandle(HTREEITEM node)
{
    if (node == TVI_ROOT)
        return CellRowFor(&root);
    COCTRLPTreeItem* item = Find(node);
    return item && item->IsCellRow() ? item : nullptr;
}

HTREEITEM COCTRLPTreeCtrl::GetCellItem(HTREEITEM node)
{
    COCTRLPTreeItem* item = Find(node);
    if (item == nullptr)
        return nullptr;
    COCTRLPTreeItem* cellRow = CellRowFor(item);
    return cellRow ? cellRow->handle : nullptr;
}

int COCTRLPTreeCtrl::GetColumnCount(HTREEITEM node)
{
    COCTRLPTreeItem* cellRow = CellRowByHandle(node);
    return cellRow ? cellRow->cellCount + 1 : -1;
}

BOOL COCTRLPTreeCtrl::SetColumnWidth(HTREEITEM cellNode, int column, int width)
{
    if (width < 12)
        return FALSE;
    COCTRLPTreeItem* cellRow = cellNode == TVI_ROOT ? CellRowFor(&root) : Find(cellNode);
    if (cellRow == nullptr || !cellRow->IsCellRow())
        return FALSE;
    // The partner's header row is laid out by the partner.
    COCTRLPTreeCtrl* owning = cellNode == TVI_ROOT && cellRow != root.firstChild && partner ? partner : this;
    // A row still waiting to be measured (hidden so far) would otherwise
    // overwrite the width when it is first shown.
    owning->MeasureItem(cellRow);
    if (column == 0) {
        cellRow->firstColumnWidth = width;
    } else {
        COCTRLPTreeSubItem* cell = cellRow->FindCell(column);
        if (cell == nullptr)
            return FALSE;
        cell->width = width;
    }
    owning->RecalcLayout();
    owning->Redraw(TRUE);
    if (owning->linked)
        owning->linked->Redraw(TRUE);
    if (owning != this)
        Redraw(TRUE);
    return TRUE;
}

ULONGLONG COCTRLPTreeCtrl::GetColumnVisibility(HTREEITEM node)
{
    COCTRLPTreeItem* cellRow = CellRowByHandle(node);
    if (cellRow == nullptr)
        return 0;
    ULONGLONG mask = 0;
    int bit = 0;
    for (COCTRLPTreeSubItem* cell = cellRow->firstCell; cell != nullptr && bit < 64; cell = cell->next, ++bit)
        if (cell->state & OCTRLP_TREE_CELL_SHOWN)
            mask |= 1ull << bit;
    return mask;
}

BOOL COCTRLPTreeCtrl::SetColumnVisibility(DWORD low, DWORD high, HTREEITEM node)
{
    COCTRLPTreeItem* cellRow = CellRowByHandle(node);
    if (cellRow == nullptr)
        return FALSE;
    const ULONGLONG mask = (static_cast<ULONGLONG>(high) << 32) | low;
    int bit = 0;
    // Columns past the 64 the mask describes keep their state.
    for (COCTRLPTreeSubItem* cell = cellRow->firstCell; cell != nullptr && bit < 64; cell = cell->next, ++bit) {
        if (mask & (1ull << bit))
            cell->state |= OCTRLP_TREE_CELL_SHOWN;
        else
            cell->state &= ~OCTRLP_TREE_CELL_SHOWN;
    }
    RecalcLayout();
    Redraw(TRUE);
    if (partner) {
        partner->RecalcLayout();
        partner->Redraw(TRUE);
    }
    return TRUE;
}

ULONGLONG COCTRLPTreeCtrl::GetSortState(HTREEITEM node)
{
    COCTRLPTreeItem* cellRow = CellRowByHandle(node);
    if (cellRow == nullptr)
        return 0;
    ULONGLONG state = static_cast<ULONGLONG>(static_cast<LONGLONG>(cellRow->sortColumn));
    if (cellRow->sortDirection == OCTRLP_TREE_SORT_DESCENDING)
        state = (state & 0xFFFFFFFFull) | (static_cast<ULONGLONG>(OCTRLP_TREE_SORT_DESCENDING_FLAG) << 32);
    return state;
}

int COCTRLPTreeCtrl::SetSortState(int column, UINT flags, HTREEITEM node)
{
    COCTRLPTreeItem* cellRow = CellRowByHandle(node);
    if (cellRow == nullptr)
        return 0;
    const bool descending = (flags & OCTRLP_TREE_SORT_DESCENDING_FLAG) != 0;
    cellRow->sortDirection = descending ? OCTRLP_TREE_SORT_DESCENDING : OCTRLP_TREE_SORT_ASCENDING;
    cellRow->sortMarked = false;
    for (COCTRLPTreeSubItem* cell = cellRow->firstCell; cell != nullptr; cell = cell->next)
        cell->state &= ~OCTRLP_TREE_CELL_SORTMARK;
    if (COCTRLPTreeSubItem* cell = cellRow->FindCell(column))
        cell->state |= OCTRLP_TREE_CELL_SORTMARK;
    else
        cellRow->sortMarked = true;
    cellRow->sortColumn = column;
    RecalcLayout();
    Redraw(TRUE);
    if (partner)
        partner->Redraw(TRUE);
    SortChildren(cellRow->parent == &root ? TVI_ROOT : cellRow->parent->handle, !descending, column, nullptr);
    return 0;
}

// ---------------------------------------------------------------- sorting

int COCTRLPTreeCtrl::CompareRows(const COCTRLPTreeItem* a, const COCTRLPTreeItem* b, int column,
                                 OCTRLPTreeCompare compare) const
{
    const CString* textA = &a->text;
    const CString* textB = &b->text;
    if (column >= 1) {
        const COCTRLPTreeSubItem* cellA = a->FindCell(column);
        const COCTRLPTreeSubItem* cellB = b->FindCell(column);
        if (cellA == nullptr || cellB == nullptr)
            return cellA == cellB ? 0 : cellA == nullptr ? 1 : -1;
        textA = &cellA->text;
        textB = &cellB->text;
    }
    if (compare != nullptr)
        return compare(a->data, b->data);
    const int result = std::strcmp(textA->GetString(), textB->GetString());
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

void COCTRLPTreeCtrl::SortLevel(COCTRLPTreeItem* parent, bool ascending, int column, OCTRLPTreeCompare compare)
{
    COCTRLPTreeItem* cellRow = parent->firstChild && parent->firstChild->IsCellRow() ? parent->firstChild : nullptr;
    COCTRLPTreeItem* list = cellRow ? cellRow->nextSibling : parent->firstChild;
    auto greater = [&](const COCTRLPTreeItem* a, const COCTRLPTreeItem* b) {
        return (ascending ? CompareRows(a, b, column, compare) : CompareRows(b, a, column, compare)) > 0;
    };
    // Stable top-down merge sort of the sibling list: a row of the second
    // half goes first only when the first half's row is greater.
    struct Sorter {
        decltype(greater)& isGreater;
        COCTRLPTreeItem* Sort(COCTRLPTreeItem* head)
        {
            if (head == nullptr || head->nextSibling == nullptr)
                return head;
            COCTRLPTreeItem* slow = head;
            COCTRLPTreeItem* fast = head->nextSibling;
            while (fast != nullptr && fast->nextSibling != nullptr) {
                slow = slow->nextSibling;
                fast = fast->nextSibling->nextSibling;
            }
            COCTRLPTreeItem* second = slow->nextSibling;
            slow->nextSibling = nullptr;
            COCTRLPTreeItem* a = Sort(head);
            COCTRLPTreeItem* b = Sort(second);
            COCTRLPTreeItem start;
            COCTRLPTreeItem* tail = &start;
            while (a != nullptr && b != nullptr) {
                if (isGreater(a, b)) {
                    tail->nextSibling = b;
                    b = b->nextSibling;
                } else {
                    tail->nextSibling = a;
                    a = a->nextSibling;
                }
                tail = tail->nextSibling;
            }
            tail->nextSibling = a ? a : b;
            COCTRLPTreeItem* result = start.nextSibling;
            start.nextSibling = nullptr;
            return result;
        }
    } sorter{greater};
    list = sorter.Sort(list);
    if (cellRow)
        cellRow->nextSibling = list;
    else
        parent->firstChild = list;
    COCTRLPTreeItem* previous = cellRow;
    for (COCTRLPTreeItem* child = list; child != nullptr; child = child->nextSibling) {
        child->previousSibling = previous;
        previous = child;
    }
    parent->lastChild = previous;
    for (COCTRLPTreeItem* child = list; child != nullptr; child = child->nextSibling)
        if (child->firstChild != nullptr && !child->firstChild->IsCellRow())
            SortLevel(child, ascending, column, compare);
}

void COCTRLPTreeCtrl::RebuildDisplayOrder(COCTRLPTreeItem* top)
{
    std::vector<COCTRLPTreeItem*> pending{top};
    COCTRLPTreeItem* previous = nullptr;
    while (!pending.empty()) {
        COCTRLPTreeItem* item = pending.back();
        pending.pop_back();
        if (previous)
            previous->nextDisplay = item;
        previous = item;
        for (COCTRLPTreeItem* child = item->lastChild; child != nullptr; child = child->previousSibling)
            pending.push_back(child);
    }
    previous->nextDisplay = nullptr;
}

void COCTRLPTreeCtrl::SortChildren(HTREEITEM node, BOOL ascending, int column, OCTRLPTreeCompare compare)
{
    if (node == nullptr)
        return;
    COCTRLPTreeCtrl* tree = linked ? linked : this;
    COCTRLPTreeItem* parent = tree->Find(node);
    if (parent == nullptr)
        return;
    HCURSOR previousCursor = ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
    (void)previousCursor;
    tree->sortIndex.reset();
    tree->SortLevel(parent, ascending != FALSE, column, compare);
    RebuildDisplayOrder(&tree->root);
    ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
    tree->RecalcLayout();
    tree->Redraw(TRUE);
    if (tree != this)
        Redraw(TRUE);
}

// ---------------------------------------------------------------- widening

void COCTRLPTreeCtrl::RemeasureForColumn(COCTRLPTreeItem* item)
{
    if (columnUnderWork == 0 || columnUnderWork == -1)
        item->dirty |= COCTRLPTreeItem::kDirtyRow;
    for (COCTRLPTreeSubItem* cell = item->firstCell; cell != nullptr; cell = cell->next)
        if (columnUnderWork == -1 || cell->column == columnUnderWork) {
            cell->dirty = TRUE;
            item->dirty |= COCTRLPTreeItem::kDirtyCells;
        }
    MeasureItem(item);
}

void COCTRLPTreeCtrl::FitWalk(COCTRLPTreeItem* start, COCTRLPTreeItem* governing, std::vector<HTREEITEM>& cellRows)
{
    if (start->firstChild == nullptr)
        return;
    if (fitSkipCollapsed && start != &root && !(start->IsExpanded() && IsShown(start)))
        return;
    for (COCTRLPTreeItem* child = start->firstChild; child != nullptr; child = child->nextSibling) {
        if (governing != nullptr) {
            MeasureItem(child);
            const int columnWork = columnUnderWork;
            if (columnWork == -1 || columnWork == 0) {
                const int firstWidth = child->IsCellRow() ? child->firstColumnWidth : child->width;
                if (firstWidth > governing->firstColumnWidth)
                    governing->firstColumnWidth = firstWidth;
                if (fitAlignNested && child->IsCellRow() && child != governing)
                    child->firstColumnWidth = std::max(child->firstColumnWidth, governing->firstColumnWidth);
            }
            for (COCTRLPTreeSubItem* cell = child->firstCell; cell != nullptr; cell = cell->next) {
                if (columnWork != -1 && cell->column != columnWork)
                    continue;
                COCTRLPTreeSubItem* column = governing->FindCell(cell->column);
                if (column != nullptr && child != governing && cell->width > column->width)
                    column->width = cell->width;
            }
        }
        if (child->firstChild == nullptr)
            continue;
        if (child->firstChild->IsCellRow()) {
            if (!fitAlignNested)
                continue;
            COCTRLPTreeItem* nested = child->firstChild;
            cellRows.push_back(nested->handle);
            if (fitMeasure)
                RemeasureForColumn(nested);
            FitWalk(child, nested, cellRows);
        } else {
            FitWalk(child, governing, cellRows);
        }
    }
}

void COCTRLPTreeCtrl::FitColumnWidths(HTREEITEM node, int column, BOOL skipCollapsed, BOOL alignNested,
                                      BOOL measure)
{
    COCTRLPTreeItem* start = Find(node);
    if (start == nullptr)
        return;
    COCTRLPTreeItem* governing = CellRowFor(start);
    ++updateCount;
    columnUnderWork = column;
    fitting = true;
    fitSkipCollapsed = skipCollapsed != FALSE;
    fitAlignNested = alignNested != FALSE;
    fitMeasure = measure != FALSE;
    std::vector<HTREEITEM> cellRows;
    if (governing != nullptr) {
        cellRows.push_back(node == TVI_ROOT ? TVI_ROOT : governing->handle);
        if (measure)
            RemeasureForColumn(governing);
    }
    FitWalk(start, governing, cellRows);
    if (alignNested)
        AlignColumnWidths(cellRows);
    --updateCount;
    RecalcLayout();
    Redraw(TRUE);
    if (partner) {
        partner->RecalcLayout();
        partner->Redraw(TRUE);
    }
    columnUnderWork = OCTRLP_TREE_NO_COLUMN;
    fitting = false;
}

void COCTRLPTreeCtrl::AlignColumnWidths(const std::vector<HTREEITEM>& cellNodes)
{
    if (cellNodes.empty())
        return;
    auto resolve = [this](HTREEITEM handle) { return handle == TVI_ROOT ? CellRowFor(&root) : Find(handle); };
    COCTRLPTreeItem* first = resolve(cellNodes.front());
    if (first == nullptr || !first->IsCellRow())
        return;
    std::vector<int> widths{first->firstColumnWidth};
    for (COCTRLPTreeSubItem* cell = first->firstCell; cell != nullptr; cell = cell->next)
        widths.push_back(cell->width);
    std::vector<COCTRLPTreeItem*> rows{first};
    for (size_t i = 1; i < cellNodes.size(); ++i) {
        COCTRLPTreeItem* row = resolve(cellNodes[i]);
        if (row == nullptr || !row->IsCellRow())
            continue;
        rows.push_back(row);
        widths[0] = std::max(widths[0], row->firstColumnWidth);
        size_t position = 1;
        for (COCTRLPTreeSubItem* cell = row->firstCell; cell != nullptr; cell = cell->next, ++position) {
            if (position < widths.size())
                widths[position] = std::max(widths[position], cell->width);
            else
                widths.push_back(cell->width);
        }
    }
    ++updateCount;
    for (COCTRLPTreeItem* row : rows) {
        row->firstColumnWidth = widths[0];
        size_t position = 1;
        for (COCTRLPTreeSubItem* cell = row->firstCell; cell != nullptr; cell = cell->next, ++position)
            cell->width = widths[position];
    }
    --updateCount;
    RecalcLayout();
    Redraw(FALSE);
}
