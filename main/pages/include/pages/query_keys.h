// The keys of an image query: what the field pages hold, turned into the
// study-level identifier by the query options. The checks that stop a
// query (an ID the restriction refuses, an empty ID in the ID-only mode, an
// invalid birth date) tell the operator and answer FALSE.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"
#include "utility/string_requirements.h"
#include "utility/teeth_selection.h"

namespace qm::pages {

// The criteria as the field pages' value functions give them.
struct QueryCriteria {
    CString patientId;
    CString firstName;
    CString lastName;
    // 0 none, kInvalidBirthDate when the entry was refused (the operator was told).
    DATE birthDate = 0;
    CString sex;
    CString otherPatientIds;
    CString species;
    CString breed;
    CString responsiblePerson;
    CString responsibleRole;
    CString accession;
    CString studyId;
    CString studyDescription;
    CString studyInstanceUid;
    DATE studyDateFrom = 0;
    DATE studyDateTo = 0;
    CString modalities;
    CString imageUid;
    CString referringDoctor;
    tagOSPTeethSelection teeth{};
};

// The options of the configuration that shape the keys.
struct QueryKeyOptions {
    // "Enable advanced Patient ID querying options on the Image Query screen".
    BOOL advancedModes = FALSE;
    int32_t mode = 0;
    BOOL restrictIds = FALSE;
    tagOSPStringRequirements idRequirements{};
    // "Add Patient ID Prefix when viewing images" with a prefix rule defined.
    BOOL applyIdPrefix = FALSE;
    BOOL nameFront = FALSE;
    BOOL nameEnd = FALSE;
    BOOL idFront = FALSE;
    BOOL idEnd = FALSE;
};

QueryKeyOptions ReadQueryKeyOptions(int32_t mode);

// "*" at the end (end) and then the front (front) of a non-empty text that
// does not have one there already.
CString ApplyWildcards(const CString& text, BOOL front, BOOL end);
// "%s^%s", "*^%s", "%s^*" or empty.
CString BuildQueryPatientName(const CString& lastName, const CString& firstName);

BOOL BuildPatientKeys(const Ko::Dicom::Dataset& identifier, const QueryCriteria& criteria,
                      const QueryKeyOptions& options);
void BuildStudyKeys(const Ko::Dicom::Dataset& identifier, const QueryCriteria& criteria);

// A new study-level identifier holding the return keys of an image query.
Ko::Dicom::Dataset NewStudyQueryIdentifier();
// TRUE when none of the thirteen narrowing keys has a value.
BOOL IsBlankQueryIdentifier(const Ko::Dicom::Dataset& identifier);

}  // namespace qm::pages
