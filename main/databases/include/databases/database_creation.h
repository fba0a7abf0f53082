// Making a new local image database on disk, the one way every editor of the
// database list does it: the folder with its missing parents, its "Images"
// folder, the database files (mounting creates them) and the information
// file. Each failure is told in its own warning box here, so every editor
// says the same thing.
#pragma once

#include "platform/afx.h"

class CKRMDatabaseInfo;

// Makes the database in `folder` (the path used on disk, path variables
// already expanded); `shownFolder` is how the "could not be created" warning
// names it (the path as the user entered it, or the same as `folder`).
// FALSE when no database was made. A failed information file write is
// warned about and still counts as made: the database itself is usable.
BOOL CreateImageDatabaseFolder(const CString& folder, const CString& shownFolder, const CKRMDatabaseInfo& info);
