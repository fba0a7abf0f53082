// The socket object through its interfaces: events in order against socat
// and openssl s_server, accepting, buffered receives and misbehaving sinks.
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "net_test_helpers.h"
#include "stream_test_support.h"
#include "test_pki.h"
#include "testsupport/isolated_folders.h"

namespace socket_object_tests {

using namespace ko_net_test;

// A sink that writes down each event ("connected", "sent 5", ...).
class Sink final : public Ko::Net::ISocketEvents {
public:
    // throwOn is a prefix of the event text at which Add throws; null means the sink doesn't
    // throw. Just the pointer is kept, so the string must outlive the sink, as a literal does.
    explicit Sink(const char* throwOn = nullptr) : m_throwOn(throwOn) {}

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (Ko::SameId(iid, IUnknown::IID) || Ko::SameId(iid, Ko::Net::ISocketEvents::IID)) {
            AddRef();
            *out = static_cast<Ko::Net::ISocketEvents*>(this);
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    // The count is atomic because sinks are advised and called from more than one thread. It
    // starts at 1 for the test itself, so balanced AddRef and Release calls don't bring it to
    // zero.
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override { return --m_references; }  // lives on the test's stack

    void OnAccepting(Ko::Net::ISocket*) override { Add("accepting"); }
    void OnConnected(Ko::Net::ISocket*) override { Add("connected"); }
    void OnSecured(Ko::Net::ISocket*) override { Add("secured"); }
    void OnSecureShutdown(Ko::Net::ISocket*) override { Add("secure shutdown"); }
    void OnSent(Ko::Net::ISocket*, const void*, UINT length) override { Add("sent " + std::to_string(length)); }
    void OnReceived(Ko::Net::ISocket*, const void*, UINT length) override { Add("received " + std::to_string(length)); }
    void OnClosed(Ko::Net::ISocket*) override { Add("closed"); }
    void OnError(Ko::Net::ISocket*, Ko::IError* error) override
    {
        // The code is written as a signed decimal, so a failing HRESULT appears as a negative
        // number, and a null error as "error 0".
        Add("error " + std::to_string(error ? error->GetCode() : 0));
    }

    // Returns a copy made under the lock, so a test can walk the list while another thread is
    // still adding to it.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_events;
    }
    bool Saw(const std::string& prefix)
    {
        // rfind with position 0 compares at the start of the text alone, so Saw("error") finds
        // "error -2147014795" whatever the code is.
        for (const std::string& e : Events())
            if (e.rfind(prefix, 0) == 0)
                return true;
        return false;
    }

private:
    void Add(std::string e)
    {
        {
            // The event is stored before the throw, so a throwing sink's list ends with the event
            // it threw on. The lock's scope closes first, so the exception leaves with the mutex
            // already free.
            std::lock_guard<std::mutex> guard(m_lock);
            m_events.push_back(e);
        }
        if (m_throwOn && e.rfind(m_throwOn, 0) == 0)
            throw std::runtime_error("sink gave up");
    }
    const char* m_throwOn;
    std::atomic<ULONG> m_references{1};
    std::mutex m_lock;
    std::vector<std::string> m_events;
};

// Without credentials this makes a plain socket. The check is EXPECT because gtest's ASSERT macros
// return void and can't stand in a function that returns a value.
Ko::Net::Socket NewSocket(Ko::ICredentials* credentials = nullptr)
{
    Ko::Net::Socket socket;
    EXPECT_EQ(Ko_CreateSocket(credentials, socket.ReleaseAndGetAddressOf()), S_OK);
    return socket;
}

// Asks the socket for another of its interfaces. QueryInterface hands over one reference and the
// Handle holds its own, so the first is given back here; without that Release the socket would
// leak.
template <class I>
Ko::Handle<I> As(Ko::Net::ISocket* socket)
{
    I* face = nullptr;
    EXPECT_EQ(socket->QueryInterface(I::IID, reinterpret_cast<void**>(&face)), S_OK);
    Ko::Handle<I> held(face);
    face->Release();
    return held;
}

// Port 0 is meant for Bind: the system then picks a free port, which the tests read back through
// GetLocalEndpoint and PortOfEndpoint.
Ko::Net::Endpoint LoopbackEndpoint(int port)
{
    Ko::Net::Endpoint endpoint;
    Text host("127.0.0.1");
    EXPECT_EQ(Ko_ResolveAddress(host, port, endpoint.ReleaseAndGetAddressOf()), S_OK);
    return endpoint;
}

int PortOfEndpoint(Ko::Net::IEndpoint* endpoint)
{
    Vu::SocketAddress address{};
    endpoint->GetAddress(reinterpret_cast<BYTE*>(&address));
    return PortOf(address);
}

TEST(SocketObject, EchoThroughSocatWithEventsInOrder)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("socat"), "socat");
    int port = 0;
    // cat sends back whatever it reads, which makes the echo. With fork, socat goes on listening
    // after a connection, so an earlier one wouldn't use the peer up. The lambda builds the
    // command line for a given port.
    auto peer = StartListeningPeer(
        [](int p) {
            return std::vector<std::string>{"socat", "TCP-LISTEN:" + std::to_string(p) + ",bind=127.0.0.1,fork,reuseaddr",
                                            "EXEC:cat"};
        },
        port);
    ASSERT_TRUE(peer);
    Ko::Net::Socket socket = NewSocket();
    Sink sink;
    // The sink is advised before Connect, or it would miss "connected".
    ASSERT_EQ(As<Ko::IEventSource>(socket.Get())->Advise(&sink), S_OK);
    ASSERT_EQ(socket->Connect(LoopbackEndpoint(port).Get()), S_OK);
    EXPECT_EQ(As<Ko::Net::ISocketInfo>(socket.Get())->IsConnected(), 1);
    EXPECT_NE(socket->GetHandle(), -1);
    // Longer than one chunk on purpose: the single Send is reported as 65536 and then 4464 bytes,
    // 70000 together.
    const std::string data(70000, 'e');
    ASSERT_EQ(socket->Send(data.data(), static_cast<UINT>(data.size())), S_OK);
    std::string back;
    // TCP keeps no message borders, so the echo may come in pieces of any size. The loop counts
    // bytes and stops early if a receive fails.
    while (back.size() < data.size()) {
        char buffer[100000];
        UINT got = 0;
        ASSERT_EQ(socket->Receive(buffer, sizeof buffer, &got), S_OK);
        back.append(buffer, got);
    }
    EXPECT_EQ(back, data);
    ASSERT_EQ(socket->Close(), S_OK);
    const auto events = sink.Events();
    // Five is the least possible: "connected", two "sent", one or more "received", and "closed".
    // The number of receives varies from run to run, so the last event is checked with back().
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events[0], "connected");
    EXPECT_EQ(events[1], "sent 65536");
    EXPECT_EQ(events[2], "sent 4464");
    EXPECT_EQ(events[3].rfind("received ", 0), 0u);
    EXPECT_EQ(events.back(), "closed");
    EXPECT_EQ(As<Ko::Net::ISocketInfo>(socket.Get())->IsConnected(), 0);
}

TEST(SocketObject, ListenNeedsBindAndAcceptTellsBothSides)
{
    Ko::Net::Socket listener = NewSocket();
    Sink listenerSink;
    ASSERT_EQ(As<Ko::IEventSource>(listener.Get())->Advise(&listenerSink), S_OK);
    EXPECT_EQ(listener->Listen(), static_cast<HRESULT>(0x80072726));  // WSAEINVAL: not bound
    // The unsigned code less 2^32 is its value as a signed 32-bit number: 2147952422 - 4294967296
    // = -2147014874, the form in which Sink writes it.
    EXPECT_EQ(listenerSink.Events(), (std::vector<std::string>{"error " + std::to_string(0x80072726u - 0x100000000LL)}));

    // Another socket, bound first; the first keeps its failed handle.
    listener = NewSocket();
    // The same sink serves the second listener, so its list still begins with the error from the
    // first. Later checks therefore look at the last event, not the first.
    ASSERT_EQ(As<Ko::IEventSource>(listener.Get())->Advise(&listenerSink), S_OK);
    ASSERT_EQ(listener->Bind(LoopbackEndpoint(0).Get()), S_OK);
    ASSERT_EQ(listener->Listen(), S_OK);
    // A repeated Listen on a socket that is already listening succeeds and leaves it listening.
    ASSERT_EQ(listener->Listen(), S_OK);
    EXPECT_EQ(As<Ko::Net::ISocketInfo2>(listener.Get())->IsListening(), 1);
    Ko::Net::Endpoint local;
    ASSERT_EQ(As<Ko::Net::ISocketInfo>(listener.Get())->GetLocalEndpoint(local.ReleaseAndGetAddressOf()), S_OK);
    const int port = PortOfEndpoint(local.Get());
    ASSERT_NE(port, 0);

    Ko::Net::Socket client = NewSocket();
    // The client runs on its own thread so that this one can wait in Accept. A failed EXPECT there
    // is recorded without cutting the thread short.
    std::thread connector([&] {
        EXPECT_EQ(client->Connect(LoopbackEndpoint(port).Get()), S_OK);
        EXPECT_EQ(client->Send("0123456789012345678901234", 25), S_OK);
    });
    // The caller makes the socket that Accept fills, so a sink can be in place before the
    // connection exists and still see "connected".
    Ko::Net::Socket accepted = NewSocket();
    Sink acceptedSink;
    ASSERT_EQ(As<Ko::IEventSource>(accepted.Get())->Advise(&acceptedSink), S_OK);
    ASSERT_EQ(listener->Accept(accepted.Get()), S_OK);
    connector.join();
    EXPECT_EQ(listenerSink.Events().back(), "accepting");
    EXPECT_EQ(acceptedSink.Events().front(), "connected");
    Ko::Net::ISocket* back = nullptr;
    // GetListener returns a counted reference, hence the Release below. On a socket that came from
    // no listener it answers 1, which is S_FALSE and not a failure.
    ASSERT_EQ(As<Ko::Net::ISocketInfo>(accepted.Get())->GetListener(&back), S_OK);
    EXPECT_EQ(back, listener.Get());
    back->Release();
    EXPECT_EQ(As<Ko::Net::ISocketInfo>(listener.Get())->GetListener(&back), 1);

    // 25 bytes wait; 10 are taken, then the 15 others without reading.
    char buffer[64];
    UINT got = 0;
    std::string text;
    // At 10 bytes a call, 25 bytes need at least three rounds, such as 10, 10 and 5. Shorter
    // pieces are fine too, since the loop goes by the total.
    while (text.size() < 25) {
        ASSERT_EQ(accepted->Receive(buffer, 10, &got), S_OK);
        EXPECT_LE(got, 10u);
        text.append(buffer, got);
    }
    EXPECT_EQ(text, "0123456789012345678901234");
    EXPECT_EQ(accepted->Send(buffer, 0), E_INVALIDARG);
    EXPECT_EQ(accepted->Receive(buffer, 0, &got), E_INVALIDARG);

    Ko::Net::Endpoint remote;
    ASSERT_EQ(As<Ko::Net::ISocketInfo>(accepted.Get())->GetRemoteEndpoint(remote.ReleaseAndGetAddressOf()), S_OK);
    Ko::Net::Endpoint clientLocal;
    ASSERT_EQ(As<Ko::Net::ISocketInfo>(client.Get())->GetLocalEndpoint(clientLocal.ReleaseAndGetAddressOf()), S_OK);
    // Both ends describe one connection, so the port the accepted socket sees as remote must be
    // the client's local one.
    EXPECT_EQ(PortOfEndpoint(remote.Get()), PortOfEndpoint(clientLocal.Get()));

    // The peer's close fails the next receive with WSAEDISCON.
    ASSERT_EQ(client->Close(), S_OK);
    // The end of the stream is a failure here, not S_OK with zero bytes. Loops that receive while
    // the result is S_OK rely on this to finish.
    EXPECT_EQ(accepted->Receive(buffer, sizeof buffer, &got), static_cast<HRESULT>(0x80072775));
    EXPECT_TRUE(acceptedSink.Saw("error"));
}

// A closed listener, though still held, takes no connection (not even one
// already waiting), and its port is free at once for another listener; a
// Listen after the close listens anew or fails, never succeeds unlistening.
TEST(SocketObject, AClosedListenerLeavesItsPortAtOnce)
{
    Ko::Net::Socket listener = NewSocket();
    ASSERT_EQ(listener->Bind(LoopbackEndpoint(0).Get()), S_OK);
    ASSERT_EQ(listener->Listen(), S_OK);
    Ko::Net::Endpoint local;
    ASSERT_EQ(As<Ko::Net::ISocketInfo>(listener.Get())->GetLocalEndpoint(local.ReleaseAndGetAddressOf()), S_OK);
    const int port = PortOfEndpoint(local.Get());
    Ko::Net::Socket waiting = NewSocket();
    // The system completes the TCP handshake for a listening port by itself, so Connect returns
    // without an Accept and no second thread is needed.
    ASSERT_EQ(waiting->Connect(LoopbackEndpoint(port).Get()), S_OK);  // in the backlog, not taken

    ASSERT_EQ(listener->Close(), S_OK);
    EXPECT_EQ(As<Ko::Net::ISocketInfo2>(listener.Get())->IsListening(), 0);
    Ko::Net::Socket taker = NewSocket();
    EXPECT_TRUE(FAILED(listener->Accept(taker.Get())));

    Ko::Net::Socket next = NewSocket();
    // The old listener object is still alive here, so this Bind works only if Close itself gave up
    // the port rather than the last Release.
    ASSERT_EQ(next->Bind(LoopbackEndpoint(port).Get()), S_OK);
    ASSERT_EQ(next->Listen(), S_OK);
    EXPECT_TRUE(FAILED(listener->Listen()));  // the port is the new listener's
    EXPECT_EQ(As<Ko::Net::ISocketInfo2>(listener.Get())->IsListening(), 0);
    // A real connection shows that the port now leads to the new listener, not just that Bind and
    // Listen returned S_OK.
    Ko::Net::Socket client = NewSocket();
    std::thread connector([&] { EXPECT_EQ(client->Connect(LoopbackEndpoint(port).Get()), S_OK); });
    Ko::Net::Socket accepted = NewSocket();
    EXPECT_EQ(next->Accept(accepted.Get()), S_OK);
    connector.join();

    ASSERT_EQ(next->Close(), S_OK);
    // With the port free again, the closed listener can listen once more without a new Bind.
    EXPECT_EQ(listener->Listen(), S_OK);
    EXPECT_EQ(As<Ko::Net::ISocketInfo2>(listener.Get())->IsListening(), 1);
}

TEST(SocketObject, AThrowingSinkIsDroppedAndTheOthersGetEveryEvent)
{
    Ko::Net::Socket listener = NewSocket();
    ASSERT_EQ(listener->Bind(LoopbackEndpoint(0).Get()), S_OK);
    ASSERT_EQ(listener->Listen(), S_OK);
    Ko::Net::Endpoint local;
    As<Ko::Net::ISocketInfo>(listener.Get())->GetLocalEndpoint(local.ReleaseAndGetAddressOf());
    const int port = PortOfEndpoint(local.Get());

    Ko::Net::Socket client = NewSocket();
    Sink first;
    // Advised between two well-behaved sinks, so the test covers both one called before the throw
    // and one called after it. "connected" doesn't match the prefix; the first "sent 3" does.
    Sink thrower("sent");
    Sink last;
    auto source = As<Ko::IEventSource>(client.Get());
    ASSERT_EQ(source->Advise(&first), S_OK);
    ASSERT_EQ(source->Advise(&thrower), S_OK);
    ASSERT_EQ(source->Advise(&last), S_OK);
    Sink stranger;
    // Removing a sink that was not advised is answered with 1 (S_FALSE), while a null sink is a
    // wrong argument.
    EXPECT_EQ(source->Unadvise(&stranger), 1);
    EXPECT_EQ(source->Advise(nullptr), E_INVALIDARG);

    std::thread acceptor([&] {
        Ko::Net::Socket accepted = NewSocket();
        EXPECT_EQ(listener->Accept(accepted.Get()), S_OK);
        char buffer[16];
        UINT got = 0;
        UINT total = 0;
        // "one" and "two" may arrive together or apart, so the thread waits for 6 bytes in total
        // rather than for two receives.
        while (total < 6 && accepted->Receive(buffer, sizeof buffer, &got) == S_OK)
            total += got;
    });
    ASSERT_EQ(client->Connect(LoopbackEndpoint(port).Get()), S_OK);
    // Send still returns S_OK although a sink throws during it: the exception must not reach the
    // caller or spoil the result.
    ASSERT_EQ(client->Send("one", 3), S_OK);
    ASSERT_EQ(client->Send("two", 3), S_OK);
    acceptor.join();
    ASSERT_EQ(client->Close(), S_OK);
    const std::vector<std::string> all{"connected", "sent 3", "sent 3", "closed"};
    EXPECT_EQ(first.Events(), all);
    EXPECT_EQ(last.Events(), all);
    // The event that made it throw is there, but neither the second "sent 3" nor "closed", since
    // the sink was dropped after the first throw.
    EXPECT_EQ(thrower.Events(), (std::vector<std::string>{"connected", "sent 3"}));
}

TEST(SocketObject, FreshSocketsAndWrongArguments)
{
    Ko::Net::Socket socket = NewSocket();
    Sink sink;
    As<Ko::IEventSource>(socket.Get())->Advise(&sink);
    // Closing a socket that was not opened succeeds and raises no event, as the empty list below
    // confirms.
    EXPECT_EQ(socket->Close(), S_OK);
    EXPECT_EQ(socket->GetHandle(), -1);
    char buffer[4];
    UINT got = 0;
    // 0x80072736 wraps 10038 (0x2736), WSAENOTSOCK: there is no handle to work on.
    EXPECT_EQ(socket->Send("x", 1), static_cast<HRESULT>(0x80072736));
    EXPECT_EQ(socket->Receive(buffer, 4, &got), static_cast<HRESULT>(0x80072736));
    EXPECT_EQ(socket->Accept(socket.Get()), static_cast<HRESULT>(0x80072736));
    EXPECT_EQ(socket->Connect(nullptr), E_INVALIDARG);
    // None of the refused calls above reaches the sink, unlike Listen without Bind, which does
    // raise an error event.
    EXPECT_TRUE(sink.Events().empty());
    Ko::ICertificate* certificate = nullptr;
    EXPECT_EQ(As<Ko::Net::ISocketInfo>(socket.Get())->GetCertificate(&certificate), 1);
    Ko::ICredentials* none = nullptr;
    EXPECT_EQ(As<Ko::Net::ISocketInfo2>(socket.Get())->GetCredentials(&none), 1);
    Ko::Net::Endpoint local;
    ASSERT_EQ(As<Ko::Net::ISocketInfo>(socket.Get())->GetLocalEndpoint(local.ReleaseAndGetAddressOf()), S_OK);
    // The first byte starts as 1 so that the check proves GetAddress wrote to the buffer. The
    // family fills the first two bytes; their OR is 0 only if both are, whatever the byte order.
    BYTE address[16] = {1};
    local->GetAddress(address);
    EXPECT_EQ(address[0] | address[1], 0);  // family 0

    // Only TLS credentials make a socket.
    Ko::Credentials network;
    ASSERT_EQ(Ko_CreateNetworkCredentials(nullptr, nullptr, nullptr, network.ReleaseAndGetAddressOf()), S_OK);
    Ko::Net::Socket refused;
    EXPECT_EQ(Ko_CreateSocket(network.Get(), refused.ReleaseAndGetAddressOf()), E_INVALIDARG);
    EXPECT_EQ(Ko_CreateSocket(nullptr, nullptr), E_INVALIDARG);
}

TEST(SocketObject, SinksComingAndGoingWhileEventsFire)
{
    Ko::Net::Socket listener = NewSocket();
    ASSERT_EQ(listener->Bind(LoopbackEndpoint(0).Get()), S_OK);
    ASSERT_EQ(listener->Listen(), S_OK);
    Ko::Net::Endpoint local;
    As<Ko::Net::ISocketInfo>(listener.Get())->GetLocalEndpoint(local.ReleaseAndGetAddressOf());
    const int port = PortOfEndpoint(local.Get());
    Ko::Net::Socket accepted = NewSocket();
    std::thread acceptor([&] {
        EXPECT_EQ(listener->Accept(accepted.Get()), S_OK);
        char buffer[4096];
        UINT got = 0;
        // Drains the stream until the client's Close makes Receive fail, which is what ends this
        // thread.
        while (accepted->Receive(buffer, sizeof buffer, &got) == S_OK) {
        }
    });
    Ko::Net::Socket client = NewSocket();
    ASSERT_EQ(client->Connect(LoopbackEndpoint(port).Get()), S_OK);
    auto source = As<Ko::IEventSource>(client.Get());
    Sink steady;
    // Advised after Connect, so this sink sees no "connected"; the test counts just its "sent 7"
    // events.
    source->Advise(&steady);
    std::atomic<bool> stop{false};
    std::thread churn([&] {
        Sink passing;
        // stop is tested between full rounds, so the last Unadvise has run before passing goes out
        // of scope at the end of the thread.
        while (!stop) {
            source->Advise(&passing);
            source->Unadvise(&passing);
        }
    });
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(client->Send("payload", 7), S_OK);
    stop = true;
    churn.join();
    // Close has to come before the join: the acceptor receives until the connection ends, and the
    // join would otherwise wait forever.
    client->Close();
    acceptor.join();
    int sent = 0;
    for (const std::string& e : steady.Events())
        sent += e == "sent 7";
    // One event for each of the 200 sends: a sink that stays must neither lose nor repeat events
    // while another comes and goes.
    EXPECT_EQ(sent, 200);
}

class SecuredSocket : public ::testing::Test {
protected:
    // Both variables must point into the temporary folder before the test opens the library's
    // store, so that the test CA is saved there and not in the user's own data. The final 1 makes
    // setenv replace a value already set.
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePeer("openssl"), "openssl");
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
        m_pki = std::make_unique<TestPki>();
    }
    qm::test::TempFolder m_root{"qm-socket"};
    qm::test::SavedEnvironment m_saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
    // A pointer, so that the keys and certificates are made in SetUp, after the check for openssl
    // and the change of environment.
    std::unique_ptr<TestPki> m_pki;
};

TEST_F(SecuredSocket, ConnectsToOpensslAndReportsTheHandshake)
{
    // Trust the test CA through the library's store.
    Ko::CertificateStore own;
    ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()), S_OK);
    Text caPath(m_pki->Path("ca.crt"));
    Ko::CertificateStore ca;
    ASSERT_EQ(Ko_OpenCertStore(caPath, Ko::CertificateStoreFile, ca.ReleaseAndGetAddressOf()), S_OK);
    Ko::Certificate c;
    ASSERT_EQ(ca->First(c.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(own->Add(c.Get(), nullptr), S_OK);
    // Saved before Connect, so that the handshake can find the CA in the library's store when it
    // judges the server's certificate.
    ASSERT_EQ(own->Save(), S_OK);

    // Port 0 lets the system choose, and s_server prints the result in its ACCEPT line. Waiting
    // for that line yields the port and also shows that the server is listening. With -naccept 1
    // it ends after one connection.
    qm::test::PeerProcess server({"openssl", "s_server", "-accept", "127.0.0.1:0", "-naccept", "1", "-cert",
                                  m_pki->Path("server.crt"), "-key", m_pki->Path("server.key")});
    const auto port = server.Expect("ACCEPT 127\\.0\\.0\\.1:([0-9]+)");
    ASSERT_TRUE(port.has_value());
    // The server's name goes into the credentials, because Connect gets just the numeric address
    // 127.0.0.1.
    Text target("localhost");
    Ko::Credentials credentials;
    ASSERT_EQ(Ko_CreateSslCredentials(target, nullptr, credentials.ReleaseAndGetAddressOf()), S_OK);
    Ko::Net::Socket socket = NewSocket(credentials.Get());
    Ko::ICertificate* certificate = nullptr;
    EXPECT_EQ(As<Ko::Net::ISocketInfo>(socket.Get())->GetCertificate(&certificate), 1);  // not secured before Connect
    Sink sink;
    As<Ko::IEventSource>(socket.Get())->Advise(&sink);
    ASSERT_EQ(socket->Connect(LoopbackEndpoint(std::stoi(*port)).Get()), S_OK);
    // This end presented no certificate.
    EXPECT_LT(As<Ko::Net::ISocketInfo>(socket.Get())->GetCertificate(&certificate), 0);
    ASSERT_EQ(socket->Send("over tls\n", 9), S_OK);
    // s_server prints what it has decrypted, so seeing the text proves it crossed the TLS
    // connection. This is awaited before Close ends the connection.
    EXPECT_TRUE(server.Expect("over tls").has_value());
    ASSERT_EQ(socket->Close(), S_OK);
    const auto events = sink.Events();
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[0], "connected");
    const auto secured = std::find(events.begin(), events.end(), "secured");
    ASSERT_NE(secured, events.end());
    // The search starts at "secured", so it checks the order as well, while leaving room for the
    // "sent" event in between.
    EXPECT_NE(std::find(secured, events.end(), "secure shutdown"), events.end());
    EXPECT_EQ(events.back(), "closed");
    Ko::ICredentials* held = nullptr;
    ASSERT_EQ(As<Ko::Net::ISocketInfo2>(socket.Get())->GetCredentials(&held), S_OK);
    // The socket hands back the very object it was created with, plus a reference that the caller
    // must release.
    EXPECT_EQ(held, credentials.Get());
    held->Release();
}

}  // namespace socket_object_tests
