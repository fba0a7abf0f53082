// CAutoMatchDlg: the pop-up list of matching patients under a field of a
// patient page. One pop-up serves all the matching edits of a page
// (auto_match_edit.h); it never takes the focus from the edit being typed
// in. Choosing a line tells the owner (the page) with message 1061 and the
// line's index in the result list.
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"

class CAutoMatchEdit;

// Sent to the owner when a match was chosen: the pop-up, the index of the
// chosen entry in the result list.
inline constexpr UINT WM_AUTOMATCH_CHOSEN = 1061;
// Posted to the owner when Enter was released with no match chosen: 0, the edit.
inline constexpr UINT WM_AUTOMATCH_ENTER = 1063;

class CAutoMatchDlg : public CDialog {
public:
    static constexpr UINT IDD = 205;
    static constexpr UINT IDC_LIST = 1049;

    explicit CAutoMatchDlg(CWnd* owner = nullptr);

    // The modeless pop-up, hidden, as a tool window of the owner's window.
    BOOL CreatePopup();

    BOOL OnInitDialog() override;
    // Reports the first selected line to the owner; FALSE when none is selected.
    BOOL ChooseSelection();
    // One line down (the first when none is selected) or up (not above the
    // first); selected, focused and scrolled into view.
    void SelectNext();
    void SelectPrevious();

    CListCtrl& GetList() { return m_list; }
    CWnd* GetOwnerWindow() const { return m_owner; }
    CSize GetInitialSize() const { return m_initialRect.Size(); }

    // The edit whose column titles the list shows now; lines are only
    // filled by that edit, so every title stands over its own values.
    CAutoMatchEdit* columnsBuiltBy = nullptr;

protected:
    void CreateControls() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSizing(UINT side, LPRECT rect) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Enter and Esc belong to the edit; the pop-up has no buttons to press.
    void OnOK() override {}
    void OnCancel() override {}

private:
    void SelectLine(int index);

    CWnd* m_owner;
    CListCtrl m_list;
    CRect m_initialRect;
};
