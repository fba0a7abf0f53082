// What a retrieve asks of the program when the peer sends the retrieved
// objects back over an association of its own: where to listen, with which
// credentials, and the decision on the contexts the peer proposes.
#pragma once

#include "Ko/DicomQueryRetrieve.h"
#include "Ko/Handle.h"

namespace Ko::Dicom {

// Accepts every context the library left open (it has already refused other
// called AE titles, non-storage contexts and syntaxes it cannot decode) with
// the peer's first transfer syntax. The handle is the object's only owner.
Handle<Services::IServiceProvider> CreateDefaultServiceProvider(Net::IEndpoint* endpoint, ICredentials* credentials);

}  // namespace Ko::Dicom
