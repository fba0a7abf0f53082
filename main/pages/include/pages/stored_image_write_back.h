// An image of the open list that the operator changed, written back into the
// image database: the database's own file, its stamp and its entry in one
// store, so that the entry says what the file holds from then on (its new
// Content Date included, which View compares with a server's answer), and
// queued for forwarding when automatic storing is on. A written-back image
// is the operator's: the clean-up of copies made only for viewing leaves it.
#pragma once

#include "platform/afx.h"

class CKoDicomImageWrapper;
struct ImageStoreResult;

namespace qm::pages {

// FALSE, told to the operator, when the file could not be written; a file
// written whose entry or queue record could not be made is told too and
// counts as written.
BOOL WriteBackStoredImage(CKoDicomImageWrapper& wrapper);

// What a store of a changed image left undone, told to the operator:
// FALSE when the database's own file had to be written (`fileRequired`) and
// was not; an entry that could not be made is told and counts as written.
// A stored image becomes the operator's.
BOOL TellStoreOfChangedImage(const CKoDicomImageWrapper& wrapper, const ImageStoreResult& result,
                             bool fileRequired);

// The image became the operator's (saved, edited, forwarded): the main
// dialog's clean-up of temporary copies leaves it in the database.
void KeepAsOperatorsImage(const char* sopInstanceUid);

}  // namespace qm::pages
