// URI texts and endpoints: one table of parses, building from parts,
// comparison, and endpoints of literal addresses and localhost.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include "Ko/Net.h"
#include "net_objects.h"
#include "net_test_helpers.h"
#include "uri.h"

namespace uri_tests {

using namespace ko_net_test;

std::string Component(Ko::Net::IUri* uri, HRESULT (Ko::Net::IUri::*get)(KoString**))
{
    KoString* text = nullptr;
    const HRESULT result = (uri->*get)(&text);
    EXPECT_TRUE(result == S_OK || result == 1);
    EXPECT_EQ(result == 1, text == nullptr);
    return TextOf(text);
}

Ko::Net::Uri Parse(const std::string& text, HRESULT expected = S_OK)
{
    Ko::Net::Uri uri;
    Text t(text);
    EXPECT_EQ(Ko_CreateUri(t, uri.ReleaseAndGetAddressOf()), expected) << text;
    return uri;
}

TEST(Uris, ParsesEveryForm)
{
    const struct {
        const char* text;
        const char* scheme;
        const char* host;
        INT port;
        const char* path;
        const char* query;
        const char* fragment;
        const char* rebuilt;
    } cases[] = {
        {"dicom://pacs:11112/store?x=1#f", "dicom", "pacs", 11112, "/store", "x=1", "f", "dicom://pacs:11112/store?x=1#f"},
        {"http://user:secret@host:8080/a", "http", "host", 8080, "/a", "", "", "http://host:8080/a"},
        {"me@host:104/p", "", "host", 104, "/p", "", "", "//host:104/p"},
        {"C:\\images\\a.dcm", "", "", -1, "C:\\images\\a.dcm", "", "", "C:\\images\\a.dcm"},
        {"mailto:someone", "mailto", "", -1, "someone", "", "", "mailto:someone"},
        {"localhost:104", "", "localhost", 104, "", "", "", "//localhost:104"},
        {"localhost:104x", "localhost", "", -1, "104x", "", "", "localhost:104x"},
        {"dicom://[::1]:8080/", "dicom", "[::1]", 8080, "/", "", "", "dicom://[::1]:8080/"},
        {"dicoms://10.0.0.5/", "dicoms", "10.0.0.5", -1, "/", "", "", "dicoms://10.0.0.5/"},
        {"pacs-server", "", "pacs-server", -1, "", "", "", "//pacs-server"},
        {"/just/a/path?q#f", "", "", -1, "/just/a/path", "q", "f", "/just/a/path?q#f"},
        {"", "", "", -1, "", "", "", ""},
        {"http://h%41st/x#frag?not-query", "http", "h%41st", -1, "/x", "", "frag?not-query", "http://h%41st/x#frag?not-query"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Ko::Net::Uri uri = Parse(c.text);
        ASSERT_TRUE(uri.Get());
        EXPECT_EQ(Component(uri.Get(), &Ko::Net::IUri::GetScheme), c.scheme);
        EXPECT_EQ(Component(uri.Get(), &Ko::Net::IUri::GetHost), c.host);
        INT port = 0;
        EXPECT_EQ(uri->GetPort(&port), S_OK);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(Component(uri.Get(), &Ko::Net::IUri::GetPath), c.path);
        EXPECT_EQ(Component(uri.Get(), &Ko::Net::IUri::GetQuery), c.query);
        EXPECT_EQ(Component(uri.Get(), &Ko::Net::IUri::GetFragment), c.fragment);
        KoString* text = nullptr;
        EXPECT_EQ(uri->ToString(&text), S_OK);
        EXPECT_EQ(TextOf(text), c.rebuilt);
    }
}

TEST(Uris, InvalidTextsFailInTheUriCategory)
{
    for (const char* text : {"dicom://300.1.1.1/", "dicom://1abc/", "dicom://[::1/", "x://:104/"}) {
        SCOPED_TRACE(text);
        Ko::Net::Uri uri = Parse(text, E_FAIL);
        EXPECT_FALSE(uri.Get());
        EXPECT_EQ(RecordedCode(), 1);
        EXPECT_EQ(RecordedMessage(), "Invalid URI");
    }
    EXPECT_EQ(ko::net::_uri_category().message(0), "Ok");
    EXPECT_EQ(ko::net::_uri_category().message(7), "Internal error");
    EXPECT_STREQ(ko::net::_uri_category().name(), "uri");
}

Vu::SocketAddress AddressOf(Ko::Net::IEndpoint* endpoint)
{
    Vu::SocketAddress address{};
    EXPECT_EQ(endpoint->GetAddress(reinterpret_cast<BYTE*>(&address)), S_OK);
    return address;
}

TEST(Uris, PartsDefaultPortsAndComparison)
{
    Text host("h");
    Text path("p");
    Text scheme("dicoms");
    Ko::Net::Uri built;
    ASSERT_EQ(Ko_CreateUriFromParts(nullptr, host, 0, path, nullptr, nullptr, built.ReleaseAndGetAddressOf()), S_OK);
    KoString* text = nullptr;
    ASSERT_EQ(built->ToString(&text), S_OK);
    EXPECT_EQ(TextOf(text), "//h/p");
    INT port = -5;
    built->GetPort(&port);
    EXPECT_EQ(port, 0);

    Text local("127.0.0.1");
    ASSERT_EQ(Ko_CreateUriFromParts(scheme, local, -3, nullptr, nullptr, nullptr, built.ReleaseAndGetAddressOf()), S_OK);
    Ko::Net::Endpoint endpoint;
    ASSERT_EQ(built->GetEndpoint(endpoint.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ntohs(AddressOf(endpoint.Get()).v4.sin_port), 2762);

    // Scheme names are matched without regard to case or punctuation.
    Ko::Net::Uri upper = Parse("DICOM://localhost/");
    ASSERT_EQ(upper->GetEndpoint(endpoint.ReleaseAndGetAddressOf()), S_OK);
    const Vu::SocketAddress resolved = AddressOf(endpoint.Get());
    EXPECT_EQ(resolved.v4.sin_family, AF_INET);
    EXPECT_EQ(ntohs(resolved.v4.sin_port), 104);
    EXPECT_EQ(ntohl(resolved.v4.sin_addr.s_addr), INADDR_LOOPBACK);
    Ko::Net::Uri lower = Parse("dicom://LOCALHOST/");
    Ko::IComparable* comparable = nullptr;
    ASSERT_EQ(upper->QueryInterface(Ko::IComparable::IID, reinterpret_cast<void**>(&comparable)), S_OK);
    EXPECT_EQ(comparable->CompareTo(lower.Get()), 0);
    EXPECT_EQ(comparable->CompareTo(nullptr), 0x7FFFFFFF);
    EXPECT_EQ(comparable->CompareTo(endpoint.Get()), 0x7FFFFFFF);
    comparable->Release();

    // No port and no known scheme: no address.
    Ko::Net::Uri plain = Parse("gopher://localhost/");
    ASSERT_EQ(plain->GetEndpoint(endpoint.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(AddressOf(endpoint.Get()).base.sa_family, 0);
    // The resolver asks for IPv4 only.
    Ko::Net::Uri six = Parse("dicom://[::1]:8080/");
    EXPECT_LT(six->GetEndpoint(endpoint.ReleaseAndGetAddressOf()), 0);

    // A clone is independent and equal.
    Ko::Net::Uri copy;
    ASSERT_EQ(upper->Clone(copy.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_NE(copy.Get(), upper.Get());
    ASSERT_EQ(copy->ToString(&text), S_OK);
    EXPECT_EQ(TextOf(text), "DICOM://localhost/");
    Ko::ICloneable* cloneable = nullptr;
    ASSERT_EQ(upper->QueryInterface(Ko::ICloneable::IID, reinterpret_cast<void**>(&cloneable)), S_OK);
    Ko::Net::IUri* viaCloneable = nullptr;
    EXPECT_EQ(cloneable->Clone(Ko::Net::IUri::IID, reinterpret_cast<void**>(&viaCloneable)), S_OK);
    viaCloneable->Release();
    cloneable->Release();
    void* self = nullptr;
    ASSERT_EQ(upper->QueryInterface(Vu::Net::Uri::ClassId, &self), S_OK);
    static_cast<Vu::Net::Uri*>(self)->Release();
}

TEST(Endpoints, TextsOfLiteralAddresses)
{
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(104);
    inet_pton(AF_INET, "10.0.0.5", &v4.sin_addr);
    Ko::Net::Endpoint endpoint;
    ASSERT_EQ(Ko_MakeEndpoint(reinterpret_cast<sockaddr*>(&v4), endpoint.ReleaseAndGetAddressOf()), S_OK);
    KoString* text = nullptr;
    ASSERT_EQ(endpoint->ToString(Ko::Net::EndpointNumeric, &text), S_OK);
    EXPECT_EQ(TextOf(text), "10.0.0.5:104");

    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(8080);
    inet_pton(AF_INET6, "fe80::1:2", &v6.sin6_addr);
    ASSERT_EQ(Ko_MakeEndpoint(reinterpret_cast<sockaddr*>(&v6), endpoint.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(endpoint->ToString(Ko::Net::EndpointNumeric, &text), S_OK);
    EXPECT_EQ(TextOf(text), "fe80::1:2:8080");

    sockaddr none{};
    ASSERT_EQ(Ko_MakeEndpoint(&none, endpoint.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(endpoint->ToString(Ko::Net::EndpointNumeric, &text), static_cast<HRESULT>(0x80070490));
    EXPECT_EQ(endpoint->ToString(0, nullptr), E_INVALIDARG);

    Text localhost("localhost");
    ASSERT_EQ(Ko_ResolveAddress(localhost, 11112, endpoint.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(endpoint->ToString(Ko::Net::EndpointNumeric, &text), S_OK);
    EXPECT_EQ(TextOf(text), "127.0.0.1:11112");
    Text literal("127.0.0.1");
    ASSERT_EQ(Ko_ResolveAddress(literal, 0, endpoint.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(ntohl(AddressOf(endpoint.Get()).v4.sin_addr.s_addr), INADDR_LOOPBACK);
}

}  // namespace uri_tests
