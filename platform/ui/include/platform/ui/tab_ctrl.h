// CTabCtrl: a row of tabs. A user's change sends TCN_SELCHANGING and then
// TCN_SELCHANGE as WM_NOTIFY; SetCurSel sends neither. A tab inserted by
// message (TCM_INSERTITEMW) takes its text as UTF-16.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

class CTabCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LONG InsertItem(int index, LPCTSTR text);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    int GetItemCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // the previous tab, -1 on a bad index
    CString GetItemText(int index) const;
    // With TCIF_TEXT: the caption copied into pszText (cut to cchTextMax - 1
    // bytes, terminated) or set from it. FALSE for a bad index.
    BOOL GetItem(int index, TCITEM* item) const;
    BOOL SetItem(int index, TCITEM* item);
    // The area below the tabs in which pages go (client coordinates).
    void AdjustRect(BOOL larger, LPRECT rect) const;

protected:
    // The TCM_ messages of platform/common_control_messages.h from other
    // binaries, answered as the methods do.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool m_changing = false;
    int m_wanted = -1;
};
