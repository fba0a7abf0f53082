// The image notes dialog that the retrieved-images page runs over the
// current image of a capture: it edits the Image Comments (0020,4000) of the
// dataset in memory and writes nothing. The import and export library
// installs it at start-up; until then the page does not offer "Edit
// Comments" and a run answers IDCANCEL with nothing changed.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/win_messages.h"

class CWnd;
class COIPImage;

namespace qm::import_export {

class CEditImageNotes {
public:
    virtual ~CEditImageNotes() = default;
    // The image and dataset stay the caller's. IDOK or IDCANCEL.
    virtual INT_PTR Run(CWnd* parent, COIPImage* image, const Ko::Dicom::Dataset& dataset) = 0;
};

namespace edit_image_notes_detail {
inline CEditImageNotes*& InstalledSlot()
{
    static CEditImageNotes* installed = nullptr;
    return installed;
}
}  // namespace edit_image_notes_detail

// Null puts the default back. The runner must outlive its installation.
inline void InstallEditImageNotes(CEditImageNotes* runner) { edit_image_notes_detail::InstalledSlot() = runner; }
inline BOOL IsEditImageNotesInstalled() { return edit_image_notes_detail::InstalledSlot() != nullptr; }

inline INT_PTR RunEditImageNotes(CWnd* parent, COIPImage* image, const Ko::Dicom::Dataset& dataset)
{
    if (CEditImageNotes* installed = edit_image_notes_detail::InstalledSlot())
        return installed->Run(parent, image, dataset);
    return IDCANCEL;
}

}  // namespace qm::import_export
