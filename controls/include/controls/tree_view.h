// COCTRLPTreeViewCtrl: the list control of the program's dialogs. It owns
// two trees (tree_control.h): a header tree at the top showing one
// column-cell row (the column captions) while the header is on, and a body
// tree below it with the rows. It forwards the row operations to the body,
// keeps the two trees linked and laid out, and re-posts the trees'
// notifications to its own parent with lParam = the view's window handle.
//
// Normally attached to a dialog's placeholder with SubclassDlgItem; a view
// made with Create builds its trees once as well.
#pragma once

#include "controls/tree_control.h"

// Styles of SetStyle besides the tree switches, which go to the body tree.
constexpr DWORD OCTRLP_TVVS_NOSCROLL = 0x1;    // the body loses its scroll bars
constexpr DWORD OCTRLP_TVVS_HEADER = 0x4;      // the header tree is shown
constexpr DWORD OCTRLP_TVVS_SORTHEADER = 0x200;  // the header's columns sort on a click

class COCTRLPTreeViewCtrl : public CWnd {
public:
    COCTRLPTreeViewCtrl();
    ~COCTRLPTreeViewCtrl() override;

    static const char* GetRuntimeClassName() { return "COCTRLPTreeViewCtrl"; }

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    virtual void ResetStyles(BOOL remeasure);
    BOOL CreateTrees();
    BOOL ShowHeader(UINT kind, UINT kind2);
    BOOL SetStyle(DWORD add, DWORD reserved, DWORD remove, DWORD reserved2);
    void RecalcLayout();
    BOOL Enable(BOOL enable);
    BOOL IsHeaderOn() const { return headerOn; }

    // Columns.
    void ResetColumns();
    BOOL InsertColumn(int column, HTREEITEM node, LPCTSTR text, int width);
    BOOL InsertHeaderColumn(int column, LPCTSTR text, int width) { return InsertColumn(column, TVI_ROOT, text, width); }
    BOOL SetFont(const LOGFONT* font);
    BOOL SetImageList(COSPImageList* list) { return body.SetImageList(list); }
    void DeleteAllItems();

    // Forwarded to the body tree.
    HTREEITEM GetCellItem(HTREEITEM node) { return body.GetCellItem(node); }
    int GetColumnCount(HTREEITEM node) { return body.GetColumnCount(node); }
    CString GetItemText(HTREEITEM node, int column = 0) { return body.GetItemText(node, column); }
    BOOL ChangeItemText(HTREEITEM node, int column, LPCTSTR text) { return body.ChangeItemText(node, column, text); }
    ULONGLONG GetItemData(HTREEITEM node) { return body.GetItemData(node); }
    BOOL SetItemData(HTREEITEM node, DWORD low, DWORD high) { return body.SetItemData(node, low, high); }
    BOOL GetCheck(HTREEITEM node) { return body.GetCheck(node); }
    BOOL SetCheck(HTREEITEM node, BOOL check, BOOL recursive) { return body.SetCheck(node, check, recursive); }
    BOOL SetItemImage(HTREEITEM node, int image, int selectedImage, int expandedImage)
    {
        return body.SetItemImage(node, image, selectedImage, expandedImage);
    }
    BOOL SetItemTextColor(HTREEITEM node, int column, COLORREF color)
    {
        return body.SetItemTextColor(node, column, color);
    }
    HTREEITEM GetFollowingItem(HTREEITEM node) { return body.GetFollowingItem(node); }
    HTREEITEM GetParentItem(HTREEITEM node) { return body.GetParentItem(node); }
    int GetItemLevel(HTREEITEM node) { return body.GetItemLevel(node); }
    BOOL ItemHasChildren(HTREEITEM node) { return body.ItemHasChildren(node); }
    BOOL IsDescendantOf(HTREEITEM node, HTREEITEM ancestor, int* distance = nullptr)
    {
        return body.IsDescendantOf(node, ancestor, distance);
    }
    BOOL IsCellItem(HTREEITEM node) { return body.IsCellItem(node); }
    HTREEITEM GetChildItem(HTREEITEM node) { return body.GetChildItem(node); }
    int GetChildCount(HTREEITEM node) { return body.GetChildCount(node); }
    HTREEITEM GetNextSiblingItem(HTREEITEM node) { return body.GetNextSiblingItem(node); }
    int GetSelectedCount() { return body.GetSelectedCount(); }
    HTREEITEM GetFirstSelectedItem() { return body.GetFirstSelectedItem(); }
    HTREEITEM GetNextSelectedItem(HTREEITEM node) { return body.GetNextSelectedItem(node); }
    void DeselectNestedItems(HTREEITEM node) { body.DeselectNestedItems(node); }
    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM insertAfter = TVI_LAST)
    {
        return body.InsertItem(text, parent, insertAfter);
    }
    BOOL SetItemText(HTREEITEM node, int column, LPCTSTR text) { return body.SetItemText(node, column, text); }
    void DeleteChildren(HTREEITEM node) { body.DeleteChildren(node); }
    HTREEITEM InsertCell(HTREEITEM item, UINT kind, UINT kind2) { return body.InsertCell(item, kind, kind2); }
    BOOL Expand(HTREEITEM node, BOOL recursive) { return body.Expand(node, recursive); }
    BOOL EnsureVisible(HTREEITEM node, BOOL select) { return body.EnsureVisible(node, select); }
    BOOL SelectOnly(HTREEITEM node) { return body.SelectOnly(node); }
    void SortChildren(HTREEITEM node, BOOL ascending, int column, OCTRLPTreeCompare compare)
    {
        body.SortChildren(node, ascending, column, compare);
    }
    void BeginUpdate() { body.BeginUpdate(); }
    void EndUpdate() { body.EndUpdate(); }
    void FitColumnWidths(HTREEITEM node, int column, BOOL skipCollapsed, BOOL alignNested, BOOL measure)
    {
        body.FitColumnWidths(node, column, skipCollapsed, alignNested, measure);
    }
    ULONGLONG GetColumnVisibility(HTREEITEM node) { return body.GetColumnVisibility(node); }
    BOOL SetColumnVisibility(DWORD low, DWORD high, HTREEITEM node) { return body.SetColumnVisibility(low, high, node); }
    ULONGLONG GetSortState(HTREEITEM node) { return body.GetSortState(node); }
    int SetSortState(int column, UINT flags, HTREEITEM node) { return body.SetSortState(column, flags, node); }
    tagOCTRLPTreeHitInfo* GetColumnInfo(tagOCTRLPTreeHitInfo* record)
    {
        if (record)
            *record = body.GetLastHitInfo();
        return record;
    }

    COCTRLPTreeCtrl& GetBodyTree() { return body; }
    COCTRLPTreeCtrl& GetHeaderTree() { return header; }

protected:
    void PreSubclassWindow() override;
    int OnCreate(LPCREATESTRUCT createStruct) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnEnable(BOOL enable) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void HideHeader();

    COCTRLPTreeCtrl body;
    COCTRLPTreeCtrl header;
    BOOL headerOn = FALSE;
};
