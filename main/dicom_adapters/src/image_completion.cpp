/*
 * Fills the gaps in a DICOM image dataset and, on request, rewrites its modality and SOP class.
 * CompleteImageDataset is the main path: it gives defaults to elements that are missing or empty,
 * lets the helpers settle spacing, orientation and grey window, and then removes a fixed list of
 * tags. The functions take the Dataset by const reference and still change it, because it acts as
 * a handle: const guards the handle, not the elements behind it. Writes made while completing
 * report no failure, so a caller who needs certainty has to read the elements back.
 */
#include "dicom_adapters/image_completion.h"

#include <cstdint>

#include "Ko/DicomImage.h"
#include "dicom_adapters/bitmap_conversion.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_adapters/uid_generation.h"

namespace {

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;

constexpr uint32_t kModalityTag = 0x00080060;
constexpr uint32_t kSopClassUidTag = 0x00080016;
constexpr uint32_t kSopInstanceUidTag = 0x00080018;
constexpr uint32_t kPatientOrientationTag = 0x00200020;

// An element that is present but holds no value counts as missing too, so the defaults also
// replace empty elements.
bool IsMissing(const Dataset& dataset, uint32_t tag)
{
    return !dataset.Contains(tag) || !ElementHasValue(dataset.GetElement(tag));
}

void WriteFirstValue(const Dataset& dataset, uint32_t tag, const char* text)
{
    const Element element = dataset.GetOrCreate(tag);
    if (!!element)
        element.SetString(0, text);
}

void FillWhenMissing(const Dataset& dataset, uint32_t tag, const char* text)
{
    if (IsMissing(dataset, tag))
        WriteFirstValue(dataset, tag, text);
}

void WriteTwoValues(const Dataset& dataset, uint32_t tag, const char* first, const char* second)
{
    const Element element = dataset.GetOrCreate(tag);
    if (!element)
        return;
    // Values left from before would otherwise stay behind the two new ones: an orientation of H,
    // R, P would keep its P as a third value after A and H.
    element.Clear();
    element.SetString(0, first);
    element.SetString(1, second);
}

// Succeeds when the first two values are both above zero. On failure the array may be half filled:
// with 0.1 and 0 the first slot already holds 0.1 when the second value is refused.
bool HasNonZeroPair(const Dataset& dataset, uint32_t tag, double (&values)[2])
{
    const Element element = dataset.GetElement(tag);
    if (!element || element.GetCount() < 2)
        return false;
    // The negated comparison refuses NaN as well, which a test for values[i] <= 0 would let
    // through.
    for (UINT i = 0; i < 2; ++i)
        if (!element.TryGetDouble(i, values[i]) || !(values[i] > 0))
            return false;
    return true;
}

// A missing spacing takes the other spacing's values when that one holds a
// real spacing: a zero spacing beside a real one contradicts it, and
// peers refuse a zero spacing. Only without any spacing is 0\0 written,
// which this program reads as "not known".
void CompleteSpacing(const Dataset& dataset, uint32_t tag, uint32_t otherTag)
{
    if (!IsMissing(dataset, tag))
        return;
    double values[2] = {0.0, 0.0};
    // HasNonZeroPair may have stored the first value before it refused the second, so both are
    // reset; otherwise 0.1 beside 0 could be written as a spacing.
    if (!HasNonZeroPair(dataset, otherTag, values))
        values[0] = values[1] = 0.0;
    const Element element = dataset.GetOrCreate(tag);
    if (!element)
        return;
    element.Clear();
    element.SetDouble(0, values[0]);
    element.SetDouble(1, values[1]);
}

void NormaliseOrientation(const Dataset& dataset)
{
    if (!dataset.Contains(kPatientOrientationTag))
        return;
    // The values are joined with "; " so that one comparison covers the whole element. "A; F" is
    // therefore two values, and an orientation that merely begins with A, such as "A; R", matches
    // nothing and stays.
    const CString orientation = GetElementText(dataset.GetElement(kPatientOrientationTag), TRUE, "; ");
    for (const char* replaced : {"H; R; P", "A; F", "A", "H"})
        if (orientation.CompareNoCase(replaced) == 0) {
            WriteTwoValues(dataset, kPatientOrientationTag, "A", "H");
            return;
        }
}

void CompleteGreyWindow(const Dataset& dataset)
{
    const Ko::Dicom::Image image(dataset);
    if (!image || !IsGrayscalePixelFormat(image.GetPixelFormat()))
        return;
    // Zero bits means no usable depth, and the shift by bits - 1 would then be negative. For 12
    // significant bits the centre becomes 2048 and the width 4096, which spans the full range;
    // centre and width are filled independently of each other.
    if (const int bits = GetImageSignificantBits(image); bits != 0) {
        if (IsMissing(dataset, 0x00281050))
            dataset.GetOrCreate(0x00281050).SetInt64(0, int64_t{1} << (bits - 1));
        if (IsMissing(dataset, 0x00281051))
            dataset.GetOrCreate(0x00281051).SetInt64(0, int64_t{1} << bits);
    }
    // Grey images are shown through their window, never a palette.
    for (const uint32_t tag : {0x00281201u, 0x00281101u, 0x00281202u, 0x00281102u, 0x00281203u, 0x00281103u})
        dataset.Remove(tag);
}

}  // namespace

void CompleteImageDataset(const Dataset& dataset)
{
    if (!dataset)
        return;
    if (IsMissing(dataset, 0x00020003)) {
        // The file meta instance UID has to agree with the dataset's own SOP Instance UID, so it
        // is copied from there. Without one, nothing is written.
        const CString instance = GetElementText(FindDicomElement(dataset, kSopInstanceUidTag), FALSE, "");
        if (!instance.IsEmpty())
            WriteFirstValue(dataset, 0x00020003, instance);
    }
    if (IsMissing(dataset, 0x00020012)) {
        const CString root = GetOrganisationUidRoot();
        if (!root.IsEmpty())
            WriteFirstValue(dataset, 0x00020012, root);
    }
    FillWhenMissing(dataset, 0x00280301, "NO");
    FillWhenMissing(dataset, 0x00281040, "LIN");
    FillWhenMissing(dataset, 0x00281041, "-1");
    FillWhenMissing(dataset, 0x00281052, "0");
    FillWhenMissing(dataset, 0x00281053, "1.0");
    // An explicit "UNSPECIFIED" is overwritten as well, unlike the elements above, where a present
    // value is kept.
    if (IsMissing(dataset, 0x00281054) ||
        GetElementText(dataset.GetElement(0x00281054), FALSE, "").CompareNoCase("UNSPECIFIED") == 0)
        WriteFirstValue(dataset, 0x00281054, "US");
    FillWhenMissing(dataset, 0x20500020, "IDENTITY");
    FillWhenMissing(dataset, 0x00282110, "00");
    FillWhenMissing(dataset, 0x00080068, "FOR PRESENTATION");
    // The two calls complete each other in either direction. With only 0x00280030 at 0.1\0.1, the
    // first call copies it and the second finds nothing to do; with only 0x00181164 the roles
    // swap. With neither, the first writes zeros, which the second refuses as a source and so
    // writes zeros too.
    CompleteSpacing(dataset, 0x00181164, 0x00280030);
    CompleteSpacing(dataset, 0x00280030, 0x00181164);
    NormaliseOrientation(dataset);
    if (GetDicomString(dataset, kModalityTag).CompareNoCase("IO") == 0)
        FillWhenMissing(dataset, 0x00181508, "NONE");
    FillWhenMissing(dataset, 0x00080090, "NONE");
    FillWhenMissing(dataset, 0x00187004, "DIRECT");
    if (IsMissing(dataset, 0x00080008))
        WriteTwoValues(dataset, 0x00080008, "ORIGINAL", "PRIMARY");
    // A ratio of two values is mended; an absent one stays absent, since the
    // standard forbids a 1:1 ratio and any ratio beside a pixel spacing.
    if (dataset.Contains(0x00280034) && dataset.GetElement(0x00280034).GetCount() != 2) {
        const Element ratio = dataset.GetOrCreate(0x00280034);
        if (!!ratio) {
            ratio.SetInt64(0, 1);
            ratio.SetInt64(1, 1);
        }
    }
    CompleteGreyWindow(dataset);
    for (const uint32_t tag : {0x00041400u, 0x00041420u, 0x00041430u})
        dataset.Remove(tag);
    for (const uint32_t tag : {0xC0000001u, 0xC0000002u, 0xC0000003u, 0xC000000Cu, 0xC000000Du, 0xC000000Eu})
        dataset.Remove(tag);
    CompleteAnatomicRegion(dataset, TRUE, kMaxillaAndMandibleMeaning, kMaxillaAndMandibleCode);
}

// Changes modality and SOP class together, and just for PX, DX and IO; a dataset with another
// modality, or none, keeps both as they are.
void ConvertToComputedRadiography(const Dataset& dataset, const char* sopClassUid)
{
    if (!dataset)
        return;
    const CString modality = GetDicomString(dataset, kModalityTag);
    for (const char* converted : {"PX", "DX", "IO"})
        if (modality.CompareNoCase(converted) == 0) {
            SetDicomString(dataset, kModalityTag, "CR", TRUE);
            SetDicomString(dataset, kSopClassUidTag, sopClassUid, TRUE);
            return;
        }
}

// Replaces a SOP class that is already there. A dataset without one is left without it and still
// reports TRUE, as does one that already has the wanted class.
BOOL ReplaceSopClassUid(const Dataset& dataset, const char* sopClassUid)
{
    if (!dataset)
        return FALSE;
    const CString present = GetDicomString(dataset, kSopClassUidTag);
    if (present.IsEmpty() || present.CompareNoCase(sopClassUid ? sopClassUid : "") == 0)
        return TRUE;
    return SetDicomString(dataset, kSopClassUidTag, sopClassUid, TRUE);
}

void AddMissingCaptureElements(const Dataset& dataset)
{
    static constexpr uint32_t kTags[] = {0x00080060, 0x00100010, 0x00100020, 0x00100040, 0x00100030,
                                         0x00080050, 0x00321060, 0x00080090, 0x00401001, 0x0020000D,
                                         0x00400002, 0x00400003, 0x00400011};
    for (const uint32_t tag : kTags)
        AddDicomElementIfMissing(dataset, tag);
}
