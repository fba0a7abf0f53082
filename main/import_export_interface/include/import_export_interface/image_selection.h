// The image selection dialog that the thumbnail page and the layout dialog
// run: in picking mode it returns the chosen image's index (and lets the
// operator ghost, retake or delete an image on the spot), in operation mode
// it confirms an operation on all the images. The import and export library
// installs it at start-up. Until then the operation mode asks the same
// question in a Yes/No box (Yes is IDOK) and the picking mode answers
// IDCANCEL with nothing changed.
#pragma once

#include "platform/afx.h"
#include "platform/collections.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

class CWnd;
class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;

namespace qm::import_export {

struct ImageSelectionRequest {
    CArray<CKoDicomImageWrapper*> images;  // borrowed, in order
    CString informationText;
    BOOL operationMode = FALSE;
    BOOL deletionAllowed = FALSE;
    // A deleted image is also removed from (and deleted by) it; deletion needs it.
    CKoDicomImageWrapperList* ownerList = nullptr;
    // Results.
    int32_t selectedIndex = 0;
    BOOL changed = FALSE;
};

class CImageSelection {
public:
    virtual ~CImageSelection() = default;
    virtual INT_PTR Run(CWnd* parent, ImageSelectionRequest& request) = 0;
};

namespace image_selection_detail {
inline CImageSelection*& InstalledSlot()
{
    static CImageSelection* installed = nullptr;
    return installed;
}
}  // namespace image_selection_detail

// Null puts the default back. The runner must outlive its installation.
inline void InstallImageSelection(CImageSelection* runner) { image_selection_detail::InstalledSlot() = runner; }

inline INT_PTR RunImageSelection(CWnd* parent, ImageSelectionRequest& request)
{
    request.changed = FALSE;
    if (CImageSelection* installed = image_selection_detail::InstalledSlot())
        return installed->Run(parent, request);
    if (!request.operationMode)
        return IDCANCEL;
    return OSPMessageBoxYesNo(OSPTranslate("Image Selection"), "%s", request.informationText.GetString()) ? IDOK
                                                                                                           : IDCANCEL;
}

}  // namespace qm::import_export
