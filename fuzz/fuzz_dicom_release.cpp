// Arbitrary bytes to the release parser, in pieces: a PDU or a clear error.
#include "dicom_services_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dicom_fuzz::FeedRelease(data, size);
    return 0;
}
