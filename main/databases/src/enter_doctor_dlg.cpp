#include "databases/enter_doctor_dlg.h"

#include <QWidget>

#include "databases/record_text.h"
#include "dicom_adapters/person_names.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

CString Trimmed(CWnd& edit)
{
    CString text;
    edit.GetWindowText(text);
    text.Trim();
    return text;
}

}  // namespace

CEnterDoctorDlg::CEnterDoctorDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Enter Doctor Information");
}

void CEnterDoctorDlg::CreateControls()
{
    static const char* const kLabels[] = {"Doctor ID:", "First Name:", "Last Name:",
                                          "Address:",   "Phone Number:", "Email:"};
    CEdit* edits[] = {&m_id, &m_firstName, &m_lastName, &m_address, &m_phone, &m_email};
    const UINT ids[] = {IDC_ID, IDC_FIRST_NAME, IDC_LAST_NAME, IDC_ADDRESS, IDC_PHONE, IDC_EMAIL};
    CDialogLayout layout(this);
    for (int i = 0; i < 6; ++i) {
        m_labels[i].Create(kLabels[i], WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 0xFFFF);
        edits[i]->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, CRect(0, 0, 10, 10), this,
                         ids[i]);
        layout.Add(&m_labels[i], i, 0);
        layout.Add(edits[i], i, 1);
    }
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(0, 0, 10, 10), this, IDOK);
    m_cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 10, 10), this, IDCANCEL);
    layout.AddButtonRow(6, {&m_ok, &m_cancel});
}

BOOL CEnterDoctorDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the ID and continue.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Cancels the current operation.").GetString()));
    CString given;
    CString family;
    ParsePersonName(KRMFieldText(m_record.name), given, family);
    m_id.SetWindowText(KRMFieldText(m_record.doctorId));
    m_firstName.SetWindowText(given);
    m_lastName.SetWindowText(family);
    m_address.SetWindowText(KRMFieldText(m_record.address));
    m_phone.SetWindowText(KRMFieldText(m_record.phone));
    m_email.SetWindowText(KRMFieldText(m_record.email));
    SetWindowPos(nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

void CEnterDoctorDlg::OnOK()
{
    const CString id = Trimmed(m_id);
    KRMSetFieldText(m_record.doctorId, id);
    if (id.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid ID Specified"), "%s",
                             OSPTranslate("You must provide a doctor ID before continuing").GetString());
        m_id.SetFocus();
        return;
    }
    const CString first = Trimmed(m_firstName);
    const CString last = Trimmed(m_lastName);
    if (first.IsEmpty() || last.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Name Specified"), "%s",
                             OSPTranslate("You must provide a doctor first and last name before continuing").GetString());
        m_firstName.SetFocus();
        return;
    }
    CString name;
    name.Format("%s^%s", last.GetString(), first.GetString());
    KRMSetFieldText(m_record.name, name);
    KRMSetFieldText(m_record.address, Trimmed(m_address));
    KRMSetFieldText(m_record.phone, Trimmed(m_phone));
    KRMSetFieldText(m_record.email, Trimmed(m_email));
    EndDialog(IDOK);
}
