/*
 * Carries association and service events to a window as messages and turns them back into handler
 * calls on the receiving side. The sink objects take the library's callbacks and pass them to the
 * HWND adaptors, which send the event code with one counted object. An event that consists of a
 * single interface sends that interface itself; one with more values sends a package that is asked
 * for each value by interface identifier. The Unpack functions take the object apart, call the
 * matching handler operation and release the reference that travelled with the message. Both sides
 * must therefore agree, code by code, on which field or variant element holds which value.
 */
#include "dicom_client/event_marshalling.h"

#include <new>
#include <utility>

#include "Ko/Buffer.h"
#include "Ko/Error.h"
#include "Ko/Object.h"
#include "Ko/Variant.h"
#include "dicom_client/object_block.h"
#include "platform/ui/posted_messages.h"

namespace Ko::Dicom {

// The handlers' empty operations.
void AssociationEventsHandler::OnAccepting(Net::ISocket*) {}
void AssociationEventsHandler::OnConnected(IAssociation*) {}
void AssociationEventsHandler::OnTlsHandshakeCompleted(IAssociation*) {}
void AssociationEventsHandler::OnBytesSent(IAssociation*, const void*, UINT) {}
void AssociationEventsHandler::OnBytesReceived(IAssociation*, const void*, UINT) {}
void AssociationEventsHandler::OnTlsShutdownCompleted(IAssociation*) {}
void AssociationEventsHandler::OnClosed(IAssociation*) {}
void AssociationEventsHandler::OnAssociateSent(IAssociation*, IAssociationData*) {}
void AssociationEventsHandler::OnAssociateReceived(IAssociation*, IAssociationData*) {}
void AssociationEventsHandler::OnMessageSent(IAssociation*, IDataset*, BYTE) {}
void AssociationEventsHandler::OnMessageReceived(IAssociation*, IDataset*, BYTE) {}
void AssociationEventsHandler::OnReleaseSent(IAssociation*) {}
void AssociationEventsHandler::OnReleaseReceived(IAssociation*) {}
void AssociationEventsHandler::OnAborted(IAssociation*, BYTE, BYTE) {}
void AssociationEventsHandler::OnError(IAssociation*, IError*) {}

// Doing nothing is a complete answer to an event: the unpacker releases the message's object after
// the call whatever the handler did.
void ServiceEventsHandler::OnRead(Services::IDataReader*, IDataset*) {}
void ServiceEventsHandler::OnRetrieveError(Services::IRetrieve*, IDataset*, IError*) {}
void ServiceEventsHandler::OnQueryError(Services::IQuery*, IDataset*, IError*) {}
void ServiceEventsHandler::OnStoreError(Services::IStore*, IDataset*, IError*) {}
void ServiceEventsHandler::OnWriteError(Services::IDataWriter*, IDataset*, IError*) {}
void ServiceEventsHandler::OnReadError(Services::IDataReader*, IUnknown*, IError*) {}
void ServiceEventsHandler::OnWritten(Services::IDataWriter*, IDataset*) {}
void ServiceEventsHandler::OnStored(Services::IStore*, IDataset*, IDataset*) {}
void ServiceEventsHandler::OnMatch(Services::IQuery*, IDataset*) {}
void ServiceEventsHandler::OnRetrieved(Services::IRetrieve*, IDataset*) {}
void ServiceEventsHandler::OnComplete(Services::IService*, IError*) {}

namespace Impl {
namespace {

// Asks the object for T into a new handle, empty when it does not answer.
template <class T>
Handle<T> Query(IUnknown* object, const GUID& iid = T::IID)
{
    // The result code is dropped on purpose: the handle tells the outcome, since a package may
    // succeed with a null pointer. A null object gives an empty handle, so callers need no test of
    // their own.
    Handle<T> held;
    if (object)
        object->QueryInterface(iid, reinterpret_cast<void**>(held.ReleaseAndGetAddressOf()));
    return held;
}

// Hands the field out with a reference added when it is set.
template <class T>
void HandOut(const Handle<T>& field, void** out)
{
    *out = field.Get();
    if (field.Get())
        field->AddRef();
}

// Bundles an association event's values behind one IUnknown, because a message has room for one
// pointer. The interface identifier serves as the field's name, so no two fields may share an
// interface type; a second value of the same type has to travel inside the variant.
class PackagedAssociationArgs final : public ObjectBlock<PackagedAssociationArgs, IUnknown> {
public:
    // The arguments are moved in, and their handles keep every value alive until the package's
    // last reference goes.
    explicit PackagedAssociationArgs(AssociationArgs args) : m_args(std::move(args)) {}

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (out) {
            // Every field's identifier succeeds, also for an empty field.
            if (SameId(iid, IAssociation::IID))
                return HandOut(m_args.association, out), S_OK;
            if (SameId(iid, IBuffer::IID))
                return HandOut(m_args.buffer, out), S_OK;
            if (SameId(iid, IAssociationData::IID))
                return HandOut(m_args.associationData, out), S_OK;
            if (SameId(iid, IDataset::IID))
                return HandOut(m_args.dataset, out), S_OK;
            if (SameId(iid, IError::IID))
                return HandOut(m_args.error, out), S_OK;
            if (SameId(iid, IVariant::IID))
                return HandOut(m_args.variant, out), S_OK;
        }
        // Identifiers that name no field, and a null out, are left to the base block.
        return ObjectBlock::QueryInterface(iid, out);
    }

private:
    AssociationArgs m_args;
};

// The same bundling for service events, where the sender's field also tells which kind of service
// raised the event. Unlike the association package, it answers for a field only when the field is
// set.
class PackagedServiceArgs final : public ObjectBlock<PackagedServiceArgs, IUnknown> {
public:
    explicit PackagedServiceArgs(ServiceArgs args) : m_args(std::move(args)) {}

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (out) {
            // Only a set field answers; an empty one falls through.
            const auto answer = [&](const GUID& fieldId, const auto& field) {
                if (!SameId(iid, fieldId) || !field.Get())
                    return false;
                HandOut(field, out);
                return true;
            };
            // The chain stops at the first field that answers, so exactly one reference is added
            // for the caller.
            if (answer(Services::IDataReader::IID, m_args.reader) ||
                answer(Services::IDataWriter::IID, m_args.writer) || answer(Services::IStore::IID, m_args.store) ||
                answer(Services::IQuery::IID, m_args.query) || answer(Services::IRetrieve::IID, m_args.retrieve) ||
                answer(Services::IService::IID, m_args.service) || answer(IDataset::IID, m_args.dataset) ||
                answer(IError::IID, m_args.error) || answer(IVariant::IID, m_args.variant))
                return S_OK;
        }
        // An empty field ends up here too, so asking for the error of an event without one gets
        // the base block's answer.
        return ObjectBlock::QueryInterface(iid, out);
    }

private:
    ServiceArgs m_args;
};

// Sends the object (whose one reference travels with the message) to the
// window; released here when the message cannot be sent, and by the release
// action when a queued message is never handled.
void SendEvent(HWND window, UINT message, UINT code, IUnknown* object)
{
    // The lambda holds a plain pointer, not a handle: the reference is owned by the message and
    // must be dropped exactly once, by the unpacker, by this action or by the failure branch
    // below. A null object is sent as well; the unpackers answer it with false.
    const BOOL sent = qm::platform::ui::SendNotifyMessageOwned(window, message, code,
                                                              reinterpret_cast<LPARAM>(object), [object] {
                                                                  if (object)
                                                                      object->Release();
                                                              });
    if (!sent && object)
        object->Release();
}

// The interface itself, with the message's reference.
IUnknown* Itself(IUnknown* object)
{
    if (object)
        object->AddRef();
    return object;
}

// Creation failure shows only as an empty handle, which is why each caller tests it before setting
// a value.
Handle<IVariant> NewVariant(UINT type)
{
    Handle<IVariant> variant;
    Ko_CreateVariant(type, variant.ReleaseAndGetAddressOf());
    return variant;
}

Handle<IVariant> UInt8Variant(BYTE value)
{
    Handle<IVariant> variant = NewVariant(VariantTypeUInt8);
    if (variant.Get())
        variant->SetUInt8(value);
    return variant;
}

// A vector variant of the two values.
Handle<IVariant> PairVariant(Variant first, Variant second)
{
    // When the vector cannot be made or sized the event is still sent; the reader then finds no
    // elements and falls back to 0 or an empty dataset.
    Handle<IVariant> variant = NewVariant(VariantTypeVector);
    if (variant.Get() && SUCCEEDED(variant->ResizeVector(2))) {
        // Positions are the only labels the two values have, so the unpacker must read them back
        // in the same order.
        variant->SetAt(0, &first);
        variant->SetAt(1, &second);
    }
    return variant;
}

Variant UInt8Value(BYTE value)
{
    Variant v;
    Ko_InitVariantFromUInt8(&v, value);
    return v;
}

Variant UnknownValue(IUnknown* value)
{
    Variant v;
    Ko_InitVariantFromUnknown(&v, value);
    return v;
}

// A heap buffer of the event's length; the bytes are not copied.
Handle<IBuffer> LengthBuffer(UINT size)
{
    Handle<IBuffer> buffer;
    // Only the length survives the trip: 1460 bytes sent arrive as a buffer whose GetSize is 1460,
    // while its contents are not the event's bytes. A handler must not read data from it.
    Ko_AllocBuffer(nullptr, size, buffer.ReleaseAndGetAddressOf());
    return buffer;
}

}  // namespace

IUnknown* PackageAssociationArgs(AssociationArgs args)
{
    // The local handle drops its own reference on return, so the one added by Itself is what the
    // caller owns. If the package cannot be made, the result is null.
    Handle<IUnknown> object = PackagedAssociationArgs::Create(std::move(args));
    return Itself(object.Get());
}

IUnknown* PackageServiceArgs(ServiceArgs args)
{
    // Ownership is as for the association package: the caller gets one reference, to be released
    // by whoever handles the message.
    Handle<IUnknown> object = PackagedServiceArgs::Create(std::move(args));
    return Itself(object.Get());
}

void AssociationEventsHWNDAdaptor::Send(UINT code, IUnknown* object) const
{
    // The event code goes in as the message's WPARAM and the object as its LPARAM; SendEvent takes
    // over the object's reference, so callers must not release it.
    SendEvent(m_window, m_message, code, object);
}

// Accepting is the one association event that carries a socket instead of an association, and the
// unpacker treats its code apart for that reason.
void AssociationEventsHWNDAdaptor::OnAccepting(Net::ISocket* socket) { Send(EventAccepting, Itself(socket)); }
void AssociationEventsHWNDAdaptor::OnConnected(IAssociation* association)
{
    // With nothing but the association to tell, no package is needed: the unpacker asks the object
    // for IAssociation, and the association answers that itself just as a package would.
    Send(EventConnected, Itself(association));
}
void AssociationEventsHWNDAdaptor::OnTlsHandshakeCompleted(IAssociation* association)
{
    Send(EventTlsHandshakeCompleted, Itself(association));
}
void AssociationEventsHWNDAdaptor::OnBytesSent(IAssociation* association, const void*, UINT size)
{
    // The braces fill the fields by position: association, buffer, association data, dataset,
    // error, variant. Moving a value to another place makes it answer to another identifier or
    // fail to compile.
    Send(EventBytesSent, PackageAssociationArgs({association, LengthBuffer(size), {}, {}, {}, {}}));
}
void AssociationEventsHWNDAdaptor::OnBytesReceived(IAssociation* association, const void*, UINT size)
{
    Send(EventBytesReceived, PackageAssociationArgs({association, LengthBuffer(size), {}, {}, {}, {}}));
}
void AssociationEventsHWNDAdaptor::OnTlsShutdownCompleted(IAssociation* association)
{
    Send(EventTlsShutdownCompleted, Itself(association));
}
void AssociationEventsHWNDAdaptor::OnClosed(IAssociation* association) { Send(EventClosed, Itself(association)); }
void AssociationEventsHWNDAdaptor::OnAssociateSent(IAssociation* association, IAssociationData* data)
{
    // The association data is in third place, where the unpacker finds it by IAssociationData.
    Send(EventAssociateSent, PackageAssociationArgs({association, {}, data, {}, {}, {}}));
}
void AssociationEventsHWNDAdaptor::OnAssociateReceived(IAssociation* association, IAssociationData* data)
{
    Send(EventAssociateReceived, PackageAssociationArgs({association, {}, data, {}, {}, {}}));
}
void AssociationEventsHWNDAdaptor::OnMessageSent(IAssociation* association, IDataset* message, BYTE contextId)
{
    // The context number is not an interface, so it travels boxed in a UInt8 variant; if that
    // cannot be made, the handler is given 0.
    Send(EventMessageSent, PackageAssociationArgs({association, {}, {}, message, {}, UInt8Variant(contextId)}));
}
void AssociationEventsHWNDAdaptor::OnMessageReceived(IAssociation* association, IDataset* message, BYTE contextId)
{
    Send(EventMessageReceived, PackageAssociationArgs({association, {}, {}, message, {}, UInt8Variant(contextId)}));
}
void AssociationEventsHWNDAdaptor::OnReleaseSent(IAssociation* association)
{
    Send(EventReleaseSent, Itself(association));
}
void AssociationEventsHWNDAdaptor::OnReleaseReceived(IAssociation* association)
{
    Send(EventReleaseReceived, Itself(association));
}
void AssociationEventsHWNDAdaptor::OnAborted(IAssociation* association, BYTE source, BYTE reason)
{
    // Source and reason share the single variant field as a vector, source first. An abort with
    // source 2 and reason 1 travels as the pair 2, 1 and is read back from index 0 and index 1.
    Send(EventAborted, PackageAssociationArgs(
                           {association, {}, {}, {}, {}, PairVariant(UInt8Value(source), UInt8Value(reason))}));
}
void AssociationEventsHWNDAdaptor::OnError(IAssociation* association, IError* error)
{
    // The error fills the fifth place; the variant stays empty.
    Send(EventAssociationError, PackageAssociationArgs({association, {}, {}, {}, error, {}}));
}

void ServiceEventsHWNDAdapter::Send(UINT code, IUnknown* object) const
{
    // Takes over the object's reference in the same way as the association adaptor's Send.
    SendEvent(m_window, m_message, code, object);
}

namespace {
// This and the next four helpers set the one sender field by name and leave the others empty. An
// empty field does not answer in the package, so the receiver can find only the kind of service
// that raised the event.
ServiceArgs ReaderArgs(Services::IDataReader* reader)
{
    ServiceArgs args;
    args.reader = reader;
    return args;
}
ServiceArgs WriterArgs(Services::IDataWriter* writer)
{
    ServiceArgs args;
    args.writer = writer;
    return args;
}
ServiceArgs StoreArgs(Services::IStore* store)
{
    ServiceArgs args;
    args.store = store;
    return args;
}
ServiceArgs QueryArgs(Services::IQuery* query)
{
    ServiceArgs args;
    args.query = query;
    return args;
}
ServiceArgs RetrieveArgs(Services::IRetrieve* retrieve)
{
    ServiceArgs args;
    args.retrieve = retrieve;
    return args;
}
// Fills in the values that service events share. All three are assigned, so anything already in
// them is replaced, by null where an argument is left out.
ServiceArgs With(ServiceArgs args, IDataset* dataset, IError* error = nullptr, Handle<IVariant> variant = {})
{
    args.dataset = dataset;
    args.error = error;
    args.variant = std::move(variant);
    return args;
}
}  // namespace

void ServiceEventsHWNDAdapter::OnRead(Services::IDataReader* reader, IDataset* dataset)
{
    Send(EventRead, PackageServiceArgs(With(ReaderArgs(reader), dataset)));
}
void ServiceEventsHWNDAdapter::OnReadError(Services::IDataReader* reader, IUnknown* source, IError* error)
{
    // The source is known only as IUnknown, an identifier that does not single out a field, so it
    // is wrapped in a variant and unwrapped again by the unpacker.
    Handle<IVariant> variant = NewVariant(VariantTypeUnknown);
    if (variant.Get())
        variant->SetUnknown(source);
    // The dataset stays null here: a failed read has a source and an error, but no dataset to
    // show.
    Send(EventReadError, PackageServiceArgs(With(ReaderArgs(reader), nullptr, error, std::move(variant))));
}
void ServiceEventsHWNDAdapter::OnWritten(Services::IDataWriter* writer, IDataset* dataset)
{
    Send(EventWritten, PackageServiceArgs(With(WriterArgs(writer), dataset)));
}
void ServiceEventsHWNDAdapter::OnWriteError(Services::IDataWriter* writer, IDataset* dataset, IError* error)
{
    Send(EventWriteError, PackageServiceArgs(With(WriterArgs(writer), dataset, error)));
}
void ServiceEventsHWNDAdapter::OnStored(Services::IStore* store, IDataset* dataset, IDataset* response)
{
    // There are two datasets, and the package can answer IDataset with only one, so both go into
    // the variant: the stored dataset at index 0, the response at index 1. The dataset field is
    // left empty.
    Send(EventStored, PackageServiceArgs(With(StoreArgs(store), nullptr, nullptr,
                                              PairVariant(UnknownValue(dataset), UnknownValue(response)))));
}
void ServiceEventsHWNDAdapter::OnStoreError(Services::IStore* store, IDataset* dataset, IError* error)
{
    // With just one dataset to tell, the ordinary dataset and error fields are enough, unlike in
    // OnStored.
    Send(EventStoreError, PackageServiceArgs(With(StoreArgs(store), dataset, error)));
}
void ServiceEventsHWNDAdapter::OnMatch(Services::IQuery* query, IDataset* response)
{
    // The response takes the dataset field, which is where the unpacker looks for a match.
    Send(EventMatch, PackageServiceArgs(With(QueryArgs(query), response)));
}
void ServiceEventsHWNDAdapter::OnQueryError(Services::IQuery* query, IDataset* response, IError* error)
{
    Send(EventQueryError, PackageServiceArgs(With(QueryArgs(query), response, error)));
}
void ServiceEventsHWNDAdapter::OnRetrieved(Services::IRetrieve* retrieve, IDataset* datasetOrMessage)
{
    // The dataset field carries either kind of object, and nothing in the message tells the
    // handler which one it got.
    Send(EventRetrieved, PackageServiceArgs(With(RetrieveArgs(retrieve), datasetOrMessage)));
}
void ServiceEventsHWNDAdapter::OnRetrieveError(Services::IRetrieve* retrieve, IDataset* message, IError* error)
{
    Send(EventRetrieveError, PackageServiceArgs(With(RetrieveArgs(retrieve), message, error)));
}

namespace {

// A library object with several faces; the first is its IUnknown.
template <class Derived>
struct BlockCounts {
    // Counting goes through the whole object and not through the face that was called, so all
    // faces share one count.
    static ULONG AddRefBlock(Derived* self) { return static_cast<ULONG>(Ko_AddRef(self)); }
    static ULONG ReleaseBlock(Derived* self)
    {
        // The count is kept in a local because the object is gone by the time it is returned. The
        // object was built by placement new in a block of the library, so it is destroyed by hand
        // and its block given back, in that order; a plain delete would not match the allocation.
        const LONG left = Ko_Release(self);
        if (left == 0) {
            self->~Derived();
            Ko_FreeObject(self);
        }
        return static_cast<ULONG>(left);
    }
};

// The sink given to an association. It listens both as a socket and as an association, since
// connection and byte events come through the first interface and protocol events through the
// second, and sends them all to one window through m_adaptor.
class BasicAssociationEventsAdapater final : public Net::ISocketEvents, public IAssociationEvents {
public:
    BasicAssociationEventsAdapater(HWND window, UINT message) : m_adaptor(window, message) {}
    virtual ~BasicAssociationEventsAdapater() = default;

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return Ko_SetError(E_INVALIDARG, nullptr);
        *out = nullptr;
        // IUnknown is answered through the socket face every time; COM identity depends on the
        // same pointer coming back for each such question, whichever face is asked.
        if (SameId(iid, Net::ISocketEvents::IID) || SameId(iid, IUnknown::IID))
            *out = static_cast<Net::ISocketEvents*>(this);
        else if (SameId(iid, IAssociationEvents::IID))
            *out = static_cast<IAssociationEvents*>(this);
        else if (SameId(iid, IWeakReference::IID))
            return Ko_AddWeakRef(static_cast<Net::ISocketEvents*>(this), reinterpret_cast<IWeakReference**>(out));
        else if (SameId(iid, ObjectIdentityId)) {
            *out = this;
            // The identity question hands out the bare object without adding a reference, so its
            // caller must not release it. The weak reference branch also returns early, past the
            // AddRef below.
            return S_OK;
        } else
            return Ko_SetError(E_NOINTERFACE, nullptr);
        // Reached only by the branches that handed out one of this object's faces.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return BlockCounts<BasicAssociationEventsAdapater>::AddRefBlock(this); }
    ULONG Release() override { return BlockCounts<BasicAssociationEventsAdapater>::ReleaseBlock(this); }

    // Socket events; the association is the socket itself.
    void OnAccepting(Net::ISocket* sender) override { m_adaptor.OnAccepting(sender); }
    // The handle from AssociationOf is a temporary that lives until the end of the statement, so
    // the association stays referenced for the whole call; the adaptor adds the message's own
    // reference in that time.
    void OnConnected(Net::ISocket* sender) override { m_adaptor.OnConnected(AssociationOf(sender).Get()); }
    void OnSecured(Net::ISocket* sender) override
    {
        m_adaptor.OnTlsHandshakeCompleted(AssociationOf(sender).Get());
    }
    void OnSecureShutdown(Net::ISocket* sender) override
    {
        m_adaptor.OnTlsShutdownCompleted(AssociationOf(sender).Get());
    }
    void OnSent(Net::ISocket* sender, const void* data, UINT length) override
    {
        m_adaptor.OnBytesSent(AssociationOf(sender).Get(), data, length);
    }
    void OnReceived(Net::ISocket* sender, const void* data, UINT length) override
    {
        m_adaptor.OnBytesReceived(AssociationOf(sender).Get(), data, length);
    }
    void OnClosed(Net::ISocket* sender) override { m_adaptor.OnClosed(AssociationOf(sender).Get()); }
    // The two OnError overloads differ in the sender's type, and both end as the same window
    // event.
    void OnError(Net::ISocket* sender, IError* error) override
    {
        m_adaptor.OnError(AssociationOf(sender).Get(), error);
    }

    // Association events.
    void OnAssociateSent(IAssociation* association, IAssociationData* parameters) override
    {
        m_adaptor.OnAssociateSent(association, parameters);
    }
    void OnAssociateReceived(IAssociation* association, IAssociationData* parameters) override
    {
        m_adaptor.OnAssociateReceived(association, parameters);
    }
    void OnMessageSent(IAssociation* association, IDataset* message, BYTE contextId) override
    {
        m_adaptor.OnMessageSent(association, message, contextId);
    }
    void OnMessageReceived(IAssociation* association, IDataset* message, BYTE contextId) override
    {
        m_adaptor.OnMessageReceived(association, message, contextId);
    }
    void OnReleaseSent(IAssociation* association) override { m_adaptor.OnReleaseSent(association); }
    void OnReleaseReceived(IAssociation* association) override { m_adaptor.OnReleaseReceived(association); }
    void OnAborted(IAssociation* association, BYTE source, BYTE reason) override
    {
        m_adaptor.OnAborted(association, source, reason);
    }
    void OnError(IAssociation* association, IError* error) override { m_adaptor.OnError(association, error); }

private:
    // A socket that is not an association gives an empty handle, and the event is then passed on
    // with a null association.
    static Handle<IAssociation> AssociationOf(Net::ISocket* socket) { return Query<IAssociation>(socket); }

    AssociationEventsHWNDAdaptor m_adaptor;
};

// The sink for all five kinds of service, so one object can be registered with a reader, writer,
// store, query or retrieve. Each callback goes straight to the adapter, which packs it and sends
// it to the window.
class BasicServiceEventsAdapater final : public Services::IDataReaderEvents,
                                         public Services::IDataWriterEvents,
                                         public Services::IStoreEvents,
                                         public Services::IQueryEvents,
                                         public Services::IRetrieveEvents {
public:
    BasicServiceEventsAdapater(HWND window, UINT message) : m_adapter(window, message) {}
    virtual ~BasicServiceEventsAdapater() = default;

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        // Each face has its own IUnknown base, so one of them, the reader's, is chosen to answer
        // for IUnknown. CreateServiceEventsSink hands out the same face.
        if (SameId(iid, Services::IDataReaderEvents::IID) || SameId(iid, IUnknown::IID))
            *out = static_cast<Services::IDataReaderEvents*>(this);
        else if (SameId(iid, Services::IDataWriterEvents::IID))
            *out = static_cast<Services::IDataWriterEvents*>(this);
        else if (SameId(iid, Services::IStoreEvents::IID))
            *out = static_cast<Services::IStoreEvents*>(this);
        else if (SameId(iid, Services::IQueryEvents::IID))
            *out = static_cast<Services::IQueryEvents*>(this);
        else if (SameId(iid, Services::IRetrieveEvents::IID))
            *out = static_cast<Services::IRetrieveEvents*>(this);
        else
            return E_NOINTERFACE;
        // One reference is added for the face just handed out; an unknown identifier has already
        // left with a null pointer.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return BlockCounts<BasicServiceEventsAdapater>::AddRefBlock(this); }
    ULONG Release() override { return BlockCounts<BasicServiceEventsAdapater>::ReleaseBlock(this); }

    void OnRead(Services::IDataReader* reader, IDataset* dataset) override { m_adapter.OnRead(reader, dataset); }
    void OnReadError(Services::IDataReader* reader, IUnknown* source, IError* error) override
    {
        m_adapter.OnReadError(reader, source, error);
    }
    void OnWritten(Services::IDataWriter* writer, IDataset* dataset) override { m_adapter.OnWritten(writer, dataset); }
    void OnWriteError(Services::IDataWriter* writer, IDataset* dataset, IError* error) override
    {
        m_adapter.OnWriteError(writer, dataset, error);
    }
    void OnStored(Services::IStore* store, IDataset* dataset, IDataset* response) override
    {
        m_adapter.OnStored(store, dataset, response);
    }
    void OnStoreError(Services::IStore* store, IDataset* dataset, IError* error) override
    {
        m_adapter.OnStoreError(store, dataset, error);
    }
    void OnMatch(Services::IQuery* query, IDataset* response) override { m_adapter.OnMatch(query, response); }
    void OnQueryError(Services::IQuery* query, IDataset* response, IError* error) override
    {
        m_adapter.OnQueryError(query, response, error);
    }
    void OnRetrieved(Services::IRetrieve* retrieve, IDataset* message) override
    {
        m_adapter.OnRetrieved(retrieve, message);
    }
    void OnRetrieveError(Services::IRetrieve* retrieve, IDataset* message, IError* error) override
    {
        m_adapter.OnRetrieveError(retrieve, message, error);
    }

private:
    ServiceEventsHWNDAdapter m_adapter;
};

// A new object in its block; the caller gets the block's one reference.
template <class T>
T* NewBlock(HWND window, UINT message)
{
    // The block comes from the library so that Ko_Release and Ko_FreeObject can manage it later;
    // ordinary new would not fit BlockCounts. When allocation fails no constructor runs and the
    // result is null.
    void* block = Ko_AllocObject(sizeof(T));
    return block ? new (block) T(window, message) : nullptr;
}

}  // namespace
}  // namespace Impl

Handle<IAssociationEvents> CreateAssociationEventsSink(HWND window, UINT message)
{
    auto* sink = Impl::NewBlock<Impl::BasicAssociationEventsAdapater>(window, message);
    if (!sink)
        return {};
    // The handle adds its own reference, taking the count from 1 to 2, and the Release after it
    // drops the one from creation, leaving the returned handle as sole owner. Releasing before the
    // handle exists would destroy the sink.
    Handle<IAssociationEvents> held(static_cast<IAssociationEvents*>(sink));
    sink->Release();
    return held;
}

Handle<IUnknown> CreateServiceEventsSink(HWND window, UINT message)
{
    auto* sink = Impl::NewBlock<Impl::BasicServiceEventsAdapater>(window, message);
    if (!sink)
        return {};
    // The cast has to name a face, because with five interfaces a direct conversion to IUnknown
    // would be ambiguous. Callers reach the other faces through QueryInterface.
    Handle<IUnknown> held(static_cast<Services::IDataReaderEvents*>(sink));
    sink->Release();
    return held;
}

namespace {

// The UInt8 value of a variant object or of a vector's element.
BYTE UInt8Of(IVariant* variant)
{
    // Stays 0 when there is no variant, so a missing number cannot be told from a real 0.
    uint8_t value = 0;
    if (variant)
        variant->GetUInt8(&value);
    return value;
}

// Reads one half of what PairVariant packed. A missing variant, a missing element or one that does
// not convert all read as 0.
BYTE UInt8At(IVariant* variant, UINT index)
{
    Variant element;
    if (!variant || FAILED(variant->GetAt(index, &element)))
        return 0;
    Variant converted;
    // Anything other than S_OK is refused, other success codes included, so the converted value is
    // read only after a plain success.
    if (Ko_ConvertVariant(&converted, &element, VariantTypeUInt8) != S_OK)
        return 0;
    return converted.value.uint8;
}

// The dataset counterpart of UInt8At. No conversion is tried: the element must already be an
// object, otherwise the union member read below would not be a pointer.
Handle<IDataset> DatasetAt(IVariant* variant, UINT index)
{
    Variant element;
    if (!variant || FAILED(variant->GetAt(index, &element)) || element.GetType() != VariantTypeUnknown)
        return {};
    // A null object in the element is fine, Query turns it into an empty handle.
    return Impl::Query<IDataset>(element.value.unknown);
}

}  // namespace

// The return value tells who owns the object afterwards: true means its reference was consumed
// here, false means nothing was called or released and the caller still has it.
bool UnpackAssociationEvent(UINT code, IUnknown* object, AssociationEventsHandler& handler)
{
    // EventAssociationError is the upper bound of the codes taken here.
    if (!object || code > EventAssociationError)
        return false;
    {
        if (code == EventAccepting) {
            Handle<Net::ISocket> socket = Impl::Query<Net::ISocket>(object);
            handler.OnAccepting(socket.Get());
        } else {
            // Works for both forms of the message, the bare association and the package. The
            // handle is released at the end of this scope, so a handler that keeps the pointer
            // must add its own reference.
            Handle<IAssociation> association = Impl::Query<IAssociation>(object);
            IAssociation* a = association.Get();
            switch (code) {
            case EventConnected:
                handler.OnConnected(a);
                break;
            case EventTlsHandshakeCompleted:
                handler.OnTlsHandshakeCompleted(a);
                break;
            case EventBytesSent:
            case EventBytesReceived: {
                Handle<IBuffer> buffer = Impl::Query<IBuffer>(object);
                // Without a buffer the handler gets null and 0; with one, only the size describes
                // the event, as LengthBuffer copied no bytes.
                const void* data = buffer.Get() ? buffer->GetData() : nullptr;
                const UINT size = buffer.Get() ? buffer->GetSize() : 0;
                if (code == EventBytesSent)
                    handler.OnBytesSent(a, data, size);
                else
                    handler.OnBytesReceived(a, data, size);
                break;
            }
            case EventTlsShutdownCompleted:
                handler.OnTlsShutdownCompleted(a);
                break;
            case EventClosed:
                handler.OnClosed(a);
                break;
            case EventAssociateSent:
            case EventAssociateReceived: {
                Handle<IAssociationData> data = Impl::Query<IAssociationData>(object);
                if (code == EventAssociateSent)
                    handler.OnAssociateSent(a, data.Get());
                else
                    handler.OnAssociateReceived(a, data.Get());
                break;
            }
            case EventMessageSent:
            case EventMessageReceived: {
                Handle<IDataset> message = Impl::Query<IDataset>(object);
                // Holds the boxed context number; an empty handle reads as 0 in UInt8Of.
                Handle<IVariant> variant = Impl::Query<IVariant>(object);
                if (code == EventMessageSent)
                    handler.OnMessageSent(a, message.Get(), UInt8Of(variant.Get()));
                else
                    handler.OnMessageReceived(a, message.Get(), UInt8Of(variant.Get()));
                break;
            }
            case EventReleaseSent:
                handler.OnReleaseSent(a);
                break;
            case EventReleaseReceived:
                handler.OnReleaseReceived(a);
                break;
            case EventAborted: {
                Handle<IVariant> variant = Impl::Query<IVariant>(object);
                // The indexes mirror OnAborted of the adaptor: 0 is the source, 1 the reason.
                handler.OnAborted(a, UInt8At(variant.Get(), 0), UInt8At(variant.Get(), 1));
                break;
            }
            case EventAssociationError: {
                Handle<IError> error = Impl::Query<IError>(object);
                handler.OnError(a, error.Get());
                break;
            }
            default:
                break;
            }
        }
    }
    // Comes after the inner scope has closed, so every handle taken from the object is gone first.
    // This drops the reference that Itself or the packaging added, and the object must not be
    // touched afterwards.
    object->Release();
    return true;
}

// Ownership follows the same rule as for association events, with one difference: there is no
// upper bound on the code, so an unknown code still consumes the object and returns true.
bool UnpackServiceEvent(UINT code, IUnknown* object, ServiceEventsHandler& handler)
{
    using namespace Services;
    if (!object)
        return false;
    {
        // The two lambdas put off the question until a case needs the value, and return handles,
        // so each temporary keeps its interface alive until the handler call ends.
        const auto dataset = [&] { return Impl::Query<IDataset>(object); };
        const auto error = [&] { return Impl::Query<IError>(object); };
        switch (code) {
        case EventRead:
            handler.OnRead(Impl::Query<IDataReader>(object).Get(), dataset().Get());
            break;
        case EventReadError: {
            Handle<IVariant> variant = Impl::Query<IVariant>(object);
            // Remains empty when the variant is missing or holds no object; the handler is then
            // told of the error with a null source.
            Handle<IUnknown> source;
            if (variant.Get())
                variant->GetUnknown(source.ReleaseAndGetAddressOf());
            handler.OnReadError(Impl::Query<IDataReader>(object).Get(), source.Get(), error().Get());
            break;
        }
        case EventWritten:
            handler.OnWritten(Impl::Query<IDataWriter>(object).Get(), dataset().Get());
            break;
        case EventWriteError:
            handler.OnWriteError(Impl::Query<IDataWriter>(object).Get(), dataset().Get(), error().Get());
            break;
        case EventStored: {
            Handle<IVariant> variant = Impl::Query<IVariant>(object);
            // Undoes the pairing of OnStored: index 0 is the dataset that was stored, index 1 the
            // response to it. Either may arrive as null.
            handler.OnStored(Impl::Query<IStore>(object).Get(), DatasetAt(variant.Get(), 0).Get(),
                             DatasetAt(variant.Get(), 1).Get());
            break;
        }
        case EventStoreError:
            handler.OnStoreError(Impl::Query<IStore>(object).Get(), dataset().Get(), error().Get());
            break;
        case EventMatch:
            handler.OnMatch(Impl::Query<IQuery>(object).Get(), dataset().Get());
            break;
        case EventQueryError:
            handler.OnQueryError(Impl::Query<IQuery>(object).Get(), dataset().Get(), error().Get());
            break;
        case EventRetrieved:
            // The dataset may be a retrieved one or a message, just as OnRetrieved packed it.
            handler.OnRetrieved(Impl::Query<IRetrieve>(object).Get(), dataset().Get());
            break;
        case EventRetrieveError:
            handler.OnRetrieveError(Impl::Query<IRetrieve>(object).Get(), dataset().Get(), error().Get());
            break;
        case EventComplete:
            // A null error reaches the handler when the object has none to give.
            handler.OnComplete(Impl::Query<IService>(object).Get(), error().Get());
            break;
        default:
            // No handler is called, but control still goes on to the release below.
            break;
        }
    }
    // As above, the handles and temporaries are gone by now, and the message's reference is the
    // last thing dropped.
    object->Release();
    return true;
}

}  // namespace Ko::Dicom
