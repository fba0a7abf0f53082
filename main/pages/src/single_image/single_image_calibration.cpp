/*
 * Settles the measurement scale of the image on the page and keeps three places in step: the
 * calibration record, the calibration element in the dataset, and the calibrations database. A
 * usable scale in the dataset wins over the database unless the caller asks to ignore it.
 * UpdateImageCalibration does this choosing and also fills the record's key and sizes; the remove
 * and manage commands both end in it. Changes to the dataset are reported to the caller, either as
 * the return value or through datasetChanged.
 */
#include "pages/single_image_calibration.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "configuration/program_configuration.h"
#include "databases/calibration_factors_dlg.h"
#include "databases/permissions.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/image_type.h"
#include "imaging/image.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::pages {

namespace {

BOOL CalibrationAllowed()
{
    const BOOL guarded =
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_calibrationNeedsPermission; });
    return CheckPermission(guarded, KRM_PERM_CALIBRATION_MANAGEMENT, FALSE);
}

void ResetRecord(SingleImageCalibration& calibration)
{
    // Clears the key and sizes of the previous image too. The factor must be set after this,
    // because the memset would wipe it.
    std::memset(&calibration.record, 0, sizeof(calibration.record));
    calibration.record.factor = 1.0;
}

}  // namespace

SingleImageCalibration::SingleImageCalibration() { ResetRecord(*this); }

// Both values count as uncalibrated: 0.0 is what a zeroed record holds and 1.0 is what ResetRecord
// sets. The comparison is exact, so 1.001 counts as calibrated.
BOOL SingleImageCalibration::IsUncalibrated() const { return record.factor == 0.0 || record.factor == 1.0; }

BOOL GetUsableImageCalibration(const Ko::Dicom::Dataset& dataset, double& factor)
{
    if (!dataset || !HasImageCalibrationScale(dataset))
        return FALSE;
    const double value = GetImageCalibrationScale(dataset);
    // Rejects NaN, infinities, zero and negative scales. The output is written only on success, so
    // a caller's starting value survives a refusal.
    if (!std::isfinite(value) || value <= 0.0)
        return FALSE;
    factor = value;
    return TRUE;
}

BOOL UpdateImageCalibration(SingleImageCalibration& calibration, const Ko::Dicom::Dataset& dataset,
                            const COIPImage* image, BOOL ignoreImage, CKRMDatabaseCalibrations& database)
{
    calibration.scaleFromImage = FALSE;
    _KRMCalibrationRecord& record = calibration.record;
    // Without a key there is nothing to look up, so the record is reset and the dataset is left as
    // it is, even if it holds a scale.
    if (!dataset || !image || !FindCalibrationKey(dataset, &record)) {
        ResetRecord(calibration);
        return FALSE;
    }
    const uint32_t width = image->GetWidth();
    const uint32_t height = image->GetHeight();
    // A resolution below 0 says nothing; it must not wrap to a huge one.
    const uint32_t dpiX = static_cast<uint32_t>(std::max<LONG>(image->GetXResolution(), 0));
    const uint32_t dpiY = static_cast<uint32_t>(std::max<LONG>(image->GetYResolution(), 0));
    // Sorting makes the lookup independent of orientation: 3000 x 2000 and 2000 x 3000 both give
    // small 2000 and large 3000.
    record.sizeSmall = std::min(width, height);
    record.sizeLarge = std::max(width, height);
    record.resolutionSmall = std::min(dpiX, dpiY);
    record.resolutionLarge = std::max(dpiX, dpiY);

    double own = 0.0;
    if (!ignoreImage && GetUsableImageCalibration(dataset, own)) {
        record.factor = own;
        calibration.scaleFromImage = TRUE;
        // The factor was only read from the dataset, so no change is reported.
        return FALSE;
    }
    record.factor = database.GetScale(record.manufacturer, record.model, record.sizeSmall, record.sizeLarge,
                                      record.resolutionSmall, record.resolutionLarge);
    // A factor of 1.0 is written only over an element that already exists. If the image holds 0.5,
    // ignoreImage is set and the database gives 1.0, the element becomes 1.0; an image without the
    // element gets none.
    if (record.factor != 1.0 || HasImageCalibrationScale(dataset))
        return SetImageCalibrationScale(dataset, record.factor);
    return FALSE;
}

BOOL ApplyImageCalibrationFactor(SingleImageCalibration& calibration, const Ko::Dicom::Dataset& dataset,
                                 double factor, CKRMDatabaseCalibrations& database)
{
    calibration.record.factor = factor;
    BOOL changed = FALSE;
    if (!!dataset) {
        // Applying the same factor again leaves the content date and time alone.
        const BOOL differs = !HasImageCalibrationScale(dataset) || GetImageCalibrationScale(dataset) != factor;
        if (differs && SetImageCalibrationScale(dataset, factor)) {
            SetContentDateTimeToNow(dataset);
            changed = TRUE;
        }
        // The factor now travels in the image's own calibration element, as
        // it is found when the image is opened again: it is the image tag's.
        double own = 0.0;
        calibration.scaleFromImage = GetUsableImageCalibration(dataset, own) && own == factor;
        // The key and sizes in the record come from an earlier UpdateImageCalibration; only the
        // factor is set here.
        database.AddCalibration(&calibration.record);
    }
    return changed;
}

// The return value says whether the command went ahead, not whether anything changed: FALSE means
// no permission or the answer No.
BOOL RemoveImageCalibration(SingleImageCalibration& calibration, const Ko::Dicom::Dataset& dataset,
                            const COIPImage* image, CKRMDatabaseCalibrations& database, BOOL& datasetChanged)
{
    datasetChanged = FALSE;
    if (!CalibrationAllowed())
        return FALSE;
    if (!!dataset && HasImageCalibrationScale(dataset)) {
        CString question;
        question.Format(OSPTranslateFormat("The image currently has a calibration of %lf associated with it.  Did "
                                           "you want to remove the current image calibration?")
                            .GetString(),
                        GetImageCalibrationScale(dataset));
        if (!OSPMessageBoxYesNo(OSPTranslate("Remove Calibration Factor"), "%s", question.GetString()))
            return FALSE;
        datasetChanged = RemoveImageCalibrationScale(dataset);
    }
    // Ignoring the image lets the database supply a replacement. The result is only ever raised to
    // TRUE here, so a removal already noted is not lost.
    if (UpdateImageCalibration(calibration, dataset, image, TRUE, database))
        datasetChanged = TRUE;
    return TRUE;
}

BOOL ManageCalibrationFactors(CWnd* parent, SingleImageCalibration& calibration, const Ko::Dicom::Dataset& dataset,
                              const COIPImage* image, CKRMDatabaseCalibrations& database, BOOL& datasetChanged)
{
    datasetChanged = FALSE;
    if (!CalibrationAllowed())
        return FALSE;
    CCalibrationFactorsDlg dialog(parent, database);
    dialog.DoModal();
    // Runs however the dialog was closed, since its result is not looked at. The image's own scale
    // still takes precedence over edited database factors.
    datasetChanged = UpdateImageCalibration(calibration, dataset, image, FALSE, database);
    return TRUE;
}

}  // namespace qm::pages
