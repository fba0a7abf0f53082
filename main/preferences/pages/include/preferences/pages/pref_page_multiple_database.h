// CPrefPageMultipleDatabase: "Multiple Database Support*": the databases
// (database folders) this workstation may switch between and search, in
// search order, with the switches of multiple-database support. The buttons
// work on a working copy of the list, which reaches the configuration only
// on OK; a database made by Add New and information edited by a double
// click are on disk at once. Everything follows the engine page's unsaved
// choice of the own engine.
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/owner_drawn_button.h"
#include "controls/scrollable_options_dialog.h"
#include "controls/tree_view.h"

class CKRMDatabaseInfo;

class CPrefPageMultipleDatabase : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13084;
    static constexpr UINT IDC_ENABLE = 1488;
    static constexpr UINT IDC_KEEP_SUPPLEMENTAL = 1497;
    static constexpr UINT IDC_PROMPT = 1489;
    static constexpr UINT IDC_ALLOW_EDIT = 1498;
    static constexpr UINT IDC_SEARCH = 1487;
    static constexpr UINT IDC_QUERY_ALL = 1512;
    static constexpr UINT IDC_LIST = 1490;
    static constexpr UINT IDC_ADD_EXISTING = 1492;
    static constexpr UINT IDC_ADD_NEW = 1494;
    static constexpr UINT IDC_DELETE = 1493;
    static constexpr UINT IDC_UP = 1495;
    static constexpr UINT IDC_DOWN = 1496;
    static constexpr UINT IDC_NOTE = 1491;
    // The list's columns that the tests and the row filling name.
    static constexpr int kSizeColumn = 6;
    static constexpr int kPathColumn = 9;
    static constexpr int kResolvedPathColumn = 10;

    CPrefPageMultipleDatabase();
    ~CPrefPageMultipleDatabase() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL Refresh() override;
    void OnSize(UINT type, int cx, int cy) override;

    // The check of 1488 while the page has a window, else the stored switch.
    BOOL IsMultipleDatabaseSupportChecked() const;
    void UpdateControlStates();
    void RefreshDatabaseList();

    // The working list, in search order.
    const CStringArray& GetWorkingList() const { return m_databases; }
    COCTRLPTreeViewCtrl& GetDatabaseList() { return m_list; }
    // The list's row of a working-list index (rows are sorted by name).
    HTREEITEM FindRow(int index);

protected:
    void CreateControls() override;
    void OnAddExisting();
    void OnAddNew();
    void AddNewDatabase();
    void AddNewDatabaseEasy();
    void OnDelete();
    void OnMove(int delta);
    void OnDatabaseDoubleClicked();

private:
    int SelectedIndex();
    // The steps shared by both ways of Add New once the folder is settled.
    BOOL CreateAndList(const CString& listed, const CString& onDisk, const CKRMDatabaseInfo& info);
    void LayOut();

    CStringArray m_databases;
    BOOL m_searchWasOn = FALSE;

    COCTRLPCheckBox m_enable;
    COCTRLPCheckBox m_keepSupplemental;
    COCTRLPCheckBox m_prompt;
    COCTRLPCheckBox m_allowEdit;
    COCTRLPCheckBox m_search;
    COCTRLPCheckBox m_queryAll;
    COCTRLPTreeViewCtrl m_list;
    COCTRLPButton m_addExisting;
    COCTRLPButton m_addNew;
    COCTRLPButton m_delete;
    COCTRLPButton m_up;
    COCTRLPButton m_down;
    COCTRLPColorStatic m_note;
};
