// The storage commitment service: for each dataset of its reader one N-ACTION
// request to the peer's well-known commitment instance, then the peer's
// N-EVENT-REPORT with the result, answered and handed to the writer whole.
// The report comes on the same association or, when a service provider is
// set, on one the peer opens to the provider's listener; the run thread
// waits for either, and answers the peer's release of its own association
// without ending the job (the next request then associates again).
#pragma once

#include <memory>
#include <mutex>

#include "Ko/DicomCommitmentPrint.h"
#include "Ko/DicomQueryRetrieve.h"
#include "kocore/object.h"
#include "provider_listener.h"
#include "report_listener.h"
#include "service_base.h"

namespace Vu::Dicom::Services {

class StorageCommit final : public ServiceObject<StorageCommit, Ko::Dicom::Services::IStorageCommit> {
public:
    // How long the report is awaited when no setting names it.
    static constexpr UINT DefaultReportTimeoutMs = 60000;

    using ServiceObject::ServiceObject;
    ~StorageCommit() override;

    HRESULT Connect() override;
    HRESULT Run() override;
    HRESULT RequestCommitment(Ko::Dicom::IDataset* dataset) override;
    HRESULT ReceiveResult(Ko::Dicom::IDataset** out) override;
    HRESULT SetServiceProvider(Ko::Dicom::Services::IServiceProvider* provider) override;
    HRESULT Advise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Unadvise(IUnknown*) override { return E_NOTIMPL; }

private:
    HRESULT Failed(HRESULT result) noexcept;
    // The request and the check of the answer, without the job's state.
    HRESULT Associate();
    // Opens the provider's listener once; S_OK without a provider.
    HRESULT Listen();
    // With a listener: the report from either association.
    HRESULT AwaitReport(UINT limit, MessagePtr& report);
    // With a listener, before a request: a release the peer asked for in the
    // meantime is answered, and a closed association is made again; a
    // message that came unasked is kept for the request's answer.
    HRESULT ReadyOwnAssociation();
    // Stops the listener, letting a report association end with the peer's
    // release for a while.
    void StopListening(bool completed) noexcept;

    std::mutex m_providerLock;
    Ko::Handle<Ko::Dicom::Services::IServiceProvider> m_provider;
    WorkGroup m_work;
    std::unique_ptr<ReportMailbox> m_mailbox;
    std::unique_ptr<ReportListener> m_listener;
    MessagePtr m_early;
};

}  // namespace Vu::Dicom::Services
