// Events carried from the library's threads to a window: the sinks, the
// argument objects, the unpackers, and a real verification against storescp.
#include "dicom_client/event_marshalling.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Ko/Error.h"
#include "Ko/Sync.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_client/association_setup.h"
#include "dicom_client/service_run.h"
#include "peer_support.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "testsupport/event_loop.h"

namespace {

using namespace Ko::Dicom;
using Ko::Dicom::Services::IService;

// Names what each handler operation received: objects by their role in the
// test ("A" the association, "D" the dataset, ...), "-" for null.
struct Names {
    std::vector<std::pair<const void*, std::string>> known;
    std::string operator()(const void* object) const
    {
        if (!object)
            return "-";
        for (const auto& [pointer, name] : known)
            if (pointer == object)
                return name;
        return "?";
    }
};

class Recorder : public AssociationEventsHandler, public ServiceEventsHandler {
public:
    explicit Recorder(const Names& names) : n(names) {}
    std::vector<std::string> calls;
    const Names& n;

    void Add(std::string text) { calls.push_back(std::move(text)); }
    void OnAccepting(Ko::Net::ISocket* s) override { Add("Accepting " + n(s)); }
    void OnConnected(IAssociation* a) override { Add("Connected " + n(a)); }
    void OnTlsHandshakeCompleted(IAssociation* a) override { Add("TlsHandshake " + n(a)); }
    void OnBytesSent(IAssociation* a, const void*, UINT size) override
    {
        Add("BytesSent " + n(a) + " " + std::to_string(size));
    }
    void OnBytesReceived(IAssociation* a, const void*, UINT size) override
    {
        Add("BytesReceived " + n(a) + " " + std::to_string(size));
    }
    void OnTlsShutdownCompleted(IAssociation* a) override { Add("TlsShutdown " + n(a)); }
    void OnClosed(IAssociation* a) override { Add("Closed " + n(a)); }
    void OnAssociateSent(IAssociation* a, IAssociationData* d) override { Add("AssociateSent " + n(a) + " " + n(d)); }
    void OnAssociateReceived(IAssociation* a, IAssociationData* d) override
    {
        Add("AssociateReceived " + n(a) + " " + n(d));
    }
    void OnMessageSent(IAssociation* a, IDataset* m, BYTE id) override
    {
        Add("MessageSent " + n(a) + " " + n(m) + " " + std::to_string(id));
    }
    void OnMessageReceived(IAssociation* a, IDataset* m, BYTE id) override
    {
        Add("MessageReceived " + n(a) + " " + n(m) + " " + std::to_string(id));
    }
    void OnReleaseSent(IAssociation* a) override { Add("ReleaseSent " + n(a)); }
    void OnReleaseReceived(IAssociation* a) override { Add("ReleaseReceived " + n(a)); }
    void OnAborted(IAssociation* a, BYTE source, BYTE reason) override
    {
        Add("Aborted " + n(a) + " " + std::to_string(source) + " " + std::to_string(reason));
    }
    void OnError(IAssociation* a, Ko::IError* e) override { Add("Error " + n(a) + " " + n(e)); }

    void OnRead(Services::IDataReader* r, IDataset* d) override { Add("Read " + n(r) + " " + n(d)); }
    void OnRetrieveError(Services::IRetrieve* r, IDataset* d, Ko::IError* e) override
    {
        Add("RetrieveError " + n(r) + " " + n(d) + " " + n(e));
    }
    void OnQueryError(Services::IQuery* q, IDataset* d, Ko::IError* e) override
    {
        Add("QueryError " + n(q) + " " + n(d) + " " + n(e));
    }
    void OnStoreError(Services::IStore* s, IDataset* d, Ko::IError* e) override
    {
        Add("StoreError " + n(s) + " " + n(d) + " " + n(e));
    }
    void OnWriteError(Services::IDataWriter* w, IDataset* d, Ko::IError* e) override
    {
        Add("WriteError " + n(w) + " " + n(d) + " " + n(e));
    }
    void OnReadError(Services::IDataReader* r, IUnknown* source, Ko::IError* e) override
    {
        Add("ReadError " + n(r) + " " + n(source) + " " + n(e));
    }
    void OnWritten(Services::IDataWriter* w, IDataset* d) override { Add("Written " + n(w) + " " + n(d)); }
    void OnStored(Services::IStore* s, IDataset* d, IDataset* response) override
    {
        Add("Stored " + n(s) + " " + n(d) + " " + n(response));
    }
    void OnMatch(Services::IQuery* q, IDataset* d) override { Add("Match " + n(q) + " " + n(d)); }
    void OnRetrieved(Services::IRetrieve* r, IDataset* d) override { Add("Retrieved " + n(r) + " " + n(d)); }
    void OnComplete(IService* s, Ko::IError* e) override { Add("Complete " + n(s) + " " + n(e)); }
};

// A window that unpacks every event message into its recorder.
class EventWindow : public CWnd {
public:
    explicit EventWindow(Recorder& recorder) : m_recorder(recorder) {}
    std::vector<UINT> codes;
    std::vector<bool> unpacked;

    bool Make() { return CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0) != FALSE; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != EventMessage)
            return CWnd::WindowProc(message, wParam, lParam);
        const UINT code = static_cast<UINT>(wParam);
        auto* object = reinterpret_cast<IUnknown*>(lParam);
        codes.push_back(code);
        unpacked.push_back(code <= EventAssociationError ? UnpackAssociationEvent(code, object, m_recorder)
                                                         : UnpackServiceEvent(code, object, m_recorder));
        return 0;
    }

private:
    Recorder& m_recorder;
};

template <class T>
Ko::Handle<T> Query(IUnknown* object)
{
    Ko::Handle<T> held;
    if (object)
        object->QueryInterface(T::IID, reinterpret_cast<void**>(held.ReleaseAndGetAddressOf()));
    return held;
}

// The current strong count of an object.
ULONG Count(IUnknown* object)
{
    object->AddRef();
    return object->Release();
}

class EventMarshalling : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(window.Make());
        const CKoDicomServerEntry server = client_test::ServerAt(104);
        ASSERT_TRUE(CreateServerAssociation(&server, association, nullptr));
        Ko_SetError(E_FAIL, error.ReleaseAndGetAddressOf());
        ASSERT_EQ(Ko_CreateDicomService(association.Get(), &Services::IQuery::IID, service.ReleaseAndGetAddressOf()),
                  S_OK);
        query = Query<Services::IQuery>(service.Get());
        ASSERT_EQ(Ko_CreateDicomService(association.Get(), &Services::IRetrieve::IID,
                                        retrieveService.ReleaseAndGetAddressOf()),
                  S_OK);
        retrieve = Query<Services::IRetrieve>(retrieveService.Get());
        socket = Query<Ko::Net::ISocket>(association.Get());
        names.known = {{association.Get(), "A"}, {socket.Get(), "A"}, {dataset.Get(), "D"},
                       {response.Get(), "R"},    {error.Get(), "E"},  {query.Get(), "Q"},
                       {retrieve.Get(), "T"}};
    }

    Names names;
    Recorder recorder{names};
    EventWindow window{recorder};
    Association association;
    Ko::Handle<Ko::Net::ISocket> socket;
    Dataset dataset;
    Dataset response;
    Ko::Error error;
    Ko::Handle<IService> service;
    Ko::Handle<Services::IQuery> query;
    Ko::Handle<IService> retrieveService;
    Ko::Handle<Services::IRetrieve> retrieve;
};

// Each library event reaches the handler's operation of its code with its
// arguments; sent on the window's thread, it is handled before the call returns.
TEST_F(EventMarshalling, EveryEventReachesItsHandlerOperationWithItsArguments)
{
    Ko::Handle<IAssociationEvents> sink = CreateAssociationEventsSink(window.GetSafeHwnd(), EventMessage);
    ASSERT_TRUE(!!sink);
    auto socketEvents = Query<Ko::Net::ISocketEvents>(sink.Get());
    Ko::Handle<IUnknown> serviceSink = CreateServiceEventsSink(window.GetSafeHwnd(), EventMessage);
    auto reader = Query<Services::IDataReaderEvents>(serviceSink.Get());
    auto writer = Query<Services::IDataWriterEvents>(serviceSink.Get());
    auto store = Query<Services::IStoreEvents>(serviceSink.Get());
    auto queryEvents = Query<Services::IQueryEvents>(serviceSink.Get());
    auto retrieveEvents = Query<Services::IRetrieveEvents>(serviceSink.Get());
    ASSERT_TRUE(!!socketEvents && !!reader && !!writer && !!store && !!queryEvents && !!retrieveEvents);
    Ko::Handle<IAssociationData> data;
    association->GetRequest(data.ReleaseAndGetAddressOf());
    names.known.push_back({data.Get(), "P"});
    IAssociation* a = association.Get();
    Ko::Net::ISocket* s = socket.Get();
    IDataset* d = dataset.Get();
    IDataset* r = response.Get();
    Ko::IError* e = error.Get();

    struct Case {
        std::function<void()> fire;
        UINT code;
        std::string call;
    };
    const std::vector<Case> cases = {
        {[&] { socketEvents->OnAccepting(s); }, 0, "Accepting A"},
        {[&] { socketEvents->OnConnected(s); }, 1, "Connected A"},
        {[&] { socketEvents->OnSecured(s); }, 2, "TlsHandshake A"},
        {[&] { socketEvents->OnSent(s, "x", 1000); }, 3, "BytesSent A 1000"},
        {[&] { socketEvents->OnReceived(s, nullptr, 17); }, 4, "BytesReceived A 17"},
        {[&] { socketEvents->OnSecureShutdown(s); }, 5, "TlsShutdown A"},
        {[&] { socketEvents->OnClosed(s); }, 6, "Closed A"},
        {[&] { sink->OnAssociateSent(a, data.Get()); }, 7, "AssociateSent A P"},
        {[&] { sink->OnAssociateReceived(a, data.Get()); }, 8, "AssociateReceived A P"},
        {[&] { sink->OnMessageSent(a, d, 77); }, 9, "MessageSent A D 77"},
        {[&] { sink->OnMessageReceived(a, r, 3); }, 10, "MessageReceived A R 3"},
        {[&] { sink->OnReleaseSent(a); }, 11, "ReleaseSent A"},
        {[&] { sink->OnReleaseReceived(a); }, 12, "ReleaseReceived A"},
        {[&] { sink->OnAborted(a, 2, 6); }, 13, "Aborted A 2 6"},
        // A socket error and an association error are both code 14.
        {[&] { sink->OnError(a, e); }, 14, "Error A E"},
        {[&] { socketEvents->OnError(s, e); }, 14, "Error A E"},
        {[&] { reader->OnRead(nullptr, d); }, 32, "Read - D"},
        {[&] { reader->OnReadError(nullptr, query.Get(), e); }, 64, "ReadError - Q E"},
        {[&] { writer->OnWritten(nullptr, d); }, 96, "Written - D"},
        {[&] { writer->OnWriteError(nullptr, d, e); }, 128, "WriteError - D E"},
        {[&] { store->OnStored(nullptr, d, r); }, 160, "Stored - D R"},
        {[&] { store->OnStoreError(nullptr, d, e); }, 192, "StoreError - D E"},
        {[&] { queryEvents->OnMatch(query.Get(), r); }, 224, "Match Q R"},
        {[&] { queryEvents->OnQueryError(query.Get(), r, e); }, 256, "QueryError Q R E"},
        {[&] { retrieveEvents->OnRetrieved(retrieve.Get(), d); }, 288, "Retrieved T D"},
        {[&] { retrieveEvents->OnRetrieveError(retrieve.Get(), r, e); }, 320, "RetrieveError T R E"},
    };
    const ULONG associationCount = Count(a);
    const ULONG datasetCount = Count(d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        recorder.calls.clear();
        window.codes.clear();
        c.fire();
        ASSERT_EQ(window.codes, std::vector<UINT>{c.code});
        EXPECT_EQ(recorder.calls, std::vector<std::string>{c.call});
        // The object travelled with its reference and the unpacker released it.
        EXPECT_EQ(Count(a), associationCount);
        EXPECT_EQ(Count(d), datasetCount);
    }
}

// The job's end: a service bundle without an error gives an empty error;
// unknown codes and null objects.
TEST_F(EventMarshalling, UnpackersOfTheJobEndUnknownCodesAndNullObjects)
{
    struct Case {
        const char* name;
        bool association;  // which unpacker
        UINT code;
        bool withError;
        bool nullObject;
        bool result;
        std::vector<std::string> calls;
        ULONG releases;  // of the object
    };
    const Case cases[] = {
        // The service is the query ("Q").
        {"CompleteWithoutError", false, EventComplete, false, false, true, {"Complete Q -"}, 1},
        {"CompleteWithError", false, EventComplete, true, false, true, {"Complete Q E"}, 1},
        {"UnknownServiceCode", false, 33, true, false, true, {}, 1},
        {"AssociationCodeAbove14", true, 32, true, false, false, {}, 0},
        {"NullServiceObject", false, EventComplete, false, true, false, {}, 0},
        {"NullAssociationObject", true, EventClosed, false, true, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.calls.clear();
        Impl::ServiceArgs args;
        args.service = service.Get();
        if (c.withError)
            args.error = error.Get();
        IUnknown* object = c.nullObject ? nullptr : Impl::PackageServiceArgs(args);
        ULONG before = 0;
        if (object) {
            object->AddRef();
            before = Count(object);
        }
        const bool result = c.association ? UnpackAssociationEvent(c.code, object, recorder)
                                          : UnpackServiceEvent(c.code, object, recorder);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(recorder.calls, c.calls);
        if (object) {
            EXPECT_EQ(before - Count(object), c.releases);
            for (ULONG left = Count(object); left > 0; --left)
                object->Release();
        }
    }
}

TEST_F(EventMarshalling, ArgumentObjectsAndSinksAnswerTheirInterfaces)
{
    // An association bundle answers an empty field with success and null;
    // a service bundle only answers set fields.
    Impl::AssociationArgs associationArgs;
    associationArgs.association = association.Get();
    Ko::Handle<IUnknown> associationBundle;
    *associationBundle.ReleaseAndGetAddressOf() = Impl::PackageAssociationArgs(associationArgs);
    Impl::ServiceArgs serviceArgs;
    serviceArgs.query = query.Get();
    Ko::Handle<IUnknown> serviceBundle;
    *serviceBundle.ReleaseAndGetAddressOf() = Impl::PackageServiceArgs(serviceArgs);
    Ko::Handle<IUnknown> associationSink(CreateAssociationEventsSink(nullptr, EventMessage).Get());
    Ko::Handle<IUnknown> serviceSink = CreateServiceEventsSink(nullptr, EventMessage);

    void* retrieveFace = nullptr;
    ASSERT_EQ(serviceSink->QueryInterface(Services::IRetrieveEvents::IID, &retrieveFace), S_OK);
    struct Case {
        const char* name;
        IUnknown* object;
        GUID iid;
        HRESULT result;
        bool set;
    } const cases[] = {
        {"BundleAssociation", associationBundle.Get(), IAssociation::IID, S_OK, true},
        {"BundleEmptyBuffer", associationBundle.Get(), Ko::IBuffer::IID, S_OK, false},
        {"BundleEmptyError", associationBundle.Get(), Ko::IError::IID, S_OK, false},
        {"BundleOther", associationBundle.Get(), IService::IID, E_NOINTERFACE, false},
        {"ServiceBundleQuery", serviceBundle.Get(), Services::IQuery::IID, S_OK, true},
        {"ServiceBundleEmptyError", serviceBundle.Get(), Ko::IError::IID, E_NOINTERFACE, false},
        {"ServiceBundleEmptyService", serviceBundle.Get(), IService::IID, E_NOINTERFACE, false},
        {"SinkSocketEvents", associationSink.Get(), Ko::Net::ISocketEvents::IID, S_OK, true},
        {"SinkAssociationEvents", associationSink.Get(), IAssociationEvents::IID, S_OK, true},
        {"SinkWeakReference", associationSink.Get(), Ko::IWeakReference::IID, S_OK, true},
        {"SinkOther", associationSink.Get(), IService::IID, E_NOINTERFACE, false},
        {"ServiceSinkReader", serviceSink.Get(), Services::IDataReaderEvents::IID, S_OK, true},
        {"ServiceSinkRetrieveIsIRetrieve", serviceSink.Get(), Services::IRetrieve::IID, S_OK, true},
        {"ServiceSinkOther", serviceSink.Get(), IAssociationEvents::IID, E_NOINTERFACE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.object->QueryInterface(c.iid, &out), c.result);
        EXPECT_EQ(out != nullptr, c.set);
        if (out)
            static_cast<IUnknown*>(out)->Release();
    }
    // The retrieve events are the fifth face, after reader, writer, store, query.
    void* readerFace = nullptr;
    ASSERT_EQ(serviceSink->QueryInterface(IUnknown::IID, &readerFace), S_OK);
    EXPECT_EQ(static_cast<char*>(retrieveFace) - static_cast<char*>(readerFace),
              static_cast<std::ptrdiff_t>(4 * sizeof(void*)));
    static_cast<IUnknown*>(readerFace)->Release();
    static_cast<IUnknown*>(retrieveFace)->Release();
    EXPECT_EQ(serviceSink->QueryInterface(IUnknown::IID, nullptr), E_INVALIDARG);
    EXPECT_EQ(associationSink->QueryInterface(IUnknown::IID, nullptr), E_INVALIDARG);
}

// From other threads events are queued in order and the calls return at
// once; the objects of a window that goes before handling them are released.
TEST_F(EventMarshalling, EventsFromOtherThreadsArriveInOrderOrAreReleased)
{
    Ko::Handle<IUnknown> serviceSink = CreateServiceEventsSink(window.GetSafeHwnd(), EventMessage);
    auto queryEvents = Query<Services::IQueryEvents>(serviceSink.Get());
    const ULONG datasetCount = Count(dataset.Get());
    std::thread([&] {
        for (int i = 0; i < 100; ++i)
            queryEvents->OnMatch(query.Get(), i % 2 ? dataset.Get() : response.Get());
    }).join();
    EXPECT_TRUE(window.codes.empty());
    EXPECT_EQ(Count(dataset.Get()), datasetCount + 50);
    ASSERT_TRUE(qm::test::RunUntil([&] { return window.codes.size() == 100; }));
    for (size_t i = 0; i < 100; ++i)
        EXPECT_EQ(recorder.calls[i], i % 2 ? "Match Q D" : "Match Q R");
    EXPECT_EQ(Count(dataset.Get()), datasetCount);

    // Queued for a window destroyed before its turn: released, never handled.
    Recorder other(names);
    auto gone = std::make_unique<EventWindow>(other);
    ASSERT_TRUE(gone->Make());
    Ko::Handle<IUnknown> goneSink = CreateServiceEventsSink(gone->GetSafeHwnd(), EventMessage);
    auto goneEvents = Query<Services::IQueryEvents>(goneSink.Get());
    std::thread([&] {
        for (int i = 0; i < 10; ++i)
            goneEvents->OnMatch(query.Get(), dataset.Get());
    }).join();
    EXPECT_EQ(Count(dataset.Get()), datasetCount + 10);
    gone->DestroyWindow();
    window.codes.clear();
    Ko::Handle<IUnknown> marker = CreateServiceEventsSink(window.GetSafeHwnd(), EventMessage);
    std::thread([&] { Query<Services::IQueryEvents>(marker.Get())->OnMatch(query.Get(), response.Get()); }).join();
    ASSERT_TRUE(qm::test::RunUntil([&] { return window.codes.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.calls.empty());
    EXPECT_EQ(Count(dataset.Get()), datasetCount);
    // Sent after the window is gone: released at once.
    goneEvents->OnMatch(query.Get(), dataset.Get());
    std::thread([&] { goneEvents->OnMatch(query.Get(), dataset.Get()); }).join();
    EXPECT_EQ(Count(dataset.Get()), datasetCount);
}

// A verification against storescp with both sinks advised: the association's
// events arrive from the job's threads in the order they happened.
TEST_F(EventMarshalling, VerificationAgainstStorescpReportsItsAssociationInOrder)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto storescp = client_test::StartListener(
        [](int p) { return std::vector<std::string>{"storescp", "-aet", "SCP", std::to_string(p)}; }, port);
    ASSERT_TRUE(storescp);
    const CKoDicomServerEntry server = client_test::ServerAt(port);
    Association echo;
    ASSERT_TRUE(CreateServerAssociation(&server, echo, nullptr));
    ASSERT_TRUE(PrepareEchoAssociation(echo.Get(), server.m_serverAeTitle, server.m_clientAeTitle,
                                       server.m_maximumPduLength, 0));
    Ko::Handle<IService> verify;
    ASSERT_EQ(Ko_CreateDicomService(echo.Get(), &Services::IVerify::IID, verify.ReleaseAndGetAddressOf()), S_OK);
    names.known.push_back({echo.Get(), "V"});
    names.known.push_back({Query<Ko::Net::ISocket>(echo.Get()).Get(), "V"});
    Ko::Handle<IAssociationEvents> sink = CreateAssociationEventsSink(window.GetSafeHwnd(), EventMessage);
    auto source = Query<Ko::IEventSource>(echo.Get());
    ASSERT_TRUE(!!source);
    ASSERT_EQ(source->Advise(sink.Get()), S_OK);
    Dataset reply;
    const Ko::Error failure = RunServiceJob(verify.Get(), echo.Get());
    EXPECT_TRUE(!failure) << GetKoErrorText(failure);
    source->Unadvise(sink.Get());
    ASSERT_TRUE(qm::test::RunUntil([&] {
        return std::find(recorder.calls.begin(), recorder.calls.end(), "Closed V") != recorder.calls.end();
    }));
    QCoreApplication::processEvents();
    const auto at = [&](const std::string& prefix) {
        const auto found = std::find_if(recorder.calls.begin(), recorder.calls.end(),
                                        [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
        return found == recorder.calls.end() ? -1 : static_cast<int>(found - recorder.calls.begin());
    };
    std::string all;
    for (const std::string& call : recorder.calls)
        all += call + "\n";
    SCOPED_TRACE(all);
    const char* order[] = {"Connected V", "AssociateSent V ?", "AssociateReceived V ?", "MessageSent V ? ",
                           "MessageReceived V ? ", "ReleaseSent V", "Closed V"};
    int last = -1;
    for (const char* step : order) {
        const int index = at(step);
        EXPECT_GT(index, last) << step;
        last = std::max(last, index);
    }
    EXPECT_GE(at("BytesSent V "), 0);
    EXPECT_GE(at("BytesReceived V "), 0);
    // Every object reached its unpacker and was released there.
    EXPECT_EQ(std::count(window.unpacked.begin(), window.unpacked.end(), false), 0);
}

}  // namespace
