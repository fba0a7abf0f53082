#include "preferences/pages/pref_page_interface_server_selections.h"

using F = CProgramConfigurationFields;

// The shared file's field 35 is the one whose list this page calls the
// query servers', field 25 the storage servers'.
CPrefPageInterface_ServerSelections::CPrefPageInterface_ServerSelections()
    : CPreferenceCheckBoxPage(
          IDD, "CPrefPageInterface_ServerSelections", "Server Selection Interface Options",
          {
              {IDC_ALLOW_CHANGES, "Allow user to change Query/Worklist server and database selections",
               &F::m_allowServerAndDatabaseSelectionChanges},
              {IDC_GLOBAL_QUERY, "Use global query server selections*", &F::m_sharedStorageServerList},
              {IDC_GLOBAL_WORKLIST, "Use global worlist server selections*", &F::m_sharedWorklistServerList},
              {IDC_GLOBAL_STORAGE, "Use global storage server selections*", &F::m_sharedDataSourceList},
          })
{
}

void CPrefPageInterface_ServerSelections::InitHeader(COCTRLPInformationBox* box)
{
    // The one page title that stays as it is in every language.
    if (box)
        box->SetTexts("Server Selection Interface Options", "");
}
