// The message exchange steps the services share: sending a request, receiving
// the expected response, reading and putting command elements, and the
// pieces of their Connect frame (a server definition's profile, the accepted
// parameters).
#pragma once

#include <cstdint>
#include <string_view>

#include "Ko/DicomAssociation.h"
#include "Ko/Error.h"
#include "kocore/error.h"
#include "service_base.h"
#include "service_messages.h"

namespace Vu::Dicom::Services {

// A snapshot of the calling thread's last error, or null.
Ko::Handle<Ko::IError> CurrentError() noexcept;
// Records a DICOM error (category 0x20000); E_FAIL.
HRESULT DicomError(HRESULT code) noexcept;

// Makes an error object (a snapshot) the calling thread's last error again;
// E_FAIL, or its code for the system category.
HRESULT RecordError(Ko::IError* error) noexcept;

// The first text value without its padding; empty when absent. Valid while
// the dataset is.
std::string_view MessageText(const Vu::Dicom::Dataset& dataset, std::uint32_t tag) noexcept;
// The first US value, -1 when absent or unreadable.
int MessageUs(const Vu::Dicom::Dataset& dataset, std::uint32_t tag) noexcept;
void PutMessageText(Vu::Dicom::Dataset& message, std::uint32_t tag, std::uint16_t vr, std::string_view text);
void PutMessageUs(Vu::Dicom::Dataset& message, std::uint32_t tag, std::uint16_t number);

// Sends one message; a failure is recorded as service error 3 with its cause.
HRESULT SendMessage(Ko::Dicom::IAssociation& association, Vu::Dicom::Dataset& message);
// The next message, whatever it is. The peer asking to release instead:
// service error 5 with "Unexpected PDU" as detail; both failures give status
// 0xC000.
HRESULT ReceiveMessage(Ko::Dicom::IAssociation& association, MessagePtr& out, std::uint16_t& status);
// Receives the next message and checks it against the expected command
// field. The peer asking to release instead: service error 5 with "Unexpected
// PDU" as detail; both failures with status 0xC000.
HRESULT ReceiveExpected(Ko::Dicom::IAssociation& association, MessagePtr& out, std::uint16_t expected,
                        std::uint16_t& status);
// ReceiveExpected with CheckStatusedResponse as its check.
HRESULT ReceiveStatusedResponse(Ko::Dicom::IAssociation& association, MessagePtr& out, std::uint16_t expected,
                                std::uint16_t& status);
// As CheckResponse, but a response without a status is a protocol error
// (service error 5, status 0xC000, E_FAIL): reading it as a warning would
// report a broken answer as success.
HRESULT CheckStatusedResponse(const Vu::Dicom::Dataset& message, std::uint16_t expected, std::uint16_t& status);

// Keeps the calling thread's last error across calls that may record others
// (event sinks), and makes it the last error again at the end of its scope.
class KeptError {
public:
    KeptError() noexcept;
    ~KeptError();
    KeptError(const KeptError&) = delete;
    KeptError& operator=(const KeptError&) = delete;

private:
    Vu::ErrorRecord m_kept;
    bool m_have = false;
};

// The checks opening a request built from a caller's dataset: none gives
// E_INVALIDARG, a service without an association E_NOINTERFACE, and a
// dataset that is not the library's own the failure of converting it.
// Recorded errors, so the caller returns a failure as it is.
HRESULT RequestInput(ServiceBase& base, Ko::Dicom::IDataset* dataset, Ko::Dicom::IAssociation*& association,
                     Ko::Handle<Vu::Dicom::Dataset>& ours);

// A time limit in seconds from the service options, else from the server
// definition, as milliseconds; a floating-point value may give a fraction of
// a second. False when neither has it.
bool TimeoutSetting(ServiceBase& base, const char* name, UINT& milliseconds);

// The association's accepted (response) parameters, or empty.
Ko::Handle<Ko::Dicom::IAssociationData> Response(Ko::Dicom::IAssociation& association);

// The profile step of Connect for a service made from a server definition.
ServiceBase::RequestStep ProfileStep(ServiceBase& base, const char* profile);

}  // namespace Vu::Dicom::Services
