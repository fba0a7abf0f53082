#include "preferences/pages/pref_page_data_entry.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "shell/string_specification_dlg.h"
#include "utility/translator.h"

using F = CProgramConfigurationFields;

namespace {

CString Description(const tagOSPStringRequirements& requirements)
{
    return OSPDescribeStringRequirements(&requirements, "\n");
}

}  // namespace

CPrefPageDataEntry::CPrefPageDataEntry()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageDataEntry", "Data Entry",
          {
              {IDC_UPPER_CASE_NAMES, "Make all patient names upper case", &F::m_upperCasePatientNames, TRUE},
              {IDC_STRIP_ID_PUNCTUATION, "Strip ID numbers of all punctuation", &F::m_stripIdPunctuation, TRUE},
              {IDC_RESTRICT_WORKLIST_IDS, "Restrict the content of worklist ID numbers", &F::m_restrictWorklistIds,
               TRUE},
              {IDC_RESTRICT_QUERY_IDS, "Restrict the content of query ID numbers", &F::m_restrictQueryIds, TRUE},
              {IDC_AUTO_QUERY_ACCESSION,
               "Automatically query when accession number is scanned (5 character minimum length required)",
               &F::m_autoQueryOnAccession, TRUE, TRUE},
          })
{
}

CPrefPageDataEntry::~CPrefPageDataEntry() = default;

void CPrefPageDataEntry::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    const int top = CheckBoxesHeight() + 2;
    constexpr DWORD kText = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    m_editWorklistRules.Create("Worklist ID Rules...", kButton, Units(7, top, 80, 14), this, IDC_EDIT_WORKLIST_RULES);
    m_worklistRules.Create("", kText, Units(92, top, 231, 34), this, IDC_WORKLIST_RULES);
    m_editQueryRules.Create("Query ID Rules...", kButton, Units(7, top + 38, 80, 14), this, IDC_EDIT_QUERY_RULES);
    m_queryRules.Create("", kText, Units(92, top + 38, 231, 34), this, IDC_QUERY_RULES);
}

BOOL CPrefPageDataEntry::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleNormalStatic(&m_worklistRules, FALSE, FALSE);
    StyleNormalStatic(&m_queryRules, FALSE, FALSE);
    const CProgramConfigurationFields& store = theConfiguration;
    m_worklistRules.SetTextNow(Description(store.m_worklistIdRequirements));
    m_queryRules.SetTextNow(Description(store.m_queryIdRequirements));
    UpdateEnabling();
    return TRUE;
}

void CPrefPageDataEntry::UpdateEnabling()
{
    const BOOL worklist = GetCheckBox(IDC_RESTRICT_WORKLIST_IDS)->GetCheck() != 0;
    m_worklistRules.EnableWindow(worklist);
    m_editWorklistRules.EnableWindow(worklist);
    const BOOL query = GetCheckBox(IDC_RESTRICT_QUERY_IDS)->GetCheck() != 0;
    m_queryRules.EnableWindow(query);
    m_editQueryRules.EnableWindow(query);
}

void CPrefPageDataEntry::EditRules(tagOSPStringRequirements CProgramConfigurationFields::*member,
                                   COCTRLPColorStatic& label)
{
    CStringSpecificationDlg dialog(nullptr);
    const CProgramConfigurationFields& store = theConfiguration;
    dialog.m_requirements = store.*member;
    dialog.m_description = OSPTranslate("ID Number String Specification And Restrictions");
    if (dialog.DoModal() == IDCANCEL)
        return;
    const tagOSPStringRequirements edited = dialog.m_requirements;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.*member = edited; });
    label.SetTextNow(Description(edited));
    label.Invalidate();
}

BOOL CPrefPageDataEntry::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_RESTRICT_WORKLIST_IDS:
        case IDC_RESTRICT_QUERY_IDS:
            CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
            UpdateEnabling();
            return TRUE;
        case IDC_EDIT_WORKLIST_RULES: EditRules(&F::m_worklistIdRequirements, m_worklistRules); return TRUE;
        case IDC_EDIT_QUERY_RULES: EditRules(&F::m_queryIdRequirements, m_queryRules); return TRUE;
        default: break;
        }
    }
    return CPreferenceCheckBoxPage::OnCommand(wParam, lParam);
}
