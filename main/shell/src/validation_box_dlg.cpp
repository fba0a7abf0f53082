/*
 * Asks the user to type a random code before an action goes ahead. OnInitDialog makes the code and
 * shows it, and OnOK closes with IDOK only when the typed text matches. A wrong entry brings a
 * warning and leaves the box open with the same code.
 */
#include "shell/validation_box_dlg.h"

#include <QWidget>

#include "utility_ui/message_box.h"
#include "utility/random_values.h"
#include "utility/translator.h"

// This question is only the default: it reaches the screen in OnInitDialog, so m_question can
// still change until then.
CValidationBoxDlg::CValidationBoxDlg(CWnd* parent)
    : COCTRLPDialog(IDD, parent), m_question(OSPTranslate("Are you sure that you want to do this?"))
{
    SetTemplateCaption("Action Validation");
}

void CValidationBoxDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_questionText.Create("", child, r, this, IDC_QUESTION);
    m_codeLabel.Create("Validation Code:", child, r, this, IDC_CODE_LABEL);
    m_codeText.Create("", child | SS_CENTER, r, this, IDC_CODE);
    m_instructions.Create("Please enter the validation code shown above and click on the 'OK' button.", child, r,
                          this, IDC_INSTRUCTIONS);
    m_edit.Create(child | WS_TABSTOP | WS_BORDER, r, this, IDC_CODE_EDIT);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_questionText, 0, 0, 1, 2);
    layout.Add(&m_codeLabel, 1, 0);
    layout.Add(&m_codeText, 1, 1);
    layout.Add(&m_instructions, 2, 0, 1, 2);
    layout.Add(&m_edit, 3, 0, 1, 2);
    layout.AddButtonRow(4, {&m_ok, &m_cancel});
}

BOOL CValidationBoxDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    // A new code for every box: an operator cannot answer it from habit.
    m_code.Empty();
    // Each character is one of 16, so a code of n characters has 16 to the power n forms; four
    // characters would give 65536.
    for (int i = 0; i < kCodeLength; ++i)
        m_code += OSPRandomCharacterFrom("0123456789ABCDEF");
    // OnOK upper-cases the typed text, so the code must be upper case as well; a typed f then
    // matches F.
    m_code.MakeUpper();
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Perform the action.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Do not proceed.").GetString()));
    m_questionText.SetWindowText(m_question);
    m_codeText.SetWindowText(m_code);
    m_codeText.GetWidget()->setStyleSheet("color: rgb(255,255,128); background: black; font-weight: bold;");
    return TRUE;
}

void CValidationBoxDlg::OnOK()
{
    CString typed;
    m_edit.GetWindowText(typed);
    typed.MakeUpper();
    if (typed.Compare(m_code) == 0) {
        EndDialog(IDOK);
        return;
    }
    OSPMessageBoxWarning(OSPTranslate("Invalid Validation Code Entered"), "%s",
                         OSPTranslate("You much first enter a valid validation code before you can click on the 'OK' "
                                      "button.")
                             .GetString());
    // Back to the entry field, so that the code can be corrected at once.
    m_edit.SetFocus();
}
