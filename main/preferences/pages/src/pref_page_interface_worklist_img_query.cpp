/*
 * Builds an options page of check boxes for worklist and image queries, followed by a drop-down
 * list for the scope of the recent patient list. The check boxes are described by the table given
 * to the base class, while this class creates, fills and saves the list itself. The scope is
 * stored as the plain position in the list, which ties the order of the entries to saved
 * configurations.
 */
#include "preferences/pages/pref_page_interface_worklist_img_query.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "utility/translator.h"

namespace {

using F = CProgramConfigurationFields;

constexpr UINT kInterfaceWorklistImgQueryLabelId = 0xFFFF;
// The scope stored when the list has no choice: every computer of the installation.
constexpr int kGlobalScope = 1;

}  // namespace

CPrefPageInterface_WorklistImgQuery::CPrefPageInterface_WorklistImgQuery()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageInterface_WorklistImgQuery", "Worklist And Image Query Interface Options",
          {
              {IDC_QUERY_WARNINGS, "Allow query warning messages", &F::m_allowQueryWarnings},
              {IDC_QUERY_FOR_ORDERS, "Display 'Query For Orders' button on the worklist dialog*",
               &F::m_displayQueryForOrders},
              {IDC_CAPTURE_MESSAGES, "Display capture messages and warnings from worklist entries",
               &F::m_displayWorklistCaptureMessages},
              {IDC_STORAGE_TRANSFER, "Display the Image Storage And Transfer option when querying for images",
               &F::m_displayStorageAndTransfer},
              {IDC_ADVANCED_ID_QUERY, "Enable advanced Patient ID querying options on the Image Query screen",
               &F::m_advancedIdQuerying},
          })
{
}

CPrefPageInterface_WorklistImgQuery::~CPrefPageInterface_WorklistImgQuery() = default;

void CPrefPageInterface_WorklistImgQuery::CreateControls()
{
    CPreferenceCheckBoxPage::CreateControls();
    const int top = CheckBoxesHeight() + 2;
    m_scopeLabel.Create("Most-recently-used patient list:", WS_CHILD | WS_VISIBLE, Units(7, top + 2, 110, 10), this,
                        kInterfaceWorklistImgQueryLabelId);
    // There is no CBS_SORT here: sorting would change the positions, and the position is the
    // stored value.
    m_scope.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, Units(120, top, 200, 60), this,
                   IDC_MRU_SCOPE);
}

BOOL CPrefPageInterface_WorklistImgQuery::OnInitDialog()
{
    CPreferenceCheckBoxPage::OnInitDialog();
    StyleBoldStatic(&m_scopeLabel, FALSE, TRUE);
    // The order fixes the stored numbers: 0 is local, 1 is global and 2 is shared. New entries
    // belong at the end.
    for (const char* item : {"Local (used by this computer only)", "Global (used by all computers in this installation)",
                             "Shared (used by all computers attached to the same database)"})
        m_scope.AddString(OSPTranslate(item));
    // A stored value outside the list, such as 5, leaves nothing selected, and SaveOptions then
    // writes kGlobalScope.
    m_scope.SetCurSel(theConfiguration.m_recentPatientScope);
    return TRUE;
}

BOOL CPrefPageInterface_WorklistImgQuery::SaveOptions()
{
    // A page without a window has no selection to read, so the stored scope is kept.
    if (!GetSafeHwnd())
        return TRUE;
    CPreferenceCheckBoxPage::SaveOptions();
    const int choice = m_scope.GetCurSel();
    const int scope = choice < 0 ? kGlobalScope : choice;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_recentPatientScope = scope; });
    return TRUE;
}
