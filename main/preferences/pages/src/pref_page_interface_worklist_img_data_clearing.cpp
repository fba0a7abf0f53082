/*
 * Defines an options page of three check boxes that switch the automatic clearing of query results
 * and of search criteria. The constructor passes the base class a table tying each box to its
 * configuration field, and the page adds no controls of its own.
 */
#include "preferences/pages/pref_page_interface_worklist_img_data_clearing.h"

using F = CProgramConfigurationFields;

CPrefPageInterface_WorklistImgDataClearing::CPrefPageInterface_WorklistImgDataClearing()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageInterface_WorklistImgDataClearing", "Worklist And Image Query Data Clearing Interface Options",
          {
              {IDC_CLEAR_RESULTS, "Automatically clear last query results", &F::m_autoClearQueryResults},
              {IDC_CLEAR_QUERY_CRITERIA,
               "Automatically clear image query search criteria (also clears previous query results)",
               &F::m_autoClearImageQuery, TRUE},
              {IDC_CLEAR_WORKLIST_CRITERIA,
               "Automatically clear worklist search criteria (also clears previous query results)",
               &F::m_autoClearWorklistQuery, TRUE},
          })
{
}
