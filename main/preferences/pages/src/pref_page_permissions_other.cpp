#include "preferences/pages/pref_page_permissions_other.h"

using F = CProgramConfigurationFields;

CPrefPagePermissionsOther::CPrefPagePermissionsOther()
    : CPreferenceCheckBoxPage(IDD, "CPrefPagePermissionsOther", "Other User Permissions",
                              {
                                  // The "*" of the shared file is part of the caption's own text.
                                  {IDC_AUTHENTICATE_BEFORE_CAPTURE,
                                   "Require the user to authenticate before each image capture*",
                                   &F::m_authenticateBeforeEachCapture},
                              })
{
}
