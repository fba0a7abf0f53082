// CServersDlg ("DICOM Servers"): the operator's list of the
// program's server definitions (theDicomServers()), one row each with its
// settings and an "enabled" check box; Add (new or a copy), Update, Delete,
// Verify (C-ECHO) and Auto Discover. Every change but the check boxes is
// saved at once by the list; the check boxes reach the definitions when the
// list is clicked and at OK, which saves the configuration and the list.
#pragma once

#include "controls/owner_drawn_button.h"
#include "dicom_client/definition_list_dlg.h"
#include "platform/ui/static_ctrl.h"

class CKoDicomLogging;
class CKoDicomServerEntry;

class CServersDlg : public CDefinitionListDlg {
public:
    static constexpr UINT IDD = 1187;

    explicit CServersDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    void Refill();
    void OnAdd() override;
    void OnUpdate() override;
    void OnDelete() override;
    void OnVerify() override;
    void OnAutoDiscover();

    // Passed on to the C-ECHO and to the definition dialog.
    CKoDicomLogging* m_log = nullptr;
    DWORD m_flags = 0;

    COCTRLPButton m_discover;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL HasSelectedDefinition() const override { return Selected() != nullptr; }
    // The check boxes as the operator left them.
    void OnListClicked() override { TakeCheckBoxes(); }

private:
    // The selected row's definition, or null.
    CKoDicomServerEntry* Selected(int* index = nullptr) const;
    // The rows' check boxes become the definitions' enabled flags.
    void TakeCheckBoxes();

    CStatic m_title, m_label;
    BOOL m_filling = FALSE;
};
