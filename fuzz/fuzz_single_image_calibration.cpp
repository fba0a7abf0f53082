// The single-image page's calibration look-up over datasets read from
// arbitrary bytes (any equipment texts, any value and VR in (C000,0006),
// images of any size and resolution): with and without the image's own
// factor, against a calibrations database that holds a factor for the
// dataset's equipment. The scale must always be a usable factor, and never a
// crash, hang or read outside a buffer.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "databases/calibrations_database.h"
#include "databases/record_text.h"
#include "dicom_adapters/dataset_images.h"
#include "fuzz_scratch_file.h"
#include "imaging/image.h"
#include "pages/single_image_calibration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CKRMDatabaseCalibrations* database = [] {
        auto* made = new CKRMDatabaseCalibrations;
        const std::string folder = qm::fuzz::MakeScratchFolder("qm-fuzz-calibration");
        qm::fuzz::Require(made->OpenPath((folder + "/" + CKRMDatabaseCalibrations::kFileName).c_str()));
        return made;
    }();
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-calibration-image");
    qm::fuzz::WriteScratch(path, data, size);
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!dataset)
        return 0;
    std::unique_ptr<COIPImage> image(GetDatasetFrameImage(dataset, 0, FALSE, 0));
    if (!image) {
        image = std::make_unique<COIPImage>();
        const LONG dpi = size > 0 ? static_cast<LONG>(data[0]) - 64 : 0;
        qm::fuzz::Require(image->Create(3, 5, dpi, 2 * dpi, 8));
    }
    qm::pages::SingleImageCalibration calibration;
    qm::pages::UpdateImageCalibration(calibration, dataset, image.get(), FALSE, *database);
    qm::fuzz::Require(std::isfinite(calibration.GetScale()) && calibration.GetScale() > 0);
    // A factor for this equipment, then the look-up that writes it back.
    _KRMCalibrationRecord record = calibration.record;
    record.factor = 1.5;
    database->AddCalibration(&record);
    qm::pages::UpdateImageCalibration(calibration, dataset, image.get(), TRUE, *database);
    qm::fuzz::Require(std::isfinite(calibration.GetScale()) && calibration.GetScale() > 0);
    qm::pages::UpdateImageCalibration(calibration, dataset, image.get(), FALSE, *database);
    qm::fuzz::Require(std::isfinite(calibration.GetScale()) && calibration.GetScale() > 0);
    return 0;
}
