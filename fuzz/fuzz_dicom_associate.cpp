// Arbitrary bytes to the associate parser, in pieces: a PDU or a clear error.
#include "dicom_services_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dicom_fuzz::FeedAssociate(data, size);
    return 0;
}
