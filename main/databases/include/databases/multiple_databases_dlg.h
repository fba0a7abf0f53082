// COptionsMultipleDatabasesDlg: the list of local image databases a
// workstation knows besides (and including) its primary one. The operator
// adds existing databases, creates new ones (in a chosen folder, or named
// under the easy-creation root), edits their descriptions by double click,
// removes them from the list and moves them up or down, which is the order
// they are mounted and searched in. Nothing reaches the configuration before
// OK; a database created meanwhile stays on disk either way.
#pragma once

#include "controls/owner_drawn_button.h"
#include "controls/tree_view.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

class CKRMDatabaseInfo;

class COptionsMultipleDatabasesDlg : public CDialog {
public:
    static constexpr UINT IDD = 224;
    static constexpr UINT IDC_ENABLE = 1488;
    static constexpr UINT IDC_PROMPT = 1489;
    static constexpr UINT IDC_OPEN_NEW = 1491;
    static constexpr UINT IDC_LIST = 1490;
    static constexpr UINT IDC_ADD_EXISTING = 1492;
    static constexpr UINT IDC_ADD_NEW = 1494;
    static constexpr UINT IDC_DELETE = 1493;
    static constexpr UINT IDC_UP = 1495;
    static constexpr UINT IDC_DOWN = 1496;
    static constexpr UINT IDC_HEADING = 1160;
    static constexpr UINT IDC_NOTE = 1555;
    static constexpr UINT kUpPicture = 13133;
    static constexpr UINT kDownPicture = 13134;
    // Column of the "Size" text, the one that tells a folder without a database.
    static constexpr int kSizeColumn = 7;

    explicit COptionsMultipleDatabasesDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The folders as the dialog holds them, in stored order.
    CStringArray m_databases;
    // After OK: the folder of a database made with "Add New", else empty.
    CString m_newDatabase;

    COCTRLPTreeViewCtrl& GetList() { return m_list; }
    CButton& GetButton(UINT id);
    // The list's row of a working-list index (rows are sorted by name).
    HTREEITEM FindRow(int index);

    // The folder the next folder dialog starts in, kept for the program run.
    static CString& LastChosenFolder();

protected:
    void CreateControls() override;

private:
    void Fill();
    void ApplyEnableRule();
    int SelectedIndex();
    BOOL Contains(const char* folder) const;
    void OnEnableClicked();
    void AddExisting();
    void AddNew();
    BOOL CreateByFolder();
    BOOL CreateByName(const CString& root);
    // Steps common to both ways of creating: folders, database files, the
    // information file, then the list.
    BOOL MakeDatabase(const CString& folder, const CKRMDatabaseInfo& info);
    void EditSelected();
    void DeleteSelected();
    void Move(int delta);
    void KeepWindowRect();

    CStatic m_heading;
    CButton m_enable, m_prompt, m_openNew;
    COCTRLPTreeViewCtrl m_list;
    CButton m_addExisting, m_addNew, m_delete;
    COCTRLPButton m_up, m_down;
    CStatic m_note;
    CButton m_ok, m_cancel;
};
