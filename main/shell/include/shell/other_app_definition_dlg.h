// COtherAppDefinitionDlg: adds or edits one other-application definition:
// how its program is found (a path, a registry value, or both), its working
// folder, its command line with a sample, and when it starts.
#pragma once

#include "controls/dialog_base.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"
#include "utility/other_applications.h"

class COtherAppDefinitionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26016;
    static constexpr UINT IDC_EDIT_COMMAND_LINE = 3;
    static constexpr UINT IDC_BROWSE = 1012;
    static constexpr UINT IDC_KIND = 1015;
    static constexpr UINT IDC_HIVE = 1016;
    static constexpr UINT IDC_NAME = 1036;
    static constexpr UINT IDC_EXE = 1037;
    static constexpr UINT IDC_KEY = 1038;
    static constexpr UINT IDC_VALUE = 1039;
    static constexpr UINT IDC_FOLDER = 1040;
    static constexpr UINT IDC_SAMPLE = 1453;
    static constexpr UINT IDC_ENABLED = 1644;
    static constexpr UINT IDC_WAIT = 1645;
    static constexpr UINT IDC_COMMAND_LINE = 2120;
    static constexpr UINT IDC_SINGLE = 2121;
    static constexpr UINT IDC_SEARCH_TEXT = 2122;
    static constexpr UINT IDC_SEARCH_CLASS = 2123;

    explicit COtherAppDefinitionDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // In and out: the caller fills it before the dialog runs and reads it after OK.
    COSPOtherApplicationEntry m_definition;

    // The button handlers.
    void OnBrowse();
    void OnEditCommandLine();

    CEdit& GetEdit(UINT id);
    CComboBox& GetKind() { return m_kind; }
    CComboBox& GetHive() { return m_hive; }
    CButton& GetCheckBox(UINT id);
    CButton& GetButton(UINT id);
    CEdit& GetSample() { return m_sample; }
    CEdit& GetCommandLine() { return m_commandLine; }

protected:
    void CreateControls() override;

private:
    void ApplyEnabling();
    void RefreshSample();

    CStatic m_nameLabel, m_kindLabel, m_exeLabel, m_folderLabel, m_hiveLabel, m_keyLabel, m_valueLabel,
        m_textLabel, m_classLabel, m_commandLineLabel, m_sampleLabel;
    CEdit m_name, m_exe, m_folder, m_key, m_value, m_searchText, m_searchClass, m_commandLine, m_sample;
    CComboBox m_kind, m_hive;
    CButton m_browse, m_single, m_editCommandLine, m_enabled, m_wait, m_ok, m_cancel;
};
