// Whether the program may go over to other database folders without locking
// every operator out. The users database lies in the folder of the non-image
// data (the supplemental folder, else the database folder), where the
// databases are opened again after the change and at every start; a users
// database missing where this installation's users record key says there was
// one lets no one sign in. Every road that stores the database folders (the
// Database Engine page, the start page's database choice, the start-up's
// database question and invalid-path dialog, the set-up's folder question)
// asks this first, before anything is stored.
#pragma once

#include "platform/afx.h"

// TRUE when the folders, as they are about to be stored (unexpanded or
// expanded; an empty supplemental folder means the database folder's), keep
// the sign-in: the folder of the non-image data stays, or holds a users
// database the start-up can sign in with, or the current one holds none.
// A folder without one is asked about ("Users Database Not In This Folder"):
// Yes copies the current sign-in files there (nothing replaced, the originals
// kept) and gives TRUE; No, or a copy that fails, gives FALSE. A folder whose
// own users database could sign no one in, or no folder at all, is refused
// with a message. FALSE means: store nothing.
BOOL KRMFolderChangeKeepsSignIn(const char* databaseFolder, const char* supplementalFolder);
