// CEnterDoctorDlg: edits one doctor record. The caller fills the record
// before showing it and reads it after OK; OK refuses an empty ID or an
// empty first or last name and keeps the dialog open.
#pragma once

#include "databases/doctors_database.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

class CEnterDoctorDlg : public CDialog {
public:
    static constexpr UINT IDD = 13087;
    static constexpr UINT IDC_ID = 1530;
    static constexpr UINT IDC_FIRST_NAME = 1532;
    static constexpr UINT IDC_LAST_NAME = 1533;
    static constexpr UINT IDC_ADDRESS = 1167;
    static constexpr UINT IDC_PHONE = 1168;
    static constexpr UINT IDC_EMAIL = 1169;

    explicit CEnterDoctorDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    _KRMDoctorEntry m_record{};

    CEdit& GetIdEdit() { return m_id; }
    CEdit& GetFirstNameEdit() { return m_firstName; }
    CEdit& GetLastNameEdit() { return m_lastName; }
    CEdit& GetAddressEdit() { return m_address; }
    CEdit& GetPhoneEdit() { return m_phone; }
    CEdit& GetEmailEdit() { return m_email; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CStatic m_labels[6];
    CEdit m_id;
    CEdit m_firstName;
    CEdit m_lastName;
    CEdit m_address;
    CEdit m_phone;
    CEdit m_email;
    CButton m_ok;
    CButton m_cancel;
};
