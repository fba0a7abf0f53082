// CStringSpecificationDlg: edits a string requirement (the ID number rules
// of data entry): how many characters and which kinds of characters. OK
// keeps exactly the ticked kinds; the pattern rule (0x20) and every other
// bit of the record's flags are cleared.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"
#include "utility/string_requirements.h"

class CStringSpecificationDlg : public CDialog {
public:
    static constexpr UINT IDD = 217;
    static constexpr UINT IDC_DESCRIPTION = 1160;
    static constexpr UINT IDC_LENGTH_RULE = 1323;
    static constexpr UINT IDC_LENGTH = 1324;
    static constexpr UINT IDC_LENGTH_HEADING = 1326;
    static constexpr UINT IDC_CHARACTERS_HEADING = 1327;
    static constexpr UINT IDC_LOWER_CASE = 1328;
    static constexpr UINT IDC_UPPER_CASE = 1329;
    static constexpr UINT IDC_NUMBERS = 1331;
    static constexpr UINT IDC_PUNCTUATION = 1332;
    static constexpr UINT IDC_SPACES = 1333;
    static constexpr UINT IDC_BLANK = 1335;
    static constexpr UINT IDC_SHOULD_BE = 1336;
    static constexpr UINT IDC_CHARACTERS_LONG = 1337;

    explicit CStringSpecificationDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // In and out: the caller copies a record in before the dialog runs and
    // reads it after OK.
    tagOSPStringRequirements m_requirements{};
    CString m_description;

    CComboBox& GetLengthRule() { return m_lengthRule; }
    CEdit& GetLength() { return m_length; }
    CButton& GetCheckBox(UINT id);
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CStatic m_descriptionText, m_lengthHeading, m_charactersHeading, m_shouldBe, m_charactersLong;
    CComboBox m_lengthRule;
    CEdit m_length;
    CButton m_lower, m_upper, m_numbers, m_punctuation, m_spaces, m_blank;
    CButton m_ok, m_cancel;
};
