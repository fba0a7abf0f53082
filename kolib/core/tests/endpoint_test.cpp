#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <system_error>

#include "endpoint.h"
#include "kocore/error.h"

namespace endpoint_test {

struct EndpointCase {
    const char* scheme;
    const char* host;
    int32_t port;
    int expectedPort;  // 0: the empty address
    const char* expectedAddress;
};

class UriEndpoint : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(UriEndpoint, UsesTheExplicitPortElseTheSchemesDefault)
{
    const EndpointCase& c = GetParam();
    ko::net::uri_parts uri;
    uri.scheme = c.scheme;
    uri.host = c.host;
    uri.port = c.port;
    Vu::SocketAddress address;
    std::memset(&address, 0xAB, sizeof address);  // whatever the caller's record held
    Vu::SocketAddress& result = ko::net::resolve_uri_endpoint(uri, address);
    EXPECT_EQ(&result, &address);
    if (c.expectedPort == 0) {
        EXPECT_EQ(address.base.sa_family, 0);
        return;
    }
    ASSERT_EQ(address.base.sa_family, AF_INET);
    EXPECT_EQ(ntohs(address.v4.sin_port), c.expectedPort);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.v4.sin_addr, text, sizeof text);
    EXPECT_STREQ(text, c.expectedAddress);
}

INSTANTIATE_TEST_SUITE_P(
    Uris, UriEndpoint,
    ::testing::Values(EndpointCase{"dicom", "127.0.0.1", 0, 104, "127.0.0.1"},
                      EndpointCase{"dicoms", "127.0.0.1", 11112, 11112, "127.0.0.1"},
                      EndpointCase{"DICOM", "10.1.2.3", -1, 104, "10.1.2.3"},
                      EndpointCase{"https", "localhost", 0, 443, "127.0.0.1"},
                      EndpointCase{"hl7", "192.168.0.20", 0, 2575, "192.168.0.20"},
                      EndpointCase{"mllp", "127.0.0.1", 2575, 2575, "127.0.0.1"},
                      EndpointCase{"", "127.0.0.1", 8080, 8080, "127.0.0.1"},
                      EndpointCase{"http", "127.0.0.1", 65535, 65535, "127.0.0.1"},
                      // no usable port: nothing is resolved
                      EndpointCase{"mllp", "127.0.0.1", 0, 0, nullptr},
                      EndpointCase{"", "127.0.0.1", 0, 0, nullptr},
                      EndpointCase{"http2", "127.0.0.1", -80, 0, nullptr},
                      EndpointCase{"mllp", "::1", 0, 0, nullptr}));

TEST(UriEndpointFailure, AHostWithoutAnIPv4AddressRaisesTheResolversError)
{
    ko::net::uri_parts uri;
    uri.scheme = "dicom";
    uri.host = "::1";  // an IPv6 address has no IPv4 answer
    Vu::SocketAddress address{};
    try {
        ko::net::resolve_uri_endpoint(uri, address);
        FAIL() << "resolved";
    } catch (const std::system_error& e) {
        EXPECT_EQ(&e.code().category(), &ko::win32_category());
        EXPECT_LT(e.code().value(), 0) << "an HRESULT of a system error";
    }
}

}  // namespace endpoint_test
