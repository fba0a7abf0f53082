// CTreeCtrl: a tree of texts. Items are named by HTREEITEM handles, valid
// until the item is deleted. Selection changes send TVN_SELCHANGED
// (NMTREEVIEW), clicks NM_CLICK/NM_DBLCLK/NM_RCLICK, as WM_NOTIFY.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

class CTreeCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Under parent (TVI_ROOT for the top), after `after` (TVI_LAST,
    // TVI_FIRST, TVI_SORT or a sibling). Null on failure.
    HTREEITEM InsertItem(LPCTSTR text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    BOOL DeleteItem(HTREEITEM item);
    BOOL DeleteAllItems();
    UINT GetCount() const;
    CString GetItemText(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, LPCTSTR text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    HTREEITEM GetRootItem() const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    BOOL ItemHasChildren(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    BOOL SelectItem(HTREEITEM item);
    BOOL Expand(HTREEITEM item, UINT code);
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL EnsureVisible(HTREEITEM item);
    BOOL GetCheck(HTREEITEM item) const;
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);
};
