/*
 * Holds the state that a service job shares and drives it from Connect to Complete, while Cancel
 * and Abort may come in from another thread. The state word changes by compare-and-swap, so two
 * threads ending the job at once cannot both win: the loser reads the state it found and acts on
 * that. Reader and writer sit behind one mutex and are handed out as counted handles, so calls
 * into them run outside the lock. Failures become the thread's last error, which is why several
 * steps save that error before making further calls.
 */
#include "service_base.h"

#include <new>

#include "kocore/error.h"
#include "service_exchange.h"

namespace Vu::Dicom::Services {

HRESULT SetServiceError(HRESULT code, Ko::IError* detail) noexcept
{
    return Vu::SetErrorEx(code, Ko::ErrorCategoryAssociation, detail);
}

ServiceBase::ServiceBase(Ko::Handle<Ko::Dicom::IAssociation> association, Ko::Handle<IUnknown> server)
    : m_association(std::move(association)), m_server(std::move(server))
{
    Ko::IPropertySet* options = nullptr;
    if (FAILED(Ko_CreatePropertySet(nullptr, &options)) || !options)
        throw std::bad_alloc();
    // The handle takes its own reference, so the one from creation is dropped right after; without
    // that Release the set would leak.
    m_options = options;
    options->Release();
}

Ko::Handle<Ko::Dicom::Services::IDataReader> ServiceBase::Reader()
{
    std::lock_guard<std::mutex> guard(m_fieldsLock);
    return m_reader;
}

Ko::Handle<Ko::Dicom::Services::IDataWriter> ServiceBase::Writer()
{
    std::lock_guard<std::mutex> guard(m_fieldsLock);
    return m_writer;
}

HRESULT ServiceBase::SetReader(Ko::Dicom::Services::IDataReader* reader) noexcept
{
    // Declared outside the locked block so that the last release of the previous reader happens
    // after the mutex is free. A reader whose destruction calls back into this object would
    // otherwise deadlock, since std::mutex is not recursive.
    Ko::Handle<Ko::Dicom::Services::IDataReader> old;
    {
        std::lock_guard<std::mutex> guard(m_fieldsLock);
        old = std::move(m_reader);
        m_reader = reader;
    }
    return S_OK;
}

HRESULT ServiceBase::SetWriter(Ko::Dicom::Services::IDataWriter* writer) noexcept
{
    Ko::Handle<Ko::Dicom::Services::IDataWriter> old;
    {
        std::lock_guard<std::mutex> guard(m_fieldsLock);
        old = std::move(m_writer);
        m_writer = writer;
    }
    return S_OK;
}

bool ServiceBase::Start() noexcept
{
    // The swap fails when Cancel or Abort came before the start, and the false result keeps Run
    // from going on.
    LONG expected = Ko::JobNotStarted;
    return m_state.compare_exchange_strong(expected, Ko::JobRunning);
}

void ServiceBase::MarkFailed() noexcept
{
    LONG expected = Ko::JobRunning;
    // Tries running first, then not started. A job that was cancelled, aborted or completed
    // matches neither and keeps its state.
    if (!m_state.compare_exchange_strong(expected, Ko::JobFailed)) {
        expected = Ko::JobNotStarted;
        m_state.compare_exchange_strong(expected, Ko::JobFailed);
    }
}

HRESULT ServiceBase::Complete(HRESULT hr) noexcept
{
    // The failure that ended the job, to be the caller's last error again.
    Vu::ErrorRecord kept;
    // Abort, ReleaseAssociation and Close below may record errors of their own, so the failure
    // passed in is copied first and put back at the end. With a success code such as 1 nothing is
    // kept, and the cancelled or aborted error recorded below stays the last one.
    Vu::ErrorRecord* record = FAILED(hr) ? Vu::GetErrorRecord() : nullptr;
    if (record)
        kept = *record;
    HRESULT result = S_OK;
    LONG expected = Ko::JobRunning;
    // A job that was still running ends with an orderly release; from any other state the
    // association is aborted.
    if (m_state.compare_exchange_strong(expected, Ko::JobCompleted)) {
        if (m_association.Get())
            m_association->ReleaseAssociation();
    } else {
        // The failed swap above left the real state in `expected`. If this second swap fails too,
        // `expected` is refreshed once more, so a Cancel that slipped in is still reported below
        // as cancelled.
        if (expected == Ko::JobNotStarted && !m_state.compare_exchange_strong(expected, Ko::JobCompleted)) {
            // Cancelled or aborted in between: that state stands.
        }
        if (m_association.Get())
            m_association->Abort();
        if (expected == Ko::JobAborted)
            result = SetServiceError(Ko::Dicom::Services::ServiceErrorCompletedAborted);
        else if (expected == Ko::JobCancelled)
            result = SetServiceError(Ko::Dicom::Services::ServiceErrorCompletedCancelled);
        else
            result = E_FAIL;
    }
    if (const Ko::Handle<Ko::Dicom::Services::IDataWriter> writer = Writer(); writer.Get())
        writer->Close();
    if (record)
        *Vu::GetErrorRecord() = kept;
    return result;
}

HRESULT ServiceBase::Stop(LONG target, HRESULT (Ko::IJob::*writerStop)()) noexcept
{
    LONG expected = Ko::JobRunning;
    // The state changes before the association is aborted, so a loop woken by the broken
    // connection already finds Running() false.
    if (m_state.compare_exchange_strong(expected, target)) {
        if (m_association.Get())
            m_association->Abort();
        if (const Ko::Handle<Ko::Dicom::Services::IDataWriter> writer = Writer(); writer.Get()) {
            Ko::IJob* job = nullptr;
            if (SUCCEEDED(writer->QueryInterface(Ko::IJob::IID, reinterpret_cast<void**>(&job))) && job) {
                (job->*writerStop)();
                job->Release();
            }
        }
        return S_OK;
    }
    // A job still connecting counts as not started, so just its state changes here. Start then
    // fails, and Complete aborts the association.
    if (expected == Ko::JobNotStarted && m_state.compare_exchange_strong(expected, target))
        return S_OK;
    // No change was made: the state found is the return value, 500 for a failed job, for instance.
    return static_cast<HRESULT>(expected);
}

HRESULT ServiceBase::Connect(const RequestStep& addOwnContexts, const RequestStep& addServerContexts,
                             const std::function<HRESULT(Ko::Dicom::IAssociationData&)>& checkAccepted)
{
    if (!m_association.Get())
        return Vu::SetError(E_NOINTERFACE);
    Ko::Dicom::IAssociationData* request = nullptr;
    HRESULT result = m_association->GetRequest(&request);
    if (FAILED(result))
        return result;
    Ko::Handle<Ko::Dicom::IAssociationData> held(request);
    request->Release();
    // Contexts must be in the request before Request() sends it, since the peer answers what was
    // proposed.
    if (m_server.Get() && addServerContexts) {
        result = addServerContexts(*request);
        if (FAILED(result))
            return result;
    }
    if (addOwnContexts) {
        result = addOwnContexts(*request);
        if (FAILED(result))
            return result;
    }
    result = m_association->Request();
    if (result != S_OK) {
        // Taken before SetServiceError, which replaces the last error with one that carries this
        // as its cause.
        const Ko::Handle<Ko::IError> cause = CurrentError();
        SetServiceError(result == 1 ? Ko::Dicom::Services::ServiceErrorRejected : Ko::Dicom::Services::ServiceErrorConnect,
                        cause.Get());
        // A rejection (1), or a handshake that stopped on a success-coded
        // status (a peer asking for a client certificate we do not have),
        // left no association: the job must not go on as though it had one.
        return SUCCEEDED(result) ? E_FAIL : result;
    }
    if (checkAccepted) {
        Ko::Dicom::IAssociationData* response = nullptr;
        result = m_association->GetResponse(&response);
        if (FAILED(result))
            return result;
        Ko::Handle<Ko::Dicom::IAssociationData> answer(response);
        response->Release();
        return checkAccepted(*response);
    }
    return S_OK;
}

HRESULT ServiceBase::QueryInterface(const GUID& iid, void** out) noexcept
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    auto give = [out](IUnknown* object, const GUID& id) -> HRESULT {
        *out = nullptr;
        if (!object)
            return S_OK;
        return object->QueryInterface(id, out);
    };
    if (Ko::SameId(iid, Ko::Dicom::IAssociation::IID))
        return give(m_association.Get(), iid);
    if (Ko::SameId(iid, ServerInterfaceId))
        return give(m_server.Get(), iid);
    // The temporary handle lives until the call returns, so a SetReader on another thread cannot
    // destroy the reader during its QueryInterface.
    if (Ko::SameId(iid, Ko::Dicom::Services::IDataReader::IID))
        return give(Reader().Get(), iid);
    if (Ko::SameId(iid, Ko::Dicom::Services::IDataWriter::IID))
        return give(Writer().Get(), iid);
    if (Ko::SameId(iid, Ko::IPropertySet::IID))
        return give(m_options.Get(), iid);
    return Vu::SetError(E_INVALIDARG);
}

}  // namespace Vu::Dicom::Services
