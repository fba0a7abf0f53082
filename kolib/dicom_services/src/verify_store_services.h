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

class Verify final : public Ko::Object<Verify, Ko::Dicom::Services::IVerify, Ko::IEventSource> {
public:
    Verify(Ko::Handle<Ko::Dicom::IAssociation> association, Ko::Handle<IUnknown> server)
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
    HRESULT Echo(Ko::Dicom::IDataset** response) override;
    HRESULT Advise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Unadvise(IUnknown*) override { return E_NOTIMPL; }
    HRESULT QueryInterface(const GUID& iid, void** out) override;

private:
    ServiceBase m_base;
};

class Store final : public Ko::Object<Store, Ko::Dicom::Services::IStore, Ko::IEventSource> {
public:
    Store(Ko::Handle<Ko::Dicom::IAssociation> association, Ko::Handle<IUnknown> server)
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
    HRESULT StoreDataset(Ko::Dicom::IDataset* dataset, Ko::Dicom::IDataset** response) override;
    HRESULT Advise(IUnknown* sink) override { return m_sinks.Advise(sink); }
    HRESULT Unadvise(IUnknown* sink) override { return m_sinks.Unadvise(sink); }
    HRESULT QueryInterface(const GUID& iid, void** out) override;

private:
    void Failed(Ko::Dicom::IDataset* dataset);

    ServiceBase m_base;
    Vu::SinkList<Ko::Dicom::Services::IStoreEvents> m_sinks;
};

}  // namespace Vu::Dicom::Services
