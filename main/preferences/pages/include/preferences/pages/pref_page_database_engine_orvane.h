// CPrefPageDatabaseEngine_Orvane: "Orvane Database Engine*": the database
// folder this workstation is linked to and its description, the folder for
// the non-image data, how the database is accessed, which ToStore database
// is used and the exclusive-access switches. The engine's own controls
// follow the engine page's unsaved choice; the folders never do.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/cue_edit.h"
#include "controls/image_check_box.h"
#include "controls/owner_drawn_button.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_ctrl.h"

class CPrefPageDatabaseEngine_Orvane : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13091;
    static constexpr UINT IDC_FOLDER_LABEL = 1014;
    static constexpr UINT IDC_FOLDER = 1012;
    static constexpr UINT IDC_BROWSE_FOLDER = 1018;
    static constexpr UINT IDC_UPDATE_DATABASE = 1047;
    static constexpr UINT IDC_ACCESS_LABEL = 1017;
    static constexpr UINT IDC_ACCESS = 1690;
    static constexpr UINT IDC_ACCESS_NOTE = 1375;
    static constexpr UINT IDC_INFORMATION_LABEL = 1016;
    static constexpr UINT IDC_INFORMATION = 1556;
    static constexpr UINT IDC_EDIT_INFORMATION = 1552;
    static constexpr UINT IDC_SUPPLEMENTAL_LABEL = 1015;
    static constexpr UINT IDC_SUPPLEMENTAL = 1013;
    static constexpr UINT IDC_BROWSE_SUPPLEMENTAL = 1019;
    static constexpr UINT IDC_TO_STORE_LABEL = 1020;
    static constexpr UINT IDC_TO_STORE = 1691;
    static constexpr UINT IDC_TO_STORE_NOTE = 1376;
    static constexpr UINT IDC_EXCLUSIVE_LABEL = 1553;
    static constexpr UINT IDC_EXCLUSIVE_TO_STORE = 1948;
    static constexpr UINT IDC_EXCLUSIVE_IMAGES = 1949;
    static constexpr UINT IDC_EXCLUSIVE_WORKLIST = 1950;
    static constexpr UINT IDC_EXCLUSIVE_NOTE = 1266;

    CPrefPageDatabaseEngine_Orvane();
    ~CPrefPageDatabaseEngine_Orvane() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The engine choice changed: the information again and the engine's controls.
    BOOL Refresh() override;

    void UpdateControls();
    void ShowDatabaseInformation();
    void OnSize(UINT type, int cx, int cy) override;

protected:
    void CreateControls() override;
    void OnBrowseDatabaseFolder();
    void OnBrowseSupplementalFolder();
    void OnUpdatePatientDatabase();
    void OnDatabaseFolderChanged();
    void OnEditDatabaseInformation();

private:
    void LayOut();

    COCTRLPColorStatic m_folderLabel;
    CEdit m_folder;
    COCTRLPButton m_browseFolder;
    COCTRLPButton m_updateDatabase;
    COCTRLPColorStatic m_accessLabel;
    CComboBox m_access;
    COCTRLPColorStatic m_accessNote;
    COCTRLPColorStatic m_informationLabel;
    CListCtrl m_information;
    COCTRLPButtonWithHelp m_editInformation;
    COCTRLPColorStatic m_supplementalLabel;
    COCTRLPEdit m_supplemental;
    COCTRLPButton m_browseSupplemental;
    COCTRLPColorStatic m_toStoreLabel;
    CComboBox m_toStore;
    COCTRLPColorStatic m_toStoreNote;
    COCTRLPColorStatic m_exclusiveLabel;
    COCTRLPCheckBox m_exclusiveToStore;
    COCTRLPCheckBox m_exclusiveImages;
    COCTRLPCheckBox m_exclusiveWorklist;
    COCTRLPColorStatic m_exclusiveNote;
    // The schemes as the page opened, to tell a change that needs a restart.
    int m_openingAccessScheme = 0;
    int m_openingToStoreScheme = 0;
};
