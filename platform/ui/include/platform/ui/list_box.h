// CListBox: a list of texts, single or multiple selection. A user's
// selection sends LBN_SELCHANGE (with LBS_NOTIFY), a double click LBN_DBLCLK.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

class CListBox : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    int FindString(int after, LPCTSTR text) const;
    int FindStringExact(int after, LPCTSTR text) const;
    int SelectString(int after, LPCTSTR text);
    int GetTopIndex() const;
    int SetTopIndex(int index);
    // Multiple selection.
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);  // -1: all items
    int GetSelCount() const;
    int GetSelItems(int maxItems, int* items) const;
protected:
    // Takes over a placeholder as this kind of control (SubclassWindow).
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;
};
