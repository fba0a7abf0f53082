// libFuzzer target for the DICOM log's blocks over datasets read from
// arbitrary bytes (image facts, the full element dump with nested items):
// no crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "dicom_adapters/dicom_logging.h"
#include "fuzz_scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-dicom-logging");
    qm::fuzz::WriteScratch(path, data, size);
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!dataset)
        return 0;
    const std::string full(path);
    const size_t slash = full.rfind('/');
    CKoDicomLogging log;
    log.OpenFile(full.substr(0, slash).c_str(), (full.substr(slash + 1) + ".log").c_str());
    log.LogImageInfo("Image", dataset);
    log.LogDataset("Dataset", dataset, TRUE);
    log.LogDatasetList("List", {dataset, dataset}, FALSE);
    return 0;
}
