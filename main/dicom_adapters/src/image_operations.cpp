#include "dicom_adapters/image_operations.h"

#include <functional>
#include <vector>

#include "Ko/DicomImage.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/pixel_holders.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

using Ko::Dicom::Dataset;
using FrameOperation = std::function<Ko::Bitmap(const Ko::Bitmap&)>;

constexpr uint32_t kImageOperationsTransferSyntaxTag = 0x00020010;
constexpr uint32_t kImageOperationsPresentationLutShapeTag = 0x20500020;

void SetOperationFailure()
{
    OSPLastError.Format(OSPTranslate("Unable to perform image operation. %s"),
                        static_cast<const char*>(GetKoLastErrorMessage()));
}

Ko::Bitmap ConvertToDepth(const Ko::Bitmap& bitmap, int depth, int32_t compressionKind)
{
    Ko::Bitmap result = bitmap;
    switch (depth) {
    case ResizeDepthGray8: result = result.Convert(Ko::Gray8); break;
    case ResizeDepthGray16: result = result.Convert(Ko::Gray16); break;
    case ResizeDepthRgb: result = result.Convert(Ko::Rgb24); break;
    default: break;
    }
    if (!!result && compressionKind == CompressionLossyJpeg) {
        const Ko::PixelFormat format = result.GetPixelFormat();
        // Baseline JPEG holds 8-bit samples only.
        if (format == Ko::Gray16 || format == Ko::Gray32Float || format == Ko::Gray64Float)
            result = result.Convert(Ko::Gray8);
    }
    return result;
}

// Every frame through the operation; empty with OSPLastError at the first
// frame that cannot be decoded or transformed.
bool TransformFrames(const Ko::Dicom::Image& image, const FrameOperation& operation, std::vector<Ko::Bitmap>& frames)
{
    const UINT count = image.GetFrameCount();
    frames.clear();
    frames.reserve(count);
    for (UINT i = 0; i < count; ++i) {
        const Ko::Bitmap decoded = image.GetFrame(i);
        Ko::Bitmap result = !!decoded ? operation(decoded) : Ko::Bitmap();
        if (!result) {
            SetOperationFailure();
            frames.clear();
            return false;
        }
        frames.push_back(std::move(result));
    }
    return true;
}

// Makes the dataset equal to the worked copy: its elements replace the
// dataset's, and elements the copy no longer has are dropped.
void TakeElements(const Dataset& dataset, const Dataset& copy)
{
    for (UINT i = dataset.GetCount(); i-- > 0;) {
        const uint32_t tag = dataset.GetAt(i).GetTag();
        if (!copy.Contains(tag))
            dataset.Remove(tag);
    }
    for (UINT i = 0; i < copy.GetCount(); ++i)
        dataset.Insert(copy.GetAt(i));
}

// Stores the frames into the copy: in place when they keep the image's size
// and format, else as new pixel data of their size and format under the
// target transfer syntax (the present one when null). False with
// OSPLastError when any store fails.
bool StoreFrames(const Dataset& copy, const std::vector<Ko::Bitmap>& frames, const char* targetUid)
{
    Ko::Dicom::Image image(copy);
    if (!image || frames.empty()) {
        SetOperationFailure();
        return false;
    }
    const Ko::Bitmap& first = frames.front();
    const bool inPlace = !targetUid && first.GetWidth() == image.GetWidth() &&
                         first.GetHeight() == image.GetHeight();
    CString uid = targetUid ? CString(targetUid) : GetDicomString(copy, kImageOperationsTransferSyntaxTag);
    if (uid.IsEmpty())
        uid = kExplicitVrLittleEndianUid;
    const CString created = GetEncodableTransferSyntax(uid);
    if (!inPlace) {
        const Ko::PixelFormat format = targetUid ? first.GetPixelFormat() : image.GetPixelFormat();
        image = CreateDatasetImage(copy, created, first.GetWidth(), first.GetHeight(), format, first.GetDpiX(),
                                   first.GetDpiY());
        if (!image) {
            SetOperationFailure();
            return false;
        }
    }
    for (UINT i = 0; i < frames.size(); ++i)
        if (!image.SetFrame(i, frames[i])) {
            SetOperationFailure();
            return false;
        }
    // JPEG-LS is reached by re-encoding what was written; a refusal keeps
    // the frames under the syntax they were written with.
    if (!inPlace && created.CompareNoCase(uid) != 0)
        SetDatasetTransferSyntax(copy, uid);
    return true;
}

// The frame loop shared by the turns, flips, colour inversion and resizing:
// frames are decoded from the dataset as it is and stored into a copy, which
// replaces the dataset's elements only when every frame was stored.
BOOL ApplyToEveryFrame(const Dataset& dataset, const FrameOperation& operation, const char* targetUid)
{
    if (!dataset)
        return FALSE;
    const Ko::Dicom::Image image(dataset);
    if (!image) {
        OSPLastError = GetKoLastErrorMessage();
        return FALSE;
    }
    std::vector<Ko::Bitmap> frames;
    if (!TransformFrames(image, operation, frames))
        return FALSE;
    const Dataset copy = dataset.Clone();
    if (!copy) {
        SetOperationFailure();
        return FALSE;
    }
    if (!StoreFrames(copy, frames, targetUid))
        return FALSE;
    TakeElements(dataset, copy);
    return TRUE;
}

// The scale that fits the image into the box.
double FitScale(const Ko::Dicom::Image& image, UINT maxWidth, UINT maxHeight)
{
    const double width = image.GetWidth();
    const double height = image.GetHeight();
    if (width <= 0 || height <= 0)
        return 1.0;
    const double x = maxWidth / width;
    const double y = maxHeight / height;
    return x < y ? x : y;
}

}  // namespace

BOOL InvertDatasetImage(const Dataset& dataset)
{
    if (!dataset)
        return FALSE;
    if (IsGrayscaleDatasetImage(dataset)) {
        const CString shape = GetDicomString(dataset, kImageOperationsPresentationLutShapeTag);
        return SetDicomString(dataset, kImageOperationsPresentationLutShapeTag,
                              shape.CompareNoCase("INVERSE") == 0 ? "IDENTITY" : "INVERSE", TRUE);
    }
    return ApplyToEveryFrame(
        dataset,
        [](const Ko::Bitmap& frame) {
            Ko::Bitmap real = frame.Convert(Ko::Rgb96Float);
            if (!real || !InvertBitmap(real, 1.0f))
                return Ko::Bitmap();
            return real;
        },
        nullptr);
}

BOOL RotateDatasetImage(const Dataset& dataset, double degrees)
{
    const int angle = static_cast<int>(degrees);
    return ApplyToEveryFrame(
        dataset, [angle](const Ko::Bitmap& frame) { return RotateBitmap(frame, angle); }, nullptr);
}

BOOL RotateDatasetImage90(const Dataset& dataset) { return RotateDatasetImage(dataset, 90); }
BOOL RotateDatasetImage180(const Dataset& dataset) { return RotateDatasetImage(dataset, 180); }
BOOL RotateDatasetImage270(const Dataset& dataset) { return RotateDatasetImage(dataset, 270); }

BOOL FlipDatasetImageVertical(const Dataset& dataset)
{
    return ApplyToEveryFrame(dataset, FlipBitmapVertical, nullptr);
}

BOOL FlipDatasetImageHorizontal(const Dataset& dataset)
{
    return ApplyToEveryFrame(dataset, FlipBitmapHorizontal, nullptr);
}

BOOL ResizeDatasetImage(const Dataset& dataset, UINT maxWidth, UINT maxHeight, BOOL allowEnlarge,
                        int32_t compressionKind, int depth)
{
    if (!dataset)
        return FALSE;
    const Ko::Dicom::Image image(dataset);
    if (!image) {
        OSPLastError = GetKoLastErrorMessage();
        return FALSE;
    }
    const double scale = FitScale(image, maxWidth, maxHeight);
    if (scale == 1.0)
        return TRUE;
    if (!allowEnlarge && scale >= 1.0)
        return FALSE;
    const UINT width = static_cast<UINT>(image.GetWidth() * scale + 0.5);
    const UINT height = static_cast<UINT>(image.GetHeight() * scale + 0.5);
    // Resized frames are always written as new pixel data, in their own format.
    CString keptUid = GetDicomString(dataset, kImageOperationsTransferSyntaxTag);
    if (keptUid.IsEmpty())
        keptUid = kExplicitVrLittleEndianUid;
    return ApplyToEveryFrame(
        dataset,
        [=](const Ko::Bitmap& frame) {
            const Ko::Bitmap resized = ResizeBitmap(frame, width, height);
            return !!resized ? ConvertToDepth(resized, depth, compressionKind) : Ko::Bitmap();
        },
        compressionKind != -1 ? GetCompressionKindTransferSyntax(compressionKind) : keptUid.GetString());
}

BOOL ReduceDatasetToStamp(const Dataset& dataset, UINT maxWidth, UINT maxHeight, BOOL allowEnlarge,
                          int32_t compressionKind, int depth)
{
    if (!dataset)
        return FALSE;
    const Ko::Dicom::Image image(dataset);
    if (!image) {
        OSPLastError = GetKoLastErrorMessage();
        return FALSE;
    }
    const UINT middle = image.GetFrameCount() / 2;
    const double scale = FitScale(image, maxWidth, maxHeight);
    if (scale == 1.0)
        return TRUE;
    if (!allowEnlarge && scale >= 1.0)
        return FALSE;
    const UINT width = static_cast<UINT>(image.GetWidth() * scale + 0.5);
    const UINT height = static_cast<UINT>(image.GetHeight() * scale + 0.5);
    const Ko::Bitmap frame = image.GetFrame(middle);
    if (!frame)
        return FALSE;
    const Ko::Bitmap resized = ResizeBitmap(frame, width, height);
    const Ko::Bitmap stamp = !!resized ? ConvertToDepth(resized, depth, compressionKind) : Ko::Bitmap();
    if (!stamp) {
        SetOperationFailure();
        return FALSE;
    }
    if (compressionKind == -1)
        return SetDatasetBitmapKeepEncoding(dataset, stamp, FALSE);
    // The stamp itself is tried under the kind's syntax, then lossless JPEG,
    // then explicit VR little endian: the old frames are about to be
    // replaced, and whether they could be re-encoded says nothing about the
    // stamp (deep grey frames refuse baseline JPEG, their 8-bit stamp does
    // not). The caller learns when no form could be stored.
    for (const char* uid : {GetCompressionKindTransferSyntax(compressionKind),
                            GetCompressionKindTransferSyntax(CompressionLosslessJpeg), kExplicitVrLittleEndianUid})
        if (SetDatasetBitmap(dataset, stamp, uid, FALSE))
            return TRUE;
    return FALSE;
}
