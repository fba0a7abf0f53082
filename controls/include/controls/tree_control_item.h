// The rows and column cells of the multi-column tree control, and the
// records by which callers read, write and insert them. Rows are owned by
// their tree and cells by their row; callers only ever hold row handles.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/gdi_types.h"

class COSPImageList;
class COCTRLPTreeItem;

// Kind flags of a row.
constexpr UINT OCTRLP_TREE_KIND_CELLS = 0x1;     // a column-cell (header) row
constexpr UINT OCTRLP_TREE_KIND_SORTABLE = 0x10;  // clicking one of its columns sorts

// State bits of rows and cells.
constexpr UINT OCTRLP_TREE_STATE_SELECTED = 0x1;
constexpr UINT OCTRLP_TREE_STATE_EXPANDED = 0x4;
constexpr UINT OCTRLP_TREE_STATE_CHECKED = 0x8;
constexpr UINT OCTRLP_TREE_STATE_HOT = 0x10;
constexpr UINT OCTRLP_TREE_CELL_SORTMARK = 0x1;  // on a column-cell row: this is the sort column
constexpr UINT OCTRLP_TREE_CELL_SHOWN = 0x4;

// Masks of the item record.
constexpr UINT OCTRLP_TIF_HANDLE = 0x1;  // read only
constexpr UINT OCTRLP_TIF_TEXT = 0x2;
constexpr UINT OCTRLP_TIF_STATE = 0x4;
constexpr UINT OCTRLP_TIF_IMAGELIST = 0x8;
constexpr UINT OCTRLP_TIF_IMAGES = 0x10;
constexpr UINT OCTRLP_TIF_DATA = 0x40;
constexpr UINT OCTRLP_TIF_FONT = 0x80;
constexpr UINT OCTRLP_TIF_TEXTCOLOR = 0x100;

// Sort directions.
constexpr int OCTRLP_TREE_SORT_NONE = 0;
constexpr int OCTRLP_TREE_SORT_ASCENDING = 1;
constexpr int OCTRLP_TREE_SORT_DESCENDING = 2;
constexpr int OCTRLP_TREE_NO_COLUMN = -2;

// One column cell of a row.
class COCTRLPTreeSubItem {
public:
    virtual ~COCTRLPTreeSubItem() = default;

    COCTRLPTreeSubItem* next = nullptr;  // the next column to the right
    COCTRLPTreeItem* owner = nullptr;
    int column = -1;
    UINT flags = 0;
    CString text;
    UINT state = OCTRLP_TREE_CELL_SHOWN;
    UINT state2 = 0;
    ULONGLONG value = 0;
    COLORREF textColor = 0;
    int width = 0;  // on a column-cell row: the column's width
    CRect textRect;
    CRect sortRect;
    BOOL dirty = TRUE;
};

// One row. Rows form one threaded list in depth-first pre-order over the
// whole tree (collapsed branches included); painting, hit testing and the
// selection walk it and skip rows that are not shown.
class COCTRLPTreeItem {
public:
    COCTRLPTreeItem() = default;
    ~COCTRLPTreeItem();
    COCTRLPTreeItem(const COCTRLPTreeItem&) = delete;
    COCTRLPTreeItem& operator=(const COCTRLPTreeItem&) = delete;

    static constexpr UINT kDirtyRow = 0x1;
    static constexpr UINT kDirtyCells = 0x2;

    bool IsCellRow() const { return (kind & OCTRLP_TREE_KIND_CELLS) != 0; }
    bool IsSortable() const { return IsCellRow() && (kind & OCTRLP_TREE_KIND_SORTABLE) != 0; }
    bool IsExpanded() const { return (state & OCTRLP_TREE_STATE_EXPANDED) != 0; }
    bool IsSelected() const { return (state & OCTRLP_TREE_STATE_SELECTED) != 0; }
    bool HasImage() const { return image >= 0; }
    COCTRLPTreeSubItem* FindCell(int column) const;
    // Adds the cell at the end of the cell list; FALSE when the column is taken.
    BOOL AddCell(COCTRLPTreeSubItem* cell);
    // The last row of this row's subtree in display order (itself without children).
    COCTRLPTreeItem* LastDescendant();

    HTREEITEM handle = nullptr;
    UINT kind = 0;
    UINT kind2 = 0;
    COCTRLPTreeItem* nextDisplay = nullptr;
    COCTRLPTreeItem* parent = nullptr;
    COCTRLPTreeItem* firstChild = nullptr;
    COCTRLPTreeItem* lastChild = nullptr;
    COCTRLPTreeItem* nextSibling = nullptr;
    // Kept so that removing a row costs nothing among tens of thousands of siblings.
    COCTRLPTreeItem* previousSibling = nullptr;
    int level = 0;
    UINT state = 0;
    UINT state2 = 0;
    CString text;
    ULONGLONG data = 0;
    COSPImageList* imageList = nullptr;  // not owned; null: the tree's list
    CSize imageSize;
    int image = -1;
    int selectedImage = -1;
    int expandedImage = -1;
    HFONT font = nullptr;  // not owned; null: the tree's font
    int lineHeight = 0;
    COLORREF textColor = 0;
    int sortDirection = OCTRLP_TREE_SORT_NONE;
    int sortColumn = OCTRLP_TREE_NO_COLUMN;
    bool sortMarked = false;  // column-cell rows: column 0 is the sort column
    // The cells in the left-to-right order of their columns. A row has few
    // cells, so the list is searched directly instead of through a map.
    COCTRLPTreeSubItem* firstCell = nullptr;
    COCTRLPTreeSubItem* lastCell = nullptr;
    int cellCount = 0;

    // Layout, relative to the row.
    int rowHeight = 0;
    int firstColumnWidth = 0;  // column-cell rows: the width of column 0
    int width = 0;             // the measured width of the row itself
    CRect rowRect;
    CRect labelRect;
    CRect buttonRect;  // column-cell rows: the sort glyph
    CRect checkRect;
    CRect imageRect;
    int prefixWidth = 0;
    int displayRow = -1;
    UINT dirty = kDirtyRow;
};

// The record of GetItem, SetItem and InsertItem.
struct tagOCTRLPTreeItemInfo {
    UINT reserved = 0xFFFFFFFFu;
    int column = 0;  // 0 or -1: the row itself; n >= 1: its cell n
    UINT reserved2[2] = {0, 0};
    HTREEITEM handle = nullptr;
    LPCTSTR text = nullptr;  // from GetItem: points into the row, valid until it changes
    UINT state = 0;
    UINT state2 = 0;
    COSPImageList* imageList = nullptr;
    int image = -1;
    int selectedImage = -1;
    int expandedImage = -1;
    ULONGLONG data = 0;
    HFONT font = nullptr;
    COLORREF textColor = 0;
};

// Hit-test zones.
constexpr int OCTRLP_TREE_HIT_ROW = 0;
constexpr int OCTRLP_TREE_HIT_LABEL = 1;
constexpr int OCTRLP_TREE_HIT_IMAGE = 2;
constexpr int OCTRLP_TREE_HIT_LEFT_BORDER = 4;
constexpr int OCTRLP_TREE_HIT_RIGHT_BORDER = 8;
constexpr int OCTRLP_TREE_HIT_BUTTON = 16;
constexpr int OCTRLP_TREE_HIT_CHECK = 32;

// The result of a hit test; the row in client coordinates.
struct tagOCTRLPTreeHitInfo {
    int32_t zone = 0;
    int32_t reserved = 0;
    int32_t column = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t reserved2 = 0;
};
static_assert(sizeof(tagOCTRLPTreeHitInfo) == 32);
