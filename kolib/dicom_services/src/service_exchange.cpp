#include "service_exchange.h"

#include "Ko/PropertySet.h"
#include "kocore/error.h"
#include "server_store.h"

namespace Vu::Dicom::Services {

namespace {

constexpr HRESULT kUnexpectedPdu = 8;

}  // namespace

Ko::Handle<Ko::IError> CurrentError()
{
    Ko::Handle<Ko::IError> error;
    Ko_GetError(error.ReleaseAndGetAddressOf());
    return error;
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

HRESULT ReceiveExpected(Ko::Dicom::IAssociation& association, MessagePtr& out, std::uint16_t expected,
                        std::uint16_t& status)
{
    Ko::Dicom::IDataset* received = nullptr;
    const HRESULT got = association.Receive(&received);
    Ko::Handle<Ko::Dicom::IDataset> held(received);
    if (received)
        received->Release();
    if (got == 1) {
        status = 0xC000;
        Ko::Handle<Ko::IError> detail;
        Vu::SetErrorEx(kUnexpectedPdu, Ko::ErrorCategoryDicom, nullptr, detail.ReleaseAndGetAddressOf());
        return SetServiceError(Ko::Dicom::Services::ServiceErrorProtocol, detail.Get());
    }
    if (FAILED(got) || !held.Get()) {
        status = 0xC000;
        return FAILED(got) ? got : E_FAIL;
    }
    if (FAILED(Vu::Dicom::Dataset::From(held.Get(), out)))
        return E_FAIL;
    return CheckResponse(*out.Get(), expected, status);
}

bool TimeoutSetting(ServiceBase& base, const char* name, UINT& milliseconds)
{
    const Ko::Handle<Server> server = Server::From(base.Server());
    const Ko::PropertySet options(base.Options());
    const Ko::PropertySet definition(server.Get() ? server->Properties() : nullptr);
    for (const Ko::PropertySet* set : {&options, &definition}) {
        Ko::Variant value;
        uint32_t seconds = 0;
        if (set->Get() && set->TryGetValue(name, value) && value.TryGetUInt32(seconds)) {
            milliseconds = seconds > 0xFFFFFFFFu / 1000 ? 0xFFFFFFFFu : seconds * 1000;
            return true;
        }
    }
    return false;
}

ServiceBase::RequestStep ProfileStep(ServiceBase& base, const char* profile)
{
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

bool IsBaseInterface(const GUID& iid) noexcept
{
    return Ko::SameId(iid, Ko::Dicom::Services::IService::IID) || Ko::SameId(iid, Ko::IJob::IID);
}

}  // namespace Vu::Dicom::Services
