/*
 * Builds a preference page of four check boxes and a sorted drop-down list for the default branch
 * of service. The check box base class takes the boxes as a table, and this class adds the list,
 * whose entries depend on two of them. A click on either of those two refills the list, while a
 * click on the enable box greys or restores the controls below it. Saving runs the base class
 * first and then stores the text of the list.
 */
#include "preferences/pages/pref_page_interface_branch_of_service.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_adapters/patient_codes.h"
#include "platform/ui/control_styles.h"

namespace {

using F = CProgramConfigurationFields;

// The entry that stands for no default.
constexpr const char* kNoBranch = " ";
// Item data of the blank entry, kept apart from the zero-based indexes that the real branches
// carry.
constexpr DWORD_PTR kNoBranchData = static_cast<DWORD_PTR>(-1);

// Gives the text of the selected entry, or an empty string when a drop-down list has no selection.
CString TextOf(const CComboBox& combo)
{
    CString text;
    combo.GetWindowText(text);
    return text;
}

}  // namespace

CPrefPageInterface_BranchOfService::CPrefPageInterface_BranchOfService()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageInterface_BranchOfService", "Branch Of Service Options",
          {
              {IDC_ENABLE, "Enable 'Branch Of Service' entry", &F::m_enableBranchOfService},
              {IDC_INTERNATIONAL, "Include international militaries (if disabled, it will be U.S. military only)",
               &F::m_internationalMilitaries},
              {IDC_DETAILED, "Include detailed military branches", &F::m_detailedMilitaryBranches},
              {IDC_REQUIRED, "Branch of Service specification is required before capturing images",
               &F::m_requireBranchOfService},
          })
{
}

CPrefPageInterface_BranchOfService::~CPrefPageInterface_BranchOfService() = default;

void CPrefPageInterface_BranchOfService::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    // The base class must have made its boxes by now, because the list and its label are placed
    // below the height it reports.
    const int top = CheckBoxesHeight() + 2;
    m_defaultLabel.Create("Default value:", WS_CHILD | WS_VISIBLE, Units(20, top + 2, 60, 10), this,
                          IDC_DEFAULT_LABEL);
    m_default.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_SORT,
                     Units(84, top, 236, 120), this, IDC_DEFAULT);
}

BOOL CPrefPageInterface_BranchOfService::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleBoldStatic(&m_defaultLabel, FALSE, TRUE);
    // The fill reads the detailed and international boxes, so it has to follow the base
    // initialisation.
    FillDefaultBranchList();
    OnEnableClicked();
    return TRUE;
}

// Rebuilds the entries from the present state of two boxes, then reselects the earlier text
// without regard to case. If the new entries lack that text, nothing is selected, and the next
// refill starts from the stored default again.
void CPrefPageInterface_BranchOfService::FillDefaultBranchList()
{
    // Kept across a refill: the stored default until the user chose another.
    const CString keep = m_default.GetCurSel() < 0 ? theConfiguration.m_branchOfService : TextOf(m_default);
    CStringArray branches;
    SetMilitaryBranchList(branches, GetCheckBox(IDC_DETAILED)->GetCheck() != 0,
                          GetCheckBox(IDC_INTERNATIONAL)->GetCheck() != 0);
    m_default.ResetContent();
    // The list sorts itself, so the data must go to the position AddString returns. The branch
    // supplied second may land at position 0, yet it still carries 1.
    for (INT_PTR i = 0; i < branches.GetSize(); ++i)
        m_default.SetItemData(m_default.AddString(branches.GetAt(i)), static_cast<DWORD_PTR>(i));
    m_default.SetItemData(m_default.AddString(kNoBranch), kNoBranchData);
    m_default.SetCurSel(-1);
    for (int i = 0; i < m_default.GetCount(); ++i) {
        CString text;
        m_default.GetLBText(i, text);
        if (text.CompareNoCase(keep) == 0) {
            m_default.SetCurSel(i);
            break;
        }
    }
}

// Greying leaves the checks and the selection as they are, so switching off and on again loses
// nothing, and the greyed list is still read on saving.
void CPrefPageInterface_BranchOfService::OnEnableClicked()
{
    const BOOL enabled = GetCheckBox(IDC_ENABLE)->GetCheck() != 0;
    for (UINT id : {IDC_INTERNATIONAL, IDC_DETAILED, IDC_REQUIRED})
        GetCheckBox(id)->EnableWindow(enabled);
    m_defaultLabel.EnableWindow(enabled);
    m_default.EnableWindow(enabled);
}

BOOL CPrefPageInterface_BranchOfService::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        const UINT id = LOWORD(wParam);
        if (id == IDC_ENABLE || id == IDC_INTERNATIONAL || id == IDC_DETAILED) {
            // The base class handles the click before the dependent controls are updated, and
            // returning TRUE afterwards keeps it from being handled twice.
            CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
            if (id == IDC_ENABLE)
                OnEnableClicked();
            else
                FillDefaultBranchList();
            return TRUE;
        }
    }
    return CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
}

BOOL CPrefPageInterface_BranchOfService::SaveOptions()
{
    // A page whose window was never created has no controls to read, so the stored settings stay
    // and success is reported.
    if (!GetSafeHwnd())
        return TRUE;
    CPreferenceCheckBoxPage::SaveOptions();
    // Choosing the blank entry stores its single space, which selects that entry again on the next
    // visit.
    const CString branch = TextOf(m_default);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_branchOfService = branch; });
    return TRUE;
}
