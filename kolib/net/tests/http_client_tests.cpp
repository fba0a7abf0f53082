// The HTTP client against a python3 http.server peer that echoes each raw
// request, plain and under TLS, and against openssl s_server -WWW.
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "http_request.h"
#include "net_test_helpers.h"
#include "test_pki.h"
#include "testsupport/isolated_folders.h"

namespace {

using ko_net_test::Text;

// Sends requests through the exported HTTP session and request objects to local peers and checks
// both directions. The python peer answers most paths with the raw request it received, so a
// response body shows exactly what the client wrote; special paths make it drop connections, set
// cookies or ask for a logon. HttpClient starts one peer and one session per test, and Send and
// BodyOf carry most of the traffic. HttpsClient first puts a test authority's certificate into the
// library's own store and then repeats the exchange under TLS.
constexpr HRESULT kIllegalMethodCall = static_cast<HRESULT>(0x8000000E);
// Looked for in the recorded code only; the Send that meets this condition still returns S_OK.
constexpr HRESULT kProtocolMismatch = static_cast<HRESULT>(0x80090367);

std::string PeerScript() { return std::string(QM_TEST_DATA_DIR) + "/http_peer.py"; }

// The python peer on a port it picks.
std::unique_ptr<qm::test::PeerProcess> StartPeer(int& port, std::vector<std::string> extra = {})
{
    // The extra arguments follow the script's name, which is how the TLS tests hand over a
    // certificate and a key.
    std::vector<std::string> argv{"python3", PeerScript()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    auto peer = std::make_unique<qm::test::PeerProcess>(argv);
    // Waits until the script has printed its port, so that no test connects too early. Without
    // that line the caller gets a null peer and port keeps its old value.
    const std::optional<std::string> found = peer->Expect("PORT ([0-9]+)");
    if (!found)
        return nullptr;
    port = std::stoi(*found);
    return peer;
}

// The Text is a named local so that the string stays alive during the call.
Ko::Handle<Ko::Net::IUri> MakeUri(const std::string& text)
{
    Ko::Handle<Ko::Net::IUri> uri;
    Text t(text);
    EXPECT_EQ(Ko_CreateUri(t, uri.ReleaseAndGetAddressOf()), S_OK);
    return uri;
}

// Reads one content part of a response, the first by default. A part that is missing or cannot be
// fetched gives an empty string, the same as an empty body.
std::string BodyOf(Ko::Http::IResponse* response, UINT index = 0)
{
    Ko::Handle<Ko::Http::IContent> part;
    if (FAILED(response->GetContent(index, part.ReleaseAndGetAddressOf())) || !part)
        return {};
    const BYTE* data = nullptr;
    UINT size = 0;
    part->GetData(&data, &size);
    // The bytes are copied because the pointer leads into the part, which is released when this
    // function returns.
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::string DataOf(Ko::Http::IContent* part)
{
    const BYTE* data = nullptr;
    UINT size = 0;
    part->GetData(&data, &size);
    return std::string(reinterpret_cast<const char*>(data), size);
}

// Every test has a peer of its own, so the connection count it reports starts afresh. m_session is
// declared after m_peer and is therefore released before the peer goes away.
class HttpClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
        m_peer = StartPeer(m_port);
        ASSERT_TRUE(m_peer) << "the python peer did not start";
        Text agent("QuillmossTest/1");
        ASSERT_EQ(Ko_CreateHttpSession(agent, m_session.ReleaseAndGetAddressOf()), S_OK);
    }
    // The setting is shared by the whole process. Without this reset, a test that allows plain
    // passwords would change the outcome of those run after it.
    void TearDown() override { ko::net::http_client_settings().allow_plain_passwords = false; }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // An empty uri stands for the root of this test's peer. The request comes from the shared
    // session, so it may be one that an earlier Close handed back.
    Ko::Handle<Ko::Http::IRequest> NewRequest(const std::string& uri = {})
    {
        Ko::Handle<Ko::Net::IUri> parsed = MakeUri(uri.empty() ? Base() + "/" : uri);
        Ko::Handle<Ko::Http::IRequest> request;
        EXPECT_EQ(m_session->CreateRequest(parsed.Get(), request.ReleaseAndGetAddressOf()), S_OK);
        return request;
    }

    // Sends once and compares the HRESULT with the expected one, showing the recorded message if
    // they differ. An HTTP error such as 401 is still S_OK here. With readAll FALSE only the head
    // is read and the body is left for ReadContent.
    static Ko::Handle<Ko::Http::IResponse> Send(Ko::Http::IRequest* request, const std::string& method,
                                                 const std::string& target, HRESULT expected = S_OK,
                                                 BOOL readAll = TRUE)
    {
        Ko::Handle<Ko::Http::IResponse> response;
        Text m(method);
        Text t(target);
        EXPECT_EQ(request->Send(m, t, readAll, response.ReleaseAndGetAddressOf()), expected)
            << ko_net_test::RecordedMessage();
        return response;
    }

    std::unique_ptr<qm::test::PeerProcess> m_peer;
    int m_port = 0;
    Ko::Handle<Ko::Http::ISession> m_session;
};

// The first row shows that an empty target falls back to the URI's path, the second that a missing
// leading slash is added, and the third that a query is kept as it is.
TEST_F(HttpClient, RequestHeadIsWrittenByteForByte)
{
    struct Case {
        std::string target;
        std::string uri;
        std::string requestLine;
        std::string host;
    } cases[] = {
        {"", "", "GET / HTTP/1.1\r\n", "Host:127.0.0.1:%P\r\n"},
        {"index.html", "", "GET /index.html HTTP/1.1\r\n", "Host:127.0.0.1:%P\r\n"},
        {"/a?b=c", "", "GET /a?b=c HTTP/1.1\r\n", "Host:127.0.0.1:%P\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        Ko::Handle<Ko::Http::IRequest> request = NewRequest();
        Ko::Handle<Ko::Http::IResponse> response = Send(request.Get(), "GET", c.target);
        ASSERT_TRUE(response.Get());
        EXPECT_EQ(response->GetStatusCode(), 200);
        std::string host = c.host;
        // The peer's port is known only at run time, so the table carries %P in its place.
        host.replace(host.find("%P"), 2, std::to_string(m_port));
        // The echo is compared whole, so the order of the headers, the missing space after each
        // colon and the zero length on a GET are all part of what is checked.
        const std::string expected =
            c.requestLine + host + "User-Agent:QuillmossTest/1\r\nContent-Length:0\r\n\r\n";
        EXPECT_EQ(BodyOf(response.Get()), expected);
        request->Close();
    }
}

TEST_F(HttpClient, KeptConnectionsAreReusedAndClosingOnesGoBackToTheSession)
{
    Ko::Handle<Ko::Http::IRequest> first = NewRequest();
    Send(first.Get(), "GET", "/");
    // The cast goes through the implementation class because IRequest itself does not lead to
    // ISocket. A handle of -1 means that no connection is open.
    const INT_PTR socket = static_cast<Ko::Net::ISocket*>(static_cast<Vu::Http::Request*>(first.Get()))->GetHandle();
    EXPECT_NE(socket, -1);  // an HTTP/1.1 answer without "Connection" keeps it
    Send(first.Get(), "GET", "/");
    // The peer reports how many connections it has accepted. Three requests with the answer "1"
    // prove that all of them used the same one.
    EXPECT_EQ(BodyOf(Send(first.Get(), "GET", "/connections").Get()), "1");
    first->Close();

    // The handed-back request comes first, a new one second.
    Ko::Handle<Ko::Http::IRequest> again = NewRequest();
    Ko::Handle<Ko::Http::IRequest> fresh = NewRequest();
    // Comparing addresses is meaningful because first still holds its request, so that memory
    // cannot have been given to a new object.
    EXPECT_EQ(again.Get(), first.Get());
    EXPECT_NE(fresh.Get(), first.Get());
    fresh->Close();

    // "Connection: close" and an HTTP/1.0 answer run Close, which hands a
    // session's request back to the idle list.
    for (const char* path : {"/close", "/http10"}) {
        SCOPED_TRACE(path);
        Ko::Handle<Ko::Http::IRequest> request = NewRequest();
        Send(request.Get(), "GET", path);
        Ko::Handle<Ko::Http::IRequest> next = NewRequest();
        // Nobody called Close on request here, so getting the same object back shows that the
        // answer itself caused the hand-back.
        EXPECT_EQ(next.Get(), request.Get());
        next->Close();
    }
}

TEST_F(HttpClient, AKeptConnectionTheServerClosedIsOpenedAgainOnce)
{
    Ko::Handle<Ko::Http::IRequest> request = NewRequest();
    // The peer answers and then closes the connection, while the client still regards it as kept.
    Send(request.Get(), "GET", "/drop");
    Ko::Handle<Ko::Http::IResponse> response = Send(request.Get(), "GET", "/connections");
    ASSERT_TRUE(response.Get());
    // The second Send meets the closed connection, opens a new one and succeeds without the caller
    // noticing; the peer has then counted two.
    EXPECT_EQ(BodyOf(response.Get()), "2");
}

TEST_F(HttpClient, CookiesAreSentBackWithoutTheirAttributesAndSecureOnesOnlyOverTls)
{
    Ko::Handle<Ko::Http::IRequest> request = NewRequest();
    Send(request.Get(), "GET", "/cookies");
    const std::string echoed = BodyOf(Send(request.Get(), "GET", "/").Get());
    const std::size_t at = echoed.find("Cookie:");
    ASSERT_NE(at, std::string::npos) << echoed;
    // Takes the one header line out of the echoed request, from "Cookie:" to the end of the line.
    const std::string line = echoed.substr(at, echoed.find("\r\n", at) - at);
    // Only the length is compared, because the order of the cookies is left open: "a=1; b=2" and
    // "b=2; a=1" are equally long. The searches below then confirm both pairs.
    EXPECT_EQ(line.size(), std::string("Cookie:a=1; b=2").size()) << line;
    EXPECT_NE(line.find("a=1"), std::string::npos);
    EXPECT_NE(line.find("b=2"), std::string::npos);
    EXPECT_EQ(line.find("c=3"), std::string::npos);  // Secure, and this is plain HTTP
    EXPECT_EQ(line.find("Path"), std::string::npos);
}

TEST_F(HttpClient, BodyPartsGoOutAsOneBodyOrAsChunks)
{
    Ko::Handle<Ko::Http::IRequest> request = NewRequest();
    Ko::Handle<Ko::Http::IContent> part;
    Text type("text/plain");
    ASSERT_EQ(request->AddContent(type, "abc", 3, part.ReleaseAndGetAddressOf()), S_OK);
    std::string echoed = BodyOf(Send(request.Get(), "POST", "/").Get());
    // A single part is sent as an ordinary body, with its type and length among the request's own
    // headers.
    EXPECT_NE(echoed.find("Content-Type:text/plain\r\nContent-Length:3\r\n\r\nabc"), std::string::npos) << echoed;

    ASSERT_EQ(request->AddContent(type, "abc", 3, part.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(request->AddContent(type, "defgh", 5, part.ReleaseAndGetAddressOf()), S_OK);
    echoed = BodyOf(Send(request.Get(), "POST", "/").Get());
    // With two parts each chunk holds a part's headers followed by its data. headers3 is 45
    // characters long, so its chunk has 48 bytes and is announced as 30 in hex; the second has 45
    // + 5 = 50, announced as 32.
    const std::string headers3 = "Content-Type:text/plain\r\nContent-Length:3\r\n\r\n";
    const std::string headers5 = "Content-Type:text/plain\r\nContent-Length:5\r\n\r\n";
    char size3[16], size5[16];
    std::snprintf(size3, sizeof size3, "%zX\r\n", headers3.size() + 3);
    std::snprintf(size5, sizeof size5, "%zX\r\n", headers5.size() + 5);
    const std::string body = std::string(size3) + headers3 + "abc\r\n" + size5 + headers5 + "defgh\r\n0\r\n\r\n";
    EXPECT_NE(echoed.find("Transfer-Encoding:chunked\r\n"), std::string::npos) << echoed;
    // Compares the end of the echo only, since the request head stands before the chunks.
    EXPECT_EQ(echoed.substr(echoed.size() - body.size()), body);
}

TEST_F(HttpClient, ChunkedMultipartAndCloseDelimitedAnswersAreRead)
{
    // The three paths end their bodies in different ways: by chunk sizes, by multipart boundaries,
    // and by the server closing the connection.
    struct Case {
        const char* path;
        std::vector<std::string> parts;
    } cases[] = {
        {"/chunked", {"hello chunked world"}},
        {"/multipart", {"first part", "second part"}},
        {"/eof", {"until the end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Ko::Handle<Ko::Http::IRequest> request = NewRequest();
        Ko::Handle<Ko::Http::IResponse> response = Send(request.Get(), "GET", c.path);
        ASSERT_TRUE(response.Get());
        // GetContentCount returns the number of parts as its HRESULT, so the expected count is
        // cast to match.
        ASSERT_EQ(response->GetContentCount(), static_cast<HRESULT>(c.parts.size()));
        for (UINT i = 0; i < c.parts.size(); ++i)
            EXPECT_EQ(BodyOf(response.Get(), i), c.parts[i]);

        // In parts: the head first, then each part through ReadContent.
        Ko::Handle<Ko::Http::IRequest> inParts = NewRequest();
        // FALSE makes Send return after the head, so the status is known before any of the body
        // has been read.
        Ko::Handle<Ko::Http::IResponse> head = Send(inParts.Get(), "GET", c.path, S_OK, FALSE);
        ASSERT_TRUE(head.Get());
        EXPECT_EQ(head->GetStatusCode(), 200);
        for (const std::string& expected : c.parts) {
            Ko::Handle<Ko::Http::IContent> part;
            // Each call yields the next part in the order sent, and the text must equal what the
            // complete read gave.
            ASSERT_EQ(inParts->ReadContent(part.ReleaseAndGetAddressOf()), S_OK) << ko_net_test::RecordedMessage();
            ASSERT_TRUE(part.Get());
            EXPECT_EQ(DataOf(part.Get()), expected);
        }
        inParts->Close();
    }
}

TEST_F(HttpClient, ReadContentNeedsAPendingResponse)
{
    Ko::Handle<Ko::Http::IRequest> request = NewRequest();
    Ko::Handle<Ko::Http::IContent> part;
    // Nothing has been sent on this request, so there is no response whose content could be read.
    EXPECT_EQ(request->ReadContent(part.ReleaseAndGetAddressOf()), kIllegalMethodCall);
}

TEST_F(HttpClient, BasicCredentialsAreRefusedInTheClearUnlessAllowed)
{
    Ko::Handle<Ko::Http::IRequest> request = NewRequest();
    Ko::Handle<Ko::Http::IResponse> challenged = Send(request.Get(), "GET", "/basic");
    ASSERT_TRUE(challenged.Get());
    // Without credentials the challenge is simply returned to the caller as an answer.
    EXPECT_EQ(challenged->GetStatusCode(), 401);

    Ko::Credentials credentials;
    Text user("alice"), password("secret"), domain("");
    ASSERT_EQ(Ko_CreateNetworkCredentials(user, password, domain, credentials.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(request->SetCredentials(credentials.Get()), S_OK);
    // Basic merely encodes the user name and password, so over plain HTTP they could be read on
    // the way. Send fails instead, and the next line checks that the connection was closed as
    // well.
    Send(request.Get(), "GET", "/basic", E_ACCESSDENIED);
    EXPECT_EQ(static_cast<Ko::Net::ISocket*>(static_cast<Vu::Http::Request*>(request.Get()))->GetHandle(), -1);

    ko::net::http_client_settings().allow_plain_passwords = true;
    // The credentials are set again before the second try, this time with the setting turned on.
    ASSERT_EQ(request->SetCredentials(credentials.Get()), S_OK);
    Ko::Handle<Ko::Http::IResponse> answered = Send(request.Get(), "GET", "/basic");
    ASSERT_TRUE(answered.Get());
    EXPECT_EQ(answered->GetStatusCode(), 200);
    EXPECT_NE(BodyOf(answered.Get()).find("Authorization:Basic YWxpY2U6c2VjcmV0\r\n"), std::string::npos);
}

// The client holds Negotiate credentials but the peer offers only NTLM. Send succeeds and hands
// over the 401, while the reason is left in the recorded code.
TEST_F(HttpClient, NegotiateCredentialsFacingAnNtlmChallengeStillReturnThe401)
{
    Ko::Credentials network;
    Text user("alice"), password("secret"), domain("TEST");
    ASSERT_EQ(Ko_CreateNetworkCredentials(user, password, domain, network.ReleaseAndGetAddressOf()), S_OK);
    Ko::Credentials negotiate;
    ASSERT_EQ(Ko_CreateAuthCredentials(2, nullptr, network.Get(), negotiate.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Http::IRequest> request = NewRequest();
    ASSERT_EQ(request->SetCredentials(negotiate.Get()), S_OK);
    Ko::Handle<Ko::Http::IResponse> response = Send(request.Get(), "GET", "/ntlm");
    ASSERT_TRUE(response.Get());
    EXPECT_EQ(response->GetStatusCode(), 401);
    EXPECT_EQ(ko_net_test::RecordedCode(), kProtocolMismatch);
    // The context was made for the server's HTTP service.
    HRESULT found = S_OK;
    Ko::Handle<Vu::Credentials> ours = Vu::Credentials::From(negotiate.Get(), found);
    ASSERT_EQ(found, S_OK);
    auto& sspi = static_cast<Vu::SspiCredentials&>(*ours.Get());
    // The request filled in the target on the same credentials object the test holds. It has the
    // form service@host and leaves out the port.
    EXPECT_EQ(sspi.Context().credentials()->target_name, u"HTTP@127.0.0.1");
}

TEST(HttpExports, CreateHttpRequestMakesARequestOnAPrivateSession)
{
    // Nothing is sent in this test, so no server has to listen on port 1.
    Ko::Handle<Ko::Net::IUri> uri = MakeUri("http://127.0.0.1:1/");
    Ko::Handle<Ko::Http::IRequest> request;
    ASSERT_EQ(Ko_CreateHttpRequest(uri.Get(), request.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Net::IUri> back;
    ASSERT_EQ(request->GetUri(back.ReleaseAndGetAddressOf()), S_OK);
    // The request returns the very URI object it was given, not an equal copy.
    EXPECT_EQ(back.Get(), uri.Get());
    Ko::Credentials none;
    // 1 is S_FALSE: the call succeeded, but no credentials are set.
    EXPECT_EQ(request->GetCredentials(none.ReleaseAndGetAddressOf()), 1);
    Ko::Handle<Ko::Net::ISocket> socket;
    ASSERT_EQ(request->QueryInterface(Ko::Net::ISocket::IID, reinterpret_cast<void**>(socket.ReleaseAndGetAddressOf())), S_OK);
    // The socket interface is available from the start, but its handle stays -1 because nothing
    // has connected yet.
    EXPECT_EQ(socket->GetHandle(), -1);
    EXPECT_EQ(socket->Listen(), E_NOTIMPL);
}

// The certificates are made once for the whole suite, while the data folder, and with it the
// certificate store, is new for every test.
class HttpsClient : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without openssl s_pki stays null, and SetUp checks for that before it uses the pointer.
        if (qm::test::HavePeer("openssl"))
            s_pki = new ko_net_test::TestPki();
    }
    static void TearDownTestSuite()
    {
        delete s_pki;
        s_pki = nullptr;
    }
    void SetUp() override
    {
        QM_REQUIRE_PEER(s_pki != nullptr, "openssl");
        QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
        // Set before the store is opened, so that the library store lies in the temporary folder
        // and not among the user's own data.
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
        Ko::CertificateStore own;
        ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()), S_OK);
        Ko::CertificateStore ca;
        Text path(s_pki->Path("ca.crt"));
        ASSERT_EQ(Ko_OpenCertStore(path, Ko::CertificateStoreFile, ca.ReleaseAndGetAddressOf()), S_OK);
        Ko::Certificate c;
        ASSERT_EQ(ca->First(c.ReleaseAndGetAddressOf()), S_OK);
        // Copies the test authority's certificate into the library store. Save has to follow, so
        // that the entry is also there when the store is opened anew and not just in this handle.
        ASSERT_EQ(own->Add(c.Get(), nullptr), S_OK);
        ASSERT_EQ(own->Save(), S_OK);
    }

    static ko_net_test::TestPki* s_pki;
    qm::test::TempFolder m_root{"qm-https"};
};

ko_net_test::TestPki* HttpsClient::s_pki = nullptr;

TEST_F(HttpsClient, ThePythonPeerUnderTlsAnswersAndSecureCookiesComeBack)
{
    int port = 0;
    // Given a certificate and key, the same script serves its paths over TLS.
    auto peer = StartPeer(port, {"--cert", s_pki->Path("server.crt"), "--key", s_pki->Path("server.key")});
    ASSERT_TRUE(peer);
    Ko::Handle<Ko::Http::ISession> session;
    // A null agent is allowed; the echo below shows that the header is still sent, with an empty
    // value.
    ASSERT_EQ(Ko_CreateHttpSession(nullptr, session.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Net::IUri> uri = MakeUri("https://localhost:" + std::to_string(port) + "/");
    Ko::Handle<Ko::Http::IRequest> request;
    ASSERT_EQ(session->CreateRequest(uri.Get(), request.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Http::IResponse> response;
    Text get("GET"), cookies("/cookies"), root("/");
    ASSERT_EQ(request->Send(get, cookies, TRUE, response.ReleaseAndGetAddressOf()), S_OK)
        << ko_net_test::RecordedMessage();
    ASSERT_EQ(request->Send(get, root, TRUE, response.ReleaseAndGetAddressOf()), S_OK);
    const std::string echoed = BodyOf(response.Get());
    EXPECT_NE(echoed.find("User-Agent:\r\n"), std::string::npos) << echoed;
    // The cookie marked Secure, which the plain HTTP test expects to be held back, must be
    // returned here.
    EXPECT_NE(echoed.find("c=3"), std::string::npos) << echoed;
    request->Close();
}

TEST_F(HttpsClient, OpensslServesAFileOverTls)
{
    qm::test::TempFolder files{"qm-www"};
    ko_net_test::WriteFile((files.path() / "page.txt").string(), "served over TLS\n");
    // The port is chosen beforehand because it has to appear on the server's command line.
    const int port = qm::test::FreeLoopbackPort();
    // With -WWW the server looks up files relative to its working directory, so it is started in
    // the folder that holds page.txt.
    qm::test::PeerProcess server({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-WWW",
                                  "-cert", s_pki->Path("server.crt"), "-key", s_pki->Path("server.key"), "-quiet"},
                                 files.path().c_str());
    // The process needs a moment before it listens; connecting at once could be refused.
    ASSERT_TRUE(server.WaitForPort(port));
    Ko::Handle<Ko::Net::IUri> uri = MakeUri("https://localhost:" + std::to_string(port) + "/");
    Ko::Handle<Ko::Http::IRequest> request;
    ASSERT_EQ(Ko_CreateHttpRequest(uri.Get(), request.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Http::IResponse> response;
    Text get("GET"), page("/page.txt");
    ASSERT_EQ(request->Send(get, page, TRUE, response.ReleaseAndGetAddressOf()), S_OK)
        << ko_net_test::RecordedMessage();
    EXPECT_EQ(response->GetStatusCode(), 200);
    // In this mode s_server answers as HTTP/1.0 without a length, so the body is whatever arrives
    // before the connection ends.
    EXPECT_EQ(BodyOf(response.Get()), "served over TLS\n");
}

}  // namespace
