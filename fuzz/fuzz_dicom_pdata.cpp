// Arbitrary bytes as established-association traffic, in pieces: messages
// assembled through the data parser and the streaming reader, or a clear error.
#include "dicom_services_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dicom_fuzz::FeedData(data, size);
    return 0;
}
