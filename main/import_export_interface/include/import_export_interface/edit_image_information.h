// The edit image information dialog that the pages and the data correction
// run over images they hold: it edits the images' datasets in memory, records
// each change in the image's revision history and the audit trail, and says
// whether anything changed; it writes no file and no database entry, so the
// caller saves the changed images after OK. The import and export library
// installs it at start-up; until then a run answers IDCANCEL with nothing
// changed and kNoEditImageInformationInstalled as the last error.
#pragma once

#include "configuration/program_configuration.h"
#include "databases/permissions.h"
#include "platform/afx.h"
#include "platform/win_messages.h"
#include "utility/last_error.h"

class CWnd;
class CKoDicomImageWrapperList;

inline constexpr const char* kNoEditImageInformationInstalled =
    "Editing image information is not installed in this program.";

namespace qm::import_export {

// What the operator may change, in the order the dialogs hand them on.
struct EditingRights {
    BOOL patient = TRUE;
    BOOL information = TRUE;  // study, series and image information
    BOOL imageOperations = TRUE;
    BOOL takenDates = TRUE;
    BOOL imageType = TRUE;
};

// The rights of the current user: all when data correction needs no
// permission; else from the permission mask (the image type right only
// when image type changes need a permission of their own).
inline EditingRights GetCurrentEditingRights()
{
    EditingRights rights;
    if (!theConfiguration.m_dataCorrectionNeedsPermission)
        return rights;
    const uint64_t mask = GetCurrentUserPermissions();
    rights.patient = (mask & KRM_PERM_DATA_CORRECTION_PATIENT) != 0;
    rights.information = (mask & KRM_PERM_DATA_CORRECTION_IMAGE_INFO) != 0;
    rights.imageOperations = (mask & KRM_PERM_DATA_CORRECTION_IMAGE_OPS) != 0;
    rights.takenDates = (mask & KRM_PERM_DATA_CORRECTION_TAKEN_DATES) != 0;
    if (theConfiguration.m_imageTypeNeedsPermission)
        rights.imageType = (mask & KRM_PERM_IMAGE_TYPE_CHANGES) != 0;
    return rights;
}

class CEditImageInformation {
public:
    virtual ~CEditImageInformation() = default;
    // The images stay the caller's (the dialog borrows them for its run);
    // `changed` tells whether any image was changed. IDOK or IDCANCEL.
    virtual INT_PTR Run(CWnd* parent, CKoDicomImageWrapperList& images, const EditingRights& rights,
                        BOOL& changed) = 0;
};

namespace edit_image_information_detail {
inline CEditImageInformation*& InstalledSlot()
{
    static CEditImageInformation* installed = nullptr;
    return installed;
}
}  // namespace edit_image_information_detail

// Null puts the default back. The dialog runner must outlive its installation.
inline void InstallEditImageInformation(CEditImageInformation* runner)
{
    edit_image_information_detail::InstalledSlot() = runner;
}
inline BOOL IsEditImageInformationInstalled() { return edit_image_information_detail::InstalledSlot() != nullptr; }

inline INT_PTR RunEditImageInformation(CWnd* parent, CKoDicomImageWrapperList& images, const EditingRights& rights,
                                       BOOL& changed)
{
    changed = FALSE;
    if (CEditImageInformation* installed = edit_image_information_detail::InstalledSlot())
        return installed->Run(parent, images, rights, changed);
    OSPLastError = kNoEditImageInformationInstalled;
    return IDCANCEL;
}

}  // namespace qm::import_export
