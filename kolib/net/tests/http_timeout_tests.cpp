// The client's time-outs against a python peer that stalls: one that never
// accepts, one that never answers and one that never reads.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Ko/Ko.h"
#include "http_request.h"
#include "net_test_helpers.h"

namespace http_timeout_tests {

using ko_net_test::Text;

constexpr HRESULT kTimedOut = static_cast<HRESULT>(0x8007274C);  // WSAETIMEDOUT

// The client's settings are shared by the whole process, so they are put back to their defaults
// after each test; otherwise the short time-outs would reach tests that run later.
class HttpTimeouts : public ::testing::Test {
protected:
    void SetUp() override { QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3"); }
    void TearDown() override { ko::net::http_client_settings() = ko::net::http_settings(); }
};

TEST_F(HttpTimeouts, AStalledPeerEndsTheRequestWithATimeOut)
{
    struct Case {
        const char* mode;
        // Zero sends a GET without content; otherwise a POST carries this many bytes, 67108864 in
        // the last row.
        std::size_t bodySize;
    } cases[] = {
        {"connect", 0},
        {"receive", 0},
        {"send", 64u << 20},  // far more than the socket buffers take
    };
    // A reference to the shared settings, filled in before the requests are made.
    ko::net::http_settings& settings = ko::net::http_client_settings();
    settings.connect_timeout_ms = 300;
    settings.send_timeout_ms = 300;
    settings.receive_timeout_ms = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Each row gets a peer of its own, started in the mode that stalls at the step under test.
        qm::test::PeerProcess peer({"python3", std::string(QM_TEST_DATA_DIR) + "/stall_peer.py", c.mode});
        // The peer prints its port, which avoids a fixed number that might be taken. Without that
        // line the test must stop, as the port is dereferenced below.
        const std::optional<std::string> port = peer.Expect("PORT ([0-9]+)");
        ASSERT_TRUE(port);
        Ko::Handle<Ko::Net::IUri> uri;
        Text text("http://127.0.0.1:" + *port + "/");
        ASSERT_EQ(Ko_CreateUri(text, uri.ReleaseAndGetAddressOf()), S_OK);
        Ko::Handle<Ko::Http::IRequest> request;
        ASSERT_EQ(Ko_CreateHttpRequest(uri.Get(), request.ReleaseAndGetAddressOf()), S_OK);
        if (c.bodySize) {
            std::vector<char> body(c.bodySize, 'x');
            Ko::Handle<Ko::Http::IContent> part;
            Text type("application/octet-stream");
            ASSERT_EQ(request->AddContent(type, body.data(), static_cast<UINT>(body.size()), part.ReleaseAndGetAddressOf()),
                      S_OK);
        }
        Ko::Handle<Ko::Http::IResponse> response;
        Text method(c.bodySize ? "POST" : "GET"), target("/");
        EXPECT_EQ(request->Send(method, target, TRUE, response.ReleaseAndGetAddressOf()), kTimedOut);
        // Read straight after Send, before another library call can record something else.
        EXPECT_EQ(ko_net_test::RecordedCode(), kTimedOut);
        Ko::Handle<Ko::Net::ISocket> socket;
        // The request gives access to its connection through this second interface.
        ASSERT_EQ(request->QueryInterface(Ko::Net::ISocket::IID, reinterpret_cast<void**>(socket.ReleaseAndGetAddressOf())),
                  S_OK);
        EXPECT_EQ(socket->GetHandle(), -1);  // the connection that ran out of time is dropped
    }
}

}  // namespace http_timeout_tests
