// libFuzzer target for the revision history: the legacy packed text parser
// over arbitrary text, and over datasets from arbitrary bytes the reading of
// every revision, the audit text and the migration of a legacy text. No
// crash, hang or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/revision_history.h"
#include "fuzz_scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CKoDicomRevisionArray entries;
    ParseRevisionText(text.c_str(), entries);
    const Ko::Dicom::Dataset carrier;
    SetDicomString(carrier, 0xC0000005, text.c_str(), TRUE);
    MigrateLegacyRevisions(carrier);
    FormatRevisionAudit(carrier, "\n", Ko::Dicom::Dataset(nullptr));

    const char* path = qm::fuzz::ScratchPath("qm-fuzz-revision-history");
    qm::fuzz::WriteScratch(path, data, size);
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!dataset)
        return 0;
    CKoDicomRevisionArray all;
    CollectAllRevisions(dataset, all);
    FormatRevisionAudit(dataset, "\n", Ko::Dicom::Dataset(nullptr));
    MigrateLegacyRevisions(dataset.Clone());
    return 0;
}
