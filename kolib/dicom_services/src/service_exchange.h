// The message steps every service job takes on its association: send a
// request, receive the next message and check it against what was expected,
// and the settings and profile step a service made from a server definition
// shares with the others.
#pragma once

#include <cstdint>

#include "Ko/DicomAssociation.h"
#include "Ko/Error.h"
#include "service_base.h"
#include "service_messages.h"

namespace Vu::Dicom::Services {

// A snapshot of the calling thread's last error, or null.
Ko::Handle<Ko::IError> CurrentError();

// A failed send is recorded as service error 3 with its cause.
HRESULT SendMessage(Ko::Dicom::IAssociation& association, Vu::Dicom::Dataset& message);

// The next message, checked by CheckResponse. The peer asking to release in
// place of an answer is service error 5 with "Unexpected PDU" as detail; any
// other receive failure is returned as it is; both give status 0xC000.
HRESULT ReceiveExpected(Ko::Dicom::IAssociation& association, MessagePtr& out, std::uint16_t expected,
                        std::uint16_t& status);

// A time limit in seconds from the service options, else from the server
// definition, as milliseconds; false when neither has it.
bool TimeoutSetting(ServiceBase& base, const char* name, UINT& milliseconds);

// The profile step of Connect for a service made from a server definition.
ServiceBase::RequestStep ProfileStep(ServiceBase& base, const char* profile);

// Asked for the job or service interface itself, a service answers as its
// base does (refusing): callers reach those through the service's own face.
bool IsBaseInterface(const GUID& iid) noexcept;

}  // namespace Vu::Dicom::Services
