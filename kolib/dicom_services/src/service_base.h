// Vu::Dicom::Services::ServiceBase: what every DICOM service job shares - its
// association, server definition, data reader and writer, options and the
// job state word that Cancel and Abort change from any thread. A service
// object contains one and forwards the job operations to it.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>

#include "Ko/DicomServices.h"
#include "Ko/PropertySet.h"
#include "kocore/error.h"
#include "kocore/object.h"

namespace Vu::Dicom::Services {

// Records a failure of the service layer (category 0x20002) with its cause;
// returns E_FAIL.
HRESULT SetServiceError(HRESULT code, Ko::IError* detail = nullptr) noexcept;

class ServiceBase {
public:
    // The identifier of a server definition's interface, answered with the
    // server the service was made from.
    static constexpr GUID ServerInterfaceId = {0xE2EE0A21, 0x1F6B, 0x411E, {0x8A, 0x5D, 0x48, 0xCA, 0x4E, 0x80, 0x8A, 0x57}};

    // Either may be empty; creates the empty options set (throws bad_alloc
    // when it cannot).
    ServiceBase(Ko::Handle<Ko::Dicom::IAssociation> association, Ko::Handle<IUnknown> server);
    ServiceBase(const ServiceBase&) = delete;
    ServiceBase& operator=(const ServiceBase&) = delete;

    // Ko::IJob
    LONG GetState() const noexcept { return m_state.load(); }
    HRESULT Complete(HRESULT hr) noexcept;
    HRESULT Cancel() noexcept { return Stop(Ko::JobCancelled, &Ko::IJob::Cancel); }
    HRESULT Abort() noexcept { return Stop(Ko::JobAborted, &Ko::IJob::Abort); }

    // Ko::Dicom::Services::IService
    HRESULT SetReader(Ko::Dicom::Services::IDataReader* reader) noexcept;
    HRESULT SetWriter(Ko::Dicom::Services::IDataWriter* writer) noexcept;

    // The common frame of Connect: no association gives E_NOINTERFACE; the
    // server's contexts (when a server is set and `addServerContexts` is
    // given), then the service's own, are added to the request; the request
    // is made, 1 recorded as service error 2 and any other failure as 1.
    // `checkAccepted` (optional) then looks at what the peer accepted.
    using RequestStep = std::function<HRESULT(Ko::Dicom::IAssociationData& request)>;
    HRESULT Connect(const RequestStep& addOwnContexts, const RequestStep& addServerContexts = {},
                    const std::function<HRESULT(Ko::Dicom::IAssociationData& response)>& checkAccepted = {});

    // State changes of Run: 0 -> 100; a failing step 100 (or 0) -> 500.
    bool Start() noexcept;
    void MarkFailed() noexcept;
    // True while the job runs (loops test it before each step).
    bool Running() const noexcept { return m_state.load() == Ko::JobRunning; }

    // The base's answers to QueryInterface for the identifiers a service
    // object does not answer itself: association, server, reader, writer
    // and options (a null pointer and 0 for an empty field); anything else
    // records E_INVALIDARG.
    HRESULT QueryInterface(const GUID& iid, void** out) noexcept;

    Ko::Dicom::IAssociation* Association() const noexcept { return m_association.Get(); }
    IUnknown* Server() const noexcept { return m_server.Get(); }
    Ko::Handle<Ko::Dicom::Services::IDataReader> Reader();
    Ko::Handle<Ko::Dicom::Services::IDataWriter> Writer();
    Ko::IPropertySet* Options() const noexcept { return m_options.Get(); }

private:
    HRESULT Stop(LONG target, HRESULT (Ko::IJob::*writerStop)()) noexcept;

    Ko::Handle<Ko::Dicom::IAssociation> m_association;
    Ko::Handle<IUnknown> m_server;
    std::atomic<LONG> m_state{Ko::JobNotStarted};
    // Reader and writer may be read by Cancel on another thread.
    std::mutex m_fieldsLock;
    Ko::Handle<Ko::Dicom::Services::IDataReader> m_reader;
    Ko::Handle<Ko::Dicom::Services::IDataWriter> m_writer;
    Ko::Handle<Ko::IPropertySet> m_options;
};

// Asked for the job or service interface itself, a service answers as its
// base does (refusing): callers reach those through the service's own face.
bool IsBaseInterface(const GUID& iid) noexcept;

// The COM face every service object shares over its ServiceBase: the job and
// reader/writer operations forwarded to it, and the QueryInterface order
// (the service's own interfaces, then the base's). `Impl` is the complete
// service class and `Face` its service interface; Connect, Run, Advise and
// Unadvise differ per service and stay with it.
template <class Impl, class Face>
class ServiceObject : public Ko::Object<Impl, Face, Ko::IEventSource> {
public:
    ServiceObject(Ko::Handle<Ko::Dicom::IAssociation> association, Ko::Handle<IUnknown> server)
        : m_base(std::move(association), std::move(server))
    {
    }

    LONG GetState() override { return m_base.GetState(); }
    HRESULT Complete(HRESULT hr) override { return m_base.Complete(hr); }
    HRESULT Cancel() override { return m_base.Cancel(); }
    HRESULT Abort() override { return m_base.Abort(); }
    HRESULT SetReader(Ko::Dicom::Services::IDataReader* reader) override { return m_base.SetReader(reader); }
    HRESULT SetWriter(Ko::Dicom::Services::IDataWriter* writer) override { return m_base.SetWriter(writer); }

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return Vu::SetError(E_INVALIDARG);
        if (!IsBaseInterface(iid) && this->QueryObject(iid, out, true) == S_OK)
            return S_OK;
        return m_base.QueryInterface(iid, out);
    }

protected:
    // The opening of Run for a service that connects first: a failed Connect
    // marks the job failed and completes it with that failure; a job
    // cancelled or aborted while connecting completes with 1. True when the
    // job now runs (`result` S_OK); otherwise `result` is what Run returns.
    bool ConnectAndStart(HRESULT& result)
    {
        Impl& self = static_cast<Impl&>(*this);
        result = self.Connect();
        if (FAILED(result)) {
            m_base.MarkFailed();
            self.Complete(result);
            return false;
        }
        if (!m_base.Start()) {
            result = self.Complete(1);
            return false;
        }
        result = S_OK;
        return true;
    }

    // ConnectAndStart for a service that runs over its reader's datasets,
    // after checking that the job has not run yet (service error "invalid
    // state") and that it has a reader (E_INVALIDARG).
    bool StartOverReader(Ko::Handle<Ko::Dicom::Services::IDataReader>& reader, HRESULT& result)
    {
        if (m_base.GetState() != Ko::JobNotStarted) {
            result = SetServiceError(Ko::Dicom::Services::ServiceErrorInvalidState);
            return false;
        }
        reader = m_base.Reader();
        if (!reader.Get()) {
            result = Vu::SetError(E_INVALIDARG);
            return false;
        }
        return ConnectAndStart(result);
    }

    ServiceBase m_base;
};

}  // namespace Vu::Dicom::Services
