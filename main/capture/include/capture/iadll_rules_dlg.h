// CIADLLRulesDlg: the list of real-time filter rules in matching order, with
// new (from a copy of the selected rule when one is selected), edit, delete,
// and the pop-up menu's delete all and moves. It edits its own copy of the
// list; EditRealTimeFilterRules takes it over after OK and saves it.
#pragma once

#include <cstdint>

#include "capture/iadll_rules.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"
#include "utility_ui/image_list.h"

class CIADLLRulesDlg : public CDialog {
public:
    static constexpr UINT IDD = 26069;
    static constexpr UINT IDC_RULES = 1729;
    static constexpr UINT IDC_NEW = 1214;
    static constexpr UINT IDC_EDIT = 1275;
    static constexpr UINT IDC_DELETE = 1186;
    static constexpr UINT IDC_NOTE = 1555;
    // The pop-up menu's commands.
    static constexpr UINT ID_EDIT_RULE = 1;
    static constexpr UINT ID_DELETE_RULE = 2;
    static constexpr UINT ID_DELETE_ALL = 3;
    static constexpr UINT ID_MOVE_UP = 4;
    static constexpr UINT ID_MOVE_DOWN = 5;

    explicit CIADLLRulesDlg(const CIADLLRules& rules, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void FillList(int select = -1);
    void OnNewRule();
    void OnEditRule();
    void OnDeleteRule();
    // A rule dropped on another row moves there; on no row, to the end.
    void MoveRuleTo(int from, int target);

    CIADLLRules m_rules;

    CListCtrl& GetList() { return m_list; }
    // The rows' pictures (bitmap 24018).
    const COSPImageList& GetRowImages() const { return m_rowImages; }
    CButton& GetNewButton() { return m_new; }
    CButton& GetEditButton() { return m_edit; }
    CButton& GetDeleteButton() { return m_delete; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // While a row is dragged the dialog holds the mouse; the release
    // drops the rule on the row under it.
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    int SelectedRule() const;
    int RowAt(CPoint screen) const;
    void UpdateButtons();
    void ShowRuleMenu(int rule);

    COSPImageList m_rowImages;  // outlives the list, which draws from it
    CListCtrl m_list;
    CButton m_new;
    CButton m_edit;
    CButton m_delete;
    CButton m_ok;
    CButton m_cancel;
    CStatic m_note;
    int m_dragSource = -1;  // the rule being dragged, -1 when none
};

// Runs the list dialog over a copy of the program's rules; after anything
// but Cancel the copy becomes the rules, is saved, and the rules key comes
// back (0 after Cancel).
uint64_t EditRealTimeFilterRules(CWnd* parent = nullptr);
