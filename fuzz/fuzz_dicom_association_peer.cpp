// Arbitrary bytes from a peer that connected to our listening socket, taken
// by an accepted association through negotiation, messages and release:
// every input ends with result codes and a closed association.
#include "dicom_association_peer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Long inputs add nothing the parsers' own fuzz targets do not cover.
    if (size > 65536)
        return 0;
    dicom_fuzz::FeedAssociationPeer(data, size);
    return 0;
}
