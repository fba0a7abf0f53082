// CListCtrl: the report view of a list control (rows of columns). Selection
// changes send LVN_ITEMCHANGED, clicks NM_CLICK/NM_DBLCLK/NM_RCLICK (as
// NMITEMACTIVATE, iItem -1 below the rows; a right click selects the row
// first), a left-button drag from a row LVN_BEGINDRAG, header clicks
// LVN_COLUMNCLICK, all as WM_NOTIFY. The window
// answers the LVM_ messages of platform/common_control_messages.h (UTF-16
// texts) as the methods do; a column's LVCF_MINWIDTH holds for every later
// width, the user's included. Image lists (LVSIL_SMALL, LVSIL_STATE) give
// the rows their pictures: a row's iImage left of its first column's text
// (of every column's with LVS_EX_SUBITEMIMAGES), its state image left of
// that; the list keeps the pointers, the caller the lists, which must stay
// alive while attached.
#pragma once

#include <vector>

#include "platform/ui/control_styles.h"
#include "platform/ui/image_list_source.h"
#include "platform/ui/wnd.h"

class CListCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int InsertColumn(int column, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int column);
    int GetColumnCount() const;
    // With LVCF_TEXT: the heading copied into pszText (cut to cchTextMax - 1
    // bytes, terminated) or set from it. FALSE for a column that does not exist.
    BOOL GetColumn(int column, LVCOLUMN* item) const;
    BOOL SetColumn(int column, const LVCOLUMN* item);
    BOOL SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    // The new item's index, -1 on failure; index past the end appends.
    int InsertItem(int index, LPCTSTR text);
    int InsertItem(int index, LPCTSTR text, int image);
    // iItem, iSubItem 0 and the members the mask names.
    int InsertItem(const LVITEM* item);
    // The members the mask names, of the cell iItem, iSubItem; a text read
    // is cut to cchTextMax - 1 bytes. FALSE for a cell that does not exist.
    BOOL SetItem(const LVITEM* item);
    BOOL SetItem(int index, int subItem, UINT mask, LPCTSTR text, int image, UINT state, UINT stateMask,
                 LPARAM data);
    BOOL GetItem(LVITEM* item) const;
    // LVSIL_NORMAL, LVSIL_SMALL or LVSIL_STATE; the list attached before
    // (null for none or another kind). Null detaches.
    IImageListSource* SetImageList(IImageListSource* list, int kind);
    IImageListSource* GetImageList(int kind) const;
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    BOOL SetItemText(int index, int subItem, LPCTSTR text);
    CString GetItemText(int index, int subItem) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    // LVIS_SELECTED, LVIS_FOCUSED and LVIS_STATEIMAGEMASK (with check
    // boxes the tick: 1 unticked, 2 ticked).
    BOOL SetItemState(int index, UINT state, UINT mask);
    UINT GetItemState(int index, UINT mask) const;
    // The next item after `start` (-1 from the top) with the LVNI_ flags.
    int GetNextItem(int start, UINT flags) const;
    UINT GetSelectedCount() const;
    POSITION GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(POSITION& position) const;
    BOOL EnsureVisible(int index, BOOL partialOK);
    // The row's bounds in the list window's own coordinates (below the
    // header, moved by scrolling); FALSE for a row that does not exist.
    BOOL GetItemRect(int index, LPRECT rect) const;
    DWORD SetExtendedStyle(DWORD exStyle);
    DWORD GetExtendedStyle() const { return m_extendedStyle; }
    // Check boxes (LVS_EX_CHECKBOXES).
    BOOL GetCheck(int index) const;
    BOOL SetCheck(int index, BOOL check = TRUE);
    int FindItemByData(DWORD_PTR data) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int InsertColumnMessage(int column, const LVCOLUMNW* record);
    int AutoWidth(int column, bool withHeading) const;
    BOOL ReadItem(LVITEMW* item) const;
    BOOL WriteItem(const LVITEMW* item);
    BOOL SetCellImage(int index, int subItem, int image);
    int GetCellImage(int index, int subItem) const;
    void RelayoutRows();

    DWORD m_extendedStyle = 0;
    std::vector<int> m_minWidths;  // per column; 0 for none
    IImageListSource* m_imageLists[3] = {};  // by LVSIL_ kind
};
