// Carries the shared library's association, socket and service events from
// the thread that runs a job to the window that shows them: a sink registered
// with the library turns each event into one event message whose WPARAM is
// the event's code and whose LPARAM is a reference-counted object holding
// the event's arguments; on the window's thread an unpacker takes them out,
// calls the handler's operation and releases the object.
#pragma once

#include "Ko/DicomAssociation.h"
#include "Ko/DicomQueryRetrieve.h"
#include "Ko/DicomServiceObjects.h"
#include "Ko/DicomServices.h"
#include "Ko/Handle.h"
#include "Ko/Socket.h"
#include "platform/win_messages.h"

namespace Ko::Dicom {

// The event message (WM_USER + 100) and its codes.
constexpr UINT EventMessage = 0x0400 + 100;
enum EventCode : UINT {
    EventAccepting = 0,
    EventConnected = 1,
    EventTlsHandshakeCompleted = 2,
    EventBytesSent = 3,
    EventBytesReceived = 4,
    EventTlsShutdownCompleted = 5,
    EventClosed = 6,
    EventAssociateSent = 7,
    EventAssociateReceived = 8,
    EventMessageSent = 9,
    EventMessageReceived = 10,
    EventReleaseSent = 11,
    EventReleaseReceived = 12,
    EventAborted = 13,
    EventAssociationError = 14,
    EventRead = 32,
    EventReadError = 64,
    EventWritten = 96,
    EventWriteError = 128,
    EventStored = 160,
    EventStoreError = 192,
    EventMatch = 224,
    EventQueryError = 256,
    EventRetrieved = 288,
    EventRetrieveError = 320,
    EventComplete = 321,
};

// The window side of association and socket events; every operation does
// nothing unless overridden. Arguments may be null when the event's object
// did not carry them.
class AssociationEventsHandler {
public:
    virtual ~AssociationEventsHandler() = default;
    virtual void OnAccepting(Net::ISocket* socket);
    virtual void OnConnected(IAssociation* association);
    virtual void OnTlsHandshakeCompleted(IAssociation* association);
    // Only the length travels; the bytes are not the ones sent or received.
    virtual void OnBytesSent(IAssociation* association, const void* data, UINT size);
    virtual void OnBytesReceived(IAssociation* association, const void* data, UINT size);
    virtual void OnTlsShutdownCompleted(IAssociation* association);
    virtual void OnClosed(IAssociation* association);
    virtual void OnAssociateSent(IAssociation* association, IAssociationData* data);
    virtual void OnAssociateReceived(IAssociation* association, IAssociationData* data);
    virtual void OnMessageSent(IAssociation* association, IDataset* message, BYTE contextId);
    virtual void OnMessageReceived(IAssociation* association, IDataset* message, BYTE contextId);
    virtual void OnReleaseSent(IAssociation* association);
    virtual void OnReleaseReceived(IAssociation* association);
    virtual void OnAborted(IAssociation* association, BYTE source, BYTE reason);
    virtual void OnError(IAssociation* association, IError* error);
};

// The window side of service events and of a job's end.
class ServiceEventsHandler {
public:
    virtual ~ServiceEventsHandler() = default;
    virtual void OnRead(Services::IDataReader* reader, IDataset* dataset);
    virtual void OnRetrieveError(Services::IRetrieve* retrieve, IDataset* message, IError* error);
    virtual void OnQueryError(Services::IQuery* query, IDataset* response, IError* error);
    virtual void OnStoreError(Services::IStore* store, IDataset* dataset, IError* error);
    virtual void OnWriteError(Services::IDataWriter* writer, IDataset* dataset, IError* error);
    virtual void OnReadError(Services::IDataReader* reader, IUnknown* source, IError* error);
    virtual void OnWritten(Services::IDataWriter* writer, IDataset* dataset);
    virtual void OnStored(Services::IStore* store, IDataset* dataset, IDataset* response);
    virtual void OnMatch(Services::IQuery* query, IDataset* response);
    virtual void OnRetrieved(Services::IRetrieve* retrieve, IDataset* datasetOrMessage);
    // The job has ended; the error is null on success.
    virtual void OnComplete(Services::IService* service, IError* error);
};

namespace Impl {

// Library side: each operation builds the object of its code and sends the
// event message to the window. Called on any thread, by several at once.
class AssociationEventsHWNDAdaptor : public AssociationEventsHandler {
public:
    AssociationEventsHWNDAdaptor(HWND window, UINT message) : m_window(window), m_message(message) {}
    void OnAccepting(Net::ISocket* socket) override;
    void OnConnected(IAssociation* association) override;
    void OnTlsHandshakeCompleted(IAssociation* association) override;
    void OnBytesSent(IAssociation* association, const void* data, UINT size) override;
    void OnBytesReceived(IAssociation* association, const void* data, UINT size) override;
    void OnTlsShutdownCompleted(IAssociation* association) override;
    void OnClosed(IAssociation* association) override;
    void OnAssociateSent(IAssociation* association, IAssociationData* data) override;
    void OnAssociateReceived(IAssociation* association, IAssociationData* data) override;
    void OnMessageSent(IAssociation* association, IDataset* message, BYTE contextId) override;
    void OnMessageReceived(IAssociation* association, IDataset* message, BYTE contextId) override;
    void OnReleaseSent(IAssociation* association) override;
    void OnReleaseReceived(IAssociation* association) override;
    void OnAborted(IAssociation* association, BYTE source, BYTE reason) override;
    void OnError(IAssociation* association, IError* error) override;

private:
    void Send(UINT code, IUnknown* object) const;
    HWND m_window;
    UINT m_message;
};

// Library side of service events; OnComplete keeps the empty base (the job's
// end is sent by the communication window itself).
class ServiceEventsHWNDAdapter : public ServiceEventsHandler {
public:
    ServiceEventsHWNDAdapter(HWND window, UINT message) : m_window(window), m_message(message) {}
    void OnRead(Services::IDataReader* reader, IDataset* dataset) override;
    void OnRetrieveError(Services::IRetrieve* retrieve, IDataset* message, IError* error) override;
    void OnQueryError(Services::IQuery* query, IDataset* response, IError* error) override;
    void OnStoreError(Services::IStore* store, IDataset* dataset, IError* error) override;
    void OnWriteError(Services::IDataWriter* writer, IDataset* dataset, IError* error) override;
    void OnReadError(Services::IDataReader* reader, IUnknown* source, IError* error) override;
    void OnWritten(Services::IDataWriter* writer, IDataset* dataset) override;
    void OnStored(Services::IStore* store, IDataset* dataset, IDataset* response) override;
    void OnMatch(Services::IQuery* query, IDataset* response) override;
    void OnRetrieved(Services::IRetrieve* retrieve, IDataset* datasetOrMessage) override;

private:
    void Send(UINT code, IUnknown* object) const;
    HWND m_window;
    UINT m_message;
};

// The argument object of association events (any field may be empty).
struct AssociationArgs {
    Handle<IAssociation> association;
    Handle<IBuffer> buffer;
    Handle<IAssociationData> associationData;
    Handle<IDataset> dataset;
    Handle<IError> error;
    Handle<IVariant> variant;
};

// The argument object of service events and of a job's end.
struct ServiceArgs {
    Handle<Services::IDataReader> reader;
    Handle<Services::IDataWriter> writer;
    Handle<Services::IStore> store;
    Handle<Services::IQuery> query;
    Handle<Services::IRetrieve> retrieve;
    Handle<Services::IService> service;
    Handle<IDataset> dataset;
    Handle<IError> error;
    Handle<IVariant> variant;
};

// New argument objects (one reference, the caller's), answering IUnknown and
// the interfaces of their fields: an association bundle answers a field's
// identifier with success even when the field is empty (null out), a service
// bundle only when it is set.
IUnknown* PackageAssociationArgs(AssociationArgs args);
IUnknown* PackageServiceArgs(ServiceArgs args);

}  // namespace Impl

// The sink of an association (its Ko::Net::ISocketEvents and
// IAssociationEvents), sending to the window with the message number.
Handle<IAssociationEvents> CreateAssociationEventsSink(HWND window, UINT message);
// The sink of a service (IDataReaderEvents, IDataWriterEvents, IStoreEvents,
// IQueryEvents, IRetrieveEvents), as its IUnknown.
Handle<IUnknown> CreateServiceEventsSink(HWND window, UINT message);

// On the window's thread: takes the event's arguments out of the object,
// calls the handler's operation and releases the object once. False, with
// nothing called or released, for a null object; the association unpacker
// is also false for a code above 14 (the object untouched), the service
// unpacker releases the object of any code and calls nothing for a code it
// does not know.
bool UnpackAssociationEvent(UINT code, IUnknown* object, AssociationEventsHandler& handler);
bool UnpackServiceEvent(UINT code, IUnknown* object, ServiceEventsHandler& handler);

}  // namespace Ko::Dicom
