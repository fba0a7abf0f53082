// The import and export library's data correction of local files, installed
// behind import_export/local_file_correction.h: the files loaded as the
// "Image Data Correction" dialog loads its rows' images, edited in the same
// "Edit Image Information" dialog and written back by the same
// WriteCorrectedImage.
#pragma once

#include "import_export_interface/local_file_correction.h"

namespace qm::import_export {

class CLocalFileCorrectionRun final : public CLocalFileCorrection {
public:
    LocalFileCorrectionResult Correct(CWnd* parent, const CStringArray& files, const EditingRights& rights,
                                      const CKoDicomQueryRetrieveResultsMap* studies) override;
};

}  // namespace qm::import_export
