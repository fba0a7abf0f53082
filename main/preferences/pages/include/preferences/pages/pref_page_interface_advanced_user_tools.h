// CPrefPageInterface_AdvancedUserTools: "Advanced User Tools Menu Options":
// the entries the main window's user tools menu offers, and the links
// (files, folders, web and e-mail addresses) its "Links" entry lists, edited
// in place with an add row at the end, or imported from a text file.
#pragma once

#include "controls/color_static.h"
#include "platform/ui/button.h"
#include "platform/ui/list_ctrl.h"
#include "preferences/check_box_page.h"

class CPrefPageInterface_AdvancedUserTools : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 13125;
    static constexpr UINT IDC_DATA_CORRECTION = 1484;
    static constexpr UINT IDC_REPORT_GENERATOR = 124;
    static constexpr UINT IDC_AUTO_MATCH_LIST = 125;
    static constexpr UINT IDC_MONITOR_TEST_PATTERN = 126;
    static constexpr UINT IDC_IMAGE_IMPORT = 127;
    static constexpr UINT IDC_IMAGE_DESKTOP = 129;
    static constexpr UINT IDC_LINKS = 128;
    static constexpr UINT IDC_LINKS_LABEL = 1626;
    static constexpr UINT IDC_LINK_LIST = 1049;
    static constexpr UINT IDC_IMPORT_LINKS = 1629;
    static constexpr const char* kAddRowText = "<Click to add a new definition>";
    static constexpr DWORD_PTR kAddRowData = static_cast<DWORD_PTR>(-1);

    CPrefPageInterface_AdvancedUserTools();
    ~CPrefPageInterface_AdvancedUserTools() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Adds every link of the file not yet listed (letter case aside).
    void ImportLinksFromFile(const char* path);
    // A row other than the add row and the empty ones holds the link.
    BOOL IsLinkListed(const char* link) const;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 96; }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void FillLinkList();
    void OnLinksClicked();
    void OnLinkItemChanged(int row);
    void OnImportLinks();

private:
    // Inserts a link row among the link rows in order of text; its index.
    int InsertLinkRow(const CString& link);
    void AddTheAddRow();

    COCTRLPColorStatic m_linksLabel;
    CListCtrl m_links;
    CButton m_import;
};
