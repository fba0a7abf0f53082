// The storage commitment service: for each dataset of its reader one N-ACTION
// request to the peer's well-known commitment instance, then, on the same
// association, the peer's N-EVENT-REPORT with the result, answered and handed
// to the writer whole.
#pragma once

#include "Ko/DicomCommitmentPrint.h"
#include "kocore/object.h"
#include "service_base.h"

namespace Vu::Dicom::Services {

class StorageCommit final : public Ko::Object<StorageCommit, Ko::Dicom::Services::IStorageCommit, Ko::IEventSource> {
public:
    // How long the report is awaited when no setting names it.
    static constexpr UINT DefaultReportTimeoutMs = 60000;

    StorageCommit(Ko::Handle<Ko::Dicom::IAssociation> association, Ko::Handle<IUnknown> server)
        : m_base(std::move(association), std::move(server))
    {
    }

    LONG GetState() override { return m_base.GetState(); }
    HRESULT Complete(HRESULT hr) override { return m_base.Complete(hr); }
    HRESULT Cancel() override { return m_base.Cancel(); }
    HRESULT Abort() override { return m_base.Abort(); }
    HRESULT SetReader(Ko::Dicom::Services::IDataReader* reader) override { return m_base.SetReader(reader); }
    HRESULT SetWriter(Ko::Dicom::Services::IDataWriter* writer) override { return m_base.SetWriter(writer); }
    HRESULT Connect() override;
    HRESULT Run() override;
    HRESULT RequestCommitment(Ko::Dicom::IDataset* dataset) override;
    HRESULT ReceiveResult(Ko::Dicom::IDataset** out) override;
    HRESULT Advise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Unadvise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT QueryInterface(const GUID& iid, void** out) override;

private:
    HRESULT Failed(HRESULT result) noexcept;

    ServiceBase m_base;
};

}  // namespace Vu::Dicom::Services
