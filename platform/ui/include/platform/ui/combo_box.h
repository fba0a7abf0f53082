// CComboBox: a drop-down list (CBS_DROPDOWNLIST) or an edit with a list
// (CBS_DROPDOWN). A user's choice sends CBN_SELCHANGE; SetCurSel does not.
//
// Owner-drawn (CBS_OWNERDRAWFIXED, CBS_OWNERDRAWVARIABLE): each new item is
// measured (WM_MEASUREITEM; its itemData is the text given when the list has
// no CBS_HASSTRINGS, else the item's data), items and the selection field
// (ODS_COMBOBOXEDIT) are painted through WM_DRAWITEM, a CBS_SORT list
// without CBS_HASSTRINGS places a new item by WM_COMPAREITEM (the new item:
// itemID1 -1, itemData1 its text), and every item removed (DeleteString,
// ResetContent, the window's end) is announced by WM_DELETEITEM with its
// data. Each goes to the parent, whose default hands it to the virtual
// handler here. The control always keeps each item's text; an item's data
// is 0 until set (a text given without CBS_HASSTRINGS is not kept as data,
// so no data ever points at a caller's string).
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/owner_draw_items.h"
#include "platform/ui/wnd.h"

class CComboBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The index of the new item (sorted into place with CBS_SORT).
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);  // -1 appends
    int DeleteString(UINT index);               // the count left, CB_ERR
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // -1 clears; CB_ERR for a bad index
    int GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    // Searches after `after` (-1 from the start), wrapping; case-insensitive
    // prefix (FindString) or whole text (FindStringExact).
    int FindString(int after, LPCTSTR text) const;
    int FindStringExact(int after, LPCTSTR text) const;
    int SelectString(int after, LPCTSTR text);
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    // An item's height; index -1 is the selection field. CB_ERR for a bad index.
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;

    // Owner drawing: nothing by default (CompareItem: 0).
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT item);
    virtual void DeleteItem(LPDELETEITEMSTRUCT item);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL IsOwnerDrawn() const { return (GetStyle() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnPaint() override;
    void OnDestroy() override;

    // Takes over a placeholder as this kind of control (SubclassWindow).
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;
    // Create under another class name (a control built on this one).
    BOOL CreateNamed(DWORD style, const RECT& rect, CWnd* parent, UINT id, const char* className);

private:
    void Measure(int index, LPCTSTR text);
    int PlaceByCompare(LPCTSTR text);
    void AnnounceDelete(int index);
    int m_editHeight = 0;
};
