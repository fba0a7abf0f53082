/*
 * Gathers patient and study details from datasets or image wrappers into plain summary objects and
 * writes them back to datasets. Tables pair DICOM tags with text members, so one loop serves
 * merging, reading or writing, while dates, species and breed are handled beside it. An overwrite
 * flag runs through these paths: when it is false, only empty targets are filled, and an empty
 * source does not erase a member in either case. The patient list owns its summaries and folds a
 * dataset into an existing entry when the id or name matches.
 */
#include "dicom_adapters/patient_study_summaries.h"

#include <ctime>

#include "dicom_adapters/attribute_copy.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"

namespace {

using Ko::Dicom::Dataset;

struct PatientStudySummariesTextField {
    uint32_t tag;
    CString CKoDicomInfoPatient::*field;
};

// A row here is enough for a text attribute to be merged, filled and applied, since those loops
// walk this table. The tag holds the DICOM group in its upper 16 bits and the element in the
// lower: 0x00101040 is (0010,1040).
const PatientStudySummariesTextField kPatientTexts[] = {
    {0x00100010, &CKoDicomInfoPatient::name},         {0x00100020, &CKoDicomInfoPatient::id},
    {0x00100040, &CKoDicomInfoPatient::sex},          {0x00101040, &CKoDicomInfoPatient::address},
    {0x00102154, &CKoDicomInfoPatient::telephone},    {0x00104000, &CKoDicomInfoPatient::comments},
    {0x001021B0, &CKoDicomInfoPatient::history},      {0x001021F0, &CKoDicomInfoPatient::religion},
    {0x00101000, &CKoDicomInfoPatient::otherIds},     {0x00101001, &CKoDicomInfoPatient::otherNames},
    {0x00101005, &CKoDicomInfoPatient::birthName},    {0x00101060, &CKoDicomInfoPatient::motherBirthName},
};

struct StudyField {
    uint32_t tag;
    CString CKoDicomInfoStudy::*field;
};

// Study date and time are not listed because they share one DATE member built from two elements.
const StudyField kStudyTexts[] = {
    {0x00080050, &CKoDicomInfoStudy::accession},
    {0x0020000D, &CKoDicomInfoStudy::studyUid},
    {0x00200010, &CKoDicomInfoStudy::studyId},
    {0x00080090, &CKoDicomInfoStudy::referringPhysician},
    {0x00081030, &CKoDicomInfoStudy::description},
};

// An empty value leaves the field alone even with overwrite, so a source lacking an attribute
// cannot wipe a known one. Field "A" and value "B" give "B" with overwrite and "A" without.
void Merge(CString& field, const CString& value, BOOL overwrite)
{
    if (!value.IsEmpty() && (overwrite || field.IsEmpty()))
        field = value;
}

// Zero plays the part of the empty string here, so a DATE of exactly 0 counts as unset.
void Merge(DATE& field, DATE value, BOOL overwrite)
{
    if (value != 0 && (overwrite || field == 0))
        field = value;
}

// The values of a "; "-joined text, each trimmed.
void WriteText(const Dataset& dataset, uint32_t tag, const CString& text, BOOL overwrite)
{
    if (!overwrite && !IsElementMissingOrEmpty(dataset, tag, FALSE))
        return;
    CStringArray values;
    int start = 0;
    // The bound is inclusive so that the part after a final separator still counts: "a;" gives "a"
    // and "". Empty text skips the loop and passes on no values rather than one empty value.
    while (start <= text.GetLength() && !text.IsEmpty()) {
        int end = text.Find(';', start);
        if (end < 0)
            end = text.GetLength();
        values.Add(CString(text.Mid(start, end - start)).Trim());
        start = end + 1;
    }
    SetDicomStrings(dataset, tag, values, TRUE);
}

void WriteDate(const Dataset& dataset, uint32_t dateTag, uint32_t timeTag, DATE value, BOOL overwrite)
{
    // The date element alone decides for the pair; the time element is not looked at.
    if (overwrite || IsElementMissingOrEmpty(dataset, dateTag, FALSE))
        SetDicomDateAndTime(dataset, dateTag, timeTag, COleDateTime(value), TRUE);
}

}  // namespace

void CKoDicomInfoPatient::Clear() { *this = CKoDicomInfoPatient(); }

void CKoDicomInfoPatient::MergeFrom(const CKoDicomInfoPatient& other, BOOL overwrite)
{
    for (const PatientStudySummariesTextField& text : kPatientTexts)
        Merge(this->*text.field, other.*text.field, overwrite);
    Merge(birthDateTime, other.birthDateTime, overwrite);
    Merge(species, other.species, overwrite);
    Merge(breed, other.breed, overwrite);
}

void CKoDicomInfoPatient::FillFromWrappers(const CKoDicomImageWrapperList* list, BOOL overwrite)
{
    if (!list)
        return;
    for (const PatientStudySummariesTextField& text : kPatientTexts)
        Merge(this->*text.field, list->GetFirstValue(text.tag), overwrite);
    Merge(birthDateTime, list->GetFirstDateTime(0x00100030, 0x00100032), overwrite);
    // With overwrite the loop visits all images and the last one with a code wins; without it, the
    // loop stops once species is set. Wrappers whose Get() yields nothing are skipped.
    for (INT_PTR i = 0; i < list->GetCount() && (overwrite || species.IsEmpty()); ++i)
        if (list->GetAt(i)->Get())
            Merge(species, GetPatientSpeciesCode(*list->GetAt(i)), overwrite);
    for (INT_PTR i = 0; i < list->GetCount() && (overwrite || breed.IsEmpty()); ++i)
        if (list->GetAt(i)->Get())
            Merge(breed, GetPatientBreedCode(*list->GetAt(i)), overwrite);
}

void CKoDicomInfoPatient::FillFromDataset(const Dataset& dataset, BOOL overwrite)
{
    if (!dataset)
        return;
    // Merge would reject the value anyway; testing first saves reading the dataset for members
    // already filled.
    for (const PatientStudySummariesTextField& text : kPatientTexts)
        if (overwrite || (this->*text.field).IsEmpty())
            Merge(this->*text.field, GetDicomString(dataset, text.tag, TRUE, "; "), overwrite);
    if (overwrite || birthDateTime == 0)
        Merge(birthDateTime, GetDicomDateTime(dataset, 0x00100030, 0x00100032), overwrite);
    if (overwrite || species.IsEmpty())
        Merge(species, GetPatientSpeciesCode(dataset), overwrite);
    if (overwrite || breed.IsEmpty())
        Merge(breed, GetPatientBreedCode(dataset), overwrite);
}

// With overwrite, empty members are handed to the setters as well, unlike in Merge, which ignores
// empty values.
void CKoDicomInfoPatient::ApplyToDataset(const Dataset& dataset, BOOL overwrite) const
{
    if (!dataset)
        return;
    for (const PatientStudySummariesTextField& text : kPatientTexts)
        WriteText(dataset, text.tag, this->*text.field, overwrite);
    // The species and breed descriptions tell whether the dataset has them.
    if (overwrite || GetDicomString(dataset, 0x00102201).IsEmpty())
        SetPatientSpecies(dataset, species);
    if (overwrite || GetDicomString(dataset, 0x00102292).IsEmpty())
        SetPatientBreed(dataset, breed);
    WriteDate(dataset, 0x00100030, 0x00100032, birthDateTime, overwrite);
}

int CKoDicomInfoPatient::GetAgeInYears() const
{
    if (birthDateTime == 0)
        return 0;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so 124 becomes 2024 before the birth year is subtracted.
    return local.tm_year + 1900 - COleDateTime(birthDateTime).GetYear();
}

void CKoDicomInfoStudy::Clear() { *this = CKoDicomInfoStudy(); }

void CKoDicomInfoStudy::FillFromWrappers(const CKoDicomImageWrapperList* list, BOOL overwrite)
{
    if (!list)
        return;
    for (const StudyField& text : kStudyTexts)
        Merge(this->*text.field, list->GetFirstValue(text.tag), overwrite);
    Merge(studyDateTime, list->GetFirstDateTime(0x00080020, 0x00080030), overwrite);
}

void CKoDicomInfoStudy::ApplyToDataset(const Dataset& dataset, BOOL overwrite) const
{
    if (!dataset)
        return;
    for (const StudyField& text : kStudyTexts)
        WriteText(dataset, text.tag, this->*text.field, overwrite);
    WriteDate(dataset, 0x00080020, 0x00080030, studyDateTime, overwrite);
}

// The array holds raw owning pointers, so the objects are deleted first and the array emptied
// afterwards, leaving no dangling entries.
void CKoDicomInfoPatientList::DeleteAll()
{
    for (INT_PTR i = 0; i < m_summaries.GetSize(); ++i)
        delete m_summaries[i];
    m_summaries.RemoveAll();
}

// Ids are tried across the entire list before names, so an id match further down beats an earlier
// name match. Empty or null keys match nothing, which keeps entries without an id from being taken
// for one another. Returns -1 without a match.
INT_PTR CKoDicomInfoPatientList::Find(const char* id, const char* name, BOOL caseSensitive) const
{
    const auto same = [caseSensitive](const CString& a, const char* b) {
        return !a.IsEmpty() && b && *b && (caseSensitive ? a.Compare(b) == 0 : a.CompareNoCase(b) == 0);
    };
    for (INT_PTR i = 0; i < m_summaries.GetSize(); ++i)
        if (same(m_summaries[i]->id, id))
            return i;
    for (INT_PTR i = 0; i < m_summaries.GetSize(); ++i)
        if (same(m_summaries[i]->name, name))
            return i;
    return -1;
}

void CKoDicomInfoPatientList::AddFromDataset(const Dataset& dataset)
{
    if (!dataset)
        return;
    // Ownership passes to the list on Add; when an entry already exists, the temporary is deleted
    // after merging.
    auto* summary = new CKoDicomInfoPatient;
    summary->FillFromDataset(dataset, TRUE);
    const INT_PTR found = Find(summary->id, summary->name, FALSE);
    if (found < 0) {
        m_summaries.Add(summary);
        return;
    }
    // The stored entry keeps its values and gains only what it lacked: a stored sex "F" stays, an
    // empty one is filled.
    m_summaries[found]->MergeFrom(*summary, FALSE);
    delete summary;
}

void CKoDicomInfoPatientList::AddFromWrappers(const CKoDicomImageWrapperList* list)
{
    if (!list)
        return;
    for (INT_PTR i = 0; i < list->GetCount(); ++i)
        AddFromDataset(*list->GetAt(i));
}

// Created on the first call and the same object from then on, so one caller's changes are seen by
// the next.
CKoDicomInfoPatient& theDicomPrintPatient()
{
    static CKoDicomInfoPatient summary;
    return summary;
}

CKoDicomInfoStudy& theDicomPrintStudy()
{
    static CKoDicomInfoStudy summary;
    return summary;
}
