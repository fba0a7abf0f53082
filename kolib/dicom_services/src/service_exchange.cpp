/*
 * Carries one request and response over an association and turns what goes wrong into recorded
 * errors. A service checks its input with RequestInput, sends with SendMessage and reads with
 * ReceiveExpected or ReceiveStatusedResponse, which both go through ReceiveMessage and then check
 * command field and status. The other helpers read and write command elements, look up time limits
 * and supply the profile step of Connect. Errors live in the calling thread's last error, so a
 * cause has to be fetched before the next error is recorded over it.
 */
#include "service_exchange.h"

#include <algorithm>
#include <string>

#include "Ko/PropertySet.h"
#include "kocore/error.h"
#include "kodicom/dataset.h"
#include "kodicom/vr.h"
#include "server_store.h"

namespace Vu::Dicom::Services {

namespace {

constexpr HRESULT kUnexpectedPdu = 8;

}  // namespace

Ko::Handle<Ko::IError> CurrentError() noexcept
{
    Ko::IError* error = nullptr;
    if (FAILED(Ko_GetError(&error)) || !error)
        return {};
    Ko::Handle<Ko::IError> held(error);
    error->Release();
    return held;
}

HRESULT DicomError(HRESULT code) noexcept
{
    return Vu::SetErrorEx(code, Ko::ErrorCategoryDicom);
}

HRESULT RecordError(Ko::IError* error) noexcept
{
    if (!error)
        return Vu::SetError(E_FAIL);
    Ko::IError* detail = nullptr;
    error->GetDetail(&detail);
    // Holds the detail past the Release below, because SetErrorEx still uses the raw pointer at
    // the end.
    const Ko::Handle<Ko::IError> inner(detail);
    if (detail)
        detail->Release();
    // Category 0 goes back through SetError with its own code, while other categories keep code
    // and detail in the record and return E_FAIL.
    if (error->GetCategory() == 0)
        return Vu::SetError(error->GetCode());
    Vu::SetErrorEx(error->GetCode(), error->GetCategory(), detail);
    return E_FAIL;
}

std::string_view MessageText(const Vu::Dicom::Dataset& dataset, std::uint32_t tag) noexcept
{
    const Vu::Dicom::Element* element = dataset.FindElement(tag);
    if (!element || element->Value().type() != ko::dicom::value_type::text || element->Value().span<std::string>().empty())
        return {};
    std::string_view text = element->Value().span<std::string>()[0];
    // DICOM pads text to an even length with a space or, for UIDs, a NUL: "1.2.3" followed by a
    // NUL comes back as "1.2.3". Leading spaces stay.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.remove_suffix(1);
    return text;
}

int MessageUs(const Vu::Dicom::Dataset& dataset, std::uint32_t tag) noexcept
{
    const Vu::Dicom::Element* element = dataset.FindElement(tag);
    if (!element || element->Value().empty())
        return -1;
    // Reading the value as 16-bit numbers can throw when it holds another type, and an exception
    // leaving a noexcept function would end the process. The result is an int so that -1 stays
    // apart from the valid range 0 to 65535.
    try {
        const auto values = element->Value().span<std::uint16_t>();
        return values.empty() ? -1 : values[0];
    } catch (...) {
        return -1;
    }
}

void PutMessageText(Vu::Dicom::Dataset& message, std::uint32_t tag, std::uint16_t vr, std::string_view text)
{
    ko::dicom::element_value value(ko::dicom::value_type::text);
    value.append_text(std::string(text));
    message.Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
}

void PutMessageUs(Vu::Dicom::Dataset& message, std::uint32_t tag, std::uint16_t number)
{
    Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(tag, ko::dicom::vr::US);
    element->Value().append_numbers(std::span<const std::uint16_t>(&number, 1));
    message.Put(std::move(element));
}

HRESULT SendMessage(Ko::Dicom::IAssociation& association, Vu::Dicom::Dataset& message)
{
    const HRESULT sent = association.Send(static_cast<Ko::Dicom::IDataset*>(&message));
    if (FAILED(sent)) {
        const Ko::Handle<Ko::IError> cause = CurrentError();
        SetServiceError(Ko::Dicom::Services::ServiceErrorSend, cause.Get());
    }
    return sent;
}

HRESULT ReceiveMessage(Ko::Dicom::IAssociation& association, MessagePtr& out, std::uint16_t& status)
{
    Ko::Dicom::IDataset* received = nullptr;
    const HRESULT got = association.Receive(&received);
    // Takes over the reference before any check, so each return path below releases the dataset.
    Ko::Handle<Ko::Dicom::IDataset> held(received);
    if (received)
        received->Release();
    if (got == 1) {
        status = 0xC000;
        Ko::Handle<Ko::IError> detail;
        // Records the inner error just to obtain its object, which then becomes the detail of the
        // service error.
        Vu::SetErrorEx(kUnexpectedPdu, Ko::ErrorCategoryDicom, nullptr, detail.ReleaseAndGetAddressOf());
        return SetServiceError(Ko::Dicom::Services::ServiceErrorProtocol, detail.Get());
    }
    // A receive failure is passed on with its own code and is not wrapped in a service error;
    // success without a dataset becomes E_FAIL.
    if (FAILED(got) || !held.Get()) {
        status = 0xC000;
        return FAILED(got) ? got : Vu::SetError(E_FAIL);
    }
    if (FAILED(Vu::Dicom::Dataset::From(held.Get(), out)))
        return Vu::SetError(E_FAIL);
    return S_OK;
}

HRESULT ReceiveExpected(Ko::Dicom::IAssociation& association, MessagePtr& out, std::uint16_t expected,
                        std::uint16_t& status)
{
    const HRESULT got = ReceiveMessage(association, out, status);
    return FAILED(got) ? got : CheckResponse(*out.Get(), expected, status);
}

HRESULT ReceiveStatusedResponse(Ko::Dicom::IAssociation& association, MessagePtr& out, std::uint16_t expected,
                                std::uint16_t& status)
{
    const HRESULT got = ReceiveMessage(association, out, status);
    return FAILED(got) ? got : CheckStatusedResponse(*out.Get(), expected, status);
}

HRESULT CheckStatusedResponse(const Vu::Dicom::Dataset& message, std::uint16_t expected, std::uint16_t& status)
{
    if ((expected & 0x8000) && GetCommandField(message) == expected && MessageUs(message, 0x00000900) < 0) {
        status = 0xC000;
        return SetServiceError(Ko::Dicom::Services::ServiceErrorProtocol);
    }
    // 1 means that the right response arrived with a failure status, so the exchange is still in
    // step. It is a success code, so callers must compare with S_OK rather than use SUCCEEDED.
    const HRESULT checked = CheckResponse(message, expected, status);
    // A response to another command leaves the exchange out of step.
    return checked == S_OK || checked == 1 ? checked : E_FAIL;
}

KeptError::KeptError() noexcept
{
    if (const Vu::ErrorRecord* record = Vu::GetErrorRecord()) {
        m_kept = *record;
        m_have = true;
    }
}

KeptError::~KeptError()
{
    // The record is looked up again, not remembered, and belongs to the current thread, so the
    // object must end on the thread that made it.
    if (m_have)
        if (Vu::ErrorRecord* record = Vu::GetErrorRecord())
            *record = m_kept;
}

bool TimeoutSetting(ServiceBase& base, const char* name, UINT& milliseconds)
{
    const Ko::Handle<Server> server = Server::From(base.Server());
    const Ko::PropertySet options(base.Options());
    const Ko::PropertySet definition(server.Get() ? server->Properties() : nullptr);
    // Options come before the server definition. A missing set, a missing name or an unusable
    // value moves on to the next one.
    for (const Ko::PropertySet* set : {&options, &definition}) {
        Ko::Variant value;
        uint32_t seconds = 0;
        if (!set->Get() || !set->TryGetValue(name, value))
            continue;
        // A fraction of a second is taken as given (a test's quick peer),
        // at least one millisecond; a whole number is whole seconds.
        if (value.GetType() == Ko::VariantTypeFloat64 || value.GetType() == Ko::VariantTypeFloat32) {
            const double given = value.GetType() == Ko::VariantTypeFloat64 ? value.value.float64 : value.value.float32;
            // Written as a negation so that NaN is refused along with zero and negatives. The
            // upper bound, 4294967.295 seconds, keeps the milliseconds within 32 bits.
            if (!(given > 0) || given > 0xFFFFFFFFu / 1000.0)
                continue;
            // Rounds to the nearest millisecond: 0.25 gives 250, while 0.0001 rounds to 0 and is
            // raised to 1.
            milliseconds = std::max<UINT>(1, static_cast<UINT>(given * 1000.0 + 0.5));
            return true;
        }
        if (value.TryGetUInt32(seconds)) {
            // Saturates instead of wrapping: 4294967 seconds give 4294967000, and 4294968 give
            // 0xFFFFFFFF. A whole 0 is accepted and gives 0.
            milliseconds = seconds > 0xFFFFFFFFu / 1000 ? 0xFFFFFFFFu : seconds * 1000;
            return true;
        }
    }
    return false;
}

Ko::Handle<Ko::Dicom::IAssociationData> Response(Ko::Dicom::IAssociation& association)
{
    Ko::Dicom::IAssociationData* data = nullptr;
    if (FAILED(association.GetResponse(&data)) || !data)
        return {};
    Ko::Handle<Ko::Dicom::IAssociationData> held(data);
    data->Release();
    return held;
}

ServiceBase::RequestStep ProfileStep(ServiceBase& base, const char* profile)
{
    // The step keeps a reference to the base and the bare profile pointer, so both must outlive
    // it. Without a server of the library's own it adds nothing and succeeds.
    return [&base, profile](Ko::Dicom::IAssociationData& request) -> HRESULT {
        const Ko::Handle<Server> server = Server::From(base.Server());
        if (server.Get())
            return Vu::Guarded([&] {
                server->ApplyProfile(request, profile);
                return S_OK;
            });
        return S_OK;
    };
}

HRESULT RequestInput(ServiceBase& base, Ko::Dicom::IDataset* dataset, Ko::Dicom::IAssociation*& association,
                     Ko::Handle<Vu::Dicom::Dataset>& ours)
{
    if (!dataset)
        return Vu::SetError(E_INVALIDARG);
    // Borrowed from the base without a reference of its own, so it is valid only as long as the
    // base holds the association.
    association = base.Association();
    if (!association)
        return Vu::SetError(E_NOINTERFACE);
    return Vu::Dicom::Dataset::From(dataset, ours);
}

bool IsBaseInterface(const GUID& iid) noexcept
{
    return Ko::SameId(iid, Ko::Dicom::Services::IService::IID) || Ko::SameId(iid, Ko::IJob::IID);
}

}  // namespace Vu::Dicom::Services
