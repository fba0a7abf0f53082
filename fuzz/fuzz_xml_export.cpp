// libFuzzer target for the XML export over datasets read from arbitrary
// bytes (sequences nested to any depth, values of any VR and text): the
// document is written without crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "dicom_adapters/xml_export.h"
#include "fuzz_scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-xml-export");
    qm::fuzz::WriteScratch(path, data, size);
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!dataset)
        return 0;
    const std::string xml = std::string(path) + ".xml";
    ExportDicomToXml(dataset, xml.c_str(), 0x7);
    return 0;
}
