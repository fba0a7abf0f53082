#include "databases/image_query_filter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/image_database.h"
#include "databases/record_text.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/modality_tables.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/stamp_images.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_adapters/image_wrapper.h"
#include "platform/ole_date_time.h"
#include "utility/date_time_text.h"
#include "utility/id_masker.h"
#include "utility/paths_status.h"
#include "utility/string_functions_replace.h"
#include "utility/string_functions_search.h"
#include "utility/wildcard_match.h"

namespace {

// A DA value "YYYYMMDD" as a date; 0 for anything else.
DATE ParseDicomDay(const CString& text)
{
    CString day(text);
    day.Trim();
    if (day.GetLength() != 8)
        return 0.0;
    for (int i = 0; i < 8; ++i)
        if (day[i] < '0' || day[i] > '9')
            return 0.0;
    const COleDateTime date(atoi(day.Left(4)), atoi(day.Mid(4, 2)), atoi(day.Right(2)), 0, 0, 0);
    return date.GetStatus() == COleDateTime::valid ? date.m_dt : 0.0;
}

// The range of a date key: two values, or one value "from-to" as queries
// from the network carry it (either end may be missing).
DicomDateRange DateKeyRange(const Ko::Dicom::Dataset& keys, uint32_t tag)
{
    const CString text = GetDicomString(keys, tag);
    const int dash = text.Find('-');
    if (dash < 0)
        return GetDicomDateRange(keys, tag);
    return {ParseDicomDay(text.Left(dash)), ParseDicomDay(text.Mid(dash + 1))};
}

template <size_t N>
KRMKeyFlags FlagsOf(const char (&field)[N])
{
    const CString text = KRMFieldText(field);
    return {text.IsEmpty() ? FALSE : TRUE, !text.IsEmpty() && IsWildKey(text)};
}

// The text rule of a key: a pattern when wild, equal ignoring case when
// present, anything when absent.
BOOL TextPasses(const KRMKeyFlags& flags, const CString& pattern, const CString& text)
{
    if (flags.wild)
        return MatchWildcard(pattern, text);
    if (flags.present)
        return pattern.CompareNoCase(text) == 0;
    return TRUE;
}

template <size_t N>
BOOL FieldPasses(const KRMKeyFlags& flags, const char (&filter)[N], const char (&candidate)[N])
{
    // A key neither given nor a pattern passes every entry; a scan meets it
    // for most fields of every entry, so no text is made for it.
    if (!flags.wild && !flags.present)
        return TRUE;
    return TextPasses(flags, KRMFieldText(filter), KRMFieldText(candidate));
}

BOOL SameDay(DATE filter, DATE candidate)
{
    return filter == 0 || OSPSameDate(filter, candidate, TRUE);
}

}  // namespace

BOOL PatientIdPasses(const KRMKeyFlags& flags, const char* wanted, const char* stored)
{
    const CString pattern = OSPUnformatID(wanted);
    if (TextPasses(flags, pattern, OSPUnformatID(stored)))
        return TRUE;
    // The operator's and the command line's IDs lose their punctuation
    // under this option, while an image from outside keeps the ID it came
    // with ("QM-H2"): its letters and digits find it then, as the patient
    // index already keys it.
    if (!theConfiguration.m_stripIdPunctuation)
        return FALSE;
    CString reduced(stored);
    OSPKeepAlphanumeric(reduced);
    if (flags.wild)
        return MatchWildcard(pattern, reduced);
    CString reducedWanted(wanted);
    OSPKeepAlphanumeric(reducedWanted);
    return !reducedWanted.IsEmpty() && reducedWanted.CompareNoCase(reduced) == 0;
}

BOOL IsWildKey(const char* text)
{
    if (text == nullptr)
        return FALSE;
    if (theConfiguration.m_wildcardSupport == 1)
        return OSPHasWildcardElements(text);
    return std::strchr(text, '*') != nullptr;
}

void CImageEntryFilter::Set(const _KRMImageEntry& f)
{
    m_studyUid = FlagsOf(f.studyInstanceUid);
    m_seriesUid = FlagsOf(f.seriesInstanceUid);
    m_sopUid = FlagsOf(f.sopInstanceUid);
    m_sopClassUid = FlagsOf(f.sopClassUid);
    m_patientId = FlagsOf(f.patientId);
    m_otherPatientIds = FlagsOf(f.otherPatientIds);
    m_sex = FlagsOf(f.patientSex);
    m_accessionNumber = FlagsOf(f.accessionNumber);
    m_studyId = FlagsOf(f.studyId);
    m_studyDescription = FlagsOf(f.studyDescription);
    m_referringPhysician = FlagsOf(f.referringPhysician);
    m_modality = FlagsOf(f.modality);
    m_seriesNumber = FlagsOf(f.seriesNumber);
    m_seriesDescription = FlagsOf(f.seriesDescription);
    m_instanceNumber = FlagsOf(f.instanceNumber);
    m_imageType = FlagsOf(f.imageType);
    m_acquisitionNumber = FlagsOf(f.acquisitionNumber);
    m_species = FlagsOf(f.speciesDescription);
    m_breed = FlagsOf(f.breedDescription);

    CString given, family;
    ParsePersonName(KRMFieldText(f.patientName), given, family);
    m_familyName = family;
    m_givenName = given;
    m_familyPresent = !family.IsEmpty();
    m_givenPresent = !given.IsEmpty();
    m_familyWild = m_familyPresent && IsWildKey(family);
    m_givenWild = m_givenPresent && IsWildKey(given);
    m_namePresent = m_familyPresent || m_givenPresent;
    m_nameWild = m_familyWild || m_givenWild;

    const CString modality = KRMFieldText(f.modality);
    m_modalityList = modality.Find('\\') >= 0 || modality.Find(';') >= 0;
    m_birthDate = f.patientBirthDate != 0;
    m_studyDate = f.studyDateTime != 0;
    m_seriesDate = f.seriesDateTime != 0;
    m_acquisitionDate = f.acquisitionDateTime != 0;
    m_contentDate = f.contentDateTime != 0;
    m_teeth = f.permanentTeeth != 0 || f.deciduousTeeth != 0;

    const KRMKeyFlags* keys[] = {&m_studyUid,        &m_seriesUid,        &m_sopUid,          &m_sopClassUid,
                                 &m_patientId,       &m_otherPatientIds,  &m_sex,             &m_accessionNumber,
                                 &m_studyId,         &m_studyDescription, &m_referringPhysician, &m_modality,
                                 &m_seriesNumber,    &m_seriesDescription, &m_instanceNumber, &m_imageType,
                                 &m_acquisitionNumber, &m_species,        &m_breed};
    BOOL anyPresent = m_namePresent;
    BOOL anyWild = m_nameWild;
    for (const KRMKeyFlags* key : keys) {
        anyPresent = anyPresent || key->present;
        anyWild = anyWild || key->wild;
    }
    // A body part alone restricts the results too.
    const BOOL bodyPart = !KRMFieldIsEmpty(f.bodyPartExamined, sizeof(f.bodyPartExamined));
    m_empty = !(anyPresent || bodyPart || m_birthDate || m_studyDate || m_seriesDate || m_acquisitionDate ||
                m_contentDate || m_teeth);
    m_anyWild = anyWild;
}

void CImageQueryExtras::Clear()
{
    m_dateFrom = 0;
    m_dateTo = 0;
    m_modalities.RemoveAll();
    m_modalityText.Empty();
}

void CImageQueryExtras::SetModalities(const char* text)
{
    m_modalityText = text ? text : "";
    m_modalities.RemoveAll();
    OSPSplitString(m_modalityText, m_modalities, "\\;", TRUE, TRUE);
}

BOOL BuildImageQueryFilter(const Ko::Dicom::Dataset& keys, _KRMImageEntry* filter, CImageQueryExtras* extras)
{
    if (!keys || filter == nullptr)
        return FALSE;
    std::memset(filter, 0, sizeof(*filter));
    auto text = [&keys](char* field, size_t width, uint32_t tag, BOOL all) {
        KRMSetFieldText(field, width, GetDicomString(keys, tag, all, "; "));
    };
    KRMSetUidField(filter->studyInstanceUid, GetDicomString(keys, 0x0020000D));
    KRMSetUidField(filter->seriesInstanceUid, GetDicomString(keys, 0x0020000E));
    KRMSetUidField(filter->sopInstanceUid, GetDicomString(keys, 0x00080018));
    KRMSetUidField(filter->sopClassUid, GetDicomString(keys, 0x00080016));
    text(filter->patientId, sizeof(filter->patientId), 0x00100020, FALSE);
    text(filter->patientName, sizeof(filter->patientName), 0x00100010, FALSE);
    filter->patientBirthDate = GetDicomDateTime(keys, 0x00100030, 0x00100032);
    text(filter->otherPatientIds, sizeof(filter->otherPatientIds), 0x00101000, TRUE);
    text(filter->patientSex, sizeof(filter->patientSex), 0x00100040, FALSE);
    text(filter->accessionNumber, sizeof(filter->accessionNumber), 0x00080050, FALSE);
    text(filter->studyId, sizeof(filter->studyId), 0x00200010, FALSE);
    text(filter->studyDescription, sizeof(filter->studyDescription), 0x00081030, TRUE);
    text(filter->referringPhysician, sizeof(filter->referringPhysician), 0x00080090, FALSE);
    filter->studyDateTime = GetDicomDateTime(keys, 0x00080020, 0x00080030);
    const DicomDateRange studyRange = DateKeyRange(keys, 0x00080020);
    if (GetDicomString(keys, 0x00080020).Find('-') >= 0)
        filter->studyDateTime = studyRange.first != 0.0 ? studyRange.first : studyRange.second;
    CString modalities = GetDicomString(keys, 0x00080061, TRUE, "; ");
    if (modalities.IsEmpty())
        modalities = GetDicomString(keys, 0x00080060, TRUE, "; ");
    KRMSetFieldText(filter->modality, modalities);
    text(filter->seriesNumber, sizeof(filter->seriesNumber), 0x00200011, FALSE);
    text(filter->seriesDescription, sizeof(filter->seriesDescription), 0x0008103E, FALSE);
    filter->seriesDateTime = GetDicomDateTime(keys, 0x00080021, 0x00080031);
    text(filter->bodyPartExamined, sizeof(filter->bodyPartExamined), 0x00180015, FALSE);
    const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(keys);
    filter->permanentTeeth = teeth.adultTeeth;
    filter->deciduousTeeth = teeth.deciduousTeeth;
    text(filter->instanceNumber, sizeof(filter->instanceNumber), 0x00200013, FALSE);
    text(filter->imageType, sizeof(filter->imageType), 0x00080008, TRUE);
    filter->acquisitionDateTime = GetDicomDateTime(keys, 0x00080022, 0x00080032);
    filter->contentDateTime = GetDicomDateTime(keys, 0x00080023, 0x00080033);
    text(filter->acquisitionNumber, sizeof(filter->acquisitionNumber), 0x00200012, FALSE);
    KRMSetFieldText(filter->speciesDescription, GetPatientSpeciesDescription(keys));
    KRMSetFieldText(filter->breedDescription, GetPatientBreedDescription(keys));
    if (extras != nullptr) {
        extras->m_dateFrom = studyRange.first;
        extras->m_dateTo = studyRange.second;
        extras->SetModalities(modalities);
    }
    return TRUE;
}

BOOL MatchImageEntry(const _KRMImageEntry* filter, const CImageEntryFilter* flags, const _KRMImageEntry* candidate,
                     BOOL fast, const CImageQueryExtras* extras)
{
    if (filter == nullptr || flags == nullptr || candidate == nullptr)
        return FALSE;
    const _KRMImageEntry& F = *filter;
    const CImageEntryFilter& G = *flags;
    const _KRMImageEntry& C = *candidate;
    if (G.m_empty)
        return TRUE;
    if (!FieldPasses(G.m_studyUid, F.studyInstanceUid, C.studyInstanceUid) ||
        !FieldPasses(G.m_seriesUid, F.seriesInstanceUid, C.seriesInstanceUid) ||
        !FieldPasses(G.m_sopUid, F.sopInstanceUid, C.sopInstanceUid))
        return FALSE;

    if (G.m_patientId.present || G.m_patientId.wild) {
        const CString wanted = KRMFieldText(F.patientId);
        auto idPasses = [&](const CString& id) { return PatientIdPasses(G.m_patientId, wanted, id); };
        if (!idPasses(KRMFieldText(C.patientId))) {
            if (!theConfiguration.m_searchOtherPatientIds)
                return FALSE;
            CStringArray parts;
            OSPSplitString(KRMFieldText(C.otherPatientIds), parts, ",;\t/\\", TRUE, TRUE);
            BOOL found = FALSE;
            for (INT_PTR i = 0; i < parts.GetSize() && !found; ++i)
                found = idPasses(parts[i]);
            if (!found)
                return FALSE;
        }
    }
    if (G.m_namePresent && !MatchPatientFilter(G, KRMFieldText(C.patientName)))
        return FALSE;
    if (!SameDay(F.patientBirthDate, C.patientBirthDate))
        return FALSE;
    if (G.m_sex.present) {
        const CString f = KRMFieldText(F.patientSex);
        const CString c = KRMFieldText(C.patientSex);
        if (!(f.CompareNoCase("O") == 0 || c.CompareNoCase("O") == 0 || f.CompareNoCase(c) == 0))
            return FALSE;
    }
    if (G.m_modality.wild) {
        if (!FieldPasses(G.m_modality, F.modality, C.modality))
            return FALSE;
    } else if (G.m_modality.present) {
        const CString c = KRMFieldText(C.modality);
        if (G.m_modalityList) {
            const CString list = extras != nullptr && !extras->m_modalityText.IsEmpty() ? extras->m_modalityText
                                                                                         : KRMFieldText(F.modality);
            if (c.IsEmpty() || list.Find(c) < 0)
                return FALSE;
        } else if (c.CompareNoCase(KRMFieldText(F.modality)) != 0) {
            return FALSE;
        }
    }
    if (fast)
        return TRUE;
    if (!FieldPasses(G.m_otherPatientIds, F.otherPatientIds, C.otherPatientIds) ||
        !FieldPasses(G.m_accessionNumber, F.accessionNumber, C.accessionNumber) ||
        !FieldPasses(G.m_studyId, F.studyId, C.studyId) ||
        !FieldPasses(G.m_studyDescription, F.studyDescription, C.studyDescription) ||
        !FieldPasses(G.m_referringPhysician, F.referringPhysician, C.referringPhysician))
        return FALSE;
    const BOOL haveRange = extras != nullptr && (extras->m_dateFrom != 0 || extras->m_dateTo != 0);
    if (haveRange) {
        // An upper bound alone restricts the study date as well.
        if (!OSPDateInRange(C.studyDateTime, extras->m_dateFrom, extras->m_dateTo))
            return FALSE;
    } else if (!SameDay(F.studyDateTime, C.studyDateTime)) {
        return FALSE;
    }
    if (!FieldPasses(G.m_seriesNumber, F.seriesNumber, C.seriesNumber) ||
        !FieldPasses(G.m_seriesDescription, F.seriesDescription, C.seriesDescription))
        return FALSE;
    if (!SameDay(F.seriesDateTime, C.seriesDateTime))
        return FALSE;
    if (F.bodyPartExamined[0] != 0 &&
        OSPFindNoCase(KRMFieldText(C.bodyPartExamined), KRMFieldText(F.bodyPartExamined)) == nullptr)
        return FALSE;
    if (!FieldPasses(G.m_instanceNumber, F.instanceNumber, C.instanceNumber) ||
        !FieldPasses(G.m_imageType, F.imageType, C.imageType))
        return FALSE;
    if (!SameDay(F.acquisitionDateTime, C.acquisitionDateTime) || !SameDay(F.contentDateTime, C.contentDateTime))
        return FALSE;
    if (!FieldPasses(G.m_acquisitionNumber, F.acquisitionNumber, C.acquisitionNumber) ||
        !FieldPasses(G.m_species, F.speciesDescription, C.speciesDescription) ||
        !FieldPasses(G.m_breed, F.breedDescription, C.breedDescription))
        return FALSE;
    if (F.permanentTeeth != 0 && (F.permanentTeeth & C.permanentTeeth) == 0)
        return FALSE;
    if (F.deciduousTeeth != 0 && (F.deciduousTeeth & C.deciduousTeeth) == 0)
        return FALSE;
    return TRUE;
}

namespace {

CString EntryClassUid(const _KRMImageEntry& entry)
{
    CString sopClass = KRMFieldText(entry.sopClassUid);
    if (sopClass.IsEmpty())
        sopClass = GetModalitySopClassUid(KRMFieldText(entry.modality));
    return sopClass;
}

// The entry's text fields, each with its tag and whether it holds a ";"
// list, in the order they are set.
template <class Visit>
void ForEachTextField(const _KRMImageEntry& entry, Visit visit)
{
    visit(0x0020000Du, false, entry.studyInstanceUid, sizeof(entry.studyInstanceUid));
    visit(0x0020000Eu, false, entry.seriesInstanceUid, sizeof(entry.seriesInstanceUid));
    visit(0x00080018u, false, entry.sopInstanceUid, sizeof(entry.sopInstanceUid));
    visit(0x00100020u, false, entry.patientId, sizeof(entry.patientId));
    visit(0x00100010u, false, entry.patientName, sizeof(entry.patientName));
    visit(0x00100040u, false, entry.patientSex, sizeof(entry.patientSex));
    visit(0x00080050u, false, entry.accessionNumber, sizeof(entry.accessionNumber));
    visit(0x00200010u, false, entry.studyId, sizeof(entry.studyId));
    visit(0x00080090u, false, entry.referringPhysician, sizeof(entry.referringPhysician));
    visit(0x00200012u, false, entry.acquisitionNumber, sizeof(entry.acquisitionNumber));
    visit(0x00101000u, true, entry.otherPatientIds, sizeof(entry.otherPatientIds));
    visit(0x00081030u, true, entry.studyDescription, sizeof(entry.studyDescription));
    visit(0x00080060u, true, entry.modality, sizeof(entry.modality));
    visit(0x00200011u, true, entry.seriesNumber, sizeof(entry.seriesNumber));
    visit(0x0008103Eu, true, entry.seriesDescription, sizeof(entry.seriesDescription));
    visit(0x00180015u, true, entry.bodyPartExamined, sizeof(entry.bodyPartExamined));
    visit(0x00200013u, true, entry.instanceNumber, sizeof(entry.instanceNumber));
    visit(0x00080008u, true, entry.imageType, sizeof(entry.imageType));
}

void SetTextField(const Ko::Dicom::Dataset& dataset, uint32_t tag, bool list, const char* field, size_t width)
{
    const CString value = KRMFieldText(field, width);
    if (list)
        SetDicomStringList(dataset, tag, value, TRUE, ";");
    else
        SetDicomString(dataset, tag, value, TRUE);
}

struct EntryDate {
    uint32_t date, time;
    DATE value;
};

std::array<EntryDate, 5> DatesOf(const _KRMImageEntry& entry)
{
    return {{{0x00100030, 0x00100032, entry.patientBirthDate},
             {0x00080020, 0x00080030, entry.studyDateTime},
             {0x00080021, 0x00080031, entry.seriesDateTime},
             {0x00080022, 0x00080032, entry.acquisitionDateTime},
             {0x00080023, 0x00080033, entry.contentDateTime}}};
}

// The entry's fields set in the prepared dataset of its class.
Ko::Dicom::Dataset FillDatasetFromImageEntry(Ko::Dicom::Dataset dataset, const CString& sopClass,
                                             const _KRMImageEntry& entry)
{
    if (!dataset)
        return dataset;
    SetDicomString(dataset, 0x00080016, sopClass, TRUE);
    ForEachTextField(entry, [&dataset](uint32_t tag, bool list, const char* field, size_t width) {
        SetTextField(dataset, tag, list, field, width);
    });
    for (const EntryDate& d : DatesOf(entry))
        if (d.value != 0)
            SetDicomDateAndTime(dataset, d.date, d.time, COleDateTime(d.value), TRUE);
    const CString species = KRMFieldText(entry.speciesDescription);
    if (!species.IsEmpty()) {
        const DicomCodeEntry* code = FindSpeciesEntryByDescription(species);
        if (code != nullptr)
            SetPatientSpecies(dataset, code->code);
        else
            SetDicomString(dataset, 0x00102201, species, TRUE);
    }
    const CString breed = KRMFieldText(entry.breedDescription);
    if (!breed.IsEmpty()) {
        const DicomCodeEntry* code = FindBreedEntryByDescription(breed);
        if (code != nullptr)
            SetPatientBreed(dataset, code->code);
        else
            SetDicomString(dataset, 0x00102292, breed, TRUE);
    }
    if (entry.permanentTeeth != 0 || entry.deciduousTeeth != 0) {
        tagOSPTeethSelection teeth;
        teeth.adultTeeth = entry.permanentTeeth;
        teeth.deciduousTeeth = entry.deciduousTeeth;
        WriteTeethSelectionToDataset(dataset, &teeth);
    }
    return dataset;
}

// Whether the fields set other than as plain texts (the species and breed
// codes, the teeth, a date that is there in one entry only) are the same in
// both, so that a dataset of one becomes the other's by setting the texts
// and dates that differ.
bool SameCodedFields(const _KRMImageEntry& a, const _KRMImageEntry& b)
{
    if (std::memcmp(a.speciesDescription, b.speciesDescription, sizeof(a.speciesDescription)) != 0 ||
        std::memcmp(a.breedDescription, b.breedDescription, sizeof(a.breedDescription)) != 0 ||
        a.permanentTeeth != b.permanentTeeth || a.deciduousTeeth != b.deciduousTeeth)
        return false;
    // The teeth are coded for the modality (an intraoral image's orientation
    // and laterality are not a panoramic's): with teeth, a dataset of another
    // modality is no start for this one.
    if ((a.permanentTeeth != 0 || a.deciduousTeeth != 0) &&
        std::memcmp(a.modality, b.modality, sizeof(a.modality)) != 0)
        return false;
    const std::array<EntryDate, 5> da = DatesOf(a), db = DatesOf(b);
    for (size_t i = 0; i < da.size(); ++i)
        if ((da[i].value == 0) != (db[i].value == 0))
            return false;
    return true;
}

// How many texts and dates of the entry differ from the other's.
int DifferingFieldCount(const _KRMImageEntry& made, const _KRMImageEntry& entry)
{
    int count = 0;
    const char* const madeBase = reinterpret_cast<const char*>(&made);
    const char* const entryBase = reinterpret_cast<const char*>(&entry);
    ForEachTextField(entry, [&](uint32_t, bool, const char* field, size_t width) {
        count += std::memcmp(madeBase + (field - entryBase), field, width) != 0;
    });
    const std::array<EntryDate, 5> datesBefore = DatesOf(made), dates = DatesOf(entry);
    for (size_t i = 0; i < dates.size(); ++i)
        count += dates[i].value != datesBefore[i].value;
    return count;
}

// The texts and dates in which the entry differs from the one the dataset
// was made of, set in it; more than `most` of them (then nothing is set)
// answers FALSE.
BOOL SetDifferingFields(const Ko::Dicom::Dataset& dataset, const _KRMImageEntry& made, const _KRMImageEntry& entry,
                        int most)
{
    struct Change {
        uint32_t tag;
        bool list;
        const char* field;
        size_t width;
    };
    std::array<Change, 24> changes{};
    int count = 0;
    const char* const madeBase = reinterpret_cast<const char*>(&made);
    const char* const entryBase = reinterpret_cast<const char*>(&entry);
    ForEachTextField(entry, [&](uint32_t tag, bool list, const char* field, size_t width) {
        const char* before = madeBase + (field - entryBase);
        if (std::memcmp(before, field, width) == 0)
            return;
        if (count < static_cast<int>(changes.size()))
            changes[static_cast<size_t>(count)] = {tag, list, field, width};
        ++count;
    });
    const std::array<EntryDate, 5> datesBefore = DatesOf(made), dates = DatesOf(entry);
    int dateChanges = 0;
    for (size_t i = 0; i < dates.size(); ++i)
        if (dates[i].value != datesBefore[i].value)
            ++dateChanges;
    if (count + dateChanges > most || count > static_cast<int>(changes.size()))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        const Change& c = changes[static_cast<size_t>(i)];
        SetTextField(dataset, c.tag, c.list, c.field, c.width);
    }
    for (size_t i = 0; i < dates.size(); ++i)
        if (dates[i].value != datesBefore[i].value)
            SetDicomDateAndTime(dataset, dates[i].date, dates[i].time, COleDateTime(dates[i].value), TRUE);
    return TRUE;
}

}  // namespace

CEntryElementsComparer::CEntryElementsComparer(const uint32_t* tags, size_t count) : m_tags(tags, tags + count)
{
    // The bits in the order the fields are set, the dates after the texts.
    const auto asked = [&](uint32_t tag) { return std::find(m_tags.begin(), m_tags.end(), tag) != m_tags.end(); };
    const _KRMImageEntry layout{};
    int bit = 0;
    ForEachTextField(layout, [&](uint32_t tag, bool, const char*, size_t) {
        if (asked(tag))
            m_fields |= uint32_t(1) << bit;
        ++bit;
    });
    for (const EntryDate& d : DatesOf(layout)) {
        if (asked(d.date) || asked(d.time))
            m_fields |= uint32_t(1) << bit;
        ++bit;
    }
    // The bytes SameFieldByField weighs, as runs: the class, species, breed
    // and teeth always, each field and date asked for, and the modality on
    // its own.
    std::array<bool, sizeof(_KRMImageEntry)> weighed{};
    const auto weigh = [&weighed](size_t offset, size_t length) {
        std::fill_n(weighed.begin() + static_cast<std::ptrdiff_t>(offset), length, true);
    };
    weigh(offsetof(_KRMImageEntry, sopClassUid), sizeof(layout.sopClassUid));
    weigh(offsetof(_KRMImageEntry, speciesDescription), sizeof(layout.speciesDescription));
    weigh(offsetof(_KRMImageEntry, breedDescription), sizeof(layout.breedDescription));
    weigh(offsetof(_KRMImageEntry, permanentTeeth), sizeof(layout.permanentTeeth));
    weigh(offsetof(_KRMImageEntry, deciduousTeeth), sizeof(layout.deciduousTeeth));
    const char* const base = reinterpret_cast<const char*>(&layout);
    bit = 0;
    ForEachTextField(layout, [&](uint32_t, bool, const char* field, size_t width) {
        if ((m_fields >> bit & 1) != 0)
            weigh(static_cast<size_t>(field - base), width);
        ++bit;
    });
    // The dates in the order DatesOf gives them.
    constexpr size_t kDateOffsets[] = {offsetof(_KRMImageEntry, patientBirthDate),
                                       offsetof(_KRMImageEntry, studyDateTime),
                                       offsetof(_KRMImageEntry, seriesDateTime),
                                       offsetof(_KRMImageEntry, acquisitionDateTime),
                                       offsetof(_KRMImageEntry, contentDateTime)};
    static_assert(std::size(kDateOffsets) == std::tuple_size_v<decltype(DatesOf(layout))>);
    for (const size_t offset : kDateOffsets) {
        if ((m_fields >> bit & 1) != 0)
            weigh(offset, sizeof(DATE));
        ++bit;
    }
    for (size_t at = 0; at < weighed.size();) {
        if (!weighed[at]) {
            ++at;
            continue;
        }
        const size_t start = at;
        while (at < weighed.size() && weighed[at])
            ++at;
        m_runs.emplace_back(start, at - start);
    }
    m_modalityRuns.emplace_back(offsetof(_KRMImageEntry, modality), sizeof(layout.modality));
}

BOOL CEntryElementsComparer::IsFor(const uint32_t* tags, size_t count) const
{
    return count == m_tags.size() && std::equal(m_tags.begin(), m_tags.end(), tags);
}

BOOL CEntryElementsComparer::Same(const _KRMImageEntry& a, const _KRMImageEntry& b) const
{
    // As SameFieldByField: the class, species, breed and teeth, then the
    // fields and dates asked for, then the modality where the class is told
    // by it (a class field whose first byte ends it holds no UID) or teeth
    // are set.
    const char* const aBase = reinterpret_cast<const char*>(&a);
    const char* const bBase = reinterpret_cast<const char*>(&b);
    for (const auto& [offset, length] : m_runs)
        if (std::memcmp(aBase + offset, bBase + offset, length) != 0)
            return FALSE;
    if (a.sopClassUid[0] == 0 || a.permanentTeeth != 0 || a.deciduousTeeth != 0)
        for (const auto& [offset, length] : m_modalityRuns)
            if (std::memcmp(aBase + offset, bBase + offset, length) != 0)
                return FALSE;
    return TRUE;
}

BOOL CEntryElementsComparer::SameFieldByField(const _KRMImageEntry& a, const _KRMImageEntry& b) const
{
    // Of one class both start from the same prepared dataset, which holds
    // every element no field sets. The species, breed and teeth are written
    // last and may write anywhere (the teeth after the modality), so they
    // must agree whole; then each element is that of its own text field or
    // date, or the class's.
    if (std::memcmp(a.sopClassUid, b.sopClassUid, sizeof(a.sopClassUid)) != 0 ||
        std::memcmp(a.speciesDescription, b.speciesDescription, sizeof(a.speciesDescription)) != 0 ||
        std::memcmp(a.breedDescription, b.breedDescription, sizeof(a.breedDescription)) != 0 ||
        a.permanentTeeth != b.permanentTeeth || a.deciduousTeeth != b.deciduousTeeth)
        return FALSE;
    // A UID begins with a digit; only a class field without one is read as text.
    const bool classFromModality =
        (a.sopClassUid[0] < '0' || a.sopClassUid[0] > '9') && KRMFieldText(a.sopClassUid).IsEmpty();
    const bool teeth = a.permanentTeeth != 0 || a.deciduousTeeth != 0;
    if ((classFromModality || teeth) && std::memcmp(a.modality, b.modality, sizeof(a.modality)) != 0)
        return FALSE;
    const char* const aBase = reinterpret_cast<const char*>(&a);
    const char* const bBase = reinterpret_cast<const char*>(&b);
    bool same = true;
    int bit = 0;
    ForEachTextField(a, [&](uint32_t, bool, const char* field, size_t width) {
        if (same && (m_fields >> bit & 1) != 0 && std::memcmp(field, bBase + (field - aBase), width) != 0)
            same = false;
        ++bit;
    });
    const std::array<EntryDate, 5> aDates = DatesOf(a), bDates = DatesOf(b);
    for (size_t d = 0; same && d < aDates.size(); ++d, ++bit)
        if ((m_fields >> bit & 1) != 0 && std::memcmp(&aDates[d].value, &bDates[d].value, sizeof(DATE)) != 0)
            same = false;
    return same ? TRUE : FALSE;
}

BOOL SameEntryDatasetElements(const _KRMImageEntry& a, const _KRMImageEntry& b, const uint32_t* tags, size_t count)
{
    return CEntryElementsComparer(tags, count).SameFieldByField(a, b);
}

Ko::Dicom::Dataset BuildDatasetFromImageEntry(const _KRMImageEntry& entry)
{
    const CString sopClass = EntryClassUid(entry);
    if (sopClass.IsEmpty())
        return Ko::Dicom::Dataset(nullptr);
    return FillDatasetFromImageEntry(CreateDatasetForClass(sopClass, 1), sopClass, entry);
}

const Ko::Dicom::Dataset& CImageEntryDatasetBuilder::PreparedFor(const CString& sopClass)
{
    auto prepared = m_prepared.find(sopClass.GetString());
    if (prepared == m_prepared.end())
        prepared = m_prepared.emplace(sopClass.GetString(), CreateDatasetForClass(sopClass, 1)).first;
    return prepared->second;
}

BOOL CImageEntryDatasetBuilder::MakesDatasetWithoutLevel(const _KRMImageEntry& entry)
{
    // No field of an entry sets the level: only the class's own dataset can hold it.
    const CString sopClass = EntryClassUid(entry);
    if (sopClass.IsEmpty())
        return FALSE;
    const Ko::Dicom::Dataset& original = PreparedFor(sopClass);
    return !!original && !original.Contains(0x00080052);
}

Ko::Dicom::Dataset CImageEntryDatasetBuilder::BuildAt(const _KRMImageEntry& entry, const uint32_t* tags, size_t count)
{
    const Ko::Dicom::Dataset part;
    if (!part || !BuildInto(entry, part, tags, count))
        return Ko::Dicom::Dataset(nullptr);
    return part;
}

CImageEntryDatasetBuilder::Kind* CImageEntryDatasetBuilder::KindFor(const _KRMImageEntry& entry,
                                                                    std::unique_ptr<Kind>& met)
{
    const auto holdsText = [](const auto& field) { return field[0] != 0 && !KRMFieldText(field).IsEmpty(); };
    if (holdsText(entry.speciesDescription) || holdsText(entry.breedDescription) || entry.permanentTeeth != 0 ||
        entry.deciduousTeeth != 0)
        return nullptr;
    Kind* kind = nullptr;
    for (Kind& known : m_kinds)
        if (std::memcmp(known.sopClassUid, entry.sopClassUid, sizeof(entry.sopClassUid)) == 0 &&
            std::memcmp(known.modality, entry.modality, sizeof(entry.modality)) == 0) {
            kind = &known;
            break;
        }
    if (kind == nullptr) {
        met = std::make_unique<Kind>();
        Kind& made = *met;
        std::memcpy(made.sopClassUid, entry.sopClassUid, sizeof(entry.sopClassUid));
        std::memcpy(made.modality, entry.modality, sizeof(entry.modality));
        made.sopClass = EntryClassUid(entry);
        if (!made.sopClass.IsEmpty())
            made.prepared = PreparedFor(made.sopClass);
        for (UINT i = 0; !!made.prepared && i < made.prepared.GetCount() && !made.hasItems; ++i) {
            const Ko::Dicom::Element element = made.prepared.GetAt(i);
            made.hasItems = element.GetVR() == qm::dicom::kVrSQ && element.GetCount() > 0;
        }
        if (m_kinds.size() < kKindsKept) {
            m_kinds.push_back(made);
            kind = &m_kinds.back();
        } else {
            kind = &made;
        }
    }
    if (kind->sopClass.IsEmpty() || !kind->prepared || kind->hasItems)
        return nullptr;
    return kind;
}

BOOL CImageEntryDatasetBuilder::TextAt(const _KRMImageEntry& entry, uint32_t tag, BOOL allValues,
                                       const char* separator, CString& text, uint16_t& vr)
{
    std::unique_ptr<Kind> met;
    Kind* kind = KindFor(entry, met);
    // A kind not kept would learn its elements again at every call.
    if (kind == nullptr || kind == met.get())
        return FALSE;
    // Where the tag's element is learned: the text fields in the order they
    // are set, then the class, then each date and its time.
    constexpr uint32_t kSopClassUid = 0x00080016;
    constexpr size_t kClassAt = 24;
    size_t at = kind->elements.size();
    bool list = false;
    std::string_view bytes;
    size_t position = 0;
    ForEachTextField(entry, [&](uint32_t fieldTag, bool fieldList, const char* field, size_t width) {
        if (fieldTag == tag && at == kind->elements.size()) {
            at = position;
            list = fieldList;
            bytes = std::string_view(field, width);
        }
        ++position;
    });
    if (position > kClassAt)
        return FALSE;  // more fields than there is room to learn
    CString dateText;
    if (tag == kSopClassUid)
        at = kClassAt;
    position = kClassAt + 1;
    for (const EntryDate& d : DatesOf(entry)) {
        if (d.date == tag || d.time == tag) {
            // A date not there leaves the class's element, which is not told
            // here; nor is a value the date's text is not written of.
            if (d.value == 0 || !GetDicomDateValueText(COleDateTime(d.value), d.time == tag, dateText))
                return FALSE;
            at = position + (d.time == tag ? 1 : 0);
        }
        position += 2;
    }
    if (at >= kind->elements.size())
        return FALSE;
    // The element is set as text over the class's element there, or a new
    // one of the tag's VR: one that holds texts reads back what was set, as
    // it was set. Which it is, and its VR, depend on the kind alone, and are
    // learned by making it once.
    if (kind->elements[at].holdsTexts == 0) {
        const Ko::Dicom::Dataset probe;
        const Ko::Dicom::Element made =
            !!probe && BuildInto(entry, probe, &tag, 1) ? probe.GetElement(tag) : Ko::Dicom::Element();
        const bool texts = made.Get() != nullptr && made.GetValueKind() == Ko::Dicom::ValueKind::Text;
        // The probe found the kind kept above, where it stays.
        Kind::Learned& learned = kind->elements[at];
        learned.holdsTexts = texts ? 1 : -1;
        learned.vr = texts ? made.GetVR() : 0;
    }
    if (kind->elements[at].holdsTexts < 0)
        return FALSE;
    vr = kind->elements[at].vr;
    if (at > kClassAt)
        text = dateText;
    else if (at == kClassAt)
        text = kind->sopClass;
    else if (list)
        text = GetValueListText(KRMFieldText(bytes.data(), bytes.size()), ";", allValues, separator);
    else
        text = KRMFieldText(bytes.data(), bytes.size());
    return TRUE;
}

BOOL CImageEntryDatasetBuilder::BuildInto(const _KRMImageEntry& entry, const Ko::Dicom::Dataset& part,
                                          const uint32_t* tags, size_t count)
{
    if (tags == nullptr || !part)
        return FALSE;
    std::unique_ptr<Kind> met;
    Kind* const kind = KindFor(entry, met);
    if (kind == nullptr)
        return FALSE;
    const CString& sopClass = kind->sopClass;
    const Ko::Dicom::Dataset& original = kind->prepared;
    // Every field sets its own elements alone, on what the class's dataset
    // holds there: each tag asked for is set as Build sets it, on a copy of
    // the class's element (a date with its time). The element of a tag
    // depends on the bytes of the field that sets it alone, and the entries
    // of one query share many of them (a patient's, a study's): the last
    // one made of each tag is copied while they are the same.
    const std::array<EntryDate, 5> dates = DatesOf(entry);
    const auto startFrom = [&](uint32_t tag) {
        const Ko::Dicom::Element element = original.GetElement(tag);
        if (element.Get() != nullptr)
            part.Insert(element.Clone());
        else
            part.Remove(tag);
    };
    struct Field {
        uint32_t tag;
        bool list;
        std::string_view bytes;
    };
    std::array<Field, 24> fields{};
    size_t fieldCount = 0;
    ForEachTextField(entry, [&](uint32_t tag, bool list, const char* field, size_t width) {
        if (fieldCount < fields.size())
            fields[fieldCount++] = {tag, list, std::string_view(field, width)};
    });
    const auto asked = [&](uint32_t tag) { return std::find(tags, tags + count, tag) != tags + count; };
    // The kept elements in tag order.
    std::vector<Kind::Told>& told = kind->told;
    const auto keptAt = [&](uint32_t tag) {
        return std::lower_bound(told.begin(), told.end(), tag,
                                [](const Kind::Told& t, uint32_t wanted) { return t.tag < wanted; });
    };
    const auto remember = [&](uint32_t tag, std::string_view source) {
        auto kept = keptAt(tag);
        if (kept == told.end() || kept->tag != tag) {
            if (told.size() >= Kind::kToldKept)
                return;
            kept = told.insert(kept, Kind::Told{tag, {}, Ko::Dicom::Element()});
        }
        // A tag whose field differs at nearly every entry (a study's UID,
        // its accession number) is not worth a copy each time; it is still
        // kept now and then, in case the entries come to share it.
        if (++kept->misses > 8 * (kept->hits + 1) && kept->misses % 64 != 0)
            return;
        const Ko::Dicom::Element made = part.GetElement(tag);
        kept->source.assign(source);
        kept->element = made.Get() != nullptr ? made.Clone() : Ko::Dicom::Element();
    };
    // The tags done so far (each with its date's partner at most).
    std::vector<uint32_t>& done = m_done;
    done.clear();
    done.reserve(2 * count);
    const auto isDone = [&](uint32_t tag) { return std::find(done.begin(), done.end(), tag) != done.end(); };
    for (size_t i = 0; i < count; ++i) {
        const uint32_t tag = tags[i];
        if (isDone(tag))
            continue;
        done.push_back(tag);
        std::string_view source;
        const Field* field = nullptr;
        for (size_t f = 0; f < fieldCount && field == nullptr; ++f)
            if (fields[f].tag == tag) {
                field = &fields[f];
                source = field->bytes;
            }
        const EntryDate* date = nullptr;
        for (const EntryDate& d : dates)
            if (d.date == tag || d.time == tag) {
                date = &d;
                source = std::string_view(reinterpret_cast<const char*>(&d.value), sizeof(d.value));
            }
        const auto kept = keptAt(tag);
        if (kept != told.end() && kept->tag == tag && kept->source == source) {
            ++kept->hits;
            if (kept->element.Get() != nullptr)
                part.Insert(kept->element.Clone());
            else
                part.Remove(tag);
            continue;
        }
        startFrom(tag);
        if (tag == 0x00080016) {
            SetDicomString(part, tag, sopClass, TRUE);
        } else if (field != nullptr) {
            SetTextField(part, tag, field->list, field->bytes.data(), field->bytes.size());
        } else if (date != nullptr && date->value != 0) {
            // The date and its time are set together: a partner asked for
            // too is done with it, else it goes again.
            const uint32_t partner = date->date == tag ? date->time : date->date;
            const bool partnerDone = isDone(partner);
            const bool partnerAsked = !partnerDone && asked(partner);
            // A partner not asked for keeps what the dataset held there.
            Ko::Dicom::Element partnerBefore;
            if (!partnerDone && !partnerAsked)
                partnerBefore = part.GetElement(partner);
            if (!partnerDone)
                startFrom(partner);
            SetDicomDateAndTime(part, date->date, date->time, COleDateTime(date->value), TRUE);
            if (partnerAsked) {
                done.push_back(partner);
                remember(partner, source);
            } else if (!partnerDone) {
                part.Remove(partner);
                if (partnerBefore.Get() != nullptr)
                    part.Insert(partnerBefore);
            }
        }
        remember(tag, source);
    }
    return TRUE;
}

Ko::Dicom::Dataset CImageEntryDatasetBuilder::Build(const _KRMImageEntry& entry)
{
    const CString sopClass = EntryClassUid(entry);
    if (sopClass.IsEmpty())
        return Ko::Dicom::Dataset(nullptr);
    const Ko::Dicom::Dataset& original = PreparedFor(sopClass);
    if (!original)
        return original;
    // The entries of one query mostly come a study or a series at a time and
    // differ in a few texts (the SOP Instance UID, the instance number): the
    // dataset of the last entry made in full is copied and those set, which
    // costs a fraction of setting every field again.
    Made& made = m_made[sopClass.GetString()];
    if (!!made.dataset && SameCodedFields(made.entry, entry)) {
        const Ko::Dicom::Dataset copy = made.dataset.Clone();
        if (SetDifferingFields(copy, made.entry, entry, kMostDifferingFields))
            return copy;
    }
    const Ko::Dicom::Dataset dataset = FillDatasetFromImageEntry(original.Clone(), sopClass, entry);
    // Entries that come each unlike the one before (the first images of
    // many studies) would never start from a copy: one is kept only after
    // the first entry or one like the entry before it.
    const bool alike = !made.any || (SameCodedFields(made.entry, entry) &&
                                     DifferingFieldCount(made.entry, entry) <= kMostDifferingFields);
    made.any = true;
    made.entry = entry;
    made.dataset = !dataset || !alike ? Ko::Dicom::Dataset(nullptr) : dataset.Clone();
    return dataset;
}

BOOL AddImageToWrapperList(CKRMDatabaseImages* images, const _KRMImageEntry* entry, CKoDicomImageWrapperList* list,
                           const char* serverTitle, const char* folder, BOOL stamps)
{
    if (images == nullptr || entry == nullptr || list == nullptr)
        return FALSE;
    const CString path = BuildImageFilePath(*images, *entry);
    if (path.IsEmpty() || !OSPFileExists(path))
        return FALSE;
    CKoDicomImageWrapper* wrapper = nullptr;
    if (stamps) {
        const Ko::Dicom::Dataset stamp = LoadStampImage(path, TRUE, 192);
        if (!!stamp)
            wrapper = list->AddDataset(stamp);
    }
    if (wrapper == nullptr)
        wrapper = list->AddFromFile(path);
    if (wrapper == nullptr)
        return FALSE;
    const Ko::Dicom::Dataset& dataset = *wrapper;
    if (!!dataset) {
        SetElementText(dataset.GetOrCreate(0xC0000001, qm::dicom::VrCode("LO")), serverTitle ? serverTitle : "");
        SetElementText(dataset.GetOrCreate(0xC0000003, qm::dicom::VrCode("LO")), folder ? folder : "");
    }
    return TRUE;
}
