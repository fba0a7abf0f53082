#include "shell/password_dlg.h"

#include <QWidget>

#include "utility/translator.h"
#include "utility_ui/window_translation.h"

CPasswordDlg::CPasswordDlg(CWnd* parent) : CDialog(IDD, parent) { SetTemplateCaption("Enter Password"); }

void CPasswordDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    m_prompt.Create("You must enter a valid password in order to view this image.",
                    WS_CHILD | WS_VISIBLE | SS_CENTER, r, this, IDC_PROMPT);
    m_edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_PASSWORD, r, this, IDC_PASSWORD);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_prompt, 0, 0);
    layout.Add(&m_edit, 1, 0);
    layout.AddButtonRow(2, {&m_ok, &m_cancel});
}

BOOL CPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_prompt.GetWidget()->setStyleSheet(
        "color: white; background: rgb(0,0,128); font-size: 12pt; font-weight: bold; padding: 8px;");
    m_edit.SetWindowText(m_password);
    return TRUE;
}

void CPasswordDlg::OnOK()
{
    m_edit.GetWindowText(m_password);
    EndDialog(IDOK);
}
