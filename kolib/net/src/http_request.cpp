#include "http_request.h"

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstring>

#include "hash_name.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "platform/codepage.h"
#include "runtime_utils.h"
#include "oauth_credentials.h"
#include "security_status.h"

namespace ko::net {

http_settings& http_client_settings() noexcept
{
    static http_settings settings;
    return settings;
}

std::vector<received_cookie> parse_set_cookie(const std::string& value)
{
    std::vector<received_cookie> cookies;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find('\\', start);
        if (end == std::string::npos)
            end = value.size();
        const std::string piece = value.substr(start, end - start);
        start = end + 1;
        if (piece.empty())
            continue;
        received_cookie cookie;
        const std::size_t equals = piece.find('=');
        cookie.name = equals == std::string::npos ? piece : piece.substr(0, equals);
        std::string rest = equals == std::string::npos ? std::string() : piece.substr(equals + 1);
        const std::size_t semicolon = rest.find(';');
        if (semicolon != std::string::npos) {
            const std::string attributes = rest.substr(semicolon + 1);
            rest.erase(semicolon);
            std::size_t a = 0;
            while (a < attributes.size()) {
                std::size_t b = attributes.find(';', a);
                if (b == std::string::npos)
                    b = attributes.size();
                std::string attribute = attributes.substr(a, b - a);
                while (!attribute.empty() && attribute.front() == ' ')
                    attribute.erase(0, 1);
                while (!attribute.empty() && attribute.back() == ' ')
                    attribute.pop_back();
                if (ko::hash_name(attribute) == ko::hash_name("secure"))
                    cookie.secure = true;
                a = b + 1;
            }
        }
        cookie.value = std::move(rest);
        cookies.push_back(std::move(cookie));
    }
    return cookies;
}

}  // namespace ko::net

namespace Vu::Http {

namespace {

constexpr HRESULT kIllegalMethodCall = static_cast<HRESULT>(0x8000000E);
constexpr int kTimedOut = 10060;  // WSAETIMEDOUT

std::string RequestTextOf(KoString* string) { return string ? std::string(Vu::StringView(string)) : std::string(); }

void SetField(ko::net::header_list& list, const std::string& name, const std::string& value)
{
    for (auto& field : list.fields) {
        if (field.first == name) {
            field.second = value;
            return;
        }
    }
    list.fields.emplace_back(name, value);
}

void RemoveFirst(ko::net::header_list& list, const std::string& name)
{
    for (auto it = list.fields.begin(); it != list.fields.end(); ++it) {
        if (it->first == name) {
            list.fields.erase(it);
            return;
        }
    }
}

bool IsDisconnect(const std::system_error& e) noexcept
{
    const int code = e.code().value();
    // A TLS peer's close notification ends the connection like a plain close.
    return code == ko::net::error_disconnected || code == ko::sec::I_CONTEXT_EXPIRED || code == (static_cast<int>(0x80070000u) | ko::net::error_disconnected);
}

}  // namespace

// Session ----------------------------------------------------------------------

Session* Session::Create(std::string userAgent) noexcept
{
    try {
        return new Session(std::move(userAgent));
    } catch (const std::bad_alloc&) {
        Vu::SetError(E_OUTOFMEMORY);
        return nullptr;
    }
}

Session::~Session() { Reset(); }

Session::HostEntry& Session::Entry(const std::string& host)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::unique_ptr<HostEntry>& entry = m_hosts[host];
    if (!entry)
        entry = std::make_unique<HostEntry>();
    return *entry;
}

HRESULT Session::CreateRequest(Ko::Net::IUri* uri, Ko::Http::IRequest** out)
{
    if (!uri || !out)
        return Vu::SetError(E_INVALIDARG);
    Vu::Net::Uri* ours = nullptr;
    const HRESULT found = uri->QueryInterface(Vu::Net::Uri::ClassId, reinterpret_cast<void**>(&ours));
    if (FAILED(found))
        return found;
    Ko::Handle<Vu::Net::Uri> held(ours);
    ours->Release();
    return ko::net::guarded([&]() -> HRESULT {
        HostEntry& entry = Entry(held->Parts().host);
        Ko::Handle<Request> request;
        {
            std::lock_guard<std::mutex> guard(entry.lock);
            if (!entry.idle.empty()) {
                request = std::move(entry.idle.front());
                entry.idle.pop_front();
            }
        }
        if (!request.Get()) {
            Request* made = Request::Create(held);
            if (!made)
                return Vu::SetError(E_OUTOFMEMORY);
            request = made;
            made->Release();
        }
        request->SetSession(this);
        request->AddRef();
        *out = request.Get();
        return S_OK;
    });
}

HRESULT Session::Reset()
{
    for (auto& [host, entry] : m_hosts) {
        while (!entry->idle.empty()) {
            Ko::Handle<Request> request = std::move(entry->idle.front());
            entry->idle.pop_front();
            request->Close();
        }
    }
    m_hosts.clear();
    return S_OK;
}

// Request ----------------------------------------------------------------------

Request* Request::Create(Ko::Handle<Vu::Net::Uri> uri)
{
    Request* request = new Request(uri);
    if (ko::net::default_port(uri->Parts()) == 443) {
        const std::string& host = uri->Parts().host;
        request->m_tls = Vu::SslCredentials::Create(ko::acquire_tls_credentials(nullptr, qm::platform::Utf8ToUtf16(host)));
        request->m_tls->Release();
    }
    return request;
}

Request::~Request() { Disconnect(); }

HRESULT Request::GetUri(Ko::Net::IUri** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    m_uri->AddRef();
    *out = m_uri.Get();
    return S_OK;
}

HRESULT Request::GetCredentials(Ko::ICredentials** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (!m_credentials.Get())
        return 1;
    m_credentials->AddRef();
    *out = m_credentials.Get();
    return S_OK;
}

HRESULT Request::SetCredentials(IUnknown* credentials)
{
    m_credentials = nullptr;
    if (!credentials)
        return S_OK;
    Vu::Credentials* ours = nullptr;
    const HRESULT found = credentials->QueryInterface(Vu::Credentials::ClassId, reinterpret_cast<void**>(&ours));
    if (FAILED(found))
        return found;
    m_credentials = ours;
    ours->Release();
    const Vu::CredentialsKind kind = m_credentials->Kind();
    if (kind != Vu::CredentialsKind::Network && kind != Vu::CredentialsKind::Sspi && kind != Vu::CredentialsKind::OAuth)
        return Vu::SetError(E_INVALIDARG);
    return S_OK;
}

HRESULT Request::AddContent(KoString* contentType, const void* data, UINT size, Ko::Http::IContent** out)
{
    if (!out || (!data && size > 0))
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&]() -> HRESULT {
        Content* part = Content::Create();
        if (!part)
            return Vu::SetError(E_OUTOFMEMORY);
        Ko::Handle<Content> held(part);
        part->Release();
        part->bytes.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        part->headers.fields.emplace_back("Content-Type", RequestTextOf(contentType));
        part->headers.fields.emplace_back("Content-Length", std::to_string(size));
        m_contents.push_back(held);
        part->AddRef();
        *out = part;
        return S_OK;
    });
}

HRESULT Request::Connect(Ko::Net::IEndpoint* remote)
{
    if (!remote)
        return Vu::SetError(E_INVALIDARG);
    Vu::Net::Endpoint* ours = nullptr;
    const HRESULT found = remote->QueryInterface(Vu::Net::Endpoint::ClassId, reinterpret_cast<void**>(&ours));
    if (FAILED(found))
        return found;
    const Vu::SocketAddress address = ours->Address();
    ours->Release();
    if (m_connection.connected())
        return S_OK;
    return ko::net::guarded([&]() -> HRESULT {
        ConnectTo(address);
        return S_OK;
    });
}

void Request::ConnectTo(const Vu::SocketAddress& address)
{
    ko::net::stream_ptr& s = m_connection.stream;
    s->handle = ko::net::socket_handle::create();
    if (m_tls.Get()) {
        ko::net::ssl_state fresh(m_tls->Handle());
        s->tls.swap(fresh);
    }
    try {
        Wait(ko::net::connect(s, address), ko::net::http_client_settings().connect_timeout_ms);
    } catch (...) {
        Disconnect();
        throw;
    }
}

void Request::Disconnect() noexcept
{
    ko::net::http_connection fresh;
    m_connection = std::move(fresh);
    // `fresh` now holds the former stream; dropping it closes the socket.
    if (fresh.stream && fresh.stream->handle)
        ko::net::close_socket(*fresh.stream);
}

INT_PTR Request::GetHandle() { return m_connection.connected() ? m_connection.stream->handle->native() : -1; }

template <class T>
T Request::Wait(ko::task<T> step, unsigned limit)
{
    std::shared_ptr<ko::net::socket_handle> handle = m_connection.stream->handle;
    bool timedOut = false;
    auto cancel = [&handle]() noexcept {
        if (handle)
            handle->cancel();
    };
    try {
        if constexpr (std::is_void_v<T>) {
            ko::sync_wait_for(std::move(step), std::chrono::milliseconds(limit), cancel, timedOut);
            if (!timedOut)
                return;
        } else {
            T result = ko::sync_wait_for(std::move(step), std::chrono::milliseconds(limit), cancel, timedOut);
            if (!timedOut)
                return result;
        }
    } catch (...) {
        if (!timedOut)
            throw;
    }
    // A cancelled socket takes no further step: the connection is gone.
    Disconnect();
    ko::net::throw_socket_error(kTimedOut);
}

void Request::SendChain() { Wait(ko::net::send(m_connection.stream), ko::net::http_client_settings().send_timeout_ms); }

void Request::Authorize()
{
    if (!m_credentials.Get())
        return;
    const bool secured = m_connection.stream->secured();
    switch (m_credentials->Kind()) {
    case Vu::CredentialsKind::Network: {
        auto& network = static_cast<Vu::NetworkCredentials&>(*m_credentials.Get());
        if (!network.Identity())
            ko::net::throw_status(ko::sec::E_NO_CREDENTIALS);
        if (!secured && !ko::net::http_client_settings().allow_plain_passwords)
            throw std::system_error(std::error_code(E_ACCESSDENIED, ko::win32_category()),
                                    "Basic credentials are not sent over a plain connection");
        std::string pair = qm::platform::Utf16ToUtf8(ko::identity_user_name(network.Identity())) + ":" +
                           qm::platform::Utf16ToUtf8(ko::identity_password(network.Identity()));
        std::string value =
            "Basic " + Vu::Base64Encode(reinterpret_cast<const std::uint8_t*>(pair.data()), pair.size());
        OPENSSL_cleanse(pair.data(), pair.size());
        SetField(headers, "Authorization", value);
        OPENSSL_cleanse(value.data(), value.size());
        return;
    }
    case Vu::CredentialsKind::Sspi: {
        auto& sspi = static_cast<Vu::SspiCredentials&>(*m_credentials.Get());
        const char* scheme = nullptr;
        if (sspi.Package() == Vu::SspiPackage::Ntlm)
            scheme = "NTLM";
        else if (sspi.Package() == Vu::SspiPackage::Negotiate)
            scheme = "Negotiate";
        else
            ko::net::throw_status(E_NOTIMPL);
        std::lock_guard<std::mutex> guard(sspi.Lock());
        // Kerberos reaches a web server through its HTTP service principal,
        // never the user's own name.
        if (!sspi.Context().started() && sspi.Context().credentials())
            sspi.Context().credentials()->target_name = qm::platform::Utf8ToUtf16("HTTP@" + m_uri->Parts().host);
        if (secured && m_connection.stream->tls.session) {
            X509* certificate = SSL_get1_peer_certificate(m_connection.stream->tls.session);
            if (certificate) {
                try {
                    sspi.Context().set_channel_bindings(certificate);
                } catch (...) {
                    X509_free(certificate);
                    throw;
                }
                X509_free(certificate);
            }
        }
        const HRESULT status = sspi.Context().step();
        if (FAILED(status))
            ko::net::throw_status(status);
        std::string value = scheme;
        ko::security_context& context = sspi.Context();
        if (context.output_size > 0)
            value += " " + Vu::Base64Encode(context.output(), context.output_size);
        SetField(headers, "Authorization", value);
        return;
    }
    case Vu::CredentialsKind::OAuth: {
        std::string value;
        static_cast<Vu::OAuthCredentials&>(*m_credentials.Get()).Authorize(value);
        SetField(headers, "Authorization", value);
        OPENSSL_cleanse(value.data(), value.size());
        return;
    }
    default:
        ko::net::throw_status(E_NOTIMPL);
    }
}

HRESULT Request::WriteMessage(const std::string& method, const std::string& target)
{
    std::string head = method + " ";
    if (target.empty() || target.front() != '/')
        head += "/";
    head += target + " HTTP/1.1\r\n";

    const ko::net::uri_parts& parts = m_uri->Parts();
    if (!headers.find("Host")) {
        std::string host = parts.host;
        if (parts.port > 0)
            host += ":" + std::to_string(static_cast<unsigned>(parts.port));
        headers.fields.emplace_back("Host", host);
    }
    if (m_session.Get()) {
        SetField(headers, "User-Agent", m_session->UserAgent());
        Session::HostEntry& entry = m_session->Entry(parts.host);
        std::string cookies;
        {
            std::lock_guard<std::mutex> guard(entry.lock);
            for (const auto& [name, value] : entry.cookies) {
                // A cookie the server marked secure never travels in the clear.
                if (entry.secureCookies[name] && !m_connection.stream->secured())
                    continue;
                if (!cookies.empty())
                    cookies += "; ";
                cookies += name + "=" + value;
            }
        }
        if (!cookies.empty())
            SetField(headers, "Cookie", cookies);
    }
    RemoveFirst(headers, "Transfer-Encoding");
    RemoveFirst(headers, "Content-Length");
    if (m_contents.empty())
        headers.fields.emplace_back("Content-Length", "0");
    else if (m_contents.size() == 1)
        for (const auto& [name, value] : m_contents.front()->headers.fields)
            SetField(headers, name, value);
    else
        SetField(headers, "Transfer-Encoding", "chunked");

    try {
        Authorize();
    } catch (...) {
        Disconnect();
        throw;
    }

    for (const auto& [name, value] : headers.fields)
        head += name + ":" + value + "\r\n";
    head += "\r\n";

    ko::chunk_buffer& chain = m_connection.stream->send_chain;
    chain.empty();
    chain.write(head.data(), head.size());
    OPENSSL_cleanse(head.data(), head.size());
    SendChain();

    if (m_contents.size() == 1) {
        const std::vector<std::uint8_t>& bytes = m_contents.front()->bytes;
        if (!bytes.empty()) {
            chain.write(bytes.data(), bytes.size());
            SendChain();
        }
    } else if (m_contents.size() > 1) {
        for (const Ko::Handle<Content>& part : m_contents) {
            std::string partHead;
            for (const auto& [name, value] : part->headers.fields)
                partHead += name + ":" + value + "\r\n";
            partHead += "\r\n";
            char size[32];
            std::snprintf(size, sizeof size, "%zX\r\n", partHead.size() + part->bytes.size());
            chain.write(size, std::strlen(size));
            chain.write(partHead.data(), partHead.size());
            if (!part->bytes.empty())
                chain.write(part->bytes.data(), part->bytes.size());
            chain.write("\r\n", 2);
            SendChain();
        }
        chain.write("0\r\n\r\n", 5);
        SendChain();
    }
    return S_OK;
}

void Request::ReceiveMessage(bool readAll, bool& gotBytes)
{
    ko::net::stream_ptr s = m_connection.stream;
    for (;;) {
        if (m_reader.IsComplete())
            return;
        if (!readAll && m_reader.IsPaused())
            return;
        std::size_t held = 0;
        try {
            held = Wait(ko::net::receive(s), ko::net::http_client_settings().receive_timeout_ms);
        } catch (const std::system_error& e) {
            if (IsDisconnect(e) && m_reader.finish_at_close()) {
                Disconnect();
                return;
            }
            throw;
        }
        gotBytes = gotBytes || held > 0;
        while (s->receive_chain.content_chunk_count() > 0 && s->receive_chain.chunks()[0].size > 0) {
            const ko::chunk_buffer::chunk& first = s->receive_chain.chunks()[0];
            const std::size_t used = m_reader.Parse(first.data, first.size, *m_response.Get(), readAll);
            if (m_reader.GetError())
                throw std::system_error(m_reader.GetError(), ko::net::_http_category());
            s->receive_chain.erase_front(used);
            if (m_reader.IsComplete() || (!readAll && m_reader.IsPaused()) || used == 0)
                break;
        }
    }
}

void Request::StoreCookies(const std::string& value)
{
    const std::vector<ko::net::received_cookie> cookies = ko::net::parse_set_cookie(value);
    Session::HostEntry& entry = m_session->Entry(m_uri->Parts().host);
    std::lock_guard<std::mutex> guard(entry.lock);
    for (const ko::net::received_cookie& cookie : cookies) {
        entry.cookies[cookie.name] = cookie.value;
        entry.secureCookies[cookie.name] = cookie.secure;
    }
}

void Request::TakeChallenge()
{
    auto& sspi = static_cast<Vu::SspiCredentials&>(*m_credentials.Get());
    const char* scheme = sspi.Package() == Vu::SspiPackage::Negotiate ? "Negotiate " : "NTLM ";
    const std::string* challenge = m_response->headers.find("WWW-Authenticate");
    const std::size_t prefix = std::strlen(scheme);
    if (!challenge || challenge->compare(0, prefix, scheme) != 0) {
        Vu::SetError(ko::sec::E_APPLICATION_PROTOCOL_MISMATCH);
        return;
    }
    const Vu::Bytes token = Vu::Base64Decode(challenge->data() + prefix, challenge->size() - prefix);
    std::lock_guard<std::mutex> guard(sspi.Lock());
    ko::security_context& context = sspi.Context();
    context.input_size = 0;
    context.input_position = 0;
    if (token.size() > ko::security_context::token_capacity)
        throw ko::buffer_exception("write");
    std::memcpy(context.input(), token.data(), token.size());
    context.input_size = token.size();
}

void Request::AfterResponse()
{
    if (m_credentials.Get() && m_response->status == 401 && m_credentials->Kind() == Vu::CredentialsKind::Sspi)
        TakeChallenge();
    // A token the provider has since revoked or expired is not sent again.
    if (m_credentials.Get() && m_response->status == 401 && m_credentials->Kind() == Vu::CredentialsKind::OAuth)
        static_cast<Vu::OAuthCredentials&>(*m_credentials.Get()).DropToken();
    if (m_session.Get()) {
        if (const std::string* cookies = m_response->headers.find("Set-Cookie"))
            StoreCookies(*cookies);
    }
    if (!m_reader.IsComplete())
        return;
    const std::string* connection = m_response->headers.find("Connection");
    const bool keep = connection ? *connection == "keep-alive" : m_response->version > 10;
    if (!keep)
        Close();
}

HRESULT Request::Send(KoString* method, KoString* target, BOOL readAll, Ko::Http::IResponse** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    const std::string verb = RequestTextOf(method);
    const std::string path = RequestTextOf(target);
    return ko::net::guarded([&]() -> HRESULT {
        // A kept connection the server has since closed fails before any
        // answer comes; one such failure reconnects and sends again.
        for (int attempt = 0;; ++attempt) {
            const bool reused = m_connection.connected();
            if (!reused) {
                Ko::Handle<Ko::Net::IEndpoint> endpoint;
                const HRESULT resolved = m_uri->GetEndpoint(endpoint.ReleaseAndGetAddressOf());
                if (FAILED(resolved))
                    return resolved;
                const HRESULT connected = Connect(endpoint.Get());
                if (FAILED(connected))
                    return connected;
            }
            const HRESULT written = [&]() -> HRESULT {
                try {
                    return WriteMessage(verb, path);
                } catch (const std::system_error& e) {
                    if (reused && attempt == 0 && m_connection.connected() && e.code().category() != ko::net::_http_category())
                        return E_ABORT;  // resend below
                    throw;
                }
            }();
            if (written == E_ABORT) {
                Disconnect();
                continue;
            }
            m_reader.Reset();
            m_reader.set_head_request(verb == "HEAD");
            Response* response = Response::Create();
            if (!response)
                return Vu::SetError(E_OUTOFMEMORY);
            m_response = response;
            response->Release();
            m_readAll = readAll != FALSE;
            bool gotBytes = false;
            try {
                ReceiveMessage(m_readAll, gotBytes);
            } catch (const std::system_error& e) {
                // A peer that let the time run out is not asked again.
                if (reused && attempt == 0 && !gotBytes && &e.code().category() != &ko::net::_http_category() &&
                    e.code().value() != kTimedOut) {
                    Disconnect();
                    continue;
                }
                throw;
            }
            AfterResponse();
            m_response->AddRef();
            *out = m_response.Get();
            if (m_readAll) {
                headers.fields.clear();
                m_contents.clear();
                m_response = nullptr;
            }
            return S_OK;
        }
    });
}

HRESULT Request::ReadContent(Ko::Http::IContent** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    if (!m_connection.connected() && !(m_response.Get() && m_reader.IsComplete()))
        return Vu::SetError(kIllegalMethodCall);
    if (!m_response.Get())
        return Vu::SetError(kIllegalMethodCall);
    return ko::net::guarded([&]() -> HRESULT {
        // Each call brings one part: the body, or the next part of a
        // multipart body, which is finished once the one after it began.
        while (!m_reader.IsComplete() && m_response->parts.size() < 2) {
            m_reader.resume();
            bool gotBytes = false;
            ReceiveMessage(false, gotBytes);
            if (m_reader.IsComplete() || !m_connection.connected())
                break;
        }
        if (!m_response->parts.empty()) {
            *out = m_response->parts.front().Get();
            (*out)->AddRef();
            m_response->parts.erase(m_response->parts.begin());
            if (m_reader.IsComplete())
                m_response->parts.clear();
        }
        Ko::Handle<Response> response = m_response;
        if (m_reader.IsComplete())
            m_response = nullptr;
        std::swap(m_response, response);
        AfterResponse();
        std::swap(m_response, response);
        return S_OK;
    });
}

HRESULT Request::Close()
{
    if (m_session.Get()) {
        Ko::Handle<Session> session = std::move(m_session);
        m_session = nullptr;
        Session::HostEntry& entry = session->Entry(m_uri->Parts().host);
        std::lock_guard<std::mutex> guard(entry.lock);
        entry.idle.emplace_back(this);
        return S_OK;
    }
    if (m_connection.connected()) {
        try {
            ko::sync_wait(ko::net::shutdown(m_connection.stream));
        } catch (...) {
        }
        Disconnect();
    }
    return S_OK;
}

}  // namespace Vu::Http

KO_API HRESULT Ko_CreateHttpSession(KoString* userAgent, Ko::Http::ISession** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = Vu::Http::Session::Create(userAgent ? std::string(Vu::StringView(userAgent)) : std::string());
    return S_OK;
}

KO_API HRESULT Ko_CreateHttpRequest(Ko::Net::IUri* uri, Ko::Http::IRequest** out)
{
    if (!uri || !out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&]() -> HRESULT {
        Vu::Http::Session* session = Vu::Http::Session::Create(std::string());
        if (!session)
            return E_OUTOFMEMORY;
        const HRESULT result = session->CreateRequest(uri, out);
        session->Release();
        return result;
    });
}
