// COCTRLPTreeCtrl: an owner-drawn tree window whose rows can carry column
// cells. A column-cell row acts as a header row: its text captions column 0
// and its cells caption, size, show and mark the sort of columns 1, 2, ...;
// the rows it governs show their own cells in those columns. The tree view
// (tree_view.h) pairs a header tree with a body tree.
//
// Rows are named by handles drawn from a counter of the tree: never an
// address and never reused while the tree lives, so a handle kept from a
// posted notification after its row was deleted names nothing, and every
// operation fails quietly on it (false, 0, -1 or an empty text).
//
// Notifications are posted to the parent window with wParam = the row's
// handle and lParam = the tree's window handle.
#pragma once

#include <memory>
#include <vector>

#include "controls/tree_control_item.h"
#include "platform/collections.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

class CDC;
class COCTRLPToolTip;
struct _OCTRLPToolTipTextRequest;

// Notifications to the parent.
constexpr UINT OCTRLP_TVN_PRESSED = 0x54D;       // left press on a row, after the selection
constexpr UINT OCTRLP_TVN_DBLCLK = 0x54E;        // double click, after expanding or collapsing
constexpr UINT OCTRLP_TVN_RCLICK = 0x54F;        // right press on a row that is not a column-cell row
constexpr UINT OCTRLP_TVN_SELCHANGED = 0x550;
constexpr UINT OCTRLP_TVN_EXPANDED = 0x551;
constexpr UINT OCTRLP_TVN_COLLAPSED = 0x552;
constexpr UINT OCTRLP_TVN_COLUMNSHOWN = 0x553;   // a column shown or hidden through the column menu
constexpr UINT OCTRLP_TVN_RELEASED = 0x554;      // left button released

// Style switches (SetStyle).
constexpr DWORD OCTRLP_TVS_RANGEREPLACES = 0x2;  // Ctrl+Shift+click replaces the selection by the range
constexpr DWORD OCTRLP_TVS_FULLROWSELECT = 0x8;
constexpr DWORD OCTRLP_TVS_CHECKBOXES = 0x10;
constexpr DWORD OCTRLP_TVS_HASBUTTONS = 0x40;
constexpr DWORD OCTRLP_TVS_LINESATROOT = 0x80;
constexpr DWORD OCTRLP_TVS_HASLINES = 0x100;
constexpr DWORD OCTRLP_TVS_GRIDLINES = 0x400;
constexpr DWORD OCTRLP_TVS_TOOLTIPS = 0x800;
constexpr DWORD OCTRLP_TVS_COLUMNLINES = 0x1000;
constexpr DWORD OCTRLP_TVS_ALTERNATEROWS = 0x2000;
constexpr DWORD OCTRLP_TVS_PARENTTIPS = 0x4000;
constexpr DWORD OCTRLP_TVS_FITONEXPAND = 0x10000;
constexpr DWORD OCTRLP_TVS_SINGLEEXPAND = 0x40000;
constexpr DWORD OCTRLP_TVS_HOTTRACK = 0x80000;
constexpr DWORD OCTRLP_TVS_RECURSIVECHECK = 0x100000;

// The column menu's command ids: one per cell of the column-cell row.
constexpr UINT OCTRLP_TREE_MENU_FIRST = 0x1001;
constexpr UINT OCTRLP_TREE_MENU_LAST = 0x1041;

// SetSortState flag for the descending direction.
constexpr UINT OCTRLP_TREE_SORT_DESCENDING_FLAG = 0x10000000;

// Compares two rows' user data: negative, zero or positive.
using OCTRLPTreeCompare = int (*)(ULONGLONG a, ULONGLONG b);

class COCTRLPTreeCtrl : public CWnd {
public:
    COCTRLPTreeCtrl();
    ~COCTRLPTreeCtrl() override;

    // Creation and setup. WS_HSCROLL and WS_VSCROLL switch scrolling on;
    // WS_POPUP is refused.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent);
    BOOL SetStyle(DWORD add, DWORD remove);
    DWORD GetTreeStyle() const { return styles; }
    // The list stays the caller's; null takes it away.
    BOOL SetImageList(COSPImageList* list);
    BOOL SetFont(const LOGFONT* font);
    CFont* GetTreeFont() { return &treeFont; }
    int GetTextHeight() const { return textHeight; }

    virtual BOOL GetItem(UINT mask, tagOCTRLPTreeItemInfo* info, HTREEITEM node);
    virtual BOOL SetItem(UINT mask, tagOCTRLPTreeItemInfo* info, HTREEITEM node);
    virtual void ResetStyles(BOOL remeasure);
    virtual void Notify(UINT message, HTREEITEM node);
    virtual void MeasureItem(COCTRLPTreeItem* item);
    // Left press on a row: whether selection handling follows.
    virtual BOOL OnItemHit(COCTRLPTreeItem* item, tagOCTRLPTreeHitInfo* hit);
    virtual void ComputeExtents();
    virtual void UpdateScrollBars();
    BOOL PreTranslateMessage(MSG* msg) override;

    // Rows and cells.
    HTREEITEM InsertItem(UINT mask, tagOCTRLPTreeItemInfo* info, HTREEITEM parent, HTREEITEM insertAfter);
    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST);
    HTREEITEM InsertCell(HTREEITEM item, UINT kind, UINT kind2);
    BOOL SetItemText(HTREEITEM node, int column, LPCTSTR text);
    BOOL ChangeItemText(HTREEITEM node, int column, LPCTSTR text);
    CString GetItemText(HTREEITEM node, int column = 0);
    ULONGLONG GetItemData(HTREEITEM node);
    BOOL SetItemData(HTREEITEM node, DWORD low, DWORD high);
    BOOL SetItemImage(HTREEITEM node, int image, int selectedImage, int expandedImage);
    BOOL GetCheck(HTREEITEM node);
    BOOL SetCheck(HTREEITEM node, BOOL check, BOOL recursive);
    // Column -1: the row and all its cells; 0 the row; n its cell n.
    BOOL SetItemTextColor(HTREEITEM node, int column, COLORREF color);
    BOOL DeleteItem(HTREEITEM node);
    void DeleteChildren(HTREEITEM node);
    void DeleteAllItems();
    int GetCount() const { return count; }

    // Navigation (0 when none).
    HTREEITEM GetParentItem(HTREEITEM node);
    int GetItemLevel(HTREEITEM node);
    BOOL IsDescendantOf(HTREEITEM node, HTREEITEM ancestor, int* distance = nullptr);
    BOOL ItemHasChildren(HTREEITEM node);
    BOOL IsCellItem(HTREEITEM node);
    HTREEITEM GetChildItem(HTREEITEM node);
    HTREEITEM GetNextSiblingItem(HTREEITEM node);
    int GetChildCount(HTREEITEM node);
    HTREEITEM GetFollowingItem(HTREEITEM node);
    int GetSelectedCount();
    HTREEITEM GetFirstSelectedItem();
    HTREEITEM GetNextSelectedItem(HTREEITEM node);
    void DeselectNestedItems(HTREEITEM node);
    HTREEITEM GetCellItem(HTREEITEM node);
    int GetColumnCount(HTREEITEM node);

    // Selection and expansion.
    void ChangeSelection(COCTRLPTreeItem* item, BOOL clearOthers, BOOL range);
    BOOL SelectOnly(HTREEITEM node);
    BOOL Expand(HTREEITEM node, BOOL recursive);
    BOOL Collapse(HTREEITEM node, BOOL recursive);

    // Columns (on column-cell rows; TVI_ROOT names the partner's).
    BOOL SetColumnWidth(HTREEITEM cellNode, int column, int width);
    ULONGLONG GetColumnVisibility(HTREEITEM node);
    BOOL SetColumnVisibility(DWORD low, DWORD high, HTREEITEM node);
    ULONGLONG GetSortState(HTREEITEM node);
    int SetSortState(int column, UINT flags, HTREEITEM node);
    // The comparison function, when given, receives the two rows' user data
    // whatever the column (cells carry no value of their own).
    void SortChildren(HTREEITEM node, BOOL ascending, int column, OCTRLPTreeCompare compare);
    void FitColumnWidths(HTREEITEM node, int column, BOOL skipCollapsed, BOOL alignNested, BOOL measure);
    void AlignColumnWidths(const std::vector<HTREEITEM>& cellNodes);

    // Updates.
    void BeginUpdate() { ++updateCount; }
    void EndUpdate();
    void RecalcLayout();
    // Row insertions, deletions and text changes lay the tree out once the
    // event loop runs; everything that reads the layout (painting, hit
    // tests, scrolling, GetContentRect) lays it out first. Callers that read
    // the rows' layout fields themselves call this.
    void EnsureLayout();
    void Redraw(BOOL now);

    // Measuring and layout.
    int GetRowWidth(COCTRLPTreeItem* item);
    int GetContentOffset(const COCTRLPTreeItem* item) const;
    CRect GetContentRect()
    {
        EnsureLayout();
        return contentRect;
    }

    // Mouse, scrolling, tool tip.
    HTREEITEM HitTest(int x, int y, tagOCTRLPTreeHitInfo* hit);
    tagOCTRLPTreeHitInfo GetLastHitInfo() const { return lastHit; }
    BOOL EnsureVisible(HTREEITEM node, BOOL select);
    BOOL ScrollToItem(HTREEITEM node, BOOL select);
    void ShowColumnMenu(COCTRLPTreeItem* cellNode);
    void OnColumnMenuCommand(UINT id);
    LRESULT OnToolTipInfo(_OCTRLPToolTipTextRequest* request);
    int GetScrollPosition(int bar) const { return bar == SB_HORZ ? scrollX : scrollY; }
    void SetHorizontalPosition(int position);
    void SetScrollPositions(int x, int y);
    COCTRLPToolTip* GetToolTip() const { return toolTip.get(); }

    // Pairing (the tree view sets these): a body tree's partner is its
    // header tree; a header tree's linked tree is its body.
    void SetPartnerTree(COCTRLPTreeCtrl* tree) { partner = tree; }
    void SetLinkedTree(COCTRLPTreeCtrl* tree) { linked = tree; }
    COCTRLPTreeCtrl* GetPartnerTree() const { return partner; }
    COCTRLPTreeCtrl* GetLinkedTree() const { return linked; }

    // The row of a handle: null for 0 and unknown handles, the root for TVI_ROOT.
    COCTRLPTreeItem* Find(HTREEITEM handle);
    COCTRLPTreeItem* GetRoot() { return &root; }
    // The column-cell row governing the row (the one found for its parent),
    // in this tree or, failing that, the partner's.
    COCTRLPTreeItem* GoverningCellRow(COCTRLPTreeItem* item);
    // Shown: every ancestor up to the root is expanded.
    static bool IsShown(const COCTRLPTreeItem* item);
    // The next shown row in display order after the row (skips collapsed branches).
    static COCTRLPTreeItem* NextShown(COCTRLPTreeItem* item);

    // Colours and metrics (ResetStyles restores them).
    COLORREF backgroundColor = 0;
    COLORREF alternateColor = 0;
    COLORREF headerColor = 0;
    COLORREF lineColor = 0;
    COLORREF gridColor = 0;
    COLORREF hotColor = 0;
    int indent = 17;
    int gap = 3;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnRButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDblClk(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    BOOL OnMouseWheel(UINT flags, short delta, CPoint screenPoint) override;
    void OnHScroll(UINT code, UINT position, CScrollBar* bar) override;
    void OnVScroll(UINT code, UINT position, CScrollBar* bar) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnEnable(BOOL enable) override;
    void OnDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    friend class COCTRLPTreeViewCtrl;
    // Sorted insertion among many siblings: the children of one parent
    // other than its column-cell row, in order, kept while they stay
    // ordered by text (see SortedPosition).
    struct SortIndex {
        COCTRLPTreeItem* parent = nullptr;
        std::vector<COCTRLPTreeItem*> children;
        size_t position = 0;  // where the last sorted lookup would insert
    };

    static constexpr UINT kLayoutMessage = WM_USER + 0x1F0;
    void ScheduleLayout();
    HTREEITEM NextHandle();
    BOOL LinkItem(COCTRLPTreeItem* item, COCTRLPTreeItem* parent, HTREEITEM insertAfter);
    COCTRLPTreeItem* SortedPosition(COCTRLPTreeItem* parent, const CString& text);
    void FreeSubtree(COCTRLPTreeItem* item);
    void ForgetSubtree(COCTRLPTreeItem* item);
    void ClearTransientPointers(COCTRLPTreeItem* removed);
    void SetCheckState(COCTRLPTreeItem* item, BOOL check, BOOL recursive);
    void SelectItem(COCTRLPTreeItem* item, bool select);
    void DeselectDescendants(COCTRLPTreeItem* item);
    void DeselectNested(COCTRLPTreeItem* item);
    COCTRLPTreeItem* CellRowFor(COCTRLPTreeItem* item);
    COCTRLPTreeItem* CellRowByHandle(HTREEITEM node);
    void MarkAllDirty();
    void RemeasureForColumn(COCTRLPTreeItem* item);
    void FitWalk(COCTRLPTreeItem* start, COCTRLPTreeItem* governing, std::vector<HTREEITEM>& cellRows);
    void SortLevel(COCTRLPTreeItem* parent, bool ascending, int column, OCTRLPTreeCompare compare);
    static void RebuildDisplayOrder(COCTRLPTreeItem* root);
    int CompareRows(const COCTRLPTreeItem* a, const COCTRLPTreeItem* b, int column, OCTRLPTreeCompare compare) const;
    void MeasureHeight(COCTRLPTreeItem* item);
    void MeasureRow(COCTRLPTreeItem* item, CDC& dc);
    void MeasureCellRow(COCTRLPTreeItem* item, CDC& dc);
    void PlaceRow(COCTRLPTreeItem* item);
    CDC& MeasuringDC();
    void CreateTreeFont(const LOGFONT& font);
    void PaintRow(CDC& dc, COCTRLPTreeItem* item, int x, int y, const CRect& client, bool firstShown);
    void PaintCellRow(CDC& dc, COCTRLPTreeItem* item, int x, int y, const CRect& client);
    void PaintTreeLines(CDC& dc, COCTRLPTreeItem* item, int x, int y, bool firstShown);
    COLORREF PartColor(const COCTRLPTreeItem* item, bool selected) const;
    void Scroll(int bar, UINT code, int trackPosition);
    void GiveBackCapture();
    BOOL CreateToolTip();
    void DestroyToolTip();
    void ShowToolTipAgain();

    COCTRLPTreeItem root;
    CMap<ULONG_PTR, ULONG_PTR, COCTRLPTreeItem*, COCTRLPTreeItem*> handles;
    ULONG_PTR handleCounter = 0;
    int count = 0;
    CWnd* owner = nullptr;
    COCTRLPTreeCtrl* partner = nullptr;
    COCTRLPTreeCtrl* linked = nullptr;
    std::unique_ptr<COCTRLPToolTip> toolTip;
    CMenu columnMenu;
    COCTRLPTreeItem* pressed = nullptr;
    COCTRLPTreeItem* anchor = nullptr;
    COCTRLPTreeItem* hot = nullptr;
    COCTRLPTreeItem* lastExpanded = nullptr;
    DWORD styles = 0;
    CRect contentRect;
    int widestCellRow = 0;
    int updateCount = 0;
    bool layoutPending = false;
    bool layoutPosted = false;
    int columnUnderWork = OCTRLP_TREE_NO_COLUMN;
    bool fitting = false;
    bool fitSkipCollapsed = false;
    bool fitAlignNested = false;
    bool fitMeasure = false;
    CFont treeFont;
    int textHeight = 0;
    COSPImageList* imageList = nullptr;
    CSize imageSize;
    tagOCTRLPTreeHitInfo lastHit;
    std::unique_ptr<CDC> measuringDC;
    std::unique_ptr<SortIndex> sortIndex;

    // Scrolling.
    bool scrollOnX = false;
    bool scrollOnY = false;
    int scrollX = 0;
    int scrollY = 0;
    int lineX = 16;
    int lineY = 1;
    int pageX = 10;
    int pageY = 10;

    // Mouse.
    CPoint pressPoint;
    CPoint lastPoint;
    bool resizing = false;
    int resizeColumn = OCTRLP_TREE_NO_COLUMN;
    COCTRLPTreeItem* resizeRow = nullptr;
    HWND previousCapture = nullptr;
};
