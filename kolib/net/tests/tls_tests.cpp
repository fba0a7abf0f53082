// TLS streams against openssl s_server and s_client, and against DCMTK's
// storescp, with certificates made for the test.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "Ko/Certificate.h"
#include "Ko/Credentials.h"
#include "credentials.h"
#include "security_status.h"
#include "stream_test_support.h"
#include "test_pki.h"
#include "testsupport/isolated_folders.h"

namespace tls_tests {

using namespace ko_net_test;
using ko::net::stream_ptr;

// Runs TLS streams against openssl and DCMTK programs on loopback. The certificates are made once
// for the suite and shared through s_pki, while each test gets its own data folder, into whose
// library store SetUp saves the test CA. A test puts a credentials handle on a stream before it
// connects or accepts; from then on the same connect, accept, send, receive and shutdown calls as
// for plain streams also do the handshake and the encryption. Results are read from the error
// codes, the recorded callbacks and the peer's output.
class Tls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without openssl the pointer stays null, which SetUp checks before anything else uses it.
        if (qm::test::HavePeer("openssl"))
            s_pki = new TestPki();
    }
    static void TearDownTestSuite()
    {
        delete s_pki;
        s_pki = nullptr;
    }

    void SetUp() override
    {
        QM_REQUIRE_PEER(s_pki != nullptr, "openssl");
        // Both variables must point to this test's folder before the library's store is opened
        // below, so that the test CA goes there and not into the user's own data.
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
        // The test CA is trusted through the library's own store.
        Ko::CertificateStore own;
        ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()), S_OK);
        Ko::CertificateStore ca = OpenStore(s_pki->Path("ca.crt"), Ko::CertificateStoreFile);
        Ko::Certificate c;
        ASSERT_EQ(ca->First(c.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(own->Add(c.Get(), nullptr), S_OK);
        // The store object goes away at the end of SetUp, so the CA has to be written out for the
        // later connects to find it.
        ASSERT_EQ(own->Save(), S_OK);
    }

    static Ko::CertificateStore OpenStore(const std::string& path, UINT kind)
    {
        Ko::CertificateStore store;
        Text name(path);
        EXPECT_EQ(Ko_OpenCertStore(name, kind, store.ReleaseAndGetAddressOf()), S_OK);
        return store;
    }

    static Ko::Certificate Pkcs12Certificate(const std::string& file)
    {
        Ko::CertificateStore store = OpenStore(s_pki->Path(file), Ko::CertificateStorePkcs12);
        Ko::Certificate c;
        EXPECT_EQ(store->First(c.ReleaseAndGetAddressOf()), S_OK);
        return c;
    }

    // The TLS credentials handle behind export-made credentials.
    static ko::credentials_handle Credentials(const std::string& target, Ko::ICertificate* certificate = nullptr)
    {
        Ko::Credentials made;
        Text name(target);
        // An empty target becomes a null name, which makes credentials that carry no host name to
        // check.
        EXPECT_EQ(Ko_CreateSslCredentials(target.empty() ? nullptr : static_cast<KoString*>(name), certificate,
                                          made.ReleaseAndGetAddressOf()),
                  S_OK);
        HRESULT result = S_OK;
        Ko::Handle<Vu::Credentials> ours = Vu::Credentials::From(made.Get(), result);
        EXPECT_EQ(result, S_OK);
        // The cast below is valid only for credentials of this kind.
        EXPECT_EQ(static_cast<int>(ours->Kind()), 0);
        return static_cast<Vu::SslCredentials*>(ours.Get())->Handle();
    }

    // openssl s_server on a port it picks; nothing when it did not start.
    std::unique_ptr<qm::test::PeerProcess> Server(std::vector<std::string> options, int& port)
    {
        // Port 0 lets the system choose, and "-naccept 1" ends the server after one connection, so
        // each connect in the tests needs a server of its own.
        std::vector<std::string> argv{"openssl", "s_server", "-accept", "127.0.0.1:0", "-naccept", "1"};
        argv.insert(argv.end(), options.begin(), options.end());
        auto peer = std::make_unique<qm::test::PeerProcess>(argv);
        const auto found = peer->Expect("ACCEPT 127\\.0\\.0\\.1:([0-9]+)");
        if (!found)
            return nullptr;
        port = std::stoi(*found);
        return peer;
    }

    std::vector<std::string> ServerCertificate(const std::string& name)
    {
        // The key is the same for every name because all these certificates were made from
        // server.key.
        return {"-cert", s_pki->Path(name + ".crt"), "-key", s_pki->Path("server.key")};
    }

    static TestPki* s_pki;
    qm::test::TempFolder m_root{"qm-tls"};
    // Constructed with the fixture, so before SetUp changes the two variables.
    qm::test::SavedEnvironment m_saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
    std::shared_ptr<Recorder> m_events = std::make_shared<Recorder>();
};

TestPki* Tls::s_pki = nullptr;

TEST_F(Tls, PlainTextGoesOutInRecordsOfAtMost16384Bytes)
{
    int port = 0;
    auto server = Server(ServerCertificate("server"), port);
    ASSERT_TRUE(server);
    stream_ptr s = NewStream(m_events);
    s->tls.credentials = Credentials("localhost");
    ko::sync_wait(ko::net::connect(s, Loopback(port)));
    const auto events = m_events->Events();
    // The lines start with connecting, connected, handshaking; the handshake's own traffic may add
    // more before the last one, so only a minimum is required.
    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events[1], "connected");
    EXPECT_EQ(events[2], "handshaking");
    EXPECT_EQ(events.back(), "handshake done");
    EXPECT_EQ(s->tls.sizes.maximum_message, 16384u);
    // The handshake also sends data, and its "sent" lines would upset the record count below.
    m_events->Clear();

    const std::string data(40000, 'Q');
    s->send_chain.write(data.data(), data.size());
    ko::sync_wait(ko::net::send(s));
    const auto sent = m_events->Only("sent ");
    // 40000 bytes split into 16384 + 16384 + 7232.
    ASSERT_EQ(sent.size(), 3u);
    // Skips the five characters of "sent " and reads the number after them.
    const auto size = [](const std::string& e) { return std::stoul(e.substr(5)); };
    // Each record is its plain text plus the same framing.
    EXPECT_EQ(size(sent[0]) - 16384, size(sent[2]) - 7232);
    EXPECT_EQ(size(sent[0]), size(sent[1]));
    // The server prints what it decrypted, so an unbroken run of 40000 letters shows that the
    // records arrived complete and in order.
    EXPECT_TRUE(server->Expect("(Q{40000})").has_value());

    ko::sync_wait(ko::net::shutdown(s));
    const auto closing = m_events->Events();
    EXPECT_NE(std::find(closing.begin(), closing.end(), "shutdown done"), closing.end());
    EXPECT_EQ(closing.back(), "closed");
}

// What the session holds counts as input although the socket has nothing
// left to read; a stream that has received no data holds none.
TEST_F(Tls, DataTheSessionHoldsIsInputTheSocketDoesNotShow)
{
    int port = 0;
    auto server = Server(ServerCertificate("server"), port);
    ASSERT_TRUE(server);
    stream_ptr s = NewStream(m_events);
    s->tls.credentials = Credentials("localhost");
    ko::sync_wait(ko::net::connect(s, Loopback(port)));
    // Gives messages the server sends by itself after the handshake, such as TLS 1.3 session
    // tickets, time to arrive. They are not data and must not count as input.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(ko::net::holds_input(*s));
    // Two records, both arrived before the first read, which takes one.
    server->Send(std::string(20000, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ko::sync_wait(ko::net::receive(s));
    std::string received = TakeReceived(*s);
    // If everything had come at once, nothing would be left for the session to hold. It also keeps
    // the subtraction below from wrapping around.
    ASSERT_LT(received.size(), 20000u);
    pollfd readable{s->handle->native(), POLLIN, 0};
    // With a timeout of 0 poll only looks: the second record has already left the socket, so a
    // caller relying on poll alone would wait for data that is there.
    EXPECT_EQ(::poll(&readable, 1, 0), 0);
    EXPECT_TRUE(ko::net::holds_input(*s));
    // After a first record of 16384 bytes, 3616 are left to take from the session.
    received += ReceiveBytes(s, 20000 - received.size());
    EXPECT_EQ(received, std::string(20000, 'x'));
    EXPECT_FALSE(ko::net::holds_input(*s));
}

TEST_F(Tls, OnlyAValidServerConnects)
{
    const struct {
        const char* name;
        std::vector<std::string> options;
        HRESULT expected;
    } servers[] = {
        {"valid", ServerCertificate("server"), S_OK},
        {"expired", ServerCertificate("expired"), ko::sec::E_CERT_EXPIRED},
        {"wrong host", ServerCertificate("wronghost"), ko::sec::E_WRONG_PRINCIPAL},
        {"self-signed", ServerCertificate("selfsigned"), ko::sec::E_UNTRUSTED_ROOT},
        {"unknown CA", ServerCertificate("unknownca"), ko::sec::E_UNTRUSTED_ROOT},
    };
    for (const auto& c : servers) {
        SCOPED_TRACE(c.name);
        int port = 0;
        auto server = Server(c.options, port);
        ASSERT_TRUE(server);
        stream_ptr s = NewStream(m_events);
        s->tls.credentials = Credentials("localhost");
        // CodeOf returns 0 when nothing is thrown, which equals S_OK, so the valid server fits the
        // same comparison.
        EXPECT_EQ(CodeOf(ko::net::connect(s, Loopback(port))), c.expected);
    }
    // TLS 1.1 only: refused whatever the certificate.
    std::vector<std::string> old = ServerCertificate("server");
    // The lowered security level lets openssl itself agree to TLS 1.1, so that the refusal comes
    // from the stream and not from the server.
    old.insert(old.end(), {"-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0"});
    int port = 0;
    auto server = Server(old, port);
    ASSERT_TRUE(server);
    stream_ptr s = NewStream(m_events);
    s->tls.credentials = Credentials("localhost");
    // Failure HRESULTs are negative; the exact code is left open here.
    EXPECT_LT(CodeOf(ko::net::connect(s, Loopback(port))), 0);

    // The name is checked only when the credentials carry one; the chain always.
    auto unnamed = Server(ServerCertificate("wronghost"), port);
    ASSERT_TRUE(unnamed);
    stream_ptr any = NewStream(m_events);
    // This certificate failed above for its name alone. Without a name in the credentials it
    // passes, because the test CA signed it.
    any->tls.credentials = Credentials("");
    EXPECT_EQ(CodeOf(ko::net::connect(any, Loopback(port))), 0);
}

TEST_F(Tls, AServerAskingForAClientCertificate)
{
    std::vector<std::string> demanding = ServerCertificate("server");
    // "-Verify" makes the client certificate mandatory, and "-verify_return_error" ends the
    // handshake if it does not verify.
    demanding.insert(demanding.end(), {"-verify_return_error", "-Verify", "1", "-CAfile", s_pki->Path("ca.crt")});
    int port = 0;
    auto server = Server(demanding, port);
    ASSERT_TRUE(server);
    stream_ptr without = NewStream(m_events);
    without->tls.credentials = Credentials("localhost");
    EXPECT_EQ(CodeOf(ko::net::connect(without, Loopback(port))), ko::sec::I_INCOMPLETE_CREDENTIALS);

    // The first server was good for one connection, so a new one takes its place and writes its
    // own port.
    server = Server(demanding, port);
    ASSERT_TRUE(server);
    Ko::Certificate client = Pkcs12Certificate("client.p12");
    stream_ptr with = NewStream(m_events);
    with->tls.credentials = Credentials("localhost", client.Get());
    ASSERT_EQ(CodeOf(ko::net::connect(with, Loopback(port))), 0);
    // In TLS 1.3 a client finishes its handshake before the server has judged the client's
    // certificate. Only text that the server prints proves that it was accepted.
    with->send_chain.write("hello server\n", 13);
    ko::sync_wait(ko::net::send(with));
    EXPECT_TRUE(server->Expect("hello server").has_value());
}

TEST_F(Tls, AListenerServesOpensslClientsBothWays)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("openssl"), "openssl");
    Ko::Certificate serverCertificate = Pkcs12Certificate("server.p12");
    stream_ptr listening = NewStream(m_events);
    // The listening side gives no target name; its certificate comes from a PKCS #12 file because
    // it needs the private key too.
    listening->tls.credentials = Credentials("", serverCertificate.Get());
    listening->handle = ko::net::socket_handle::create();
    listening->handle->bind(Loopback(0));
    listening->handle->listen(4);
    const int port = PortOf(listening->handle->local);

    // The listener is already open, so the client's connection waits in its queue until the accept
    // below. That is why no second thread is needed.
    qm::test::PeerProcess client({"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port),
                                  "-verify_return_error", "-CAfile", s_pki->Path("ca.crt"), "-servername", "localhost"});
    auto events = std::make_shared<Recorder>();
    stream_ptr accepted = NewStream(events);
    ko::sync_wait(ko::net::accept(listening, accepted, false));
    // The handshake is reported to the accepted stream's own recorder, not to the listener's.
    EXPECT_EQ(events->Events().back(), "handshake done");
    client.Send("ping from client\n");
    EXPECT_EQ(ReceiveBytes(accepted, 17), "ping from client\n");
    accepted->send_chain.write("pong from server\n", 17);
    ko::sync_wait(ko::net::send(accepted));
    EXPECT_TRUE(client.Expect("pong from server").has_value()) << client.Output();
    // The client leaving with a close notification fails the next receive.
    client.CloseInput();
    const long code = CodeOf(ko::net::receive(accepted));
    EXPECT_TRUE(code == ko::sec::I_CONTEXT_EXPIRED || code == ko::net::error_disconnected) << code;
}

TEST_F(Tls, AListenerWithoutAPrivateKeyHasNoCredentials)
{
    Ko::CertificateStore file = OpenStore(s_pki->Path("server.crt"), Ko::CertificateStoreFile);
    Ko::Certificate noKey;
    ASSERT_EQ(file->First(noKey.ReleaseAndGetAddressOf()), S_OK);
    stream_ptr listening = NewStream(m_events);
    // Making the credentials succeeds even without a private key; the lack shows only when a
    // client is accepted.
    listening->tls.credentials = Credentials("", noKey.Get());
    listening->handle = ko::net::socket_handle::create();
    listening->handle->bind(Loopback(0));
    listening->handle->listen(4);
    const int port = PortOf(listening->handle->local);
    std::thread connector([port] {
        stream_ptr c = ko::net::stream::create();
        try {
            ko::sync_wait(ko::net::connect(c, Loopback(port)));
            // The length is given because the bytes contain zeros, which would end a C string
            // early.
            c->send_chain.write("\x16\x03\x01\x00\x01\x00", 6);
            ko::sync_wait(ko::net::send(c));
            // Keeps the client's end open until the other side closes. How it ends does not
            // matter, so the handler below drops the exception.
            ko::sync_wait(ko::net::receive(c));
        } catch (...) {
        }
    });
    stream_ptr accepted = ko::net::stream::create();
    EXPECT_EQ(CodeOf(ko::net::accept(listening, accepted, false)), ko::sec::E_NO_CREDENTIALS);
    // The connector may still be waiting in its receive. Closing this end releases it, so the
    // close must come before the join.
    ko::sync_wait(ko::net::close(accepted));
    connector.join();
}

// An A-ASSOCIATE-RQ as echoscu sends it, caught by a plain listener of ours.
std::string RecordAssociateRequest()
{
    auto events = std::make_shared<Recorder>();
    stream_ptr listening = NewStream(events);
    listening->handle = ko::net::socket_handle::create();
    listening->handle->bind(Loopback(0));
    listening->handle->listen(4);
    const int port = PortOf(listening->handle->local);
    // Started only after listen, so its connection is queued until the accept.
    qm::test::PeerProcess echoscu({"echoscu", "-to", "5", "127.0.0.1", std::to_string(port)});
    stream_ptr accepted = ko::net::stream::create();
    ko::sync_wait(ko::net::accept(listening, accepted, false));
    std::string pdu = ReceiveBytes(accepted, 6);
    // A PDU starts with a type byte, a reserved byte and a four-byte big-endian length that does
    // not count these six. Bytes 00 00 00 CD mean 205 more, 211 in all. The casts keep a signed
    // char such as CD from spreading its sign over the higher bytes.
    const std::size_t length = (static_cast<unsigned char>(pdu[2]) << 24) | (static_cast<unsigned char>(pdu[3]) << 16) |
                               (static_cast<unsigned char>(pdu[4]) << 8) | static_cast<unsigned char>(pdu[5]);
    // Asking for one byte takes whatever has arrived, and the first read may already have brought
    // more than six, so the total is checked each time.
    while (pdu.size() < 6 + length)
        pdu += ReceiveBytes(accepted, 1);
    ko::sync_wait(ko::net::close(accepted));
    // Cuts off anything received beyond the one PDU.
    return pdu.substr(0, 6 + length);
}

TEST_F(Tls, AnAssociationRequestReachesStorescpOverTls)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("echoscu") && qm::test::HavePeer("storescp"), "DCMTK's echoscu and storescp");
    const std::string request = RecordAssociateRequest();
    ASSERT_EQ(static_cast<unsigned char>(request[0]), 0x01);
    int port = 0;
    auto storescp = StartListeningPeer(
        [&](int p) {
            // "-ic" tells storescp not to check the peer's certificate, which is needed because
            // the stream presents none.
            return std::vector<std::string>{"storescp", "+tls", s_pki->Path("server.key"), s_pki->Path("server.crt"),
                                            "-ic", "--output-directory", m_root.path().string(), std::to_string(p)};
        },
        port);
    ASSERT_TRUE(storescp);
    stream_ptr s = NewStream(m_events);
    s->tls.credentials = Credentials("localhost");
    ko::sync_wait(ko::net::connect(s, Loopback(port)));
    s->send_chain.write(request.data(), request.size());
    ko::sync_wait(ko::net::send(s));
    // One byte is enough to tell the answer: type 2 accepts the association, while a rejection
    // would be type 3.
    const std::string answer = ReceiveBytes(s, 1);
    EXPECT_EQ(static_cast<unsigned char>(answer[0]), 0x02) << "A-ASSOCIATE-AC expected";
}

}  // namespace tls_tests
