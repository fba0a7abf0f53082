// COtherAppCommandLineDefinitionDlg: the command line of an other
// application, with its variables inserted from a list by double-click and
// a sample of its expansion as the operator types.
#pragma once

#include "controls/dialog_base.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/static_ctrl.h"

class COtherAppCommandLineDefinitionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26019;
    static constexpr UINT IDC_NOTE = 1008;
    static constexpr UINT IDC_TAGS = 1049;
    static constexpr UINT IDC_SAMPLE = 1453;
    static constexpr UINT IDC_COMMAND_LINE = 2120;

    explicit COtherAppCommandLineDefinitionDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_commandLine;

    // What a double-click on the tag's row does.
    void InsertTag(int row);
    CEdit& GetEdit() { return m_edit; }
    CEdit& GetSample() { return m_sample; }
    CListBox& GetTags() { return m_tags; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    void RefreshSample();

    CStatic m_label, m_tagsLabel, m_sampleLabel, m_note;
    CEdit m_edit, m_sample;
    CListBox m_tags;
    CButton m_ok, m_cancel;
};

// The sample of a text: its expansion in sample mode without an image, or
// "ERROR: <reason>" when a text that is not empty expands to nothing.
CString ExpandOtherAppSample(const char* text);
// Inserts the variable at the caret of the edit (replacing the selection,
// undoable), wrapped in "<<" and ">>" unless it begins with "<<".
void InsertOtherAppVariable(CEdit& edit, const char* variable, bool alwaysWrap);
// A permanent file specification without quotes before it asks whether to
// go on; false when the operator answers No.
bool ConfirmOtherAppFileQuotes(const char* commandLine);
// OK and Cancel with their pictures and help texts.
void StyleOtherAppButtons(CButton* ok, CButton* cancel);
