/*
 * Converts between multi-frame DICOM datasets and runs of single-frame ones. Splitting goes
 * through SplitFrames, which builds one dataset per frame and hands it to a sink that either
 * writes a file or collects it in an array. Merging runs the other way: slices are sorted by
 * instance number, put in order of rising position, checked against the first slice and appended
 * to a clone of it. LoadCTSeries drives the merge for a whole image list, replacing each series of
 * single-frame CT images with one volume. Failure texts travel through the shared OSPLastError, so
 * the point at which it is cleared or overwritten matters.
 */
#include "dicom_adapters/multi_frame_series.h"

#include <cstdlib>

#include "Ko/DicomFile.h"
#include "Ko/DicomImage.h"
#include "Ko/Path.h"
#include "dicom_adapters/attribute_copy.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/image_completion.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/uid_generation.h"
#include "utility/last_error.h"
#include "utility/string_functions_build.h"
#include "utility/translator.h"

namespace {

using Ko::Dicom::Dataset;

constexpr uint32_t kMultiFrameSeriesTransferSyntax = 0x00020010, kMultiFrameSeriesMediaInstanceUid = 0x00020003;
constexpr uint32_t kMultiFrameSeriesSopInstanceUid = 0x00080018, kModality = 0x00080060;
constexpr uint32_t kSliceThickness = 0x00180050;
constexpr uint32_t kStudyUid = 0x0020000D, kMultiFrameSeriesSeriesUid = 0x0020000E, kMultiFrameSeriesInstanceNumber = 0x00200013;
constexpr uint32_t kImagePosition = 0x00200032, kSliceLocation = 0x00201041;
constexpr uint32_t kNumberOfFrames = 0x00280008, kPixelData = 0x7FE00010;
// DICOM limits a UID to 64 characters.
constexpr int kMaximumUidLength = 64;
// A series of 9 slices is refused by LoadCTSeries, one of 10 is accepted.
constexpr INT_PTR kMinimumCtSlices = 10;

// The handle is tested first, so GetElement is not called on a null dataset.
bool Has(const Dataset& dataset, uint32_t tag) { return !!dataset && !!dataset.GetElement(tag); }

// Value n of a multi-valued decimal text; 0 when it cannot be read.
double DecimalValue(const Dataset& dataset, uint32_t tag, INT_PTR n)
{
    CStringArray values;
    if (!Has(dataset, tag) || !GetDicomStrings(dataset, tag, values) || n >= values.GetSize())
        return 0;
    return std::atof(values[n].GetString());
}

// Rewrites one value of an element that already exists; a missing element is not created and gives
// FALSE. The other values are read and written back unchanged as text.
BOOL SetDecimalValue(const Dataset& dataset, uint32_t tag, INT_PTR n, double value)
{
    CStringArray values;
    if (!Has(dataset, tag) || !GetDicomStrings(dataset, tag, values))
        return FALSE;
    // Short lists are padded with zeros up to n. For n = 2 the values 10 and 20 become 10, 20, 0
    // before the last one is replaced.
    while (values.GetSize() <= n)
        values.Add("0");
    CString text;
    // Ten significant digits hide binary rounding noise, so 0.1 + 0.2 is written as 0.3, and keep
    // ordinary lengths within the 16 characters DICOM allows for a decimal string.
    text.Format("%.10g", value);
    values[n] = text;
    return SetDicomStrings(dataset, tag, values, FALSE);
}

// A missing number counts as 0, so such datasets sort ahead of those numbered from 1. The base is
// fixed at 10, which makes "007" read as 7 and not as octal.
int64_t InstanceNumber(const Dataset& dataset)
{
    const CString text = GetDicomString(dataset, kMultiFrameSeriesInstanceNumber);
    return text.IsEmpty() ? 0 : std::strtoll(text.GetString(), nullptr, 10);
}

// The UID with the suffix, or a new UID when that would be too long.
CString SuffixedUid(const CString& uid, const CString& suffix)
{
    // With a 62-character UID, ".5" gives exactly 64 characters and is kept, while ".10" would
    // give 65 and leads to a generated UID that no longer shows its source.
    const CString joined = uid + suffix;
    return joined.GetLength() <= kMaximumUidLength ? joined : GenerateUid();
}

// The frames of the source as datasets, handed to the sink one by one.
template <class Sink>
BOOL SplitFrames(const Dataset& source, OSPPositionCallback progress, BOOL increasePosition, int32_t kind, Sink sink)
{
    if (!source) {
        OSPLastError = OSPTranslate("An invalid image was specified.");
        return FALSE;
    }
    const Ko::Dicom::Image image(source);
    if (!image) {
        OSPLastError = OSPTranslate("No images could be found in the DICOM object.");
        return FALSE;
    }
    const UINT count = GetDatasetFrameCount(source);
    // A single-frame source is refused as well, since there is nothing to split.
    if (count <= 1) {
        OSPLastError = OSPTranslate("The DICOM object did not have enough images.");
        return FALSE;
    }
    const CString uid = GetDicomString(source, kMultiFrameSeriesSopInstanceUid);
    const bool hasThickness = Has(source, kSliceThickness);
    // Positions are stepped only when the source has both a thickness and the element itself;
    // otherwise the frames keep whatever the source holds.
    const bool stepPosition = hasThickness && Has(source, kImagePosition);
    const bool stepLocation = hasThickness && Has(source, kSliceLocation);
    const double thickness = DecimalValue(source, kSliceThickness, 0);
    // Index 2 is the third value of the position, its z coordinate. It belongs to the first frame
    // and is advanced after each frame is written.
    double z = DecimalValue(source, kImagePosition, 2);
    double location = DecimalValue(source, kSliceLocation, 0);

    const Dataset templateDataset = source.Clone();
    if (!templateDataset) {
        OSPLastError = OSPTranslate("Unable to create a copy of the DICOM Dataset");
        return FALSE;
    }
    // The pixels are dropped once from the template, so that the clone made for each frame does
    // not carry the whole volume along.
    templateDataset->Remove(kPixelData, nullptr);
    static const uint32_t kCopied[] = {0x00281050, 0x00281051, 0x00181164, kImagePosition,
                                       0x00280103, 0x00281052, 0x00281053, 0x00281054};
    const char* syntax = GetCompressionKindTransferSyntax(kind);
    for (UINT i = 1; i <= count; ++i) {
        // Progress is reported before the work on a frame: for 4 frames the calls pass 0, 0.25,
        // 0.5 and 0.75, and 1 is not sent.
        if (progress)
            progress(static_cast<double>(i - 1) / count);
        const Dataset frame = templateDataset.Clone();
        // Frames are numbered from 1 here but copied by zero-based index, hence i - 1. No error
        // text is set at this point; whatever OSPLastError holds is what the caller sees.
        if (!frame || !CopyFrameToDataset(source, frame, i - 1, syntax, FALSE))
            return FALSE;
        CString number;
        number.Format("%lu", static_cast<unsigned long>(i));
        SetDicomString(frame, kMultiFrameSeriesInstanceNumber, number, TRUE);
        const CString frameUid = SuffixedUid(uid, "." + number);
        SetDicomString(frame, kMultiFrameSeriesSopInstanceUid, frameUid, TRUE);
        // The file meta UID has to name the same instance as the dataset, so both receive the one
        // value. Calling SuffixedUid twice could produce two different generated UIDs.
        SetDicomString(frame, kMultiFrameSeriesMediaInstanceUid, frameUid, TRUE);
        // This copy includes the image position, so it must run before the stepping below, which
        // would otherwise be overwritten with the source's value.
        for (uint32_t tag : kCopied)
            if (Has(source, tag))
                CopyElement(source, frame, tag, FALSE, FALSE);
        // The clone still carries the frame count of the source and would claim frames it does not
        // have.
        SetDicomString(frame, kNumberOfFrames, "1", TRUE);
        if (stepPosition) {
            // The value is written before z moves on, so frame 1 keeps the source's position. With
            // z = 10 and thickness 2.5, frame 3 gets 15 when increasing and 5 when not.
            if (!SetDecimalValue(frame, kImagePosition, 2, z))
                return FALSE;
            z += increasePosition ? thickness : -thickness;
        }
        if (stepLocation) {
            if (!SetDecimalValue(frame, kSliceLocation, 0, location))
                return FALSE;
            location -= thickness;
        }
        CompleteImageDataset(frame);
        // The sink can stop the split by returning FALSE; frames it has already accepted are not
        // taken back here.
        if (!sink(frame, i))
            return FALSE;
    }
    return TRUE;
}

// Why the slice cannot join the first slice's volume; empty when it can.
CString SliceMismatch(const Dataset& first, const Dataset& slice, INT_PTR index)
{
    CString reason;
    // This check also matters for the first slice, which is compared with itself and so cannot
    // fail the attribute comparison below.
    if (GetDatasetFrameCount(slice) != 1) {
        reason.Format(OSPTranslate("Slice %ld has %lu frames instead of one"), static_cast<long>(index + 1),
                      static_cast<unsigned long>(GetDatasetFrameCount(slice)));
        return reason;
    }
    // Attributes that must agree before the pixel data of two slices can share one dataset. A new
    // entry needs just a tag and the name to show in the message.
    static const struct {
        uint32_t tag;
        const char* name;
    } kMatched[] = {
        {0x00280010, "Rows"},
        {0x00280011, "Columns"},
        {0x00280002, "Samples per Pixel"},
        {0x00280100, "Bits Allocated"},
        {0x00280101, "Bits Stored"},
        {0x00280103, "Pixel Representation"},
        {0x00280004, "Photometric Interpretation"},
        {kMultiFrameSeriesTransferSyntax, "Transfer Syntax UID"},
    };
    // Values are compared as text, trimmed because DICOM pads strings to an even length. An
    // attribute absent from both slices counts as equal. The first difference found is the one
    // reported, with the slice number counted from 1.
    for (const auto& matched : kMatched)
        if (GetDicomString(first, matched.tag).Trim() != GetDicomString(slice, matched.tag).Trim()) {
            reason.Format(OSPTranslate("Slice %ld differs from the first slice in %s ('%s' instead of '%s')"),
                          static_cast<long>(index + 1), matched.name,
                          GetDicomString(slice, matched.tag).GetString(),
                          GetDicomString(first, matched.tag).GetString());
            return reason;
        }
    return reason;
}

}  // namespace

// Writes each frame to its own file as SplitFrames produces it. The extension is given without its
// dot: prefix "img" and extension "dcm" name the seventh frame img0007.dcm. If a write fails the
// split stops with FALSE, and the files written before it stay on disk.
BOOL SplitMultiFrameDataset(const Dataset& source, const char* folder, const char* prefix, const char* extension,
                            OSPPositionCallback progress, BOOL increasePosition, int32_t compressionKind)
{
    const CString base = CString(folder ? folder : "") + "/" + (prefix ? prefix : "");
    const CString suffix = extension && *extension ? CString(".") + extension : CString();
    return SplitFrames(source, progress, increasePosition, compressionKind, [&](const Dataset& frame, UINT i) {
        CString path;
        path.Format("%s%04lu%s", base.GetString(), static_cast<unsigned long>(i), suffix.GetString());
        // Ko_WriteDicomFile signals success with 0.
        if (Ko_WriteDicomFile(frame.Get(), Ko::Path(path.GetString()).Get()) == 0)
            return TRUE;
        CString message;
        message.Format(OSPTranslate("The file could not be saved.  %s"), GetKoLastErrorMessage().GetString());
        OSPLastError = message;
        return FALSE;
    });
}

// Returns the size of the whole array after appending, which includes datasets that were in it
// before the call, or 0 on failure.
INT_PTR SplitMultiFrameDatasetToArray(const Dataset& source, CKoDicomDatasetArray& datasets,
                                      OSPPositionCallback progress, BOOL increasePosition, int32_t compressionKind)
{
    // Frames gather in a local array first, so a split that fails halfway leaves the caller's
    // array as it was.
    CKoDicomDatasetArray made;
    if (!SplitFrames(source, progress, increasePosition, compressionKind, [&](const Dataset& frame, UINT) {
            made.Add(frame);
            return TRUE;
        }))
        return 0;
    datasets.Append(made);
    return datasets.GetSize();
}

// A bubble sort that repeats until a pass makes no swap. The comparison is strict, so datasets
// with equal numbers keep their order and cannot cause endless swapping.
void SortDatasetsByInstanceNumber(CKoDicomDatasetArray& datasets, BOOL descending)
{
    for (bool swapped = datasets.GetSize() > 1; swapped;) {
        swapped = false;
        for (INT_PTR i = 1; i < datasets.GetSize(); ++i) {
            const int64_t previous = InstanceNumber(datasets[i - 1]);
            const int64_t next = InstanceNumber(datasets[i]);
            if (descending ? previous < next : previous > next) {
                const Dataset held = datasets[i - 1];
                datasets[i - 1] = datasets[i];
                datasets[i] = held;
                swapped = true;
            }
        }
    }
}

// Measures the first two datasets alone, so the array has to be in its intended order already. The
// result is signed: z values of -100 and then -102.5 give -2.5, which MergeDatasetsToMultiFrame
// takes as the signal to reverse the slices. Fewer than two datasets give 0.
double GetSliceSpacing(const CKoDicomDatasetArray& datasets)
{
    if (datasets.GetSize() < 2)
        return 0;
    const Dataset& a = datasets[0];
    const Dataset& b = datasets[1];
    double spacing = 0;
    if (Has(a, kImagePosition) && Has(b, kImagePosition))
        spacing = DecimalValue(b, kImagePosition, 2) - DecimalValue(a, kImagePosition, 2);
    else if (Has(a, kSliceLocation) && Has(b, kSliceLocation))
        spacing = DecimalValue(b, kSliceLocation, 0) - DecimalValue(a, kSliceLocation, 0);
    // Equal or absent positions leave 0, and the thickness of the first dataset then stands in.
    if (spacing == 0 && Has(a, kSliceThickness))
        spacing = DecimalValue(a, kSliceThickness, 0);
    return spacing;
}

void ReverseDatasetArray(CKoDicomDatasetArray& datasets)
{
    // The two indexes meet in the middle; with an odd count the middle dataset stays where it is.
    for (INT_PTR i = 0, j = datasets.GetSize() - 1; i < j; ++i, --j) {
        const Dataset held = datasets[i];
        datasets[i] = datasets[j];
        datasets[j] = held;
    }
}

// Expects datasets sorted by ascending instance number. The numbers must start at 1 and rise by
// exactly 1, so both 1, 2, 4 and 1, 2, 2 fail. An array of fewer than two datasets passes whatever
// its number is.
BOOL CheckInstanceSequence(const CKoDicomDatasetArray& datasets)
{
    if (datasets.GetSize() < 2)
        return TRUE;
    const int64_t first = InstanceNumber(datasets[0]);
    // A wrong start sets a text of its own, while a break further on returns FALSE without
    // touching OSPLastError.
    if (first != 1) {
        CString message;
        message.Format(OSPTranslate("The CT series does not appear to contain the first frame.  It starts on instance "
                                    "number '%ld'"),
                       static_cast<long>(first));
        OSPLastError = message;
        return FALSE;
    }
    for (INT_PTR i = 1; i < datasets.GetSize(); ++i)
        if (InstanceNumber(datasets[i]) != InstanceNumber(datasets[i - 1]) + 1)
            return FALSE;
    return TRUE;
}

// Reorders the caller's array as a side effect. The target must be a valid dataset on entry, yet
// its content is replaced by a clone of the first slice. With an empty array it is left alone and
// the result is TRUE.
BOOL MergeDatasetsToMultiFrame(CKoDicomDatasetArray& datasets, Dataset& target, OSPPositionCallback progress)
{
    if (!target)
        return FALSE;
    SortDatasetsByInstanceNumber(datasets, FALSE);
    // The spacing is meaningful only after the sort. A negative value means z falls as the
    // instance number rises, and reversing makes the frames run towards higher z.
    if (GetSliceSpacing(datasets) < 0)
        ReverseDatasetArray(datasets);
    if (datasets.IsEmpty())
        return TRUE;
    // Appending the bytes of a slice of another size, depth or encoding
    // would make a corrupt volume: the whole series is refused instead.
    for (INT_PTR i = 0; i < datasets.GetSize(); ++i) {
        // All slices are checked before the target is assigned, so a refused series leaves the
        // target unchanged.
        const CString reason = SliceMismatch(datasets[0], datasets[i], i);
        if (!reason.IsEmpty()) {
            OSPLastError = reason;
            return FALSE;
        }
    }
    const Dataset copy = datasets[0].Clone();
    if (!copy) {
        OSPLastError = OSPTranslate("Unable to create a copy of the DICOM Dataset");
        return FALSE;
    }
    target = copy;
    const INT_PTR count = datasets.GetSize();
    // The clone already holds slice 0, so appending starts at 1. If an append fails, the target is
    // left with the frames added so far.
    for (INT_PTR i = 1; i < count; ++i) {
        if (progress)
            progress(static_cast<double>(i) / static_cast<double>(count));
        if (!AppendFrameToDataset(datasets[i], target, 0, TRUE))
            return FALSE;
    }
    return TRUE;
}

Dataset BuildMultiFrameDataset(CKoDicomDatasetArray& datasets, OSPPositionCallback progress)
{
    // A default-constructed Dataset is a new, usable one, unlike Dataset(nullptr), which serves as
    // the failure value here.
    Dataset target;
    if (!target || !MergeDatasetsToMultiFrame(datasets, target, progress))
        return Dataset(nullptr);
    return target;
}

// Returns a pointer to the wrapper held in the list, or null when there is no match. Wrappers
// without a dataset are skipped.
CKoDicomImageWrapper* FindSingleFrameCT(const CKoDicomImageWrapperList& list)
{
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        CKoDicomImageWrapper* wrapper = list[i];
        if (wrapper->Get() && GetDicomString(*wrapper, kModality).CompareNoCase("CT") == 0 &&
            GetDatasetFrameCount(*wrapper) == 1)
            return wrapper;
    }
    return nullptr;
}

BOOL HasSingleFrameCT(const CKoDicomImageWrapperList& list) { return FindSingleFrameCT(list) != nullptr; }

// Returns -1 if any series failed, even when others were assembled, 1 if at least one volume was
// built without errors, and 0 if there was nothing to do. OSPLastError ends up with the collected
// messages, one per failed series, or empty.
int LoadCTSeries(CKoDicomImageWrapperList& list, OSPPositionCallback progress)
{
    OSPLastError.Empty();
    CString errors;
    bool assembled = false;
    // Each pass relies on MoveBySeries taking the found image out of the list; if it stayed there,
    // the same image would be found again and the loop would not end. Assembled volumes go back
    // into the list but have more than one frame, so they are not picked up again.
    while (CKoDicomImageWrapper* found = FindSingleFrameCT(list)) {
        // Both UIDs are copied before the move, after which found is no longer used.
        const CString study = GetDicomString(*found, kStudyUid);
        const CString series = GetDicomString(*found, kMultiFrameSeriesSeriesUid);
        CKoDicomImageWrapperList working;
        list.MoveBySeries(study, series, working, 0);
        if (working.GetCount() < kMinimumCtSlices) {
            OSPAppendFormatWithSeparator(
                errors, "\n",
                OSPTranslate("Single-frame CT image error.  We only found %lu frames for CT(%s, %s) which is not "
                             "enough frames for a CT.  These single-frame CT images have been removed."),
                static_cast<unsigned long>(working.GetCount()), study.GetString(), series.GetString());
            continue;
        }
        CKoDicomDatasetArray datasets;
        for (INT_PTR i = 0; i < working.GetCount(); ++i)
            datasets.Add(*working[i]);
        // CheckInstanceSequence compares neighbours, so it needs this order before the merge does
        // its own sorting.
        SortDatasetsByInstanceNumber(datasets, FALSE);
        // A gap has no reason of its own: no earlier series' text may stand in.
        OSPLastError.Empty();
        Dataset volume(nullptr);
        if (CheckInstanceSequence(datasets))
            volume = BuildMultiFrameDataset(datasets, progress);
        if (!volume) {
            OSPAppendFormatWithSeparator(
                errors, "\n",
                OSPTranslate("Single-frame CT image error.  %s.  The single-frame CT images for CT(%s, %s) have "
                             "been removed."),
                CString(OSPLastError).GetString(), study.GetString(), series.GetString());
            continue;
        }
        // The merge may have reversed the array, so datasets[0] is the slice the volume was cloned
        // from, not necessarily instance 1.
        AddSourceImageReference(datasets[0], volume);
        // The clone still has the UID of that slice, and two different instances must not share
        // one. The suffix fits a UID of up to 60 characters; a longer one is replaced by a
        // generated UID.
        SetDicomString(volume, kMultiFrameSeriesSopInstanceUid, SuffixedUid(GetDicomString(volume, kMultiFrameSeriesSopInstanceUid), ".1.1"), TRUE);
        list.AddDataset(volume);
        assembled = true;
    }
    OSPLastError = errors;
    if (!errors.IsEmpty())
        return -1;
    return assembled ? 1 : 0;
}
