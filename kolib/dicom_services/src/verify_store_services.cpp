#include "verify_store_services.h"

#include <string>

#include "Ko/DicomImage.h"
#include "Ko/Error.h"
#include "Ko/String.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dataset.h"
#include "kodicom/transfer_syntax.h"
#include "kodicom/vr.h"
#include "commitment_service.h"
#include "print_service.h"
#include "query_service.h"
#include "retrieve_service.h"
#include "server_store.h"
#include "service_exchange.h"
#include "service_messages.h"
#include "service_models.h"

namespace Vu::Dicom::Services {

namespace {

constexpr const char* kVerification = "1.2.840.10008.1.1";
constexpr HRESULT kInvalidPresentation = 14;

void WriteResponse(ServiceBase& base, Ko::Dicom::IDataset* response, HRESULT& result)
{
    const Ko::Handle<Ko::Dicom::Services::IDataWriter> writer = base.Writer();
    if (writer.Get() && response && base.Running()) {
        const HRESULT written = writer->Write(response);
        if (FAILED(written))
            result = written;
    }
}

// Pixel data that change coding on the way (compressed data the peer did not
// accept as they are, or native data going out compressed) are re-encoded in
// the message. The message shares its elements with the caller's dataset, so
// the pixel data are copied first: the caller's dataset keeps its own coding.
// Native data that stay native need nothing: the message encoder writes them
// in the accepted syntax.
HRESULT ReencodeImage(const Vu::Dicom::Dataset& source, Vu::Dicom::Dataset& message, const std::string& syntax)
{
    const ko::dicom::transfer_syntax* own = source.GetTransferSyntax();
    const ko::dicom::transfer_syntax* target = ko::dicom::find_transfer_syntax(syntax);
    const bool ownCompressed = own && own->is_encapsulated();
    const bool targetCompressed = target && target->is_encapsulated();
    if (!ownCompressed && !targetCompressed)
        return S_OK;
    if (own && syntax == own->uid)
        return S_OK;
    const Vu::Dicom::Element* pixels = message.FindElement(0x7FE00010);
    if (!pixels)
        return S_OK;
    message.Put(Vu::Dicom::Element::Copy(*pixels));
    Ko::Handle<Ko::Dicom::IImage> image;
    const HRESULT got = message.GetImage(image.ReleaseAndGetAddressOf());
    if (FAILED(got))
        return got;
    // Pixel data that are not an image cannot change coding.
    if (got != S_OK || !image.Get())
        return DicomError(kInvalidPresentation);
    const Ko::String uid(syntax.c_str());
    return image->SetTransferSyntax(uid.Get());
}

}  // namespace

void ApplyTimeouts(ServiceBase& base)
{
    Ko::Dicom::IAssociation* association = base.Association();
    if (!association)
        return;
    Ko::Dicom::IAssociationTimeouts* timeouts = nullptr;
    if (FAILED(association->QueryInterface(Ko::Dicom::IAssociationTimeouts::IID, reinterpret_cast<void**>(&timeouts))) ||
        !timeouts)
        return;
    UINT limits[3] = {0, 0, 0};
    timeouts->GetTimeouts(&limits[0], &limits[1], &limits[2]);
    const char* names[3] = {"ConnectTimeout", "AcseTimeout", "DimseTimeout"};
    for (int i = 0; i < 3; ++i)
        TimeoutSetting(base, names[i], limits[i]);
    timeouts->SetTimeouts(limits[0], limits[1], limits[2]);
    timeouts->Release();
}

// ---- verify ----

HRESULT Verify::Connect()
{
    ApplyTimeouts(m_base);
    return m_base.Connect(
        [](Ko::Dicom::IAssociationData& request) {
            return Vu::Guarded([&] {
                ProposeVerification(request);
                return S_OK;
            });
        },
        ProfileStep(m_base, "Verify"),
        [](Ko::Dicom::IAssociationData& response) {
            std::string syntax;
            return FindAcceptedContext(response, kVerification, syntax);
        });
}

HRESULT Verify::Echo(Ko::Dicom::IDataset** response)
{
    if (!response)
        return Vu::SetError(E_INVALIDARG);
    Ko::Dicom::IAssociation* association = m_base.Association();
    if (!association)
        return Vu::SetError(E_NOINTERFACE);
    return Vu::Guarded([&]() -> HRESULT {
        MessagePtr request = BuildEchoRequest();
        HRESULT result = SendMessage(*association, *request.Get());
        if (FAILED(result))
            return result;
        MessagePtr answer;
        std::uint16_t status = 0;
        result = ReceiveExpected(*association, answer, 0x8030, status);
        if (FAILED(result))
            return result;
        if (result == 1)
            return E_FAIL;
        *response = Vu::Dicom::HandOut<Ko::Dicom::IDataset>(answer);
        return S_OK;
    });
}

HRESULT Verify::Run()
{
    if (m_base.GetState() != Ko::JobNotStarted)
        return Vu::SetError(E_FAIL);
    HRESULT result = S_OK;
    if (!ConnectAndStart(result))
        return result;
    Ko::Handle<Ko::Dicom::IDataset> response;
    result = Echo(response.ReleaseAndGetAddressOf());
    if (SUCCEEDED(result))
        WriteResponse(m_base, response.Get(), result);
    if (FAILED(result))
        m_base.MarkFailed();
    m_base.Complete(result);
    return result;
}

// ---- store ----

HRESULT Store::Connect()
{
    ApplyTimeouts(m_base);
    return m_base.Connect(
        [](Ko::Dicom::IAssociationData& request) {
            return Vu::Guarded([&] {
                ProposeStoreStorageSet(request);
                return S_OK;
            });
        },
        ProfileStep(m_base, "Store"));
}

void Store::Failed(Ko::Dicom::IDataset* dataset)
{
    const Ko::Handle<Ko::IError> error = CurrentError();
    m_sinks.Fire([&](Ko::Dicom::Services::IStoreEvents* sink) { sink->OnStoreError(this, dataset, error.Get()); });
}

HRESULT Store::StoreDataset(Ko::Dicom::IDataset* dataset, Ko::Dicom::IDataset** response)
{
    if (!dataset)
        return 1;
    Ko::Dicom::IAssociation* association = m_base.Association();
    if (!association)
        return Vu::SetError(E_NOINTERFACE);
    Ko::Handle<Vu::Dicom::Dataset> ours;
    if (FAILED(Vu::Dicom::Dataset::From(dataset, ours))) {
        Failed(dataset);
        return 1;
    }
    return Vu::Guarded([&]() -> HRESULT {
        const Ko::Handle<Ko::Dicom::IAssociationData> accepted = Response(*association);
        std::string syntax;
        if (!accepted.Get() ||
            FAILED(FindAcceptedContext(*accepted.Get(), MessageText(*ours.Get(), 0x00080016), syntax))) {
            Failed(dataset);
            return 1;
        }
        MessagePtr request = BuildStoreRequest(*ours.Get());
        if (FAILED(ReencodeImage(*ours.Get(), *request.Get(), syntax))) {
            Failed(dataset);
            return 1;
        }
        ko::dicom::element_value value(ko::dicom::value_type::text);
        value.append_text(syntax);
        request->Put(Vu::Dicom::Element::CreateWithValue(0x00020010, ko::dicom::vr::UI, std::move(value)));

        std::uint16_t status = 0xC000;
        MessagePtr answer;
        HRESULT result = SendMessage(*association, *request.Get());
        if (SUCCEEDED(result))
            result = ReceiveExpected(*association, answer, 0x8001, status);
        if (result == S_OK) {
            m_sinks.Fire([&](Ko::Dicom::Services::IStoreEvents* sink) {
                sink->OnStored(this, dataset, static_cast<Ko::Dicom::IDataset*>(answer.Get()));
            });
        } else {
            Failed(dataset);
        }
        if (response && answer.Get())
            *response = Vu::Dicom::HandOut<Ko::Dicom::IDataset>(answer);
        return result;
    });
}

HRESULT Store::Run()
{
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    HRESULT result = S_OK;
    if (!StartOverReader(reader, result))
        return result;
    while (m_base.Running()) {
        Ko::Handle<Ko::Dicom::IDataset> dataset;
        const HRESULT read = reader->Read(dataset.ReleaseAndGetAddressOf());
        if (read == 1) {
            result = S_OK;
            break;
        }
        if (FAILED(read)) {
            result = read;
            break;
        }
        Ko::Handle<Ko::Dicom::IDataset> response;
        result = StoreDataset(dataset.Get(), response.ReleaseAndGetAddressOf());
        if (FAILED(result))
            break;
        WriteResponse(m_base, response.Get(), result);
        if (FAILED(result))
            break;
    }
    if (FAILED(result))
        m_base.MarkFailed();
    m_base.Complete(result);
    return result;
}

}  // namespace Vu::Dicom::Services

namespace {

// The new service as the caller's first reference to it.
template <class Service>
HRESULT MakeService(const Ko::Handle<Ko::Dicom::IAssociation>& over, const Ko::Handle<IUnknown>& server,
                    Ko::Dicom::Services::IService** out)
{
    auto* service = new Service(over, server);
    *out = service;
    return service ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

KO_API HRESULT Ko_CreateDicomService(IUnknown* association, const GUID* kind, Ko::Dicom::Services::IService** out)
{
    if (!association || !kind || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&]() -> HRESULT {
        Ko::Handle<Ko::Dicom::IAssociation> over;
        Ko::Handle<IUnknown> server;
        if (Ko::Handle<Vu::Dicom::Services::Server> definition = Vu::Dicom::Services::Server::From(association);
            definition.Get()) {
            // A definition makes its own association (none for other kinds
            // of endpoint: Connect then fails with E_NOINTERFACE).
            over = definition->CreateAssociation();
            server = association;
        } else {
            Ko::Dicom::IAssociation* found = nullptr;
            const HRESULT asked =
                association->QueryInterface(Ko::Dicom::IAssociation::IID, reinterpret_cast<void**>(&found));
            if (FAILED(asked))
                return asked;
            over = found;
            found->Release();
        }
        if (Ko::SameId(*kind, Ko::Dicom::Services::IVerify::IID))
            return MakeService<Vu::Dicom::Services::Verify>(over, server, out);
        if (Ko::SameId(*kind, Ko::Dicom::Services::IStore::IID))
            return MakeService<Vu::Dicom::Services::Store>(over, server, out);
        if (Ko::SameId(*kind, Ko::Dicom::Services::IStorageCommit::IID))
            return MakeService<Vu::Dicom::Services::StorageCommit>(over, server, out);
        if (Ko::SameId(*kind, Ko::Dicom::Services::IPrint::IID))
            return MakeService<Vu::Dicom::Services::Print>(over, server, out);
        if (Ko::SameId(*kind, Ko::Dicom::Services::IQuery::IID))
            return MakeService<Vu::Dicom::Services::Query>(over, server, out);
        if (Ko::SameId(*kind, Ko::Dicom::Services::IRetrieve::IID))
            return MakeService<Vu::Dicom::Services::Retrieve>(over, server, out);
        return Vu::SetError(E_NOINTERFACE);
    });
}
