// The storage commitment service: for each dataset of its reader one N-ACTION
// request to the peer's well-known commitment instance, then, on the same
// association, the peer's N-EVENT-REPORT with the result, answered and handed
// to the writer whole.
#pragma once

#include "Ko/DicomCommitmentPrint.h"
#include "kocore/object.h"
#include "service_base.h"

namespace Vu::Dicom::Services {

class StorageCommit final : public ServiceObject<StorageCommit, Ko::Dicom::Services::IStorageCommit> {
public:
    // How long the report is awaited when no setting names it.
    static constexpr UINT DefaultReportTimeoutMs = 60000;

    using ServiceObject::ServiceObject;

    HRESULT Connect() override;
    HRESULT Run() override;
    HRESULT RequestCommitment(Ko::Dicom::IDataset* dataset) override;
    HRESULT ReceiveResult(Ko::Dicom::IDataset** out) override;
    HRESULT Advise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Unadvise(IUnknown*) override { return E_NOTIMPL; }

private:
    HRESULT Failed(HRESULT result) noexcept;
};

}  // namespace Vu::Dicom::Services
