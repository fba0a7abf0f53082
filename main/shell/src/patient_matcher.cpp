/*
 * Compares an entered patient with the stored ones and sorts each record that resembles it into
 * numbered lists, one per kind of conflict. FindConflicts fills the lists and the exact-match
 * state, CollectConflicts flattens them into one array, and GetPatientConflictText words a kind
 * for the user. Results add up over several FindConflicts calls until Reset clears them. An exact
 * match outranks all conflicts.
 */
#include "shell/patient_matcher.h"

#include <strings.h>

#include <cstring>

#include "dicom_adapters/person_names.h"
#include "utility/string_functions_similarity.h"
#include "utility/translator.h"

namespace {

// The field as text: stored fields are NUL-terminated, but a damaged record
// must not read past its field.
CString FieldText(const char* field, size_t size) { return CString(field, static_cast<int>(strnlen(field, size))); }

// Other Patient IDs hold several IDs split at commas, semicolons and tabs.
bool OtherIdsContain(const CString& otherIds, const char* id) {
    // The condition includes the length itself so that the last part, which has no separator after
    // it, is handled like the others. For "A1, B2" start runs 0, 3, 7 and the trimmed parts are
    // "A1" and "B2"; 7 is past the length of 6 and ends the loop.
    int start = 0;
    while (start <= otherIds.GetLength()) {
        int end = start;
        while (end < otherIds.GetLength() && otherIds[end] != ',' && otherIds[end] != ';' && otherIds[end] != '\t')
            ++end;
        CString part = otherIds.Mid(start, end - start);
        part.Trim();
        if (!part.IsEmpty() && part.CompareNoCase(id) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool SimilarEnough(const CString& a, const CString& b, double threshold) {
    const float similarity = OSPTextSimilarity(a, b, FALSE);
    return similarity >= threshold;
}

// The search starts at index 1, so a leading hyphen does not make a name double-barrelled.
bool HasInnerHyphen(const CString& text) { return text.GetLength() > 1 && text.Find('-', 1) >= 0; }

}  // namespace

// There is no text for 5 because CollectConflicts reports list 5 as kind 4. A kind without a text
// of its own gets the numbered fallback.
CString GetPatientConflictText(uint32_t kind) {
    switch (kind) {
    case 0: return OSPTranslate("The patient IDs match");
    case 1: return OSPTranslate("One of the patient IDs match");
    case 2: return OSPTranslate("The patient is the same except for the last name");
    case 3: return OSPTranslate("The patient is the same except for the names are slightly different");
    case 4: return OSPTranslate("The patient is the same except it is missing the DOB and/or Sex");
    case 6: return OSPTranslate("The patient is the same except the ID has changed");
    case 7: return OSPTranslate("The patient is the same except the ID numbers are swapped");
    default: break;
    }
    CString text;
    text.Format(OSPTranslateFormat("An unknown conflict was found (%lu)"), static_cast<unsigned long>(kind));
    return text;
}

BOOL AreNamesSimilar(const char* nameA, const char* nameB) {
    CString givenA, familyA, middleA, givenB, familyB, middleB;
    SplitPersonNameGivenFamilyMiddle(nameA, givenA, familyA, middleA);
    SplitPersonNameGivenFamilyMiddle(nameB, givenB, familyB, middleB);
    // Both sides are brought to one case because the Find calls on the family names below compare
    // case-sensitively.
    givenA.MakeUpper();
    familyA.MakeUpper();
    givenB.MakeUpper();
    familyB.MakeUpper();

    bool givenSimilar;
    // A missing given name is similar only to another missing one, so a blank never passes for a
    // near match.
    if (givenA.IsEmpty() || givenB.IsEmpty())
        givenSimilar = givenA.IsEmpty() && givenB.IsEmpty();
    else
        givenSimilar = SimilarEnough(givenA, givenB, 0.7);

    bool familySimilar;
    if (familyA.IsEmpty() && familyB.IsEmpty())
        familySimilar = true;
    else if (HasInnerHyphen(familyA) || HasInnerHyphen(familyB))
        // A double-barrelled name is often entered as one of its halves.
        familySimilar = familyA.Find(familyB) >= 0 || familyB.Find(familyA) >= 0 ||
                        SimilarEnough(familyA, familyB, 0.9);
    else
        familySimilar = !familyA.IsEmpty() && !familyB.IsEmpty() && SimilarEnough(familyA, familyB, 0.9);
    return givenSimilar && familySimilar;
}

// Given and middle names must agree apart from case, and the family names must differ; identical
// names therefore give FALSE.
BOOL IsSameExceptFamilyName(const char* nameA, const char* nameB) {
    CString givenA, familyA, middleA, givenB, familyB, middleB;
    SplitPersonNameGivenFamilyMiddle(nameA, givenA, familyA, middleA);
    SplitPersonNameGivenFamilyMiddle(nameB, givenB, familyB, middleB);
    return givenA.CompareNoCase(givenB) == 0 && middleA.CompareNoCase(middleB) == 0 &&
           familyA.CompareNoCase(familyB) != 0;
}

CPatientMatcher::CPatientMatcher(CKRMDatabasePatients& database) : m_database(database) {}

// FindConflicts does not call this itself, so a matcher reused for another patient has to be reset
// first, or the earlier patient's records stay in the lists.
void CPatientMatcher::Reset() {
    m_exactMatch = FALSE;
    m_exactMatchRecord = _KRMPatientRecord{};
    for (auto& list : m_lists)
        list.clear();
}

// Returns TRUE when this call found an exact match or put a record in a list. One record can land
// in several lists, since most rules are tested independently. A null ID, name or sex, or a closed
// or empty database, gives FALSE and leaves earlier results as they are.
BOOL CPatientMatcher::FindConflicts(const char* patientId, const char* otherPatientIds, const char* patientName,
                                    DATE birthDate, const char* sex, BOOL searchOtherIds) {
    if (!patientId || !patientName || !sex || !m_database.IsOpen() || m_database.GetRecordCount() <= 0)
        return FALSE;
    const CString enteredOther(otherPatientIds ? otherPatientIds : "");
    const bool hasId = *patientId != 0;
    const bool hasOther = !enteredOther.IsEmpty();

    bool any = false;
    // Only a patient whose Patient ID or Other Patient IDs meet the entered
    // ones can match or conflict (every rule below asks one of those); the
    // database hands those over in record order from its indexes.
    const size_t idLength = strlen(patientId), nameLength = strlen(patientName), sexLength = strlen(sex);
    const size_t otherLength = static_cast<size_t>(enteredOther.GetLength());
    // Compares without case and without relying on a terminator in the stored field: strnlen stops
    // at the field's size, and the lengths must agree before strncasecmp runs. Two empty values
    // count as equal, which is why the rules below also ask hasId or hasOther.
    auto sameField = [](const char* entered, size_t length, const char* field, size_t size) {
        return length <= size && strnlen(field, size) == length && strncasecmp(entered, field, length) == 0;
    };
    for (const _KRMPatientRecord& record :
         m_database.FindConflictCandidates(patientId, enteredOther, searchOtherIds)) {
        const _KRMPatientEntry& entry = record.entry;
        const bool idEqual = sameField(patientId, idLength, entry.patientId, sizeof entry.patientId);
        const bool nameEqual = sameField(patientName, nameLength, entry.patientName, sizeof entry.patientName);
        const bool dateEqual = birthDate == entry.birthDate;
        const bool sexEqual = sameField(sex, sexLength, entry.sex, sizeof entry.sex);

        // An exact match goes into no list, but the loop carries on with the other candidates. If
        // several match exactly, the last one is kept.
        if (idEqual && nameEqual && dateEqual && sexEqual) {
            m_exactMatch = TRUE;
            m_exactMatchRecord = record;
            any = true;
            continue;
        }
        auto add = [&](int list) {
            m_lists[list].push_back(record);
            any = true;
        };
        const bool otherIdEqual =
            hasOther && sameField(enteredOther, otherLength, entry.patientId, sizeof entry.patientId);

        // Lists 0 and 1 exclude each other: a record whose own Patient ID matches is not reported
        // again for its other IDs.
        if (hasId && idEqual) {
            add(0);
        } else if (hasOther || (searchOtherIds && hasId)) {
            const CString storedOther = FieldText(entry.otherPatientIds, sizeof entry.otherPatientIds);
            // The entered other IDs are compared as one whole text with each stored part. The
            // crosswise comparisons, entered other ID against stored Patient ID and the reverse,
            // need searchOtherIds.
            if ((hasOther && OtherIdsContain(storedOther, enteredOther)) ||
                (searchOtherIds && (otherIdEqual || (hasId && OtherIdsContain(storedOther, patientId)))))
                add(1);
        }

        // The name must differ here, as a record equal in all four fields has already left the
        // loop. A changed family name and a similar name are separate rules, so both lists may get
        // the record.
        if (idEqual && dateEqual && sexEqual) {
            const CString name = FieldText(entry.patientName, sizeof entry.patientName);
            if (IsSameExceptFamilyName(patientName, name))
                add(2);
            if (AreNamesSimilar(patientName, name))
                add(3);
        }

        if (nameEqual) {
            if (idEqual) {
                // List 4 takes records whose stored sex or birth date is missing; list 5 is for
                // the same gap on the entered side.
                if (entry.sex[0] == 0 || entry.birthDate == 0)
                    add(4);
                if (sexEqual && birthDate == 0)
                    add(5);
                // Nothing further down applies when the dates differ. It also keeps list 5 free of
                // duplicates: the first rule for it needs equal sexes, and with equal dates as
                // well the record would have been an exact match.
                if (!dateEqual)
                    continue;
                if (*sex == 0)
                    add(5);
            }
            if (dateEqual && sexEqual && otherIdEqual) {
                add(6);
                // The IDs are swapped when each side's Patient ID is the other's other ID: entered
                // 100 with other ID 200 against stored 200 with other ID 100 goes into both list 6
                // and list 7.
                if (hasId && sameField(patientId, idLength, entry.otherPatientIds, sizeof entry.otherPatientIds))
                    add(7);
            }
        }
    }
    return any ? TRUE : FALSE;
}

// Appends in list order and does not clear the array, while the result looks at its total size, so
// callers pass an empty one. After an exact match nothing is added, even if the lists hold
// records.
BOOL CPatientMatcher::CollectConflicts(CArray<tagPatientMatcherConflict>& conflicts) const {
    if (m_exactMatch)
        return FALSE;
    for (int list = 0; list < kListCount; ++list) {
        // Data missing on the entered side (list 5) and on the stored side (list 4) share one kind
        // and one text.
        const uint32_t kind = list == 5 ? 4 : static_cast<uint32_t>(list);
        for (const _KRMPatientRecord& record : m_lists[list]) {
            tagPatientMatcherConflict conflict{};
            conflict.record = record;
            conflict.kind = kind;
            conflicts.Add(conflict);
        }
    }
    return conflicts.GetSize() > 0 ? TRUE : FALSE;
}
