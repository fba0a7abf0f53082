// libFuzzer target for the image adapters over datasets from arbitrary bytes
// (Rows, Columns, bits or frame counts that disagree with the pixel data, odd
// spacings, anatomic sequences of any shape): frames decoded into image
// objects, the spacing as dots per inch, dataset completion, the teeth read
// and normalised, the image attributes record and the element dumps. No
// crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_vocabulary.h"
#include "dicom_adapters/image_attributes.h"
#include "dicom_adapters/image_completion.h"
#include "dicom_adapters/teeth_coding.h"
#include "fuzz_scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-adapter-images");
    qm::fuzz::WriteScratch(path, data, size);
    const Ko::Dicom::Dataset d{Ko::Path(path)};
    if (!d)
        return 0;
    const UINT frames = GetDatasetFrameCount(d);
    for (UINT frame = 0; frame < frames && frame < 3; ++frame) {
        std::unique_ptr<COIPImage> plain(GetDatasetFrameImage(d, frame, FALSE, 0));
        std::unique_ptr<COIPImage> presented(GetDatasetFrameImage(d, frame, TRUE, 31));
    }
    long dpiX = 0, dpiY = 0;
    GetPixelSpacing(d, dpiX, dpiY);
    UINT width = 0, height = 0;
    GetDatasetImageSize(d, width, height);
    for (UINT i = 0; i < d.GetCount() && i < 200; ++i)
        FormatElementDump(d.GetAt(i));
    FormatImageSummary(d, "; ");
    tagImageAttributes record;
    FillImageAttributes(d, record);
    GetTeethSelectionFromDataset(d);
    const Ko::Dicom::Dataset normalised = d.Clone();
    NormaliseAnatomicCodes(normalised);
    const Ko::Dicom::Dataset completed = d.Clone();
    CompleteImageDataset(completed);
    return 0;
}
