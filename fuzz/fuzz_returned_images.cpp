// libFuzzer target for the processing of what a DICOM retrieve returned:
// datasets read from arbitrary bytes, copied into a series of up to twelve
// (the first byte chooses how many and whether they claim to be CT slices,
// so that the assembly of single-frame CTs runs over them) and made into
// wrappers. No crash, hang or read outside a buffer; no message box.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dicom_adapters/dicom_values.h"
#include "fuzz_scratch_file.h"
#include "import_export/returned_images.h"
#include "platform/ui/message_box.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool hooked = [] {
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) -> int { abort(); });
        return true;
    }();
    (void)hooked;
    if (size < 1)
        return 0;
    const uint8_t choice = data[0];
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-returned-images");
    qm::fuzz::WriteScratch(path, data + 1, size - 1);
    const Ko::Dicom::Dataset read{Ko::Path(path)};
    if (!read)
        return 0;
    std::vector<Ko::Dicom::Dataset> results;
    const int copies = choice % 12 + 1;
    for (int n = 1; n <= copies; ++n) {
        Ko::Dicom::Dataset copy = n == 1 ? read : read.Clone();
        if (!copy)
            continue;
        if (choice & 0x80)
            SetDicomString(copy, 0x00080060, "CT", TRUE);
        if (choice & 0x40)
            SetDicomInt64(copy, 0x00200013, static_cast<int64_t>(n), TRUE);
        results.push_back(copy);
    }
    CKoDicomImageWrapperList images;
    qm::import_export::ProcessReturnedImages(results, images, FALSE);
    return 0;
}
