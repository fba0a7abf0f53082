/*
 * Registers the preference pages and gives the start page tools a callback that runs the
 * preferences dialog modally over the given owner window.
 */
#include "preferences/install.h"

#include "databases/pref_page.h"
#include "preferences/page_registry.h"
#include "preferences/preferences_dlg.h"
#include "shell/start_page_tools.h"

namespace qm::preferences {

void InstallPreferences()
{
    RegisterPreferencePages();
    qm::shell::GetStartPageTools().preferences = [](CWnd* owner) {
        CPreferencesDlg dialog(owner);
        dialog.DoModal();
    };
}

}  // namespace qm::preferences
