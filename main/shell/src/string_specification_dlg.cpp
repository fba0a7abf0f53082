/*
 * Edits a string requirement record: a length rule with its number, and the kinds of characters
 * that are permitted. The constructor sets the defaults, OnInitDialog copies m_requirements into
 * the controls, and OnOK copies the controls back before it closes the dialog. Only OnOK writes
 * back, so closing by Cancel leaves m_requirements as it was.
 */
#include "shell/string_specification_dlg.h"

#include <QWidget>

#include <cstdlib>

#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

using Req = tagOSPStringRequirements;

// Ties a check box to its bit in the allowed mask. OnInitDialog and OnOK both walk this table, so
// they cannot disagree on a pairing.
struct Kind {
    UINT id;
    int32_t bit;
};
constexpr Kind kKinds[] = {
    {CStringSpecificationDlg::IDC_LOWER_CASE, Req::LowerCase}, {CStringSpecificationDlg::IDC_UPPER_CASE, Req::UpperCase},
    {CStringSpecificationDlg::IDC_NUMBERS, Req::Digits},       {CStringSpecificationDlg::IDC_PUNCTUATION, Req::Punctuation},
    {CStringSpecificationDlg::IDC_SPACES, Req::Spaces},        {CStringSpecificationDlg::IDC_BLANK, Req::EmptyAllowed},
};

}  // namespace

CStringSpecificationDlg::CStringSpecificationDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("String Specification");
    m_requirements.lengthRule = Req::Exactly;
    m_requirements.length = 0;
    // Every bit but CustomSetOnly is set, so the boxes start checked unless the requirements are
    // changed before the dialog opens.
    m_requirements.allowed = ~static_cast<int32_t>(Req::CustomSetOnly);
    m_requirements.reserved = -1;
}

// The blank box is the default case, so an id without a case of its own would act on it; a new row
// in kKinds needs a case here as well.
CButton& CStringSpecificationDlg::GetCheckBox(UINT id)
{
    switch (id) {
    case IDC_LOWER_CASE:
        return m_lower;
    case IDC_UPPER_CASE:
        return m_upper;
    case IDC_NUMBERS:
        return m_numbers;
    case IDC_PUNCTUATION:
        return m_punctuation;
    case IDC_SPACES:
        return m_spaces;
    default:
        return m_blank;
    }
}

void CStringSpecificationDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_descriptionText.Create("", child, r, this, IDC_DESCRIPTION);
    m_lengthHeading.Create("Text Length:", child, r, this, IDC_LENGTH_HEADING);
    m_shouldBe.Create("The string should be", child, r, this, IDC_SHOULD_BE);
    m_lengthRule.Create(child | WS_TABSTOP | CBS_DROPDOWNLIST, r, this, IDC_LENGTH_RULE);
    m_length.Create(child | WS_TABSTOP | WS_BORDER | ES_NUMBER, r, this, IDC_LENGTH);
    m_charactersLong.Create("characters long", child, r, this, IDC_CHARACTERS_LONG);
    m_charactersHeading.Create("Text Characteristics:", child, r, this, IDC_CHARACTERS_HEADING);
    const DWORD box = child | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_lower.Create("Lower-case letters are permitted", box, r, this, IDC_LOWER_CASE);
    m_upper.Create("Upper-case letters are permitted", box, r, this, IDC_UPPER_CASE);
    m_numbers.Create("Numbers are permitted", box, r, this, IDC_NUMBERS);
    m_punctuation.Create("Punctuation characters are permitted", box, r, this, IDC_PUNCTUATION);
    m_spaces.Create("Spaces are permitted", box, r, this, IDC_SPACES);
    m_blank.Create("Can be blank or not specified", box, r, this, IDC_BLANK);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);

    CDialogLayout layout(this);
    layout.Add(&m_descriptionText, 0, 0, 1, 3);
    layout.Add(&m_lengthHeading, 1, 0, 1, 3);
    layout.Add(&m_shouldBe, 2, 0);
    layout.Add(&m_lengthRule, 2, 1);
    layout.Add(&m_length, 2, 2);
    layout.Add(&m_charactersLong, 2, 3);
    layout.Add(&m_charactersHeading, 3, 0, 1, 3);
    // The six boxes take rows 4 to 9, which leaves row 10 for the buttons.
    int row = 4;
    for (CButton* check : {&m_lower, &m_upper, &m_numbers, &m_punctuation, &m_spaces, &m_blank})
        layout.Add(check, row++, 0, 1, 4);
    layout.AddButtonRow(row, {&m_ok, &m_cancel});
}

BOOL CStringSpecificationDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    // Set after OSPTranslateWindow, so the description is shown as it was given.
    m_descriptionText.SetWindowText(m_description);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accepts the changes to the string spec.").GetString()));
    m_cancel.GetWidget()->setToolTip(
        QString::fromUtf8(OSPTranslate("Continues without saving any changes.").GetString()));
    // The position in this list is the stored value: SetCurSel below and GetCurSel in OnOK use
    // lengthRule as an index, so reordering the texts would change the meaning of existing
    // records.
    for (const char* rule : {"exactly", "at least", "at most"})
        m_lengthRule.AddString(OSPTranslate(rule));
    m_lengthRule.SetCurSel(m_requirements.lengthRule);
    CString length;
    length.Format("%lu", static_cast<unsigned long>(m_requirements.length));
    m_length.SetWindowText(length);
    for (const Kind& kind : kKinds)
        GetCheckBox(kind.id).SetCheck((m_requirements.allowed & kind.bit) != 0 ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CStringSpecificationDlg::OnOK()
{
    const int rule = m_lengthRule.GetCurSel();
    // GetCurSel is negative when nothing is selected; the rule then becomes 0, the first entry.
    m_requirements.lengthRule = rule >= 0 ? rule : 0;
    CString length;
    m_length.GetWindowText(length);
    // An empty field converts to 0.
    m_requirements.length = static_cast<uint32_t>(std::strtoul(length.GetString(), nullptr, 10));
    // The mask is rebuilt from zero, so bits without a check box, which the defaults contain, are
    // gone after OK.
    int32_t allowed = 0;
    for (const Kind& kind : kKinds) {
        if (GetCheckBox(kind.id).GetCheck() == BST_CHECKED)
            allowed |= kind.bit;
    }
    m_requirements.allowed = allowed;
    m_requirements.reserved = 0;
    EndDialog(IDOK);
}
