// The data correction of local image files that the query page runs over
// the files of its selected results: each file loaded in list order, the
// images corrected in the edit image information dialog with the rights
// given, the edited images checked against the other images of their
// studies and series in the query's study map (the operator may stop), and
// each written back to its file and then its database entry; a failed image
// is reported and never stops the others. The import and export library
// installs it at start-up; until then nothing is loaded or written and the
// run stops with kNoLocalFileCorrectionInstalled as the last error.
#pragma once

#include "import_export_interface/edit_image_information.h"
#include "utility/last_error.h"

class CWnd;
class CKoDicomQueryRetrieveResultsMap;

namespace qm::import_export {

inline constexpr const char* kNoLocalFileCorrectionInstalled = "The data correction is not installed in this program.";

enum LocalFileCorrectionResult : int {
    // A file was missing or unreadable, nothing was loaded, the operator
    // cancelled or declined the consistency question: nothing was written.
    kCorrectionStopped = 0,
    // The dialog closed without a change.
    kCorrectionUnchanged = 1,
    // Every image was tried: written back or reported.
    kCorrectionWritten = 2,
};

class CLocalFileCorrection {
public:
    virtual ~CLocalFileCorrection() = default;
    virtual LocalFileCorrectionResult Correct(CWnd* parent, const CStringArray& files, const EditingRights& rights,
                                              const CKoDicomQueryRetrieveResultsMap* studies) = 0;
};

namespace local_file_correction_detail {
inline CLocalFileCorrection*& InstalledSlot()
{
    static CLocalFileCorrection* installed = nullptr;
    return installed;
}
}  // namespace local_file_correction_detail

// Null puts the default back. The runner must outlive its installation.
inline void InstallLocalFileCorrection(CLocalFileCorrection* runner)
{
    local_file_correction_detail::InstalledSlot() = runner;
}

inline LocalFileCorrectionResult CorrectLocalFiles(CWnd* parent, const CStringArray& files, const EditingRights& rights,
                                                   const CKoDicomQueryRetrieveResultsMap* studies)
{
    if (CLocalFileCorrection* runner = local_file_correction_detail::InstalledSlot())
        return runner->Correct(parent, files, rights, studies);
    OSPLastError = kNoLocalFileCorrectionInstalled;
    return kCorrectionStopped;
}

}  // namespace qm::import_export
