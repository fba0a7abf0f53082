#include "dicom_adapters/derived_instances.h"

#include <ctime>

#include "dicom_adapters/attribute_copy.h"
#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/uid_generation.h"
#include "utility/folders_names.h"

using Ko::Dicom::Dataset;

namespace {

constexpr uint32_t kDerivedInstancesSopInstanceUid = 0x00080018;
constexpr uint32_t kMediaStorageSopInstanceUid = 0x00020003;
constexpr uint32_t kSopClassUid = 0x00080016;
constexpr uint32_t kSourceImageSequence = 0x00082112;
constexpr uint32_t kReferencedSopInstanceUid = 0x00081155;
constexpr uint32_t kReferencedSopClassUid = 0x00081150;
constexpr uint32_t kDerivedInstancesQueryRetrieveLevel = 0x00080052;

// Marks the target derived and makes its Source Image Sequence the one item
// that references the source's instance.
BOOL ReferenceSource(const Dataset& source, const Dataset& target)
{
    SetImageDerived(target);
    const CString instance = GetDicomString(source, kDerivedInstancesSopInstanceUid);
    const CString sopClass = GetDicomString(source, kSopClassUid);
    const Ko::Dicom::Element sequence = target.GetOrCreate(kSourceImageSequence);
    Dataset item;
    if (!sequence || !item)
        return FALSE;
    sequence.Clear();
    if (!sequence.SetItem(0, item))
        return FALSE;
    SetDicomString(item, kReferencedSopInstanceUid, instance, TRUE);
    SetDicomString(item, kReferencedSopClassUid, sopClass, TRUE);
    return TRUE;
}

}  // namespace

BOOL MakeDerivedInstance(const Dataset& dataset, BOOL stampStationAndOperator, const char* uidRoot)
{
    if (!dataset || !ReferenceSource(dataset, dataset))
        return FALSE;
    const CString uid = GenerateUidWithRoot(uidRoot);
    SetDicomString(dataset, kDerivedInstancesSopInstanceUid, uid, TRUE);
    // A file's meta header kept in the dataset must name the new instance
    // too, or the written file says it is the source.
    if (HasDicomElement(dataset, kMediaStorageSopInstanceUid))
        SetDicomString(dataset, kMediaStorageSopInstanceUid, uid, TRUE);
    if (stampStationAndOperator) {
        SetDicomString(dataset, 0x00081010, OSPGetComputerName(TRUE), TRUE);
        SetDicomString(dataset, 0x00081070, OSPGetUserName(), TRUE);
    }
    return TRUE;
}

BOOL AddSourceImageReference(const Dataset& source, const Dataset& target)
{
    return !!source && !!target && ReferenceSource(source, target);
}

BOOL GetReferencedImageUid(const Dataset& dataset, CString* uid)
{
    const Ko::Dicom::Element element = FindDicomElement(dataset, kReferencedSopInstanceUid);
    if (!element)
        return FALSE;
    if (uid)
        *uid = GetElementText(element, FALSE, "");
    return IsImageDerived(dataset);
}

void CompleteMissingIdentifiers(const Dataset& dataset, const char* uidRoot)
{
    if (!dataset)
        return;
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const CString stamp = now.Format("%Y%m%d%H%M");
    for (uint32_t tag : {0x00080050u, 0x00200010u, 0x00200011u, 0x00200013u}) {
        if (IsElementMissingOrEmpty(dataset, tag, TRUE))
            SetDicomString(dataset, tag, stamp, TRUE);
    }
    const uint32_t pairs[][2] = {{0x00080020, 0x00080030}, {0x00080021, 0x00080031}, {0x00080012, 0x00080013},
                                 {0x00080022, 0x00080032}, {0x00080023, 0x00080033}};
    for (const auto& pair : pairs) {
        if (IsElementMissingOrEmpty(dataset, pair[0], TRUE))
            SetDicomDate(dataset, pair[0], now, TRUE);
        if (IsElementMissingOrEmpty(dataset, pair[1], TRUE))
            SetDicomTime(dataset, pair[1], now, TRUE);
    }
    for (uint32_t tag : {0x0020000Du, 0x0020000Eu, kDerivedInstancesSopInstanceUid}) {
        if (IsElementMissingOrEmpty(dataset, tag, TRUE))
            SetDicomString(dataset, tag, GenerateUidWithRoot(uidRoot), TRUE);
    }
}

BOOL SetAcquisitionDateTimeIfNoDate(const Dataset& dataset)
{
    if (!dataset || GetAcquisitionDateTime(dataset) != 0.0 || GetImageDateTime(dataset) != 0.0)
        return FALSE;
    const Ko::Dicom::Element date = dataset.GetOrCreate(0x00080022);
    const Ko::Dicom::Element time = dataset.GetOrCreate(0x00080032);
    return !!date && !!time && date.Clear() && time.Clear();
}

BOOL CleanStudySeriesDescriptions(const Dataset& dataset)
{
    BOOL changed = FALSE;
    for (uint32_t tag : {0x00081030u, 0x00324000u, 0x0008103Eu}) {
        if (ShortenTextValues(dataset, tag, 64))
            changed = TRUE;
    }
    return changed;
}

BOOL CleanImageComments(const Dataset& dataset) { return ShortenTextValues(dataset, 0x00204000, 10240); }

BOOL IsStudyLevel(const Dataset& dataset) { return IsQueryRetrieveLevel(dataset, "STUDY"); }
BOOL IsSeriesLevel(const Dataset& dataset) { return IsQueryRetrieveLevel(dataset, "SERIES"); }
BOOL IsImageLevel(const Dataset& dataset) { return IsQueryRetrieveLevel(dataset, "IMAGE"); }

BOOL HasQueryRetrieveLevel(const Dataset& dataset)
{
    return !!dataset && !IsElementMissingOrEmpty(dataset, kDerivedInstancesQueryRetrieveLevel, TRUE);
}

BOOL AddInstanceModalityToStudy(const Dataset& study, const Dataset& instance, BOOL create, BOOL sort)
{
    CString codes = GetDicomString(instance, 0x00080060, TRUE, "; ");
    if (codes.IsEmpty())
        codes = GetDicomString(instance, 0x00080061, TRUE, "; ");
    if (codes.IsEmpty())
        return FALSE;
    return AddModalitiesInStudy(study, codes, create, sort);
}

BOOL RemoveCharacterFromElement(const Dataset& dataset, uint32_t tag, BOOL singleValue, char character)
{
    CString text = GetDicomString(dataset, tag, TRUE, "; ");
    if (text.Find(character) < 0)
        return FALSE;
    text.Remove(character);
    if (singleValue)
        SetDicomString(dataset, tag, text, FALSE);
    else
        SetDicomStringList(dataset, tag, text, FALSE, ";");
    return TRUE;
}
