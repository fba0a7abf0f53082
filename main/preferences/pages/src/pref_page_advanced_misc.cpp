#include "preferences/pages/pref_page_advanced_misc.h"

CPrefPageAdvanced_Misc::CPrefPageAdvanced_Misc()
    : CPreferenceCheckBoxPage(IDD, "CPrefPageAdvanced_Misc", "Miscellaneous",
                              {
                                  {IDC_WEEKLY_CLEAN_UP,
                                   "Automatically clean up the \xE2\x80\x98ProgramData\xE2\x80\x99 folder directory once a "
                                   "week",
                                   &CProgramConfigurationFields::m_weeklyCleanUp},
                              })
{
}
