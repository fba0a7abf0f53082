// Shared pieces of the association tests: an event log that is both kinds of
// sink, loopback endpoints, parameters and DIMSE messages built through the
// public interfaces, and DCMTK peers on ports picked at run time.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "../../net/tests/net_test_helpers.h"
#include "Ko/DicomAssociation.h"
#include "Ko/DicomQueryRetrieve.h"
#include "Ko/Socket.h"
#include "identifiers.h"
#include "kodicom/dataset.h"
#include "kodicom/element.h"
#include "kodicom/vr.h"
#include "raw_pdu_socket.h"
#include "testsupport/peer.h"

namespace assoc_test {

using ko_net_test::RecordedCode;
using ko_net_test::RecordedMessage;
using ko_net_test::Text;

// UIDs of the DICOM standard. Implicit VR little endian is the default transfer syntax of the
// protocol, which is why proposals carry it beside the explicit one.
constexpr const char* kVerification = "1.2.840.10008.1.1";
constexpr const char* kImplicit = "1.2.840.10008.1.2";
constexpr const char* kExplicit = "1.2.840.10008.1.2.1";
constexpr const char* kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";

// Logs every event as a short text; implements both sink interfaces unless
// told otherwise, and can throw from one event.
class EventLog final : public Ko::Dicom::IAssociationEvents, public Ko::Net::ISocketEvents {
public:
    // Narrows only what QueryInterface admits. The class derives from both interfaces whatever the
    // value, so the restriction is seen by callers that ask for a face, not by those that already
    // hold a typed pointer.
    enum Faces { Both, AssociationOnly, SocketOnly };
    // `throwOn` is the start of an event text, such as "release" for both release events. Only the
    // pointer is kept, so the text must outlive the log; null means that no event throws.
    explicit EventLog(Faces faces = Both, const char* throwOn = nullptr) : m_faces(faces), m_throwOn(throwOn) {}

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        // IUnknown is answered with the association face even for a SocketOnly log, so that the
        // identity pointer is the same on each query. The casts matter: the two bases lie at
        // different addresses, and the caller gets a bare void pointer.
        if (Ko::SameId(iid, IUnknown::IID) || (m_faces != SocketOnly && Ko::SameId(iid, Ko::Dicom::IAssociationEvents::IID)))
            *out = static_cast<Ko::Dicom::IAssociationEvents*>(this);
        else if (m_faces != AssociationOnly && Ko::SameId(iid, Ko::Net::ISocketEvents::IID))
            *out = static_cast<Ko::Net::ISocketEvents*>(this);
        else
            return E_NOINTERFACE;
        // The reference belongs to the caller and is given back by Release. A refused query
        // returns before this and leaves both the count and `*out` as they were.
        AddRef();
        return S_OK;
    }
    // Neither of these deletes the log. Whoever declared it owns it and must keep it alive until
    // the last sink call, while the count shows what others still hold.
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override { return --m_references; }

    void OnAssociateSent(Ko::Dicom::IAssociation*, Ko::Dicom::IAssociationData* p) override
    {
        // The PDU type tells the request from its answer: in DICOM's numbering 1 is a request, 2
        // an acceptance and 3 a rejection, so a sent request reads "associate sent 1".
        Add("associate sent " + std::to_string(p->GetPduType()));
    }
    void OnAssociateReceived(Ko::Dicom::IAssociation*, Ko::Dicom::IAssociationData* p) override
    {
        Add("associate received " + std::to_string(p->GetPduType()));
    }
    void OnMessageSent(Ko::Dicom::IAssociation*, Ko::Dicom::IDataset* message, BYTE) override
    {
        Add("message sent " + Describe(message));
    }
    void OnMessageReceived(Ko::Dicom::IAssociation*, Ko::Dicom::IDataset* message, BYTE) override
    {
        Add("message received " + Describe(message));
    }
    void OnReleaseSent(Ko::Dicom::IAssociation*) override { Add("release sent"); }
    void OnReleaseReceived(Ko::Dicom::IAssociation*) override { Add("release received"); }
    void OnAborted(Ko::Dicom::IAssociation*, BYTE source, BYTE reason) override
    {
        Add("aborted " + std::to_string(source) + " " + std::to_string(reason));
    }
    void OnError(Ko::Dicom::IAssociation*, Ko::IError* error) override
    {
        // An event without an error object is logged as "error 0" rather than dropped.
        Add("error " + std::to_string(error ? error->GetCode() : 0));
    }

    void OnAccepting(Ko::Net::ISocket*) override { Add("accepting"); }
    void OnConnected(Ko::Net::ISocket*) override { Add("connected"); }
    void OnSecured(Ko::Net::ISocket*) override { Add("secured"); }
    void OnSecureShutdown(Ko::Net::ISocket*) override { Add("secure shutdown"); }
    void OnSent(Ko::Net::ISocket*, const void*, UINT) override { Add("bytes sent"); }
    void OnReceived(Ko::Net::ISocket*, const void*, UINT) override { Add("bytes received"); }
    void OnClosed(Ko::Net::ISocket*) override { Add("closed"); }
    // The text begins with "socket", so Count("error") finds association errors only and a throwOn
    // of "error" is not set off from here.
    void OnError(Ko::Net::ISocket*, Ko::IError*) override { Add("socket error"); }

    std::vector<std::string> Events()
    {
        // Sinks may be called from other threads, so the list is copied under the lock and the
        // caller walks its copy without holding it.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }
    // The events with runs of the same event folded into one, so that the
    // order does not depend on how the bytes were cut.
    std::vector<std::string> Folded()
    {
        // Only neighbours are folded: "bytes sent", "bytes sent", "release sent", "bytes sent"
        // becomes "bytes sent", "release sent", "bytes sent". Two equal messages in a row become
        // one as well, so numbers have to be taken from Count.
        std::vector<std::string> folded;
        for (const std::string& e : Events())
            if (folded.empty() || folded.back() != e)
                folded.push_back(e);
        return folded;
    }
    std::size_t Count(const std::string& prefix)
    {
        // rfind with position 0 can match at the start of the text only, so this is a prefix test.
        // "message sent 48" counts the sent C-ECHO requests whatever their message IDs.
        std::size_t n = 0;
        for (const std::string& e : Events())
            n += e.rfind(prefix, 0) == 0;
        return n;
    }
    ULONG References() const { return m_references; }

private:
    static std::string Describe(Ko::Dicom::IDataset* message)
    {
        // Numbers are written in decimal. A C-ECHO request (0x0030) with message ID 1 gives "48 id
        // 1", and the response to it (0x8030) gives "32816 to 1". A message that is not a
        // Vu::Dicom::Dataset gives "?".
        Ko::Handle<Vu::Dicom::Dataset> dataset;
        if (FAILED(Vu::Dicom::Dataset::From(message, dataset)))
            return "?";
        std::string text = std::to_string(dataset->GetCommandField());
        if (const Vu::Dicom::Element* id = dataset->FindElement(0x00000110)) {
            // All values are written, not just the first: an element without a value leaves a bare
            // " id", and a message ID stored twice would show as " id 1 1".
            const auto numbers = id->Value().span<std::uint16_t>();
            text += " id";
            for (std::uint16_t n : numbers)
                text += " " + std::to_string(n);
        }
        if (const Vu::Dicom::Element* to = dataset->FindElement(0x00000120))
            text += " to " + std::to_string(to->Value().span<std::uint16_t>()[0]);
        return text;
    }
    void Add(std::string e)
    {
        {
            // The event is stored before the throw below, so a test can still see that the
            // throwing event arrived. The inner block ends the lock first, and the exception
            // leaves with the list free for other threads.
            std::lock_guard<std::mutex> guard(m_lock);
            m_events.push_back(e);
        }
        // Prefix test as in Count. It holds for each matching event, so a sink set to throw does
        // so again on the next one.
        if (m_throwOn && e.rfind(m_throwOn, 0) == 0)
            throw std::runtime_error("sink gave up");
    }

    Faces m_faces;
    const char* m_throwOn;
    // Starts at 1 for the creator, so a log that nobody else holds reports 1 and a test can tell
    // whether an association let go of it.
    std::atomic<ULONG> m_references{1};
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

inline Ko::Net::Endpoint Loopback(int port)
{
    Ko::Net::Endpoint endpoint;
    Text host("127.0.0.1");
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. On failure the test
    // is marked as failed and the caller receives whatever the handle holds.
    EXPECT_EQ(Ko_ResolveAddress(host, port, endpoint.ReleaseAndGetAddressOf()), S_OK);
    return endpoint;
}

inline int PortOf(Ko::Net::IEndpoint* endpoint)
{
    // The address is written as raw bytes into the union and read back through its IPv4 member, so
    // this is meant for IPv4 endpoints such as those from Loopback. The port is stored in network
    // order and needs ntohs.
    Vu::SocketAddress address{};
    endpoint->GetAddress(reinterpret_cast<BYTE*>(&address));
    return ntohs(address.v4.sin_port);
}

// Asks an object for another of its interfaces. QueryInterface returns a counted reference and the
// handle takes one of its own, so the first is released here. On refusal the test fails and the
// handle is empty, which callers check before they use it.
template <class I, class From>
Ko::Handle<I> As(From* object)
{
    I* face = nullptr;
    EXPECT_EQ(object->QueryInterface(I::IID, reinterpret_cast<void**>(&face)), S_OK);
    Ko::Handle<I> held(face);
    if (face)
        face->Release();
    return held;
}

inline Ko::Dicom::Association NewAssociation(int port, Ko::ICredentials* credentials = nullptr)
{
    Ko::Dicom::Association association;
    // Port 0 makes an association without an endpoint. The temporary from Loopback lives until the
    // end of the whole expression, so the bare pointer is valid for the length of the call.
    EXPECT_EQ(Ko_CreateDicomAssociation(port ? Loopback(port).Get() : nullptr, credentials,
                                        association.ReleaseAndGetAddressOf()),
              S_OK);
    return association;
}

inline Ko::Dicom::AssociationData RequestOf(Ko::Dicom::IAssociation* association)
{
    // Callers edit the returned object in place: Propose fills it in and never hands it back to
    // the association, so it has to be the association's own request and not a copy.
    Ko::Dicom::AssociationData request;
    EXPECT_EQ(association->GetRequest(request.ReleaseAndGetAddressOf()), S_OK);
    return request;
}

inline Ko::Dicom::AssociationData ResponseOf(Ko::Dicom::IAssociation* association)
{
    Ko::Dicom::AssociationData response;
    EXPECT_EQ(association->GetResponse(response.ReleaseAndGetAddressOf()), S_OK);
    return response;
}

// AE titles and one context per abstract syntax, explicit then implicit.
inline void Propose(Ko::Dicom::IAssociation* association, const std::string& called,
                    const std::vector<std::string>& abstracts)
{
    Ko::Dicom::AssociationData request = RequestOf(association);
    Text calledText(called);
    Text calling("KOTEST");
    // A failing ASSERT leaves only Propose. The calling test runs on with a half-filled request
    // unless it checks for failures itself.
    ASSERT_EQ(request->SetCalledAeTitle(calledText), S_OK);
    ASSERT_EQ(request->SetCallingAeTitle(calling), S_OK);
    ASSERT_EQ(request->SetMaximumLength(16384), S_OK);
    Text implementation("1.2.826.0.1.3680043.10.1234");
    ASSERT_EQ(request->SetImplementationClassUid(implementation), S_OK);
    for (const std::string& abstract : abstracts) {
        Text a(abstract);
        Ko::Dicom::PresentationContext context;
        ASSERT_EQ(request->AddPresentationContext(a, context.ReleaseAndGetAddressOf()), S_OK);
        // The order counts: a peer that accepts by index 0, as Provider below does, picks the
        // explicit syntax because it was added first.
        Text e(kExplicit);
        Text i(kImplicit);
        ASSERT_EQ(context->AddTransferSyntax(e), S_OK);
        ASSERT_EQ(context->AddTransferSyntax(i), S_OK);
    }
}

inline void PutText(Vu::Dicom::Dataset& dataset, std::uint32_t tag, std::uint16_t vr, const std::string& text)
{
    ko::dicom::element_value value(ko::dicom::value_type::text);
    value.append_text(text);
    dataset.Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
}

inline void PutUs(Vu::Dicom::Dataset& dataset, std::uint32_t tag, std::uint16_t number)
{
    Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(tag, ko::dicom::vr::US);
    element->Value().append_numbers(std::span<const std::uint16_t>(&number, 1));
    dataset.Put(std::move(element));
}

inline std::int32_t Us(Ko::Dicom::IDataset* message, std::uint32_t tag)
{
    // The result is wider than the 16-bit value so that the negative codes cannot be mistaken for
    // one: 0xFFFF comes back as 65535. -2 means that the message is not a Vu::Dicom::Dataset, -1
    // that the element is missing or empty.
    Ko::Handle<Vu::Dicom::Dataset> dataset;
    if (FAILED(Vu::Dicom::Dataset::From(message, dataset)))
        return -2;
    const Vu::Dicom::Element* element = dataset->FindElement(tag);
    if (!element || element->Value().span<std::uint16_t>().empty())
        return -1;
    return element->Value().span<std::uint16_t>()[0];
}

// A C-ECHO request without a Message ID: the association numbers it.
inline Ko::Handle<Vu::Dicom::Dataset> EchoRequest()
{
    Ko::Handle<Vu::Dicom::Dataset> echo = Vu::Dicom::Dataset::Create();
    PutText(*echo.Get(), 0x00000002, ko::dicom::vr::UI, kVerification);
    // 0x0030 is the command field of a C-ECHO request. The 0x0101 below is the command data set
    // type that announces that no data set follows, so the message is complete with its command
    // elements.
    PutUs(*echo.Get(), 0x00000100, 0x0030);
    PutUs(*echo.Get(), 0x00000800, 0x0101);
    return echo;
}

inline Ko::Handle<Vu::Dicom::Dataset> EchoResponse(std::uint16_t to, const std::string& abstract = kVerification,
                                                   std::uint16_t command = 0x8030)
{
    // The defaults answer an EchoRequest correctly. A test can pass another `to`, class or command
    // to build an answer that does not fit its request; the status is 0, success, in either case.
    Ko::Handle<Vu::Dicom::Dataset> answer = Vu::Dicom::Dataset::Create();
    PutText(*answer.Get(), 0x00000002, ko::dicom::vr::UI, abstract);
    PutUs(*answer.Get(), 0x00000100, command);
    PutUs(*answer.Get(), 0x00000120, to);
    PutUs(*answer.Get(), 0x00000800, 0x0101);
    PutUs(*answer.Get(), 0x00000900, 0);
    return answer;
}

inline UINT RecordedCategory()
{
    // A default-constructed Ko::Error picks up the recorded error. 0 stands for no recorded error.
    Ko::Error error;
    return error.Get() ? error->GetCategory() : 0;
}

inline std::unique_ptr<qm::test::PeerProcess> StartStorescp(int& port, std::vector<std::string> options = {})
{
    return dicom_test::StartListener(
        [&](int p) {
            // storescp takes the port as its last argument, so the options go in before it. `port`
            // receives the port the listener ended up on, which the caller needs to build its
            // endpoint.
            std::vector<std::string> argv{"storescp", "-aet", "SCP"};
            argv.insert(argv.end(), options.begin(), options.end());
            argv.push_back(std::to_string(p));
            return argv;
        },
        port);
}

// The service provider a job's listener asks: listens on 127.0.0.1:`port`
// (TLS with the credentials when given) and accepts every context left open
// with its first syntax, as the main program's provider does.
class Provider final : public Ko::Object<Provider, Ko::Dicom::Services::IServiceProvider> {
public:
    // `host`: the endpoint's address text; loopback when empty.
    explicit Provider(int port, Ko::ICredentials* credentials = nullptr, std::string host = {})
        : m_port(port), m_credentials(credentials), m_host(std::move(host))
    {
    }
    HRESULT GetCredentials(Ko::ICredentials** out) override
    {
        *out = m_credentials.Get();
        // The caller gets a reference of its own. Without credentials it gets null together with
        // S_OK, so null is a valid answer here and means plain TCP.
        if (*out)
            (*out)->AddRef();
        return S_OK;
    }
    HRESULT GetEndpoint(Ko::Net::IEndpoint** out) override
    {
        // Resolved anew on each call. The loopback endpoint comes first and is replaced when a
        // host was given; the local handle lets go on return, hence the AddRef for the caller.
        Ko::Net::Endpoint endpoint = Loopback(m_port);
        if (!m_host.empty())
            Ko_ResolveAddress(Ko::String(m_host.c_str()).Get(), m_port, endpoint.ReleaseAndGetAddressOf());
        *out = endpoint.Get();
        endpoint->AddRef();
        return S_OK;
    }
    HRESULT AcceptAssociation(Ko::Dicom::IAssociation* incoming) override
    {
        // Counts the associations that reach the provider, before it is known whether accepting
        // works. One that the listener rejects on its own never gets here, and the tests use that
        // to tell who refused.
        ++accepted;
        Ko::Dicom::AssociationData response = ResponseOf(incoming);
        for (UINT i = 0; i < response->GetPresentationContextCount(); ++i) {
            Ko::Dicom::PresentationContext context;
            response->GetPresentationContext(i, context.ReleaseAndGetAddressOf());
            // Result 0 marks a context that the listener has not refused. The others are skipped
            // so that their refusal reaches the peer unchanged.
            if (context->GetResult() == 0)
                context->AcceptTransferSyntax(0);
        }
        response->SetAccepted();
        return incoming->Accept();
    }
    // Atomic because the listener may call from another thread than the one on which the test
    // reads the count.
    std::atomic<int> accepted{0};

private:
    int m_port;
    Ko::Handle<Ko::ICredentials> m_credentials;
    std::string m_host;
};

}  // namespace assoc_test
