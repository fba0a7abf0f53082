/*
 * Moves pictures between DICOM datasets and bitmaps and keeps the attributes that describe the
 * pixels in step. Reading wraps the dataset in a Ko::Dicom::Image, which is null when there is no
 * picture. The functions that set a picture meet in SetDatasetBitmap, which encodes frame 0 and
 * then refreshes the pixel value range and, on request, the window. Spacing is converted between
 * millimetres and dots per inch, with 0 meaning unset. Many failures leave their text in the
 * shared OSPLastError. The last functions match patients and put image datasets in order.
 */
#include "dicom_adapters/dataset_images.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "dicom_adapters/bitmap_conversion.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/pixel_holders.h"
#include "utility/last_error.h"
#include "utility/translator.h"

namespace {

constexpr uint32_t kTransferSyntaxTag = 0x00020010;
constexpr uint32_t kModalityTag = 0x00080060;
constexpr uint32_t kImagerPixelSpacingTag = 0x00181164;
constexpr uint32_t kNumberOfFramesTag = 0x00280008;
constexpr uint32_t kRowsTag = 0x00280010;
constexpr uint32_t kColumnsTag = 0x00280011;
constexpr uint32_t kPixelSpacingTag = 0x00280030;
constexpr uint32_t kSmallestPixelValueTag = 0x00280106;
constexpr uint32_t kLargestPixelValueTag = 0x00280107;
constexpr uint32_t kWindowCenterTag = 0x00281050;
constexpr uint32_t kWindowWidthTag = 0x00281051;
constexpr uint32_t kPresentationLutShapeTag = 0x20500020;
constexpr uint32_t kPixelDataTag = 0x7FE00010;

constexpr double kMaxDpi = static_cast<double>(std::numeric_limits<int32_t>::max());

// The format needs one %s for the library's message, and a translation has to keep it. Call this
// straight after the failing call, while the library's last error still belongs to it.
void SetKoFailure(const char* format)
{
    OSPLastError.Format(OSPTranslate(format), static_cast<const char*>(GetKoLastErrorMessage()));
}

// The frame number fills the first placeholder and the library's message the second, so formats
// and their translations have to keep %lu before %s.
void SetFrameIndexFailure(const char* format, UINT frame)
{
    OSPLastError.Format(OSPTranslate(format), static_cast<unsigned long>(frame),
                        static_cast<const char*>(GetKoLastErrorMessage()));
}

// A dots-per-inch value no 32-bit field overflows on.
long LimitDpi(double value)
{
    // Written as a negated comparison so that NaN also ends here, since comparing NaN with
    // anything is false.
    if (!(value > 0))
        return 0;
    // Capping comes before the cast, because converting a double that does not fit into a long is
    // undefined. Infinity is capped the same way. Fractions are cut off, not rounded.
    return static_cast<long>(value >= kMaxDpi ? kMaxDpi : value);
}

// The grey bit count of a grey image, 0 for colour or no image.
int GreyBitCount(const Ko::Dicom::Image& image)
{
    if (!image || !IsGrayscalePixelFormat(image.GetPixelFormat()))
        return 0;
    return GetImageSignificantBits(image);
}

// Validates the source side of a frame copy; OSPLastError on failure.
bool CheckSourceFrame(const Ko::Dicom::Image& image, UINT frame)
{
    if (!image) {
        OSPLastError = OSPTranslate("The DICOM Dataset did not contain any images");
        return false;
    }
    const UINT count = image.GetFrameCount();
    // The index is 0-based, so with 3 frames the valid ones are 0 to 2.
    if (frame >= count) {
        OSPLastError.Format(
            OSPTranslate("Invalid image index #%lu specified (0-based index).  The DICOM Dataset only contains %lu images."),
            static_cast<unsigned long>(frame), static_cast<unsigned long>(count));
        return false;
    }
    return true;
}

// Returns a copy rather than the bitmap obtained from the image. On failure the result is a null
// bitmap and OSPLastError says which of the two steps failed.
Ko::Bitmap DecodeCopy(const Ko::Dicom::Image& image, UINT frame)
{
    const Ko::Bitmap decoded = image.GetFrame(frame);
    if (!decoded) {
        SetFrameIndexFailure("Unable to get image index #%lu (0-based index). %s", frame);
        return Ko::Bitmap();
    }
    Ko::Bitmap copy = CopyBitmap(decoded);
    if (!copy)
        OSPLastError = OSPTranslate("Unable to make copy of the bitmap");
    return copy;
}

int CompareValues(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// Tries study, series, acquisition and content in this order and returns the first date that is
// not 0, or 0 when none is set.
DATE StudyLevelDateTime(const Ko::Dicom::Dataset& dataset)
{
    static constexpr uint32_t kPairs[][2] = {
        {0x00080020, 0x00080030}, {0x00080021, 0x00080031}, {0x00080022, 0x00080032}, {0x00080023, 0x00080033}};
    for (const auto& pair : kPairs)
        if (const DATE value = GetDicomDateTime(dataset, pair[0], pair[1]); value != 0)
            return value;
    return 0;
}

}  // namespace

// Gives 0 for a null dataset and for one without a picture, which lets AppendFrameToDataset use
// the result as the index of the next frame.
UINT GetDatasetFrameCount(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return 0;
    const Ko::Dicom::Image image(dataset);
    return !!image ? image.GetFrameCount() : 0;
}

BOOL IsMultiFrameDataset(const Ko::Dicom::Dataset& dataset) { return GetDatasetFrameCount(dataset) > 1; }

BOOL IsGrayscaleDatasetImage(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return FALSE;
    const Ko::Dicom::Image image(dataset);
    return !!image && IsGrayscalePixelFormat(image.GetPixelFormat());
}

Ko::Dicom::PresentationState GetDatasetPresentationState(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return Ko::Dicom::PresentationState();
    const Ko::Dicom::Image image(dataset);
    return !!image ? image.CreatePresentationState() : Ko::Dicom::PresentationState();
}

UINT GetPixelFormatBitsPerPixel(unsigned long format)
{
    switch (format) {
    case 0x11008: return 8;
    case 0x11010: return 16;
    case 0x11120: return 32;
    case 0x11140: return 64;
    case 0x33008: return 24;
    case 0x33010: return 48;
    case 0x34008: return 32;
    case 0x34010: return 64;
    case 0x133008: return 24;
    case 0x133010: return 48;
    case 0x133120: return 96;
    case 0x133140: return 192;
    case 0x134008: return 32;
    case 0x134010: return 64;
    case 0x134120: return 128;
    // An unlisted format gives 0, meaning unknown. GetDatasetBitsPerPixel also returns 0 when
    // there is no picture, so the two cases look alike to its callers.
    default: return 0;
    }
}

UINT GetDatasetBitsPerPixel(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return 0;
    const Ko::Dicom::Image image(dataset);
    return !!image ? GetPixelFormatBitsPerPixel(image.GetPixelFormat()) : 0;
}

CString GetDatasetPixelFormatName(const Ko::Dicom::Dataset& dataset)
{
    const Ko::Dicom::Image image = !!dataset ? Ko::Dicom::Image(dataset) : Ko::Dicom::Image();
    if (!image)
        return OSPTranslate("None");
    return GetPixelFormatName(image.GetPixelFormat());
}

// The outputs are set to 0 first, so they are defined on failure too. A dataset without a picture
// fails even if it carries rows and columns.
BOOL GetDatasetImageSize(const Ko::Dicom::Dataset& dataset, UINT& width, UINT& height)
{
    width = 0;
    height = 0;
    if (!dataset)
        return FALSE;
    const Ko::Dicom::Image image(dataset);
    if (!image)
        return FALSE;
    const int64_t columns = GetDicomInt64(dataset, kColumnsTag);
    const int64_t rows = GetDicomInt64(dataset, kRowsTag);
    constexpr int64_t kMax = std::numeric_limits<UINT>::max();
    // The attributes are read as 64-bit numbers, so a size too large for UINT is refused instead
    // of wrapping. Frame 0 is fetched only when they are missing or out of range, which spares the
    // decoding in the usual case.
    if (columns > 0 && rows > 0 && columns <= kMax && rows <= kMax) {
        width = static_cast<UINT>(columns);
        height = static_cast<UINT>(rows);
        return TRUE;
    }
    const Ko::Bitmap frame = image.GetFrame(0);
    if (!frame)
        return FALSE;
    width = frame.GetWidth();
    height = frame.GetHeight();
    return TRUE;
}

std::pair<UINT, UINT> GetDatasetImageSizePair(const Ko::Dicom::Dataset& dataset)
{
    UINT width = 0;
    UINT height = 0;
    if (!GetDatasetImageSize(dataset, width, height))
        return {0, 0};
    return {width, height};
}

BOOL IsDatasetImageLandscape(const Ko::Dicom::Dataset& dataset)
{
    UINT width = 0;
    UINT height = 0;
    // A square picture counts as landscape; an unknown size does not.
    return GetDatasetImageSize(dataset, width, height) && width >= height;
}

// The caller owns the returned image and has to delete it. Null means failure, with the reason in
// OSPLastError except for a null dataset, which returns without a message.
COIPImage* GetDatasetFrameImage(const Ko::Dicom::Dataset& dataset, UINT frame, BOOL applyPresentation,
                                UINT presentationFlags)
{
    if (!dataset)
        return nullptr;
    const Ko::Dicom::Image image(dataset);
    if (!image) {
        OSPLastError = GetKoLastErrorMessage();
        return nullptr;
    }
    Ko::Bitmap bitmap;
    if (applyPresentation) {
        const Ko::Dicom::PresentationState state = image.CreatePresentationState();
        // A window beyond the grey range replaces the caller's flags altogether; they are not
        // combined with PresentationInvert.
        const UINT flags = IsWindowOutOfRange(dataset) ? Ko::Dicom::PresentationInvert : presentationFlags;
        bitmap = image.GetFrame(frame, state, flags);
    }
    // Reached with no bitmap either because no presentation was wanted or because rendering with
    // it failed. In both cases the plain frame is used.
    if (!bitmap)
        bitmap = image.GetFrame(frame);
    if (!bitmap) {
        OSPLastError = GetKoLastErrorMessage();
        return nullptr;
    }
    // The frame's rows arrive top first; the image holds them bottom first,
    // so they are turned over while they are converted.
    std::unique_ptr<COIPImage> result(CreateImageFromBitmap(bitmap, TRUE));
    if (!result) {
        OSPLastError = GetKoLastErrorMessage();
        return nullptr;
    }
    double columnSpacing = 0;
    double rowSpacing = 0;
    // The result can be ignored: spacings that stay 0 turn into a resolution of 1 below.
    GetPixelSpacingMillimetres(dataset, columnSpacing, rowSpacing);
    // Column spacing is the distance between columns, so it sets the horizontal resolution, and
    // row spacing the vertical one.
    result->SetResolution(SpacingToFrameResolution(columnSpacing), SpacingToFrameResolution(rowSpacing));
    return result.release();
}

COIPImage* GetDatasetImage(const Ko::Dicom::Dataset& dataset, BOOL applyPresentation, UINT presentationFlags)
{
    return GetDatasetFrameImage(dataset, 0, applyPresentation, presentationFlags);
}

// The image is created from the bitmap's size, format and resolution before the frame can be
// stored in it. When storing the frame fails, the dataset has already been through that first
// step, so FALSE does not promise an untouched dataset.
BOOL SetDatasetBitmap(const Ko::Dicom::Dataset& dataset, const Ko::Bitmap& bitmap, const char* transferSyntax,
                      BOOL resetWindow)
{
    if (!dataset || !bitmap)
        return FALSE;
    const char* uid = GetEncodableTransferSyntax(transferSyntax);
    const Ko::Dicom::Image image = CreateDatasetImage(dataset, uid, bitmap.GetWidth(), bitmap.GetHeight(),
                                                      bitmap.GetPixelFormat(), bitmap.GetDpiX(), bitmap.GetDpiY());
    if (!image) {
        SetKoFailure("Unable to set image. %s");
        return FALSE;
    }
    if (!image.SetFrame(0, bitmap)) {
        SetKoFailure("Unable to set bitmap. %s");
        return FALSE;
    }
    // This has to follow SetFrame, since the grey bit count is taken from the stored picture. The
    // results are not checked: for a colour picture there is no range to set, and the call still
    // succeeds.
    SetPixelValueRange(dataset);
    if (resetWindow)
        ResetWindowToFullRange(dataset);
    return TRUE;
}

BOOL SetDatasetBitmapKeepEncoding(const Ko::Dicom::Dataset& dataset, const Ko::Bitmap& bitmap, BOOL resetWindow)
{
    if (!dataset)
        return FALSE;
    CString uid = GetDicomString(dataset, kTransferSyntaxTag);
    // A dataset that names no transfer syntax is written uncompressed as explicit VR little
    // endian.
    if (uid.IsEmpty())
        uid = kExplicitVrLittleEndianUid;
    return SetDatasetBitmap(dataset, bitmap, uid, resetWindow);
}

BOOL SetDatasetImage(const Ko::Dicom::Dataset& dataset, const COIPImage* image, const char* transferSyntax,
                     BOOL resetWindow)
{
    if (!dataset || !image)
        return FALSE;
    const Ko::Bitmap bitmap = CreateBitmapFromImage(image, TRUE);
    if (!bitmap)
        return FALSE;
    return SetDatasetBitmap(dataset, bitmap, transferSyntax, resetWindow);
}

// The frame is decoded and encoded again, so the target can use another transfer syntax than the
// source. Whatever its index in the source, it becomes frame 0 of the target.
BOOL CopyFrameToDataset(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, UINT frame,
                        const char* transferSyntax, BOOL resetWindow)
{
    if (!source || !target)
        return FALSE;
    const Ko::Dicom::Image image(source);
    if (!CheckSourceFrame(image, frame))
        return FALSE;
    const Ko::Bitmap copy = DecodeCopy(image, frame);
    if (!copy)
        return FALSE;
    return SetDatasetBitmap(target, copy, transferSyntax, resetWindow);
}

// With asEncodedBytes the compressed bytes are passed on untouched, without loss or conversion, so
// both datasets have to use the same transfer syntax. Otherwise the frame is decoded and the
// target image encodes it again.
BOOL AppendFrameToDataset(const Ko::Dicom::Dataset& source, const Ko::Dicom::Dataset& target, UINT frame,
                          BOOL asEncodedBytes)
{
    if (!source || !target)
        return FALSE;
    const Ko::Dicom::Image image(source);
    if (!CheckSourceFrame(image, frame))
        return FALSE;
    if (asEncodedBytes) {
        const Ko::Dicom::Element from = source.GetElement(kPixelDataTag);
        if (!from) {
            OSPLastError = OSPTranslate("Unable to get pixel element from source dataset.");
            return FALSE;
        }
        // The element is created when missing, so this way also works for the first frame of a
        // target. The decoding way below needs a target that already holds a picture.
        const Ko::Dicom::Element to = target.GetOrCreate(kPixelDataTag);
        if (!to) {
            OSPLastError = OSPTranslate("Unable to get pixel element from target dataset.");
            return FALSE;
        }
        const uint8_t* data = nullptr;
        UINT length = 0;
        if (!from.GetFragment(frame, data, length)) {
            SetFrameIndexFailure("Unable to get frame index #%lu (0-based index). %s", frame);
            return FALSE;
        }
        // The index is 0-based, so the current count is the next free place: with 3 frames present
        // the new one gets index 3 and the count is written as 4.
        const UINT index = GetDatasetFrameCount(target);
        if (!to.SetFragment(index, data, length)) {
            SetFrameIndexFailure("Unable to set frame index #%lu (0-based index). %s", index);
            return FALSE;
        }
        CString count;
        count.Format("%lu", static_cast<unsigned long>(index) + 1);
        // Storing a raw fragment goes past the image object, so the frame count is brought up to
        // date by hand. Without it the next append would compute its index from the old count.
        SetDicomString(target, kNumberOfFramesTag, count, TRUE);
        return TRUE;
    }
    const Ko::Bitmap copy = DecodeCopy(image, frame);
    if (!copy)
        return FALSE;
    const Ko::Dicom::Image targetImage(target);
    if (!targetImage) {
        OSPLastError = OSPTranslate("The DICOM Dataset did not contain any images");
        return FALSE;
    }
    // The index one past the last frame appends.
    if (!targetImage.SetFrame(targetImage.GetFrameCount(), copy)) {
        SetKoFailure("Unable to set bitmap. %s");
        return FALSE;
    }
    return TRUE;
}

// DICOM stores the row spacing first and the column spacing second. A missing element gives the
// default for both and FALSE; two unusable values give 0 for both and FALSE; one unusable value
// gives the default for both and TRUE. The outputs can therefore be filled although the result is
// FALSE.
BOOL ReadPixelSpacingPair(const Ko::Dicom::Dataset& dataset, uint32_t tag, double& rowSpacing,
                          double& columnSpacing)
{
    rowSpacing = 0;
    columnSpacing = 0;
    if (!dataset)
        return FALSE;
    const Ko::Dicom::Element element = FindDicomElement(dataset, tag);
    if (!element) {
        rowSpacing = columnSpacing = kDefaultPixelSpacing;
        return FALSE;
    }
    double values[2];
    for (UINT i = 0; i < 2; ++i) {
        // A value that cannot be read takes the default and then goes through the same test as the
        // others.
        if (!element.TryGetDouble(i, values[i]))
            values[i] = kDefaultPixelSpacing;
        // Peers send negative, infinite and vanishing spacings; none of them
        // gives a resolution, so they count as unset.
        if (!std::isfinite(values[i]) || !(values[i] > 0) || !std::isfinite(25.4 / values[i]))
            values[i] = 0;
    }
    if (values[0] == 0 && values[1] == 0)
        return FALSE;
    // A single good value is not combined with a default, as unequal spacings would distort the
    // picture's proportions.
    if (values[0] == 0 || values[1] == 0) {
        rowSpacing = columnSpacing = kDefaultPixelSpacing;
        return TRUE;
    }
    rowSpacing = values[0];
    columnSpacing = values[1];
    return TRUE;
}

// The spacing at the imager is preferred over the general pixel spacing. The second read resets
// both outputs, so nothing of a failed first read remains. Mind the argument order: column comes
// first here but row comes first in ReadPixelSpacingPair, and as both are doubles the compiler
// does not notice a swap.
BOOL GetPixelSpacingMillimetres(const Ko::Dicom::Dataset& dataset, double& columnSpacing, double& rowSpacing)
{
    if (ReadPixelSpacingPair(dataset, kImagerPixelSpacingTag, rowSpacing, columnSpacing))
        return TRUE;
    return ReadPixelSpacingPair(dataset, kPixelSpacingTag, rowSpacing, columnSpacing);
}

long SpacingToDpi(double spacing)
{
    if (!(spacing > 0))
        return 0;
    // Adding 0.5 rounds to the nearest number, because LimitDpi cuts off fractions: 0.26 mm is
    // 97.69 dpi and gives 98.
    return LimitDpi(25.4 / spacing + 0.5);
}

// Differs from SpacingToDpi in two ways: an unset spacing gives 1 instead of 0, and the result is
// cut off instead of rounded, so 0.26 mm gives 97 here and 98 there.
long SpacingToFrameResolution(double spacing)
{
    if (!(spacing > 0))
        return 1;
    return LimitDpi(1000.0 / spacing / 100.0 * 2.54);
}

BOOL GetPixelSpacing(const Ko::Dicom::Dataset& dataset, long& dpiX, long& dpiY)
{
    double columnSpacing = 0;
    double rowSpacing = 0;
    // The resolutions are computed whether or not a spacing was found, so with FALSE they come
    // from the default spacing or are 0.
    const BOOL found = GetPixelSpacingMillimetres(dataset, columnSpacing, rowSpacing);
    dpiX = SpacingToDpi(columnSpacing);
    dpiY = SpacingToDpi(rowSpacing);
    return found;
}

// 100 dpi becomes 0.254 mm. A dpi of 0 is stored as spacing 0, which ReadPixelSpacingPair treats
// as unset.
BOOL SetPixelSpacingFromDpi(const Ko::Dicom::Dataset& dataset, long dpiX, long dpiY)
{
    if (!dataset)
        return FALSE;
    const double rowSpacing = dpiY != 0 ? 25.4 / static_cast<double>(dpiY) : 0.0;
    const double columnSpacing = dpiX != 0 ? 25.4 / static_cast<double>(dpiX) : 0.0;
    // Both attributes are written because GetPixelSpacingMillimetres looks at the imager spacing
    // first and would otherwise go on returning an old value from there. A failure at the second
    // leaves the first already changed.
    for (const uint32_t tag : {kPixelSpacingTag, kImagerPixelSpacingTag}) {
        const Ko::Dicom::Element element = dataset.GetOrCreate(tag);
        if (!element || !element.SetDouble(0, rowSpacing) || !element.SetDouble(1, columnSpacing))
            return FALSE;
    }
    return TRUE;
}

BOOL IsWindowOutOfRange(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return FALSE;
    // The grey bit count of a 16-bit image is read from its decoded first
    // frame: it is asked for only when a window value could exceed it.
    int64_t values[2] = {};
    int count = 0;
    for (const uint32_t tag : {kWindowCenterTag, kWindowWidthTag}) {
        const Ko::Dicom::Element element = dataset.GetElement(tag);
        int64_t value = 0;
        // Values up to 1 are dropped, since even a 1-bit picture has a range of 2. When no value
        // remains, the picture is not opened at all.
        if (!!element && element.TryGetInt64(0, value) && value > 1)
            values[count++] = value;
    }
    if (count == 0)
        return FALSE;
    const int bits = GreyBitCount(Ko::Dicom::Image(dataset));
    if (bits == 0)
        return FALSE;
    // For 8 bits the range is 256. A width of 4096 is out of range, while 256 itself is not, as
    // that is the width ResetWindowToFullRange writes.
    const int64_t range = int64_t{1} << bits;
    for (int i = 0; i < count; ++i)
        if (values[i] > range)
            return TRUE;
    return FALSE;
}

BOOL ResetWindowToFullRange(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return FALSE;
    const int bits = GreyBitCount(Ko::Dicom::Image(dataset));
    if (bits == 0)
        return FALSE;
    // With 12 significant bits the range is 4096, giving centre 2048 and width 4096. Both
    // attributes are attempted even if the first write fails.
    const int64_t range = int64_t{1} << bits;
    const BOOL centre = SetDicomInt64(dataset, kWindowCenterTag, range / 2, TRUE);
    const BOOL width = SetDicomInt64(dataset, kWindowWidthTag, range, TRUE);
    return centre && width;
}

// Writes the range the bit depth allows, not the values that occur in the picture: 12 bits give 0
// to 4095. Colour pictures are left alone and return FALSE.
BOOL SetPixelValueRange(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return FALSE;
    const int bits = GreyBitCount(Ko::Dicom::Image(dataset));
    if (bits == 0)
        return FALSE;
    const BOOL smallest = SetDicomInt64(dataset, kSmallestPixelValueTag, int64_t{0}, TRUE);
    const BOOL largest = SetDicomInt64(dataset, kLargestPixelValueTag, (int64_t{1} << bits) - 1, TRUE);
    return smallest && largest;
}

BOOL SetPresentationLutIdentity(const Ko::Dicom::Dataset& dataset)
{
    return SetDicomString(dataset, kPresentationLutShapeTag, "IDENTITY", TRUE);
}

BOOL IsDatasetModality(const Ko::Dicom::Dataset& dataset, const char* modality)
{
    if (!dataset)
        return FALSE;
    return GetDicomString(dataset, kModalityTag).CompareNoCase(modality ? modality : "") == 0;
}

CString GetStudyInstanceUid(const Ko::Dicom::Dataset& dataset) { return GetDicomString(dataset, 0x0020000D); }

CString GetSeriesInstanceUid(const Ko::Dicom::Dataset& dataset) { return GetDicomString(dataset, 0x0020000E); }

// Empty reference fields, and a reference birth date of 0, match anything, so a reference with no
// keys at all matches every patient. This works one way only: a given reference id does not match
// an empty id. Ids ignore case, while names are compared with case. Name and birth date count only
// when strict is set.
BOOL PatientKeysMatch(BOOL strict, const char* referenceId, const char* referenceName, DATE referenceBirthDate,
                      const char* id, const char* name, DATE birthDate)
{
    const CString refId = referenceId ? referenceId : "";
    if (!refId.IsEmpty() && refId.CompareNoCase(id ? id : "") != 0)
        return FALSE;
    if (strict) {
        const CString refName = referenceName ? referenceName : "";
        if (!refName.IsEmpty() && refName.Compare(name ? name : "") != 0)
            return FALSE;
        if (referenceBirthDate != 0 && referenceBirthDate != birthDate)
            return FALSE;
    }
    return TRUE;
}

// Collects the sort keys once, so a caller with many datasets can keep them and compare with
// CompareImageDatasetOrders instead of reading the attributes at each comparison.
ImageDatasetOrder GetImageDatasetOrder(const Ko::Dicom::Dataset& dataset)
{
    ImageDatasetOrder order;
    order.study = StudyLevelDateTime(dataset);
    order.image = GetImageDateTime(dataset);
    // An instance number that is missing or does not start with a number becomes 0.
    order.instanceNumber = std::strtol(GetDicomString(dataset, 0x00200013), nullptr, 10);
    return order;
}

// A later key matters only when the earlier ones are equal: study date, then image date, then
// instance number. Two images of the same moment with numbers 2 and 10 sort as 2, 10 because the
// numbers are not compared as text.
int CompareImageDatasetOrders(const ImageDatasetOrder& a, const ImageDatasetOrder& b)
{
    if (const int study = CompareValues(a.study, b.study); study != 0)
        return study;
    if (const int image = CompareValues(a.image, b.image); image != 0)
        return image;
    // Comparing instead of subtracting avoids overflow with extreme numbers.
    return a.instanceNumber < b.instanceNumber ? -1 : (a.instanceNumber > b.instanceNumber ? 1 : 0);
}

int CompareImageDatasets(const Ko::Dicom::Dataset& a, const Ko::Dicom::Dataset& b)
{
    return CompareImageDatasetOrders(GetImageDatasetOrder(a), GetImageDatasetOrder(b));
}
