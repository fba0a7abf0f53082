// The makers of this library's preference pages, by class name, handed to
// databases/pref_page.h (the one registry the preferences dialog and the
// first-run set-up make pages through).
#pragma once

namespace qm::preferences {

// Registers every page class this library builds, and the note page.
void RegisterPreferencePages();
// The number of page classes RegisterPreferencePages registers (the note page aside).
int RegisteredPageClassCount();

}  // namespace qm::preferences
