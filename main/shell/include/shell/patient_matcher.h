// CPatientMatcher: compares a patient that was typed or received with every
// patient of the patients database and sorts the likely duplicates into
// eight rule lists (same ID under another name, a changed or swapped ID, a
// misspelt name, a missing birth date or sex). An identical patient (ID,
// name, birth date and sex, letter case aside) is an exact match, which
// makes every conflict moot.
//
// The matcher lives for one check on the caller's stack and owns copies of
// the records it found. The walk reads each record under the database's own
// lock but is not locked as a whole: a record written meanwhile by another
// workstation may or may not be seen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "databases/patients_database.h"
#include "platform/afx.h"

// One conflict: the existing patient and the kind (GetPatientConflictText).
#pragma pack(push, 4)
struct tagPatientMatcherConflict {
    _KRMPatientRecord record;
    uint32_t kind;
    uint32_t reserved;  // always 0
};
#pragma pack(pop)
static_assert(sizeof(tagPatientMatcherConflict) == 312);
static_assert(offsetof(tagPatientMatcherConflict, kind) == 304);

// Kinds 0-4, 6 and 7 have texts; 5 is reported as 4. Translated.
CString GetPatientConflictText(uint32_t kind);

// Given and family names similar in the matcher's sense: given names at
// least 0.7 alike, family names 0.9 (a hyphenated one also when either
// contains the other). The similarity is held in single precision, so a
// similarity of exactly 0.7 or 0.9 does not pass.
BOOL AreNamesSimilar(const char* nameA, const char* nameB);
// Given and middle names equal, family names different (letter case aside).
BOOL IsSameExceptFamilyName(const char* nameA, const char* nameB);

class CPatientMatcher {
public:
    static constexpr int kListCount = 8;

    explicit CPatientMatcher(CKRMDatabasePatients& database = thePatientsDatabase);
    ~CPatientMatcher() { Reset(); }
    CPatientMatcher(const CPatientMatcher&) = delete;
    CPatientMatcher& operator=(const CPatientMatcher&) = delete;

    void Reset();
    // FALSE without looking when the ID, the name or the sex is null, or the
    // database is closed or empty; else TRUE when any patient matched or
    // conflicted. searchOtherIds also matches IDs against Other Patient IDs.
    BOOL FindConflicts(const char* patientId, const char* otherPatientIds, const char* patientName,
                       DATE birthDate, const char* sex, BOOL searchOtherIds);
    // Appends the lists' records in kind order (database order within a
    // list); FALSE at once after an exact match, else TRUE when conflicts
    // is not empty.
    BOOL CollectConflicts(CArray<tagPatientMatcherConflict>& conflicts) const;

    BOOL HasExactMatch() const { return m_exactMatch; }
    const _KRMPatientRecord& GetExactMatch() const { return m_exactMatchRecord; }
    const std::vector<_KRMPatientRecord>& GetList(int list) const { return m_lists[list]; }

private:
    CKRMDatabasePatients& m_database;
    BOOL m_exactMatch = FALSE;
    _KRMPatientRecord m_exactMatchRecord{};
    std::vector<_KRMPatientRecord> m_lists[kListCount];
};
