/*
 * Reads and writes the DICOM Image Type, and keeps a few further marks on an image: retake
 * comments, label data, calibration scale and the stamp flag. Image Type is handled as four parts:
 * two fixed terms, a third value and a list of extra terms. ParseImageType splits the element into
 * these parts for every query, and SetImageType parses it, overlays the arguments that were given
 * and hands the result to WriteImageType. RemoveProgramGroupElements strips the program's own
 * elements from the dataset and its nested sequences.
 */
#include "dicom_adapters/image_type.h"

#include <vector>

#include "dicom_adapters/dicom_values.h"

using Ko::Dicom::Dataset;
using Ko::Dicom::Element;

namespace {

constexpr uint32_t kImageType = 0x00080008;
constexpr uint32_t kImageComments = 0x00204000;
constexpr uint32_t kCalibration = 0xC0000006;
constexpr uint32_t kLabels = 0xC0000007;
// CompleteImageDataset removes this tag, so the flag has to be set after completion if it is to
// last; the calibration and label tags are not in its removal lists.
constexpr uint32_t kStampOrThumbnail = 0xC000000E;
constexpr uint16_t kVrFD = qm::dicom::VrCode("FD");
constexpr uint16_t kVrSL = qm::dicom::VrCode("SL");
// Bounds the recursion into nested sequences: levels 0 to 64 are worked through, and deeper items
// are left untouched.
constexpr int kMaxDepth = 64;

bool Is(const CString& value, const char* text) { return value.CompareNoCase(text) == 0; }

bool Given(const char* text) { return text && *text; }

CString Upper(const char* text)
{
    CString value = text ? text : "";
    value.MakeUpper();
    return value;
}

void RemoveProgramElementsAt(const Dataset& dataset, int depth)
{
    if (depth > kMaxDepth)
        return;
    // Tags are collected first and removed after the loop, since removing during it would shift
    // the indexes that GetAt and count rely on.
    std::vector<uint32_t> marked;
    const UINT count = dataset.GetCount();
    for (UINT i = 0; i < count; ++i) {
        const Element element = dataset.GetAt(i);
        // Sequences are entered rather than tested themselves, so their items are cleaned while
        // the sequence element stays.
        if (element.GetVR() == qm::dicom::kVrSQ) {
            for (UINT j = 0; j < element.GetCount(); ++j) {
                const Dataset item = element.GetItem(j);
                if (!!item)
                    RemoveProgramElementsAt(item, depth + 1);
            }
        } else if (IsProgramGroupElement(element)) {
            marked.push_back(element.GetTag());
        }
    }
    for (uint32_t tag : marked)
        dataset.Remove(tag);
}

}  // namespace

// Sorts a term by its meaning, not its position, so PRIMARY before ORIGINAL still fills the right
// outputs. An unknown term goes to the extra terms, and if two terms compete for one output the
// later one wins.
void ClassifyImageTypeTerm(const char* term, CString& value1, CString& value2, CStringArray& extraTerms)
{
    const CString upper = Upper(term);
    if (upper == "ORIGINAL" || upper == "DERIVED")
        value1 = upper;
    else if (upper == "PRIMARY" || upper == "SECONDARY")
        value2 = upper;
    else
        extraTerms.Add(upper);
}

// The outputs are emptied before anything else, so they are defined even when FALSE is returned
// for a null dataset or an absent element. ORIGINAL\PRIMARY\PANORAMIC\GHOSTED gives PANORAMIC as
// value3 and GHOSTED as the one extra term.
BOOL ParseImageType(const Dataset& dataset, CString& value1, CString& value2, CString& value3, CStringArray& extraTerms)
{
    value1.Empty();
    value2.Empty();
    value3.Empty();
    extraTerms.RemoveAll();
    if (!dataset)
        return FALSE;
    CStringArray values;
    GetDicomStrings(dataset, kImageType, values);
    for (INT_PTR i = 0; i < values.GetSize(); ++i)
        values[i].MakeUpper();
    const INT_PTR count = values.GetSize();
    for (INT_PTR i = 0; i < count && i < 2; ++i)
        ClassifyImageTypeTerm(values[i], value1, value2, extraTerms);
    if (count >= 3)
        value3 = values[2];
    for (INT_PTR i = 3; i < count; ++i)
        extraTerms.Add(values[i]);
    return count > 0;
}

// A null or empty criterion is ignored, so each caller names just the part it cares about. The
// extra term is sought among the extra terms alone: GHOSTED in third place is value3 and does not
// match.
BOOL ImageTypeMatches(const Dataset& dataset, const char* value1, const char* value2, const char* value3,
                      const char* extraTerm)
{
    CString v1, v2, v3;
    CStringArray extra;
    if (!dataset)
        return FALSE;
    ParseImageType(dataset, v1, v2, v3, extra);
    if ((Given(value1) && !Is(v1, value1)) || (Given(value2) && !Is(v2, value2)) || (Given(value3) && !Is(v3, value3)))
        return FALSE;
    if (!Given(extraTerm))
        return TRUE;
    for (INT_PTR i = 0; i < extra.GetSize(); ++i) {
        if (Is(extra[i], extraTerm))
            return TRUE;
    }
    return FALSE;
}

// The parse result can be ignored because a failed parse leaves v1 empty, which matches neither
// term.
BOOL HasOriginalOrDerivedImageType(const Dataset& dataset)
{
    CString v1, v2, v3;
    CStringArray extra;
    ParseImageType(dataset, v1, v2, v3, extra);
    return Is(v1, "ORIGINAL") || Is(v1, "DERIVED");
}

BOOL HasPrimaryOrSecondaryImageType(const Dataset& dataset)
{
    CString v1, v2, v3;
    CStringArray extra;
    ParseImageType(dataset, v1, v2, v3, extra);
    return Is(v2, "PRIMARY") || Is(v2, "SECONDARY");
}

BOOL IsImageOriginal(const Dataset& dataset) { return ImageTypeMatches(dataset, "ORIGINAL", nullptr, nullptr, nullptr); }
BOOL IsImageDerived(const Dataset& dataset) { return ImageTypeMatches(dataset, "DERIVED", nullptr, nullptr, nullptr); }
BOOL IsImagePrimary(const Dataset& dataset) { return ImageTypeMatches(dataset, nullptr, "PRIMARY", nullptr, nullptr); }
BOOL IsImageGhosted(const Dataset& dataset) { return ImageTypeMatches(dataset, nullptr, nullptr, nullptr, "GHOSTED"); }
BOOL IsImageRetaken(const Dataset& dataset) { return ImageTypeMatches(dataset, nullptr, nullptr, nullptr, "RETAKEN"); }

// Whatever is not ORIGINAL becomes DERIVED, and whatever is not PRIMARY becomes SECONDARY, null
// and empty included. A caller who wants other defaults must fill them in first, as SetImageType
// does.
BOOL WriteImageType(const Dataset& dataset, const char* value1, const char* value2, const char* value3,
                    const CStringArray& extraTerms)
{
    CString v1 = Upper(value1);
    CString v2 = Upper(value2);
    if (v1 != "ORIGINAL")
        v1 = "DERIVED";
    if (v2 != "PRIMARY")
        v2 = "SECONDARY";
    CStringArray values;
    values.Add(v1);
    values.Add(v2);
    // The third place is written even when value3 is empty, because extra terms are read back from
    // the fourth place on. GHOSTED alone therefore gives ORIGINAL, PRIMARY, an empty value and
    // GHOSTED.
    if (Given(value3) || extraTerms.GetSize() > 0) {
        values.Add(Upper(value3));
        for (INT_PTR i = 0; i < extraTerms.GetSize(); ++i)
            values.Add(Upper(extraTerms[i]));
    }
    return SetDicomStrings(dataset, kImageType, values, TRUE);
}

// A null argument keeps the present part, while an empty string replaces it. A given list replaces
// the extra terms as a whole: setting GHOSTED on an image marked RETAKEN leaves GHOSTED alone.
BOOL SetImageType(const Dataset& dataset, const char* value1, const char* value2, const char* value3,
                  const CStringArray* extraTerms)
{
    if (!dataset)
        return FALSE;
    CString v1, v2, v3;
    CStringArray extra;
    ParseImageType(dataset, v1, v2, v3, extra);
    if (value1)
        v1 = value1;
    if (value2)
        v2 = value2;
    if (value3)
        v3 = value3;
    if (extraTerms) {
        extra.RemoveAll();
        for (INT_PTR i = 0; i < extraTerms->GetSize(); ++i)
            extra.Add((*extraTerms)[i]);
    }
    // These defaults must come before WriteImageType, which would turn an empty value into DERIVED
    // or SECONDARY.
    if (v1.IsEmpty())
        v1 = "ORIGINAL";
    if (v2.IsEmpty())
        v2 = "PRIMARY";
    return WriteImageType(dataset, v1, v2, v3, extra);
}

BOOL SetImageDerived(const Dataset& dataset) { return SetImageType(dataset, "DERIVED", nullptr, nullptr, nullptr); }

BOOL SetImageTypeTerm(const Dataset& dataset, const char* term)
{
    CStringArray terms;
    terms.Add(term ? term : "");
    return SetImageType(dataset, nullptr, nullptr, nullptr, &terms);
}

BOOL SetImageGhosted(const Dataset& dataset) { return SetImageTypeTerm(dataset, "GHOSTED"); }
BOOL SetImageRetaken(const Dataset& dataset) { return SetImageTypeTerm(dataset, "RETAKEN"); }

// Adds to the comments already present. As a separate value the text becomes one more entry of the
// element; otherwise it follows the old text after "; ", as in "Blurred; Retaken for: 'motion'".
BOOL SetRetakenReason(const Dataset& dataset, const char* reason, BOOL asSeparateValue)
{
    if (!dataset)
        return FALSE;
    CString text;
    if (Given(reason))
        text.Format("Retaken for: '%s'", reason);
    else
        text = "Retaken for: <Unknown Reason>";
    if (asSeparateValue) {
        CStringArray values;
        GetDicomStrings(dataset, kImageComments, values);
        values.Add(text);
        return SetDicomStrings(dataset, kImageComments, values, TRUE);
    }
    CString comments = GetDicomString(dataset, kImageComments, TRUE, "; ");
    if (!comments.IsEmpty())
        comments += "; ";
    comments += text;
    return SetDicomString(dataset, kImageComments, comments, TRUE);
}

BOOL HasImageLabelData(const Dataset& dataset) { return HasDicomElement(dataset, kLabels); }

// The caller owns the returned copy. Without the element the result is null and length is 0.
std::unique_ptr<BYTE[]> GetImageLabelData(const Dataset& dataset, UINT& length)
{
    length = 0;
    const Element element = FindDicomElement(dataset, kLabels);
    return !!element ? GetElementBytesCopy(element, length) : nullptr;
}

BOOL SetImageLabelData(const Dataset& dataset, const void* data, UINT length)
{
    if (!dataset)
        return FALSE;
    // Empty input means removal and counts as success, even if there was no label data.
    if (!data || length == 0) {
        dataset.Remove(kLabels);
        return TRUE;
    }
    const Element element = dataset.GetOrCreate(kLabels);
    return !!element && element.SetBytes(data, length);
}

BOOL HasImageCalibrationScale(const Dataset& dataset) { return HasDicomElement(dataset, kCalibration); }

// Returns 0.0 when no scale is stored; HasImageCalibrationScale tells that apart from a stored
// zero.
double GetImageCalibrationScale(const Dataset& dataset)
{
    const Element element = FindDicomElement(dataset, kCalibration);
    return !!element ? GetElementDouble(element) : 0.0;
}

BOOL SetImageCalibrationScale(const Dataset& dataset, double scale)
{
    if (!dataset)
        return FALSE;
    Element element = dataset.GetElement(kCalibration);
    // An element of another VR cannot simply be refilled as a double, so it is removed and the
    // handle emptied, which makes the creation below run with FD.
    if (!!element && element.GetVR() != kVrFD) {
        dataset.Remove(kCalibration);
        element = Element();
    }
    if (!element)
        element = dataset.GetOrCreate(kCalibration, kVrFD);
    return !!element && element.Clear() && element.SetDouble(0, scale);
}

// FALSE also means that there was nothing to remove; after a removal the element is looked up
// again, so TRUE confirms that it is gone.
BOOL RemoveImageCalibrationScale(const Dataset& dataset)
{
    if (!dataset || !HasImageCalibrationScale(dataset))
        return FALSE;
    dataset.Remove(kCalibration);
    return !HasImageCalibrationScale(dataset);
}

BOOL IsStampOrThumbnail(const Dataset& dataset)
{
    const Element element = FindDicomElement(dataset, kStampOrThumbnail);
    int64_t value = 0;
    return !!element && element.TryGetInt64(0, value) && value != 0;
}

// A flag of 0 is stored as a value and does not remove the element; IsStampOrThumbnail reads it as
// FALSE, just like an absent one.
BOOL SetStampOrThumbnail(const Dataset& dataset, BYTE flag)
{
    if (!dataset)
        return FALSE;
    Element element = FindDicomElement(dataset, kStampOrThumbnail);
    if (!element)
        element = dataset.GetOrCreate(kStampOrThumbnail, kVrSL);
    return !!element && element.SetInt64(0, static_cast<int64_t>(flag));
}

void RemoveProgramGroupElements(const Dataset& dataset)
{
    if (!!dataset)
        RemoveProgramElementsAt(dataset, 0);
}
