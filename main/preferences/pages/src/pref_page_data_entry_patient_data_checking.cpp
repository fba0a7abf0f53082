/*
 * Supplies one check box, tied to the setting for conflict checks on new patients, and leaves
 * layout, loading and saving to the base page.
 */
#include "preferences/pages/pref_page_data_entry_patient_data_checking.h"

using F = CProgramConfigurationFields;

CPrefPageDataEntry_PatientDataChecking::CPrefPageDataEntry_PatientDataChecking()
    : CPreferenceCheckBoxPage(IDD, "CPrefPageDataEntry_PatientDataChecking", "Patient Data Checking",
                              {
                                  {IDC_CHECK_CONFLICTS,
                                   "Check new patient data for potential conflicts with existing patients",
                                   &F::m_checkNewPatientConflicts},
                              })
{
}
