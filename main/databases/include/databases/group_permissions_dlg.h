// CGroupPermissionsDlg ("Group Permissions"): edits one directory group's
// record: its DN, a descriptive name and one checked row per permission.
// The caller fills the members, runs the dialog and, after OK, stores them.
#pragma once

#include <cstdint>

#include "controls/cue_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"

class CGroupPermissionsDlg : public CDialog {
public:
    static constexpr UINT IDD = 26043;
    static constexpr UINT IDC_GROUP_DN = 1530;
    static constexpr UINT IDC_GROUP_NAME = 1532;
    static constexpr UINT IDC_PERMISSIONS = 1049;

    explicit CGroupPermissionsDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_groupDn;
    CString m_groupName;
    uint64_t m_permissions = 0;
    BOOL m_dnReadOnly = FALSE;
    BOOL m_nameReadOnly = FALSE;

    COCTRLPEdit& GetGroupDnEdit() { return m_dnEdit; }
    COCTRLPEdit& GetGroupNameEdit() { return m_nameEdit; }
    CListCtrl& GetPermissionList() { return m_list; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CStatic m_labels[3];
    COCTRLPEdit m_dnEdit, m_nameEdit;
    CButton m_ok, m_cancel;
    CListCtrl m_list;
};
