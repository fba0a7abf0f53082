// CPrefPagePrint_Signature: "Signatures": the list of signature texts that
// printouts offer for the <SIGNATURE> tag. The page edits a copy, stored
// sorted on OK.
#pragma once

#include "controls/color_static.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/button.h"
#include "platform/ui/list_box.h"

class CPrefPagePrint_Signature : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13108;
    static constexpr UINT IDC_SIGNATURES = 1049;
    static constexpr UINT IDC_ADD = 1203;
    static constexpr UINT IDC_UPDATE = 1205;
    static constexpr UINT IDC_DELETE = 1186;
    static constexpr UINT IDC_NOTE = 1190;
    // The edit of the signature dialog.
    static constexpr int IDC_SIGNATURE_EDIT = 1300;

    CPrefPagePrint_Signature();
    ~CPrefPagePrint_Signature() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    const CStringArray& GetWorkingSignatures() const { return m_signatures; }

protected:
    void CreateControls() override;

private:
    void FillList();
    void UpdateButtons();
    // The selected signature's index in the working copy, -1 without one.
    int SelectedSignature() const;
    // The signature dialog; FALSE on Cancel or an empty text.
    BOOL AskSignature(CString& signature);
    void OnAdd();
    void OnUpdate();
    void OnDelete();

    CStringArray m_signatures;
    CListBox m_list;
    CButton m_add;
    CButton m_update;
    CButton m_delete;
    COCTRLPColorStatic m_note;
};
