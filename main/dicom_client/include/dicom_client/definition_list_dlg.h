// CDefinitionListDlg: what the server and the printer list dialogs share.
// A title, a label and a single-selection report list of the definitions,
// then a row of buttons: Add, Update, Delete and Verify act on the list
// (Update, Delete and Verify on the selected definition, so they are
// enabled only while one is selected), a double click on a row updates it,
// OK closes. A dialog adds its columns, rows, pictures and what each
// button does.
#pragma once

#include <initializer_list>

#include "controls/dialog_base.h"
#include "controls/owner_drawn_button.h"
#include "platform/ui/list_ctrl.h"

class CDefinitionListDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDC_LIST = 1049;
    static constexpr UINT IDC_TITLE = 1160;
    static constexpr UINT IDC_LABEL = 1035;
    static constexpr UINT IDC_ADD = 1203;
    static constexpr UINT IDC_UPDATE = 1205;
    static constexpr UINT IDC_DELETE = 1186;
    static constexpr UINT IDC_VERIFY = 1208;

    CDefinitionListDlg(UINT templateId, CWnd* parent);

    void UpdateButtons();
    virtual void OnAdd() = 0;
    virtual void OnUpdate() = 0;
    virtual void OnDelete() = 0;
    virtual void OnVerify() = 0;

    CListCtrl m_list;
    COCTRLPButton m_add, m_update, m_delete, m_verify, m_ok;

protected:
    // The single-selection report list.
    void CreateList();
    // The given shared buttons in that order, which is the tab order (a
    // dialog's own buttons are made between the calls where they come).
    void CreateButtons(std::initializer_list<COCTRLPButton*> order);
    // Title, label, the list (taking the height) and the button row.
    void LayOut(CWnd& title, CWnd& label, std::initializer_list<CWnd*> buttons);

    // The selected row's data (the definition's index), or -1.
    int SelectedRowData() const;
    virtual BOOL HasSelectedDefinition() const = 0;
    // A click on the list, before the buttons follow the selection.
    virtual void OnListClicked() {}

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
