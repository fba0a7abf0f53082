// The worklist fields the preferences make mandatory, checked against a
// worklist item: once for items found on worklist servers, once for
// worklist data typed in by hand. The first missing field is named in one
// warning box.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

namespace qm::capture {

enum RequiredWorklistField : uint64_t {
    kRequirePatientId = 0x1,
    kRequirePatientName = 0x2,
    kRequireBirthDate = 0x4,
    kRequireModality = 0x8,
    kRequireAccessionNumber = 0x10,
    kRequireStudyId = 0x20,
    kRequireStudyDescription = 0x40,
    kRequireStudyInstanceUid = 0x80,
    kRequireStudyDate = 0x100,
    kRequireReferringDoctor = 0x200,
    kRequireSex = 0x400,
    kRequireSpecies = 0x800,
    kRequireBreed = 0x1000,
};

// TRUE when every field whose bit is set is present; FALSE for a null
// dataset (no box) or after the box naming the first missing field.
BOOL CheckRequiredWorklistFields(const Ko::Dicom::Dataset& dataset, uint64_t flags);
BOOL CheckWorklistQueryFields(const Ko::Dicom::Dataset& dataset);
BOOL CheckManualWorklistFields(const Ko::Dicom::Dataset& dataset);

}  // namespace qm::capture
