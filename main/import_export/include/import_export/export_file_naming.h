// The names of exported image files: a base made from the patient (or the
// typed base) under the export settings, in the export target folder, with
// the format's extension and a sequence number for later frames or when a
// name is taken.
//
// An export run may hand in the names it has already written: such a name
// counts as taken in both modes, so that images of one run whose bases agree
// never replace each other; overwrite mode replaces only files that were
// there before the run.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "platform/afx.h"

class CKoDicomImageWrapper;

namespace qm::import_export {

// The files one export run has written so far.
class CExportRunNames {
public:
    void Note(const char* path) { m_written.insert(path ? path : ""); }
    bool Contains(const char* path) const { return m_written.count(path ? path : "") != 0; }
    size_t Count() const { return m_written.size(); }

private:
    std::set<std::string> m_written;
};

// "JPG" for 0 and every code outside 1..4, "TIF", "BMP", "DIC", "DCM".
CString GetExportFileExtension(int32_t format);
// The sanitised base of the image's file names; "ImageFile" without a wrapper.
CString BuildExportFileBase(const CKoDicomImageWrapper* wrapper);
// The path for frame index (0 the first) of the wrapper. The split probe,
// set for a whole CT object, tests the first file of a split series when
// multi-frame CTs are split.
CString BuildExportFileName(uint32_t index, const CKoDicomImageWrapper* wrapper, BOOL splitProbe,
                            const CExportRunNames* run = nullptr);

}  // namespace qm::import_export
