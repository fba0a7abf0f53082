// Vu::Http::Session and Vu::Http::Request: the blocking HTTP/1.1 client. A
// session keeps the idle requests and the cookies of each host name; a
// request is one connection plus the message being built on it.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ko/Http.h"
#include "Ko/Socket.h"
#include "credentials.h"
#include "http_message_reader.h"
#include "http_objects.h"
#include "kocore/object.h"
#include "net_objects.h"
#include "stream.h"

namespace ko::net {

// The connection state of a request. Assigning from another state exchanges
// the two, so a request drops its connection by assigning a fresh state and
// destroying the one it got back.
struct http_connection {
    http_connection() : stream(ko::net::stream::create()) {}
    http_connection(const http_connection&) = delete;
    http_connection& operator=(const http_connection&) = delete;
    http_connection& operator=(http_connection&& given) noexcept
    {
        stream.swap(given.stream);
        return *this;
    }

    bool connected() const noexcept { return stream && stream->handle != nullptr; }

    stream_ptr stream;
};

// Settings of the client, process-wide.
struct http_settings {
    // Basic credentials and password grants over plain connections send a
    // password in the clear; refused unless this is set.
    bool allow_plain_passwords = false;
    // How long a connect (with the TLS handshake), one send of the head or a
    // body part, and one read may take, in milliseconds; 0 waits without end.
    // A request that runs out of time is disconnected and fails with
    // WSAETIMEDOUT.
    unsigned connect_timeout_ms = 30000;
    unsigned send_timeout_ms = 60000;
    unsigned receive_timeout_ms = 60000;
};
http_settings& http_client_settings() noexcept;

struct received_cookie {
    std::string name;
    std::string value;
    bool secure = false;
};
// The cookies of a "Set-Cookie" value as the reader stores it (received
// values joined by "\"): each value ends at its first ";", the attributes
// after it only say whether the cookie is secure.
std::vector<received_cookie> parse_set_cookie(const std::string& value);

}  // namespace ko::net

namespace Vu::Http {

class Request;

class Session final : public Ko::Object<Session, Ko::Http::ISession> {
public:
    static Session* Create(std::string userAgent) noexcept;
    ~Session() override;

    HRESULT CreateRequest(Ko::Net::IUri* uri, Ko::Http::IRequest** out) override;
    HRESULT Reset() override;

    const std::string& UserAgent() const noexcept { return m_userAgent; }

    struct HostEntry {
        std::mutex lock;
        std::deque<Ko::Handle<Request>> idle;
        std::unordered_map<std::string, std::string> cookies;
        std::unordered_map<std::string, bool> secureCookies;
    };
    HostEntry& Entry(const std::string& host);

private:
    explicit Session(std::string userAgent) noexcept : m_userAgent(std::move(userAgent)) {}

    std::string m_userAgent;
    std::mutex m_lock;
    std::unordered_map<std::string, std::unique_ptr<HostEntry>> m_hosts;
};

class Request final : public Ko::Object<Request, HeaderFace<Ko::Http::IRequest>, Ko::Net::ISocket> {
public:
    static Request* Create(Ko::Handle<Vu::Net::Uri> uri);
    ~Request() override;

    HRESULT GetUri(Ko::Net::IUri** out) override;
    HRESULT GetCredentials(Ko::ICredentials** out) override;
    HRESULT SetCredentials(IUnknown* credentials) override;
    HRESULT AddContent(KoString* contentType, const void* data, UINT size, Ko::Http::IContent** out) override;
    HRESULT Send(KoString* method, KoString* target, BOOL readAll, Ko::Http::IResponse** out) override;
    HRESULT ReadContent(Ko::Http::IContent** out) override;
    HRESULT Close() override;

    HRESULT Bind(Ko::Net::IEndpoint*) override { return Vu::SetError(E_NOTIMPL); }
    HRESULT Connect(Ko::Net::IEndpoint* remote) override;
    HRESULT Listen() override { return Vu::SetError(E_NOTIMPL); }
    HRESULT Accept(IUnknown*) override { return Vu::SetError(E_NOTIMPL); }
    HRESULT Send(const void*, UINT) override { return Vu::SetError(E_NOTIMPL); }
    HRESULT Receive(void*, UINT, UINT*) override { return Vu::SetError(E_NOTIMPL); }
    INT_PTR GetHandle() override;

    void SetSession(Session* session) noexcept { m_session = session; }
    Vu::Net::Uri& Uri() noexcept { return *m_uri.Get(); }
    bool Connected() const noexcept { return m_connection.connected(); }

private:
    explicit Request(Ko::Handle<Vu::Net::Uri> uri) noexcept : m_uri(std::move(uri)) {}

    void ConnectTo(const Vu::SocketAddress& address);
    void Disconnect() noexcept;
    // Writes and sends the head and the body.
    HRESULT WriteMessage(const std::string& method, const std::string& target);
    void Authorize();
    void SendChain();
    // Waits for a step on the connection, at most `limit` milliseconds.
    template <class T>
    T Wait(ko::task<T> step, unsigned limit);
    // Reads until the message is complete (or, when reading in parts, paused).
    void ReceiveMessage(bool readAll, bool& gotBytes);
    void AfterResponse();
    void TakeChallenge();
    void StoreCookies(const std::string& value);

    Ko::Handle<Session> m_session;
    Ko::Handle<Vu::Net::Uri> m_uri;
    Ko::Handle<Vu::SslCredentials> m_tls;
    Ko::Handle<Vu::Credentials> m_credentials;
    std::vector<Ko::Handle<Content>> m_contents;
    ko::net::http_connection m_connection;
    ko::net::http_message_reader m_reader;
    Ko::Handle<Response> m_response;
    bool m_readAll = true;
};

}  // namespace Vu::Http
