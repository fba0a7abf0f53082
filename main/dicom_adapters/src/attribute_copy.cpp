/*
 * Copies chosen groups of attributes from one dataset to another, tag by tag. The group functions
 * hand a fixed tag list to CopyElements, which calls CopyElement for each tag, so the two flags
 * mean the same throughout. CopyPatientAndStudyData goes further: it also merges some text
 * attributes and carries over species and breed.
 */
#include "dicom_adapters/attribute_copy.h"

#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/patient_codes.h"

using Ko::Dicom::Dataset;

namespace {

// The order matters: PatientAndStudyTags takes the first twenty by position, which leaves out the
// last two, 0x00104000 and 0x001021B0. A tag inserted earlier would push 0x00102150 out of that
// range.
const std::vector<uint32_t> kPatient = {
    0x00101000, 0x00101001, 0x00100020, 0x00101005, 0x00101060, 0x00100010, 0x00101081, 0x00102160,
    0x00101080, 0x00102180, 0x00101040, 0x00101010, 0x00100030, 0x00100032, 0x001021F0, 0x00100040,
    0x00101020, 0x00102154, 0x00101030, 0x00102150, 0x00104000, 0x001021B0};
const std::vector<uint32_t> kStudy = {0x0020000D, 0x00080020, 0x00080030, 0x00080050,
                                      0x00080061, 0x00080090, 0x00081030, 0x00200010};
const std::vector<uint32_t> kSeries = {0x0020000D, 0x0020000E, 0x00180015, 0x00080060,
                                       0x00200011, 0x00080021, 0x00080031, 0x0008103E};
// The series list without Body Part Examined (0x00180015) and Modality (0x00080060), so the target
// keeps its own values for these.
const std::vector<uint32_t> kSeriesIdentity = {0x0020000D, 0x0020000E, 0x00200011, 0x00080021, 0x00080031, 0x0008103E};
const std::vector<uint32_t> kImage = {0x0020000D, 0x0020000E, 0x00080018, 0x00200013, 0x00200012, 0x00080022,
                                      0x00080032, 0x00080023, 0x00080033, 0x00204000, 0x00080008};

std::vector<uint32_t> PatientAndStudyTags()
{
    // Some tags, such as 0x00080090, appear here and again in the closing list; the second copy
    // only repeats the first.
    std::vector<uint32_t> tags = {0x00380020, 0x00380021, 0x00080092, 0x00080090, 0x00080094,
                                  0x00080012, 0x00080013, 0x00080014, 0x00200013};
    // The twenty patient tags from Other Patient IDs to Country of Residence.
    tags.insert(tags.end(), kPatient.begin(), kPatient.begin() + 20);
    const uint32_t rest[] = {0x00080050, 0x00080090, 0x00080092, 0x00080094, 0x00321032, 0x00321033, 0x0020000D,
                             0x0020000E, 0x00200010, 0x00080020, 0x00080030, 0x00102297, 0x00102298};
    tags.insert(tags.end(), std::begin(rest), std::end(rest));
    return tags;
}

}  // namespace

const std::vector<uint32_t>& PatientAttributeTags() { return kPatient; }

// A null dataset counts as not missing, so FALSE does not prove that a value is there.
BOOL IsElementMissingOrEmpty(const Dataset& dataset, uint32_t tag, BOOL strict)
{
    if (!dataset)
        return FALSE;
    const Ko::Dicom::Element element = dataset.GetElement(tag);
    return !element || IsElementEmpty(element, strict);
}

void CopyElement(const Dataset& source, const Dataset& target, uint32_t tag, BOOL onlyIfEmpty, BOOL removeIfMissing)
{
    if (!source || !target)
        return;
    const Ko::Dicom::Element element = source.GetElement(tag);
    // A missing source element is settled before onlyIfEmpty is looked at: with both flags set, a
    // filled target element is still removed. An element that is present but empty counts as
    // present and replaces the target's.
    if (!element) {
        if (removeIfMissing)
            target.Remove(tag);
        return;
    }
    if (onlyIfEmpty && !IsElementMissingOrEmpty(target, tag, TRUE))
        return;
    target.Remove(tag);
    // A clone goes in, so the source keeps its own element.
    target.Insert(element.Clone());
}

void CopyElements(const Dataset& source, const Dataset& target, const std::vector<uint32_t>& tags, BOOL onlyIfEmpty,
                  BOOL removeIfMissing)
{
    for (uint32_t tag : tags)
        CopyElement(source, target, tag, onlyIfEmpty, removeIfMissing);
}

void CopyPatientAttributes(const Dataset& s, const Dataset& t, BOOL e, BOOL r) { CopyElements(s, t, kPatient, e, r); }
void CopyStudyAttributes(const Dataset& s, const Dataset& t, BOOL e, BOOL r) { CopyElements(s, t, kStudy, e, r); }
void CopySeriesAttributes(const Dataset& s, const Dataset& t, BOOL e, BOOL r) { CopyElements(s, t, kSeries, e, r); }
void CopySeriesIdentity(const Dataset& s, const Dataset& t, BOOL e, BOOL r)
{
    CopyElements(s, t, kSeriesIdentity, e, r);
}
void CopyImageAttributes(const Dataset& s, const Dataset& t, BOOL e, BOOL r) { CopyElements(s, t, kImage, e, r); }

void CopyPatientAndStudyData(const Dataset& source, const Dataset& target, BOOL onlyIfEmpty, BOOL removeIfMissing)
{
    if (!source || !target)
        return;
    static const std::vector<uint32_t> tags = PatientAndStudyTags();
    CopyElements(source, target, tags, onlyIfEmpty, removeIfMissing);
    // These three tags are not in the list above, so the target's text has not been replaced
    // before the merge.
    MergeDicomText(source, target, std::vector<uint32_t>{0x00104000, 0x00324000, 0x00081030}, "; ");
    // Species and breed ignore both flags: the target ends up with the source's code, or with none
    // when the source has none.
    const CString species = GetPatientSpeciesCode(source);
    if (species.IsEmpty())
        RemovePatientSpecies(target);
    else
        SetPatientSpecies(target, species);
    const CString breed = GetPatientBreedCode(source);
    if (breed.IsEmpty())
        RemovePatientBreed(target);
    else
        SetPatientBreed(target, breed);
}
