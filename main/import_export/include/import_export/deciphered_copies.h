// The plain copies of enciphered image containers that an import reads: each
// made exclusively, readable by this user only, in a folder private to the
// user, under the name "~DecryptedFile<n>.TMP". Copies a crashed run left
// behind are removed when the next import starts.
#pragma once

#include "platform/afx.h"

namespace qm::import_export {

// "<temporary folder>/QuillmossKRM-<uid>", made 0700 when missing; empty
// (with OSPLastError) when it cannot be made or is not this user's own
// private folder.
CString GetDecipheredCopyFolder();
// Deletes every "~DecryptedFile*.TMP" in the folder; the number removed.
int RemoveStaleDecipheredCopies();
// Deciphers the container with the password into a new copy; its path, or
// empty with OSPLastError (no copy is left then).
CString DecipherToPrivateCopy(const char* container, const CString& password);

}  // namespace qm::import_export
