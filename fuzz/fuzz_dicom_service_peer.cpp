// Arbitrary bytes from the peer of a print or storage commitment job: its
// accept, responses, event reports and release answer. Every input ends the
// job, finished or failed.
#include "dicom_service_peer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Long inputs add nothing the parsers' own fuzz targets do not cover.
    if (size > 65536)
        return 0;
    dicom_fuzz::FeedServicePeer(data, size);
    return 0;
}
