// What the worklist page shows of one worklist answer: the cell text of each
// result column, and whether the answer is the marker a server sends when
// its record limit cut the answer short. Every attribute is looked up at the
// top level first, then item by item inside the answer's sequences (the
// scheduled procedure step attributes live in their sequence).
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

namespace qm::pages {

enum WorklistColumn : int {
    kWorklistPatientId = 0,
    kWorklistName,
    kWorklistGender,
    kWorklistBirthdate,
    kWorklistAccession,
    kWorklistModality,
    kWorklistProcedureId,
    kWorklistProcedureDescription,
    kWorklistStartDate,
    kWorklistStartTime,
    kWorklistStationAe,
    kWorklistReferringDoctor,
    kWorklistLocation,
    kWorklistNotes,
    kWorklistStudyUid,
    kWorklistSpecies,
    kWorklistBreed,
    kWorklistColumnCount,
};
// Columns 15 and 16 only in the veterinary disciplines.
constexpr int kWorklistHumanColumnCount = 15;

const char* WorklistColumnTitle(int column);
// An empty cell reads "Not Provided" (the species and breed "-", the notes
// stay empty). The patient ID is shown through the identifier masker.
CString WorklistCellText(const Ko::Dicom::Dataset& answer, int column);
// "R(requested) S(scheduled)" when both are present, else the one present.
CString CombineRequestedAndScheduled(const CString& requested, const CString& scheduled);
// The text of the attribute, all values joined by "; "; top level first.
CString FindWorklistText(const Ko::Dicom::Dataset& answer, uint32_t tag);
BOOL IsWorklistMarkerEntry(const Ko::Dicom::Dataset& answer);
// Asks for every attribute the columns show: an empty key for each one the
// query does not match on. The scheduled procedure step keys (modality,
// station, start date and time, step ID, description, location) go into
// the step sequence's item, where worklist servers match and answer them;
// values typed for them move there too.
void AddWorklistReturnKeys(const Ko::Dicom::Dataset& identifier);

}  // namespace qm::pages
