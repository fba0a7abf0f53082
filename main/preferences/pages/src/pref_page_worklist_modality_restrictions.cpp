/*
 * Sets up the shared modality restriction page for the worklist by handing it the texts and the
 * two configuration members it loads and saves.
 */
#include "preferences/pages/pref_page_worklist_modality_restrictions.h"

// The order of the four choices matters, because the base page stores the index of the chosen one:
// "Selected modalities" is stored as 2.
CPrefPageWorklist_ModalityRestrictions::CPrefPageWorklist_ModalityRestrictions()
    : CPreferenceModalityRestrictionPage(
          IDD, "CPrefPageWorklist_ModalityRestrictions",
          {"Worklist Modality Restrictions",
           {"All modalities", "Dental modalities", "Selected modalities", "Enabled IXDLL modalities"},
           "No Worklist Modalities Selected", "You must select one or more worklist modalities before continuing."},
          &CProgramConfigurationFields::m_worklistModalityChoice, &CProgramConfigurationFields::m_worklistModalities)
{
}
