// CComboBox: a drop-down list (CBS_DROPDOWNLIST) or an edit with a list
// (CBS_DROPDOWN). A user's choice sends CBN_SELCHANGE; SetCurSel does not.
#pragma once

#include "platform/ui/control_styles.h"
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
protected:
    // Takes over a placeholder as this kind of control (SubclassWindow).
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;
};
