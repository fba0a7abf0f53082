/*
 * Builds the identifier datasets of DICOM queries: a level, the empty keys whose values are wanted
 * back, and the criteria to match. A level function comes first, because it empties the keys it
 * lists; the SetQueryKey functions then fill in criteria on the same dataset.
 * IsQueryWithoutCriteria tells whether any of the main criteria were given, and the copy functions
 * carry UIDs from an earlier result into the query for the level below.
 */
#include "dicom_client/query_identifiers.h"

#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/teeth_coding.h"

namespace {

using Ko::Dicom::Dataset;

// Tags are written with the group in the upper 16 bits and the element in the lower: 0x0020000D is
// (0020,000D).
constexpr uint32_t kLevel = 0x00080052;
constexpr uint32_t kStudyUid = 0x0020000D;
constexpr uint32_t kSeriesUid = 0x0020000E;

constexpr uint32_t kPatientKeys[] = {0x00100020, 0x00100010, 0x00101001, 0x00101000,
                                     0x00100040, 0x00100030, 0x00100032, 0x00104000};
constexpr uint32_t kStudyKeys[] = {0x00080020, 0x00080030, 0x00080050, 0x00080061, 0x00080090,
                                   0x00081030, 0x00104000, kStudyUid,  0x00200010};
constexpr uint32_t kSeriesKeys[] = {kStudyUid,  0x00180015, 0x00080060, 0x00200011,
                                    0x00080021, 0x00080031, 0x0008103E, kSeriesUid};
constexpr uint32_t kImageKeys[] = {kStudyUid,  kSeriesUid, 0x00080018, 0x00200013, 0x00200012, 0x00080022,
                                   0x00080032, 0x00080023, 0x00080033, 0x00204000, 0x00080008};
// The level is left out on purpose of the test: the level functions always write it, so counting
// it would make every such query look as if it had criteria.
constexpr uint32_t kCriteriaKeys[] = {0x00100020, 0x00100010, 0x00100030, 0x00101000, 0x00100040,
                                      0x00104000, 0x00080050, 0x00200010, 0x00081030, kStudyUid,
                                      0x00080020, 0x00080061, 0x00080018};

// Without reset, an identifier that is set keeps its elements, so further keys can be added to it;
// an unset one gets a new dataset either way.
void Prepare(Dataset& identifier, BOOL reset)
{
    if (reset || !identifier) {
        if (!!identifier)
            identifier.Clear();
        identifier = Dataset();
    }
}

// An empty key asks the server to return the attribute without restricting the match. A value
// already at one of these tags is lost.
template <size_t N>
void WriteEmptyKeys(const Dataset& identifier, const uint32_t (&tags)[N])
{
    for (uint32_t tag : tags) {
        // A date or time key is an element without values; a text key one empty text.
        const Ko::Dicom::Element element = identifier.GetOrCreate(tag);
        element.Clear();
    }
}

void SetLevel(const Dataset& identifier, const char* level) { SetDicomString(identifier, kLevel, level, TRUE); }

}  // namespace

void SetPatientLevelKeys(Dataset& identifier, BOOL reset)
{
    Prepare(identifier, reset);
    SetLevel(identifier, "PATIENT");
    WriteEmptyKeys(identifier, kPatientKeys);
}

void SetStudyLevelKeys(Dataset& identifier, BOOL reset)
{
    // Only this call prepares the identifier. Resetting it again afterwards would throw away the
    // patient keys just written.
    SetPatientLevelKeys(identifier, reset);
    WriteEmptyKeys(identifier, kStudyKeys);
    // Has to follow the patient keys, whose function sets the level to PATIENT.
    SetLevel(identifier, "STUDY");
}

// Unlike the study level, this adds no patient keys. The study UID is among the keys emptied, so
// it must be filled in afterwards, as SetSeriesLevelKeysForStudy does.
void SetSeriesLevelKeys(Dataset& identifier, BOOL reset)
{
    Prepare(identifier, reset);
    SetLevel(identifier, "SERIES");
    WriteEmptyKeys(identifier, kSeriesKeys);
}

void SetImageLevelKeys(Dataset& identifier, BOOL reset)
{
    Prepare(identifier, reset);
    SetLevel(identifier, "IMAGE");
    WriteEmptyKeys(identifier, kImageKeys);
}

void SetSeriesLevelKeysForStudy(Dataset& identifier, const Dataset& study)
{
    // The reset comes before the copy, which it would otherwise wipe out. With an unset study the
    // UID simply stays an empty key.
    SetSeriesLevelKeys(identifier, TRUE);
    CopyStudyUID(identifier, study);
}

void SetImageLevelKeysForSeries(Dataset& identifier, const Dataset& series)
{
    SetImageLevelKeys(identifier, TRUE);
    CopyStudyAndSeriesUIDs(identifier, series);
}

// For a caller that has the UIDs as texts rather than a series dataset; a null UID is written as
// an empty text.
void SetImageLevelKeysForUIDs(Dataset& identifier, const char* studyUid, const char* seriesUid)
{
    SetImageLevelKeys(identifier, TRUE);
    SetDicomString(identifier, kStudyUid, studyUid ? studyUid : "", TRUE);
    SetDicomString(identifier, kSeriesUid, seriesUid ? seriesUid : "", TRUE);
}

// The identifier is changed through its handle and can't be created here, so an unset one is left
// alone. The value may be a list separated by semicolons, such as "CT;MR".
void SetQueryKeyString(const Dataset& identifier, uint32_t tag, const char* value)
{
    if (!identifier)
        return;
    SetDicomStringList(identifier, tag, value ? value : "", TRUE, ";");
}

void SetQueryKeyPatientID(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00100020, v); }
void SetQueryKeyPatientName(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00100010, v); }
void SetQueryKeyOtherPatientIDs(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00101000, v); }
void SetQueryKeyPatientSex(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00100040, v); }
void SetQueryKeyResponsiblePerson(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00102297, v); }
void SetQueryKeyResponsiblePersonRole(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00102298, v); }
void SetQueryKeyStudyInstanceUID(const Dataset& id, const char* v) { SetQueryKeyString(id, kStudyUid, v); }
void SetQueryKeySeriesInstanceUID(const Dataset& id, const char* v) { SetQueryKeyString(id, kSeriesUid, v); }
void SetQueryKeySOPInstanceUID(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00080018, v); }
void SetQueryKeyAccessionNumber(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00080050, v); }
void SetQueryKeyStudyID(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00200010, v); }
void SetQueryKeyStudyDescription(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00081030, v); }
void SetQueryKeyModalitiesInStudy(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00080061, v); }
void SetQueryKeyReferringPhysician(const Dataset& id, const char* v) { SetQueryKeyString(id, 0x00080090, v); }

void SetQueryKeyDate(const Dataset& identifier, uint32_t tag, DATE date)
{
    if (!identifier)
        return;
    // Zero stands for "no date", so the key stays in the query without a value. The OLE date zero,
    // 30 December 1899, therefore can't be asked for.
    if (date == 0) {
        identifier.GetOrCreate(tag).Clear();
        return;
    }
    SetDicomDate(identifier, tag, COleDateTime(date), TRUE);
}

void SetQueryKeyPatientBirthDate(const Dataset& id, DATE date) { SetQueryKeyDate(id, 0x00100030, date); }
void SetQueryKeyStudyDate(const Dataset& id, DATE date) { SetQueryKeyDate(id, 0x00080020, date); }

// With both dates given, 15 January and 3 February 2024 become "20240115-20240203". With one, the
// key asks for that single day, not an open range; with neither, it is emptied. The order of the
// two dates isn't checked.
void SetQueryKeyDateRange(const Dataset& identifier, uint32_t tag, DATE from, DATE to)
{
    if (!identifier)
        return;
    if (from != 0 && to != 0) {
        // Range matching needs the one value "from-to"; two values would ask
        // for either date.
        qm::platform::OleDateParts first, last;
        // Both dates are split before anything is written, so a date that can't be split leaves
        // the key as it was.
        if (!qm::platform::SplitOleDate(from, first) || !qm::platform::SplitOleDate(to, last))
            return;
        CString range;
        range.Format("%04d%02d%02d-%04d%02d%02d", first.year, first.month, first.day, last.year, last.month,
                     last.day);
        SetDicomString(identifier, tag, range, TRUE);
    } else
        SetQueryKeyDate(identifier, tag, from != 0 ? from : to);
}

void SetQueryKeyStudyDateRange(const Dataset& id, DATE from, DATE to) { SetQueryKeyDateRange(id, 0x00080020, from, to); }

void SetQueryKeyPatientSpecies(const Dataset& identifier, const char* speciesCode)
{
    if (!identifier)
        return;
    SetPatientSpecies(identifier, speciesCode);
}

void SetQueryKeyPatientBreed(const Dataset& identifier, const char* breedCode)
{
    if (!identifier)
        return;
    SetPatientBreed(identifier, breedCode);
}

void SetQueryKeyTeeth(const Dataset& identifier, const tagOSPTeethSelection* teeth)
{
    // No selection leaves the identifier unchanged rather than clearing teeth set earlier.
    if (!identifier || !teeth)
        return;
    WriteTeethToPrimaryAnatomicStructure(identifier, teeth);
}

// One listed key with a value is enough for FALSE. Keys that are there but empty, as the level
// functions leave them, don't count, and an unset identifier has no criteria.
BOOL IsQueryWithoutCriteria(const Dataset& identifier)
{
    if (!identifier)
        return TRUE;
    for (uint32_t tag : kCriteriaKeys) {
        if (!IsElementEmpty(identifier.GetElement(tag), TRUE))
            return FALSE;
    }
    return TRUE;
}

void CopyStudyUID(const Dataset& identifier, const Dataset& source)
{
    if (!identifier || !source)
        return;
    // CopyDicomElement takes the source first, the reverse of this function's own parameters.
    CopyDicomElement(source, identifier, kStudyUid);
}

void CopyStudyAndSeriesUIDs(const Dataset& identifier, const Dataset& source)
{
    if (!identifier || !source)
        return;
    CopyDicomElement(source, identifier, kStudyUid);
    CopyDicomElement(source, identifier, kSeriesUid);
}
