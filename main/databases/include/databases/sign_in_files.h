// The files sign-in stands on in a folder of the non-image data: the users
// database with its password requirements and change files, and the
// group-permissions database with its change file. A workstation linked to
// a folder without them starts no session (the users record key says that
// it had a users database), so a change of that folder carries them over.
#pragma once

#include "platform/afx.h"

// The users database's path in that folder of the non-image data.
CString KRMUsersDatabasePathIn(const char* folder);

// TRUE when that folder holds a users database file.
BOOL KRMFolderHoldsUsersDatabase(const char* folder);

// TRUE when the users database of that folder is one the start-up can sign
// anyone in with: long enough, written under this installation's users
// record key and holding the administrator account. Otherwise OSPLastError
// says what is wrong. Only reads the database (its opening may make an
// empty change file beside it, as every opening does) and never makes a key.
BOOL KRMFolderUsersDatabaseUsable(const char* folder);

// Copies the sign-in files of fromFolder that toFolder lacks into toFolder
// (made when missing), the users database last, so that a users database
// appears there only with its requirements beside it. Nothing already in
// toFolder is replaced and fromFolder is left as it is. On a failure the
// files copied so far are removed again and OSPLastError says what failed.
BOOL KRMCopySignInFiles(const char* fromFolder, const char* toFolder);
