// Ghosting, retaking and deleting one image, as both the retrieved-images
// page's drop targets and the Image Selection dialog do it, so that either
// way an image gets the same Image Type, retake reason, file, database entry
// and audit events. The callers check the operator's permission, confirm a
// selection of several images and refresh their own views.
#pragma once

#include "dicom_adapters/image_wrapper.h"
#include "pages/image_standing.h"
#include "platform/afx.h"

class CWnd;

namespace qm::pages {

// Toggles the image's ghosted or retaken standing (toggled is Ghosted or
// Retaken) in memory, decided on the
// standing before the change: back to normal records event 23, ghosted 21,
// retaken 22. A retake asks for its reason (over parent) when the settings
// want one, written as "Retaken for: '<reason>'". Value 2 of the Image Type
// becomes PRIMARY unless it is PRIMARY or SECONDARY already.
void ToggleImageStanding(CKoDicomImageWrapper& wrapper, ::ImageStanding toggled, CWnd* parent);

// The image saved to its file, then to its database entry, each failure told
// to the operator; FALSE when the file could not be saved. The image must
// have a file name.
BOOL SaveImageFileAndEntry(CKoDicomImageWrapper& wrapper);
// The changed image written back as above and its frames read again; an
// image never saved (no file name) changes in memory only.
BOOL WriteBackChangedImage(CKoDicomImageWrapper& wrapper);

// Whether images may be deleted at all: the settings' policy (told when
// deletion is off) and the permission.
BOOL MayDeleteImages(BOOL confirmPermission);
// The operator's confirmation: the typed validation code or the Yes/No
// question, as the settings say.
BOOL ConfirmImageDeletion(CWnd* parent);

// Deletes one image: refused under "newly acquired only" for an image the
// database holds. Such an image is deleted there first; when that fails or
// its file stays, the operator is told and the image, its fall-bin copy and
// the audit trail stay as they were (FALSE). Then the fall-bin copy goes and
// event 24 is recorded; on TRUE the caller drops the wrapper.
BOOL DeleteImageEverywhere(CKoDicomImageWrapper& wrapper);

}  // namespace qm::pages
