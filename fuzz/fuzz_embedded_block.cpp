// libFuzzer target for the raw (UN) form of the embedded-file block and the
// private data block text: every entry read lies within the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dicom_adapters/embedded_files.h"
#include "dicom_adapters/private_data_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<tagDICOMEmbeddedFileEntry> entries;
    CKoDicomEmbeddedFiles::ParseRawBlock(data, size, entries);
    size_t total = 0;
    for (const tagDICOMEmbeddedFileEntry& entry : entries) {
        entry.GetName();
        total += entry.size + kEmbeddedFileHeaderSize;
    }
    if (total > size)
        abort();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CString value(text.c_str());
    ExtractPrivateDataText(value);
    IsPrivateDataText(value);
    StripPrivateDataBlock(value);
    CStringArray values;
    values.Add(value);
    RemovePrivateDataBlock(values);
    return 0;
}
