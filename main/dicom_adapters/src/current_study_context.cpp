/*
 * Holds the study and series that new images are to join. The context is itself a dataset handle,
 * the template of patient and study attributes, and is null while there is no template; UIDs,
 * dates and numbers are kept beside it in members. The Start and Continue methods reset the
 * template and fill both parts, CompleteTemplate fills gaps in the template from the members, and
 * ApplyToImage stamps an image from both. One shared instance serves the program.
 */
#include "dicom_adapters/current_study_context.h"

#include <cstdlib>
#include <ctime>

#include "dicom_adapters/attribute_copy.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/uid_generation.h"

namespace {

using Ko::Dicom::Dataset;

constexpr uint32_t kStudyDate = 0x00080020, kSeriesDate = 0x00080021, kStudyTime = 0x00080030;
constexpr uint32_t kSeriesTime = 0x00080031, kAccessionNumber = 0x00080050;
constexpr uint32_t kStudyUid = 0x0020000D, kSeriesUid = 0x0020000E, kStudyId = 0x00200010;
constexpr uint32_t kSeriesNumber = 0x00200011, kInstanceNumber = 0x00200013;

// The local time in whole seconds; status invalid (the old value kept) when
// the clock cannot be read.
void SetToNow(COleDateTime& value)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &local)) {
        value.SetStatus(COleDateTime::invalid);
        return;
    }
    // The C library counts years from 1900 and months from 0, so tm_year 124 with tm_mon 2 is
    // March 2024.
    value = COleDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                         local.tm_sec);
}

COleDateTime ValidDateTime(DATE value)
{
    COleDateTime result(value);
    // The status is set to valid whatever the value, so an absent date has to be recognised by the
    // value 0, as CompleteTemplate does.
    result.SetStatus(COleDateTime::valid);
    return result;
}

int32_t DecimalOrOne(const Dataset& dataset, uint32_t tag)
{
    // Empty or non-numeric text reads as 0 and so gives 1, as does a stored 0; "12" gives 12.
    const long value = std::strtol(GetDicomString(dataset, tag).GetString(), nullptr, 10);
    return value == 0 ? 1 : static_cast<int32_t>(value);
}

bool IsEmpty(const Dataset& dataset, uint32_t tag) { return GetDicomString(dataset, tag, TRUE).IsEmpty(); }

}  // namespace

CCurrentStudyContext::CCurrentStudyContext() : Ko::Dicom::Dataset(nullptr) {}

CCurrentStudyContext& theCurrentStudyContext()
{
    static CCurrentStudyContext context;
    return context;
}

void CCurrentStudyContext::EnsureTemplate()
{
    // Dataset() is a new, empty dataset that can take elements, unlike the null handle made from
    // nullptr. CopyElement does nothing on a null target, so the copy methods call this first.
    if (!Get())
        Ko::Dicom::Dataset::operator=(Dataset());
}

// Only the template goes; the UIDs, dates and numbers in the members stay until a later step sets
// them.
void CCurrentStudyContext::Reset()
{
    if (Get())
        Get()->Clear();
    Ko::Dicom::Dataset::operator=(Dataset(nullptr));
}

void CCurrentStudyContext::CopyPatientAttributes(const Dataset& source)
{
    if (!source)
        return;
    EnsureTemplate();
    // Tags absent from the source are removed from the template, so nothing of an earlier patient
    // remains among them.
    for (uint32_t tag : {0x00100020u, 0x00100010u, 0x00100040u, 0x00100030u, 0x00100032u, 0x00101000u})
        CopyElement(source, *this, tag, FALSE, TRUE);
    const CString species = GetPatientSpeciesCode(source);
    if (!species.IsEmpty())
        SetPatientSpecies(*this, species);
    else
        RemovePatientSpecies(*this);
    const CString breed = GetPatientBreedCode(source);
    if (!breed.IsEmpty())
        SetPatientBreed(*this, breed);
    else
        RemovePatientBreed(*this);
    for (uint32_t tag : {0x00102297u, 0x00102298u})
        CopyElement(source, *this, tag, FALSE, TRUE);
}

void CCurrentStudyContext::CopyStudyAttributes(const Dataset& source)
{
    if (!source)
        return;
    EnsureTemplate();
    m_studyInstanceUid = GetDicomString(source, kStudyUid);
    m_studyDateTime = ValidDateTime(GetDicomDateTime(source, kStudyDate, kStudyTime));
    for (uint32_t tag : {kAccessionNumber, 0x00081030u, kStudyId, kStudyUid, kStudyDate, kStudyTime, 0x00080090u})
        CopyElement(source, *this, tag, FALSE, TRUE);
}

void CCurrentStudyContext::NewSeries()
{
    m_seriesInstanceUid = GenerateUidWithRoot(m_uidRoot);
    // Counts on from the member's last value, which Reset does not touch; the series number of an
    // image is not consulted here.
    ++m_seriesNumber;
    m_nextInstanceNumber = 1;
    SetToNow(m_seriesDateTime);
}

void CCurrentStudyContext::SetDateTimesToNow()
{
    SetToNow(m_studyDateTime);
    SetToNow(m_seriesDateTime);
}

void CCurrentStudyContext::NewStudy()
{
    m_studyInstanceUid = GenerateUidWithRoot(m_uidRoot);
    NewSeries();
    // Must follow NewSeries, which has just raised the number.
    m_seriesNumber = 1;
    SetDateTimesToNow();
}

void CCurrentStudyContext::StartNewStudyForPatient(const Dataset& patient)
{
    Reset();
    if (!patient)
        return;
    EnsureTemplate();
    CopyPatientAttributes(patient);
    NewStudy();
}

void CCurrentStudyContext::StartNewSeriesInStudy(const Dataset& image)
{
    Reset();
    if (!image)
        return;
    EnsureTemplate();
    CopyPatientAttributes(image);
    CopyStudyAttributes(image);
    NewSeries();
}

// The study, series UID and series date come from the image, and numbering goes on after it:
// instance number 12 makes the next one 13, and an image without a number counts as 1, so the next
// is 2.
void CCurrentStudyContext::ContinueSeriesOfImage(const Dataset& image)
{
    Reset();
    if (!image)
        return;
    EnsureTemplate();
    CopyPatientAttributes(image);
    CopyStudyAttributes(image);
    m_seriesInstanceUid = GetDicomString(image, kSeriesUid);
    m_seriesDateTime = ValidDateTime(GetDicomDateTime(image, kSeriesDate, kSeriesTime));
    m_seriesNumber = DecimalOrOne(image, kSeriesNumber);
    m_nextInstanceNumber = DecimalOrOne(image, kInstanceNumber) + 1;
}

void CCurrentStudyContext::StartFromDataset(const Dataset& dataset)
{
    Reset();
    if (!!dataset)
        Ko::Dicom::Dataset::operator=(dataset.Clone());
    const CString study = Get() ? GetDicomString(*this, kStudyUid) : CString();
    // The dataset's study is continued when it has a UID, but the series is new in either case.
    // With a null dataset there is no template, yet the UIDs, numbers and dates are still set.
    m_studyInstanceUid = !study.IsEmpty() ? study : GenerateUidWithRoot(m_uidRoot);
    m_seriesInstanceUid = GenerateUidWithRoot(m_uidRoot);
    m_seriesNumber = 1;
    m_nextInstanceNumber = 1;
    SetDateTimesToNow();
}

BOOL CCurrentStudyContext::CompleteTemplate()
{
    if (!Get())
        return FALSE;
    COleDateTime now;
    // The clock is read once, so every value filled from it below agrees, even across midnight.
    SetToNow(now);
    if (IsEmpty(*this, kStudyUid) && !m_studyInstanceUid.IsEmpty())
        SetDicomString(*this, kStudyUid, m_studyInstanceUid, TRUE);
    if (IsEmpty(*this, kSeriesUid) && !m_seriesInstanceUid.IsEmpty())
        SetDicomString(*this, kSeriesUid, m_seriesInstanceUid, TRUE);
    // A date that was never set has the value 0 and is replaced by the current time.
    const COleDateTime study = static_cast<DATE>(m_studyDateTime) != 0 ? m_studyDateTime : now;
    const COleDateTime series = static_cast<DATE>(m_seriesDateTime) != 0 ? m_seriesDateTime : now;
    if (IsEmpty(*this, kStudyDate))
        SetDicomDate(*this, kStudyDate, study, TRUE);
    if (IsEmpty(*this, kStudyTime))
        SetDicomTime(*this, kStudyTime, study, TRUE);
    if (IsEmpty(*this, kSeriesDate))
        SetDicomDate(*this, kSeriesDate, series, TRUE);
    if (IsEmpty(*this, kSeriesTime))
        SetDicomTime(*this, kSeriesTime, series, TRUE);
    // 5 March 2024, 14:07 gives 202403051407. These 12 characters fit the 16 that DICOM allows for
    // both the accession number and the study ID.
    const CString stamp = now.Format("%Y%m%d%H%M");
    if (IsEmpty(*this, kAccessionNumber))
        SetDicomString(*this, kAccessionNumber, stamp, TRUE);
    if (IsEmpty(*this, kStudyId))
        SetDicomString(*this, kStudyId, stamp, TRUE);
    return TRUE;
}

void CCurrentStudyContext::ApplyToImage(const Dataset& image, BOOL forceStudyDate, BOOL forceSeriesDate)
{
    if (!image)
        return;
    // Comes first and fills only what the image lacks. A study date in the template therefore wins
    // over the member, which is written below only if the image still has none or the caller
    // forces it.
    if (Get())
        CopyPatientAndStudyData(*this, image, TRUE, FALSE);
    if (forceStudyDate || GetDicomDate(image, kStudyDate) == 0)
        SetDicomDate(image, kStudyDate, m_studyDateTime, TRUE);
    if (forceStudyDate || GetDicomTime(image, kStudyTime) == 0)
        SetDicomTime(image, kStudyTime, m_studyDateTime, TRUE);
    // The template copy does not include series date and time, so these come from the member
    // alone.
    if (forceSeriesDate || GetDicomDate(image, kSeriesDate) == 0)
        SetDicomDate(image, kSeriesDate, m_seriesDateTime, TRUE);
    if (forceSeriesDate || GetDicomTime(image, kSeriesTime) == 0)
        SetDicomTime(image, kSeriesTime, m_seriesDateTime, TRUE);
    // Runs after the template copy, so study and series UIDs taken from the template are already
    // in place.
    CompleteMissingIdentifiers(image, m_uidRoot);
    // Written whatever the image held, unlike the values above, which replace existing ones only
    // when forced.
    SetDicomInt64(image, kSeriesNumber, m_seriesNumber, TRUE);
}
