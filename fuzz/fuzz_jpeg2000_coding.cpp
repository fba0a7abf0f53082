// libFuzzer target for the JPEG 2000 coding-style reader: arbitrary bytes
// read as a codestream, whole and from every marker-looking position, so
// that the main header, tile-part headers and truncations are all reached.
#include <cstddef>
#include <cstdint>

#include "dicom_adapters/jpeg2000_coding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IsReversibleJpeg2000Codestream(data, size);
    for (size_t i = 1; i + 1 < size && i < 4096; ++i)
        if (data[i] == 0xFF && data[i + 1] == 0x4F)
            IsReversibleJpeg2000Codestream(data + i, size - i);
    return 0;
}
