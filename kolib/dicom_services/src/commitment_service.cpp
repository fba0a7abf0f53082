#include "commitment_service.h"

#include <stdexcept>

#include "kocore/error.h"
#include "kodicom/dataset.h"
#include "service_exchange.h"
#include "service_messages.h"
#include "service_models.h"
#include "verify_store_services.h"

namespace Vu::Dicom::Services {

namespace {

constexpr const char* kCommitmentClass = "1.2.840.10008.1.20.1";
constexpr const char* kCommitmentInstance = "1.2.840.10008.1.20.1.1";
constexpr HRESULT kTimedOut = static_cast<HRESULT>(0x8007274C);  // WSAETIMEDOUT

// The report did not come within the time limit: the job's error says so,
// with the time-out of the association as its cause.
HRESULT ResultNotReceived()
{
    const Ko::Handle<Ko::IError> cause = CurrentError();
    const HRESULT result = SetServiceError(Ko::Dicom::Services::ServiceErrorProtocol, cause.Get());
    if (Vu::ErrorRecord* record = Vu::GetErrorRecord())
        record->exception = std::make_exception_ptr(std::runtime_error("result not received"));
    return result;
}

}  // namespace

HRESULT StorageCommit::Failed(HRESULT result) noexcept
{
    m_base.MarkFailed();
    return result;
}

HRESULT StorageCommit::Connect()
{
    if (!m_base.Association())
        return Vu::SetError(E_NOINTERFACE);
    ApplyTimeouts(m_base);
    const HRESULT result = m_base.Connect(
        [](Ko::Dicom::IAssociationData& request) {
            return Vu::Guarded([&] {
                ProposeCommitment(request);
                return S_OK;
            });
        },
        {},
        [](Ko::Dicom::IAssociationData& response) {
        std::string syntax;
        return FindAcceptedContext(response, kCommitmentClass, syntax);
    });
    // A job cancelled or aborted before it ran keeps that state: Start
    // moves only a job that has not started.
    if (FAILED(result))
        return Failed(result);
    if (!m_base.Start())
        return SetServiceError(Ko::Dicom::Services::ServiceErrorInvalidState);
    return S_OK;
}

HRESULT StorageCommit::RequestCommitment(Ko::Dicom::IDataset* dataset)
{
    Ko::Dicom::IAssociation* association = nullptr;
    Ko::Handle<Vu::Dicom::Dataset> information;
    if (const HRESULT checked = RequestInput(m_base, dataset, association, information); FAILED(checked))
        return checked;
    const HRESULT result = Vu::Guarded([&]() -> HRESULT {
        MessagePtr request = BuildNActionRequest(kCommitmentClass, kCommitmentInstance, information.Get());
        HRESULT sent = SendMessage(*association, *request.Get());
        if (FAILED(sent))
            return sent;
        MessagePtr answer;
        std::uint16_t status = 0;
        const HRESULT checked = ReceiveExpected(*association, answer, 0x8130, status);
        return checked == 1 ? E_FAIL : checked;
    });
    return FAILED(result) ? Failed(result) : result;
}

HRESULT StorageCommit::ReceiveResult(Ko::Dicom::IDataset** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    Ko::Dicom::IAssociation* association = m_base.Association();
    if (!association)
        return Vu::SetError(E_NOINTERFACE);
    // The report has its own time limit; the DIMSE limit returns after it.
    Ko::Handle<Ko::Dicom::IAssociationTimeouts> timeouts;
    association->QueryInterface(Ko::Dicom::IAssociationTimeouts::IID,
                                reinterpret_cast<void**>(timeouts.ReleaseAndGetAddressOf()));
    UINT limits[3] = {0, 0, 0};
    if (timeouts.Get()) {
        timeouts->GetTimeouts(&limits[0], &limits[1], &limits[2]);
        UINT report = DefaultReportTimeoutMs;
        TimeoutSetting(m_base, "ReportTimeout", report);
        timeouts->SetTimeouts(limits[0], limits[1], report);
    }
    MessagePtr event;
    std::uint16_t status = 0;
    HRESULT result = Vu::Guarded([&] { return ReceiveExpected(*association, event, 0x0100, status); });
    if (timeouts.Get())
        timeouts->SetTimeouts(limits[0], limits[1], limits[2]);
    if (result == kTimedOut)
        return Failed(ResultNotReceived());
    if (result != S_OK)
        return Failed(FAILED(result) ? result : E_FAIL);
    result = Vu::Guarded([&]() -> HRESULT {
        MessagePtr response = BuildResponseFor(*event.Get());
        return association->Send(static_cast<Ko::Dicom::IDataset*>(response.Get()));
    });
    if (FAILED(result))
        return Failed(result);
    *out = Vu::Dicom::HandOut<Ko::Dicom::IDataset>(event);
    return S_OK;
}

HRESULT StorageCommit::Run()
{
    const Ko::Handle<Ko::Dicom::Services::IDataReader> reader = m_base.Reader();
    if (!reader.Get())
        return Vu::SetError(E_INVALIDARG);
    if (m_base.GetState() != Ko::JobNotStarted)
        return SetServiceError(Ko::Dicom::Services::ServiceErrorInvalidState);
    HRESULT result = Connect();
    while (result == S_OK && m_base.Running()) {
        Ko::Handle<Ko::Dicom::IDataset> dataset;
        const HRESULT read = reader->Read(dataset.ReleaseAndGetAddressOf());
        if (read == 1)
            break;
        if (FAILED(read)) {
            result = read;
            break;
        }
        result = RequestCommitment(dataset.Get());
        if (result != S_OK)
            break;
        Ko::Handle<Ko::Dicom::IDataset> report;
        result = ReceiveResult(report.ReleaseAndGetAddressOf());
        if (result != S_OK)
            break;
        if (const Ko::Handle<Ko::Dicom::Services::IDataWriter> writer = m_base.Writer(); writer.Get())
            result = writer->Write(report.Get());
    }
    // A report the writer could not keep is lost: the job failed.
    if (FAILED(result))
        m_base.MarkFailed();
    m_base.Complete(result);
    return result;
}

}  // namespace Vu::Dicom::Services
