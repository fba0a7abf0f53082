// Arbitrary bytes from the peer of a query or C-GET job: its accept,
// responses, C-STORE sub-operations and release answer. Every input ends the
// job, finished or failed.
#include "dicom_query_retrieve_peer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Long inputs add nothing the parsers' own fuzz targets do not cover.
    if (size > 65536)
        return 0;
    dicom_fuzz::FeedQueryRetrievePeer(data, size);
    return 0;
}
