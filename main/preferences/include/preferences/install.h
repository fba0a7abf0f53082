// Start-up of the preferences: the program's main calls this before the
// start-up sequence. It registers the maker of every preference page this
// library builds (and of the note page) with databases/pref_page.h, so the
// preferences dialog and the first-run set-up make them by class name, and
// fills the start page's Preferences slot, which runs CPreferencesDlg
// modally over the main window.
#pragma once

namespace qm::preferences {

void InstallPreferences();

}  // namespace qm::preferences
