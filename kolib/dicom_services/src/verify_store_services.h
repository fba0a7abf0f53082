// The verification and storage services: C-ECHO to see that a peer answers,
// and C-STORE of every dataset the reader gives, each encoded in the transfer
// syntax the peer accepted for its class.
#pragma once

#include "Ko/DicomServiceObjects.h"
#include "Ko/Sync.h"
#include "delegate_array.h"
#include "kocore/object.h"
#include "service_base.h"

namespace Vu::Dicom::Services {

// Feeds "ConnectTimeout", "AcseTimeout" and "DimseTimeout" (seconds, from the
// service options or else the server definition) into the association.
void ApplyTimeouts(ServiceBase& base);

class Verify final : public ServiceObject<Verify, Ko::Dicom::Services::IVerify> {
public:
    using ServiceObject::ServiceObject;

    HRESULT Connect() override;
    HRESULT Run() override;
    HRESULT Echo(Ko::Dicom::IDataset** response) override;
    HRESULT Advise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Unadvise(IUnknown*) override { return E_NOTIMPL; }
};

class Store final : public ServiceObject<Store, Ko::Dicom::Services::IStore> {
public:
    using ServiceObject::ServiceObject;

    HRESULT Connect() override;
    HRESULT Run() override;
    HRESULT StoreDataset(Ko::Dicom::IDataset* dataset, Ko::Dicom::IDataset** response) override;
    HRESULT Advise(IUnknown* sink) override { return m_sinks.Advise(sink); }
    HRESULT Unadvise(IUnknown* sink) override { return m_sinks.Unadvise(sink); }

private:
    void Failed(Ko::Dicom::IDataset* dataset);

    Vu::SinkList<Ko::Dicom::Services::IStoreEvents> m_sinks;
};

}  // namespace Vu::Dicom::Services
