/*
 * Stores correction factors for image resolution and applies them to images and datasets. A factor
 * is looked up by manufacturer, model, pixel size and resolution, with the size and resolution
 * pairs ordered smaller first so that orientation does not matter. The calibrating functions
 * divide the image's resolution by the factor and put the result into a clone, leaving the input
 * untouched. A factor of 1.0 means no correction, and it is also the answer when no record
 * matches.
 */
#include "databases/calibrations_database.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "configuration/program_configuration.h"
#include "databases/record_text.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "imaging/image.h"
#include "utility/last_error.h"
#include "utility/scoped_lock.h"
#include "utility/translator.h"

CKRMDatabaseCalibrations theCalibrationsDatabase;

namespace {

constexpr uint32_t kManufacturerTag = 0x00080070;
constexpr uint32_t kModelNameTag = 0x00081090;

// Makes portrait and landscape look alike: 3000 x 2400 and 2400 x 3000 both become 2400, 3000.
void Order(uint32_t& small, uint32_t& large)
{
    if (small > large)
        std::swap(small, large);
}

// A negative resolution becomes 0 instead of wrapping to a huge unsigned number.
uint32_t Unsigned(LONG value)
{
    return value > 0 ? static_cast<uint32_t>(value) : 0u;
}

// value / factor rounded half up, kept within what a resolution can hold.
LONG Calibrated(LONG value, double factor)
{
    // A value of 300 with factor 1.1 gives 272.7, plus 0.5 and floored 273.
    const double scaled = std::floor(static_cast<double>(value) / factor + 0.5);
    // Written as a negated comparison so that NaN ends here as well.
    if (!(scaled > 0.0))
        return 0;
    // The limit is tested before the cast, since converting a double that does not fit the integer
    // type is undefined. A tiny factor can push the quotient that far.
    if (scaled >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<LONG>(scaled);
}

// Builds the lookup key from both sources: the names come from the dataset, the size and
// resolution from the image. Sizes and resolutions are ordered independently of each other.
double ScaleOf(CKRMDatabaseCalibrations& calibrations, const Ko::Dicom::Dataset& dataset, const COIPImage& image)
{
    const CString manufacturer = GetDicomString(dataset, kManufacturerTag);
    const CString model = GetDicomString(dataset, kModelNameTag);
    DWORD width = 0;
    DWORD height = 0;
    image.GetSize(&width, &height);
    LONG x = 0;
    LONG y = 0;
    image.GetResolution(&x, &y);
    uint32_t sizeSmall = width;
    uint32_t sizeLarge = height;
    uint32_t resolutionSmall = Unsigned(x);
    uint32_t resolutionLarge = Unsigned(y);
    Order(sizeSmall, sizeLarge);
    Order(resolutionSmall, resolutionLarge);
    return calibrations.GetScale(manufacturer, model, sizeSmall, sizeLarge, resolutionSmall, resolutionLarge);
}

// The calibrating functions ask this first, so that a factor that changes nothing costs no extra
// clone and an unusable one never becomes a divisor.
BOOL IsNoCalibration(double factor)
{
    return factor == 0.0 || factor == 1.0 || !CKRMDatabaseCalibrations::IsUsableFactor(factor);
}

}  // namespace

BOOL CKRMDatabaseCalibrations::IsUsableFactor(double factor)
{
    // Rejects NaN, infinities, zero and negative factors.
    return std::isfinite(factor) && factor > 0.0;
}

CString GetCalibrationsDatabasePath()
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetSupplementalFolder(TRUE).GetString(),
                CKRMDatabaseCalibrations::kFileName);
    return path;
}

BOOL CKRMDatabaseCalibrations::Open()
{
    return OpenPath(GetCalibrationsDatabasePath());
}

BOOL CKRMDatabaseCalibrations::OpenPath(const char* path)
{
    tagKRMDatabaseOpenOptions options;
    options.conversionCaption = "Calibrations Database";
    options.conversionText = "The calibrations database could not be updated to the new version.  %s";
    return OpenFile(path, kRecordSize, options);
}

// Returns the number of the first record that fits, in cursor order, or -1. Names compare without
// regard to case and sizes must be equal. The arguments are not ordered here: callers pass the
// smaller value first, as the records are expected to hold them. The optional record is written
// only on a match.
LONG CKRMDatabaseCalibrations::FindCalibration(const char* manufacturer, const char* model, uint32_t sizeSmall,
                                               uint32_t sizeLarge, uint32_t resolutionSmall,
                                               uint32_t resolutionLarge, _KRMCalibrationInMemoryRecord* record)
{
    COSPCriticalSectionLock lock(this);
    LONG cursor = -1;
    if (!GetFirst(cursor))
        return -1;
    _KRMCalibrationInMemoryRecord candidate;
    while (GetNext(cursor, &candidate)) {
        const _KRMCalibrationRecord& stored = candidate.record;
        if (!KRMFieldEqualsNoCase(stored.manufacturer, sizeof(stored.manufacturer), manufacturer) ||
            !KRMFieldEqualsNoCase(stored.model, sizeof(stored.model), model))
            continue;
        if (stored.sizeSmall != sizeSmall || stored.sizeLarge != sizeLarge)
            continue;
        // Zero in the stored record is a wildcard, zero in the argument is not: a stored 0 fits an
        // image of 300, but a stored 300 does not fit an image of 0.
        if (stored.resolutionSmall != 0 && stored.resolutionSmall != resolutionSmall)
            continue;
        if (stored.resolutionLarge != 0 && stored.resolutionLarge != resolutionLarge)
            continue;
        if (record != nullptr)
            *record = candidate;
        return candidate.recordNumber;
    }
    return -1;
}

double CKRMDatabaseCalibrations::GetScale(const char* manufacturer, const char* model, uint32_t sizeSmall,
                                          uint32_t sizeLarge, uint32_t resolutionSmall, uint32_t resolutionLarge)
{
    // FindCalibration takes the same lock again, so the lock has to be re-entrant. Holding it here
    // keeps lookup and factor in one step.
    COSPCriticalSectionLock lock(this);
    _KRMCalibrationInMemoryRecord record;
    if (FindCalibration(manufacturer, model, sizeSmall, sizeLarge, resolutionSmall, resolutionLarge, &record) == -1)
        return 1.0;
    // A record may carry a factor that cannot be used; it then counts as no correction.
    return IsUsableFactor(record.record.factor) ? record.record.factor : 1.0;
}

BOOL CKRMDatabaseCalibrations::AddCalibration(const _KRMCalibrationRecord* record)
{
    COSPCriticalSectionLock lock(this);
    if (record == nullptr)
        return FALSE;
    const CString manufacturer = KRMFieldText(record->manufacturer);
    const CString model = KRMFieldText(record->model);
    // A record without names or sizes is ignored and still reported as success, so TRUE does not
    // prove that something was stored.
    if (manufacturer.IsEmpty() || model.IsEmpty() || record->sizeSmall == 0 || record->sizeLarge == 0)
        return TRUE;
    GetRecordCount();
    const LONG found = FindCalibration(manufacturer, model, record->sizeSmall, record->sizeLarge,
                                       record->resolutionSmall, record->resolutionLarge);
    // A calibration that already has a matching record takes over the new factor instead of
    // gaining a second record. The lock spans search and write, so two callers cannot both add it.
    if (found != -1)
        return UpdateCalibration(found, record);
    _KRMCalibrationRecord stored = *record;
    KRMSetFieldText(stored.manufacturer, manufacturer);
    KRMSetFieldText(stored.model, model);
    return AddFileRecord(&stored, TRUE) != -1;
}

// Changes the factor alone. The names must agree with the stored record, while differing sizes or
// resolutions in the argument are neither compared nor written.
BOOL CKRMDatabaseCalibrations::UpdateCalibration(LONG recordNumber, const _KRMCalibrationRecord* record)
{
    COSPCriticalSectionLock lock(this);
    if (!IsOpen() || record == nullptr || recordNumber == -1)
        return FALSE;
    const CString manufacturer = KRMFieldText(record->manufacturer);
    const CString model = KRMFieldText(record->model);
    if (manufacturer.IsEmpty() || model.IsEmpty() || record->sizeSmall == 0 || record->sizeLarge == 0)
        return TRUE;
    RefreshIndex();
    _KRMCalibrationInMemoryRecord stored;
    if (!GetRecord(recordNumber, &stored)) {
        OSPLastError = OSPTranslate("The specified entry does not exist");
        return FALSE;
    }
    // Guards against a record number that now belongs to another device; the call fails without
    // setting an error text.
    if (!KRMFieldEqualsNoCase(stored.record.manufacturer, sizeof(stored.record.manufacturer), manufacturer) ||
        !KRMFieldEqualsNoCase(stored.record.model, sizeof(stored.record.model), model))
        return FALSE;
    // The stored record is written back with just this field replaced, so its other fields
    // survive.
    stored.record.factor = record->factor;
    return WriteFileRecord(recordNumber, &stored.record, FALSE);
}

// Fills in the names only. Sizes, resolutions and factor stay zero, and AddCalibration stores
// nothing until the caller has set both sizes.
BOOL FindCalibrationKey(const Ko::Dicom::Dataset& dataset, _KRMCalibrationRecord* record)
{
    if (!dataset || dataset.GetCount() == 0 || record == nullptr)
        return FALSE;
    std::memset(record, 0, sizeof(*record));
    const CString manufacturer = GetDicomString(dataset, kManufacturerTag);
    CString model = GetDicomString(dataset, kModelNameTag);
    if (model.IsEmpty())
        model = manufacturer;
    KRMSetFieldText(record->manufacturer, manufacturer);
    KRMSetFieldText(record->model, model);
    return TRUE;
}

// With copy FALSE and no correction the caller gets its own image back, otherwise a new one;
// comparing the pointers tells which must be released separately. Null comes back for a null image
// or a failed clone.
COIPImage* CalibrateImageCopy(CKRMDatabaseCalibrations& calibrations, COIPImage* image,
                              const Ko::Dicom::Dataset& dataset, BOOL copy)
{
    if (image == nullptr)
        return nullptr;
    const double factor = ScaleOf(calibrations, dataset, *image);
    if (IsNoCalibration(factor))
        return copy ? image->Clone(TRUE) : image;
    COIPImage* calibrated = image->Clone(TRUE);
    if (calibrated == nullptr)
        return nullptr;
    LONG x = 0;
    LONG y = 0;
    image->GetResolution(&x, &y);
    // Dividing lowers the resolution for factors above 1: 300 with factor 1.2 becomes 250.
    calibrated->SetResolution(Calibrated(x, factor), Calibrated(y, factor));
    return calibrated;
}

// Works like CalibrateImageCopy, but writes the corrected resolution into the dataset as pixel
// spacing. The resolution is taken from the image, not from any spacing the dataset already has.
Ko::Dicom::Dataset CalibrateDatasetCopy(CKRMDatabaseCalibrations& calibrations, const Ko::Dicom::Dataset& dataset,
                                        const COIPImage* image, BOOL copy)
{
    if (!dataset || image == nullptr)
        return Ko::Dicom::Dataset(nullptr);
    const double factor = ScaleOf(calibrations, dataset, *image);
    if (IsNoCalibration(factor))
        return copy ? dataset.Clone() : dataset;
    Ko::Dicom::Dataset calibrated = dataset.Clone();
    if (!calibrated)
        return calibrated;
    LONG x = 0;
    LONG y = 0;
    image->GetResolution(&x, &y);
    SetPixelSpacingFromDpi(calibrated, Calibrated(x, factor), Calibrated(y, factor));
    return calibrated;
}

Ko::Dicom::Dataset BuildCalibratedPrintDataset(CKRMDatabaseCalibrations& calibrations, const COIPImage* image,
                                               const Ko::Dicom::Dataset& dataset)
{
    if (!dataset || image == nullptr)
        return Ko::Dicom::Dataset(nullptr);
    // Cloned before the image goes in, so the caller's dataset keeps its own pixels.
    Ko::Dicom::Dataset print = dataset.Clone();
    // The shown image is already windowed: its full range is what prints.
    if (!print || !SetDatasetImage(print, image, kExplicitVrLittleEndianUid, TRUE))
        return Ko::Dicom::Dataset(nullptr);
    // The clone is private already, so FALSE spares a second one when there is no correction.
    return CalibrateDatasetCopy(calibrations, print, image, FALSE);
}
