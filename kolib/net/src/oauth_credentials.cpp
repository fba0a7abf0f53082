#include "oauth_credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/crypto.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

#include "Ko/Crypto.h"
#include "Ko/Path.h"
#include "json_writer.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "platform/codepage.h"
#include "security_status.h"
#include "uri.h"
#include "url_encoding.h"

namespace Vu {

namespace {

constexpr char kUserAgent[] =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/64.0.3282.140 "
    "Safari/537.36 Edge/17.17134";
constexpr char kDiscoveryPath[] = "/.well-known/openid-configuration";
// Redirects and challenges a provider may send before the sign-in gives up.
constexpr int kMostSignInRounds = 10;
// 9999-12-31 23:59:59.9999999 in ticks.
constexpr std::uint64_t kLatestTicks = 3155378975999999999ull;
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070490);
constexpr HRESULT kWriteFault = static_cast<HRESULT>(0x8007001D);

[[noreturn]] void Fail(HRESULT code, const char* message)
{
    throw std::system_error(std::error_code(code, ko::win32_category()), message);
}

void Check(HRESULT result)
{
    if (FAILED(result))
        ko::net::throw_status(result);
}

// A library string owned for the length of a call.
class OwnedText {
public:
    explicit OwnedText(std::string_view text) : m_string(Vu::NewString(text))
    {
        if (!m_string)
            throw std::bad_alloc();
    }
    OwnedText(const OwnedText&) = delete;
    OwnedText& operator=(const OwnedText&) = delete;
    ~OwnedText() { Vu::ReleaseString(m_string); }
    operator KoString*() const noexcept { return m_string; }

private:
    KoString* m_string;
};

Ko::Handle<Vu::Net::Uri> UriOf(ko::net::uri_parts parts)
{
    Vu::Net::Uri* made = Vu::Net::Uri::Create(std::move(parts));
    if (!made)
        throw std::bad_alloc();
    Ko::Handle<Vu::Net::Uri> held(made);
    made->Release();
    return held;
}

Ko::Handle<Vu::Net::Uri> ParsedUri(std::string_view text) { return UriOf(ko::net::parse_uri(text)); }

// The request target of a URI: path, "?" query, "#" fragment.
std::string TargetOf(const ko::net::uri_parts& parts)
{
    std::string target = parts.path;
    if (!parts.query.empty())
        target += "?" + parts.query;
    if (!parts.fragment.empty())
        target += "#" + parts.fragment;
    return target;
}

bool OverTls(const ko::net::uri_parts& parts) noexcept { return ko::net::default_port(parts) == 443; }

bool PlainAllowed() noexcept { return ko::net::http_client_settings().allow_plain_passwords; }

std::string ReadProperty(Ko::IPropertySet* properties, const char* name, bool& converted, bool asBool)
{
    converted = false;
    if (!properties)
        return {};
    Ko::Handle<Ko::IProperty> property;
    OwnedText key(name);
    if (properties->Find(key, property.ReleaseAndGetAddressOf()) != S_OK || !property.Get())
        return {};
    Ko::Variant value;
    if (FAILED(property->GetValue(&value)))
        return {};
    if (asBool) {
        bool flag = false;
        converted = value.TryGetBool(flag) && flag;
        return {};
    }
    std::string text;
    converted = value.TryGetString(text);
    return converted ? text : std::string();
}

std::string Hex(const Ko::IBuffer* bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    Ko::IBuffer* buffer = const_cast<Ko::IBuffer*>(bytes);
    const BYTE* data = buffer->GetData();
    for (UINT i = 0; i < buffer->GetSize(); ++i) {
        text += digits[data[i] >> 4];
        text += digits[data[i] & 15];
    }
    return text;
}

// A file or folder only its owner (this user) can change.
bool OwnerOnly(const struct stat& info) noexcept { return info.st_uid == ::geteuid() && (info.st_mode & 022) == 0; }

// The cached document, or empty when there is none this user can trust.
std::string ReadCache(const std::string& path, bool folderTrusted)
{
    if (!folderTrusted)
        return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return {};
    struct stat info {};
    std::string text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && OwnerOnly(info) && info.st_size < (1 << 20)) {
        char chunk[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
            text.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

// Replaces the cache file at once, readable and writable by this user only.
void WriteCache(const std::string& path, const std::string& text)
{
    const std::string temporary = path + ".tmp";
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        ko::net::throw_status(E_ACCESSDENIED);
    std::size_t done = 0;
    bool ok = true;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        ko::net::throw_status(kWriteFault);
    }
}

}  // namespace

OAuthCredentials* OAuthCredentials::Create(Ko::IPropertySet* properties, Ko::Handle<Credentials> network)
{
    OAuthCredentials* made = new OAuthCredentials();
    Ko::Handle<OAuthCredentials> guard(made);
    made->Release();
    made->m_network = std::move(network);
    bool converted = false;
    ReadProperty(properties, "Wia", converted, true);
    made->m_integrated = converted;
    made->m_clientId = ReadProperty(properties, "ClientId", converted, false);
    // An authority or redirect URI that does not parse stays empty and fails
    // the first sign-in.
    const std::string authority = ReadProperty(properties, "Authority", converted, false);
    try {
        made->m_authority = ParsedUri(authority);
    } catch (const std::system_error&) {
        made->m_authority = UriOf({});
    }
    const std::string redirect = ReadProperty(properties, "RedirectUri", converted, false);
    try {
        made->m_redirectUri = ParsedUri(redirect);
    } catch (const std::system_error&) {
        made->m_redirectUri = UriOf({});
    }
    made->m_scope = ReadProperty(properties, "Scope", converted, false);
    for (char& c : made->m_scope)
        if (c == ',')
            c = ' ';
    made->AddRef();
    return made;
}

OAuthCredentials::~OAuthCredentials()
{
    if (m_request.Get())
        m_request->Close();
    m_request = nullptr;
    m_response = nullptr;
    ForgetToken();
}

bool OAuthCredentials::HoldsValidToken() const noexcept
{
    if (m_accessToken.empty())
        return false;
    if (!m_expiry.IsValid())
        return true;
    return Ko::DateTime::UtcNow().Ticks() <= m_expiry.Ticks();
}

void OAuthCredentials::ForgetToken() noexcept
{
    OPENSSL_cleanse(m_accessToken.data(), m_accessToken.size());
    OPENSSL_cleanse(m_idToken.data(), m_idToken.size());
    m_accessToken.clear();
    m_tokenType.clear();
    m_idToken.clear();
    m_expiry = Ko::DateTime::Invalid();
}

void OAuthCredentials::Keep(ko::net::oauth_token token)
{
    ForgetToken();
    m_accessToken = std::move(token.access_token);
    m_tokenType = std::move(token.token_type);
    m_idToken = std::move(token.id_token);
    if (token.lifetime >= 0) {
        const std::uint64_t expiry = Ko::DateTime::UtcNow().Ticks() +
                                     static_cast<std::uint64_t>(token.lifetime) * Ko::DateTime::TicksPerSecond;
        if (expiry <= kLatestTicks)
            m_expiry = Ko::DateTime{expiry | Ko::DateTime::UtcKind};
    }
}

void OAuthCredentials::DropToken() noexcept
{
    try {
        std::lock_guard<std::mutex> guard(m_lock);
        ForgetToken();
    } catch (const std::system_error&) {
    }
}

Ko::DateTime OAuthCredentials::Expiry()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_expiry;
}

HRESULT OAuthCredentials::GetAuthorization(std::string& out)
{
    return ko::net::guarded([&]() -> HRESULT {
        Authorize(out);
        return S_OK;
    });
}

void OAuthCredentials::Authorize(std::string& out)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!HoldsValidToken()) {
        if (m_integrated)
            SignInIntegrated();
        else
            PasswordGrant();
    }
    out = m_tokenType + " " + m_accessToken;
}

void OAuthCredentials::Connect(const Ko::Handle<Vu::Net::Uri>& uri)
{
    if (!m_session.Get()) {
        Vu::Http::Session* session = Vu::Http::Session::Create(kUserAgent);
        if (!session)
            throw std::bad_alloc();
        m_session = session;
        session->Release();
    }
    if (m_request.Get()) {
        if (uri->Parts().host.empty())
            return;
        m_response = nullptr;
        // The session may hand this request out again for the next URI: the
        // credentials of one exchange must not answer for the next.
        m_request->SetCredentials(nullptr);
        m_request->Close();
        m_request = nullptr;
    }
    Ko::Handle<Ko::Http::IRequest> request;
    Check(m_session->CreateRequest(uri.Get(), request.ReleaseAndGetAddressOf()));
    m_request = static_cast<Vu::Http::Request*>(request.Get());
}

void OAuthCredentials::Send(const char* method, const std::string& target)
{
    m_response = nullptr;
    Ko::Handle<Ko::Http::IResponse> response;
    OwnedText verb(method);
    OwnedText path(target);
    Check(m_request->Send(verb, path, TRUE, response.ReleaseAndGetAddressOf()));
    if (response.Get())
        m_response = static_cast<Vu::Http::Response*>(response.Get());
}

int OAuthCredentials::Status() const noexcept { return m_response.Get() ? m_response->status : 0; }

std::string OAuthCredentials::Header(const char* name) const
{
    if (!m_response.Get())
        return {};
    const std::string* value = m_response->headers.find(name);
    return value ? *value : std::string();
}

// The password grant ---------------------------------------------------------

void OAuthCredentials::PasswordGrant()
{
    Connect(m_authority);
    const ko::auth_identity_exw* identity = nullptr;
    if (m_network.Get() && m_network->Kind() == CredentialsKind::Network)
        identity = static_cast<NetworkCredentials*>(m_network.Get())->Identity();
    if (!identity)
        Fail(ko::sec::E_NO_CREDENTIALS, "The password grant needs a user name and password");
    if (!OverTls(m_authority->Parts()) && !PlainAllowed())
        Fail(E_ACCESSDENIED, "The password grant is not sent over a plain connection");

    std::string user = qm::platform::Utf16ToUtf8(ko::identity_user_name(identity));
    std::string password = qm::platform::Utf16ToUtf8(ko::identity_password(identity));
    auto text = [](std::string& value) {
        Vu::Json::Value* made = Vu::Json::Value::Create(Ko::Json::ValueTypeString);
        if (!made)
            throw std::bad_alloc();
        Ko::Handle<Ko::Json::IValue> held(made);
        made->Release();
        made->Text() = value;
        return held;
    };
    Vu::Json::Value* grant = Vu::Json::Value::Create(Ko::Json::ValueTypeObject);
    if (!grant)
        throw std::bad_alloc();
    Ko::Handle<Vu::Json::Value> body(grant);
    grant->Release();
    std::string kind = "password";
    grant->Members().push_back({"grant_type", text(kind)});
    grant->Members().push_back({"username", text(user)});
    grant->Members().push_back({"password", text(password)});
    std::string json = ko::json::write(grant, false);
    OPENSSL_cleanse(password.data(), password.size());
    // The tree's copy of the password goes with the tree.
    OPENSSL_cleanse(static_cast<Vu::Json::Value*>(grant->Members()[2].value.Get())->Text().data(),
                    static_cast<Vu::Json::Value*>(grant->Members()[2].value.Get())->Text().size());

    Ko::Handle<Ko::Http::IContent> part;
    OwnedText type("application/json");
    const HRESULT added = m_request->AddContent(type, json.data(), static_cast<UINT>(json.size()), part.ReleaseAndGetAddressOf());
    OPENSSL_cleanse(json.data(), json.size());
    Check(added);
    Send("POST", TargetOf(m_authority->Parts()));
    // The request's copy of the body is wiped once it has gone out.
    if (part.Get()) {
        const BYTE* data = nullptr;
        UINT size = 0;
        if (SUCCEEDED(part->GetData(&data, &size)) && data)
            OPENSSL_cleanse(const_cast<BYTE*>(data), size);
    }
    if (Status() != 200)
        Fail(E_FAIL, "The token endpoint did not answer with a token");
    if (m_response->parts.empty())
        Fail(ko::sec::E_INVALID_TOKEN, "The token endpoint's answer is empty");
    const std::vector<std::uint8_t>& answer = m_response->parts.front()->bytes;
    ko::net::oauth_token token;
    const HRESULT read = ko::net::read_token_response(
        std::string_view(reinterpret_cast<const char*>(answer.data()), answer.size()), token);
    m_response = nullptr;
    if (FAILED(read))
        Fail(read, "The token endpoint's answer holds no token");
    Keep(std::move(token));
}

// The discovery document -----------------------------------------------------

std::string OAuthCredentials::CacheFolder()
{
    Ko::Handle<Ko::IPath> product;
    Check(Ko_GetKnownPath(Ko::KnownPathProgramDataProduct, product.ReleaseAndGetAddressOf()));
    KoString* text = nullptr;
    Check(product->ToString(&text));
    std::string folder(Vu::StringView(text));
    Vu::ReleaseString(text);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "Auth";
}

std::string OAuthCredentials::CacheFile(const std::string& host)
{
    // The host names a file: nothing in it may lead out of the folder.
    if (host.empty() || host == "." || host == ".." || host.find_first_of("/\\") != std::string::npos ||
        host.find('\0') != std::string::npos)
        Fail(E_INVALIDARG, "The authority has no host that can name its discovery file");
    return CacheFolder() + "/" + host + ".config";
}

std::string OAuthCredentials::DiscoveryValue(const std::string& key)
{
    const std::string file = CacheFile(m_authority->Parts().host);
    const std::string folder = CacheFolder();
    ::mkdir(folder.c_str(), 0700);
    bool folderTrusted = false;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()) {
        if ((info.st_mode & 077) != 0)
            ::chmod(folder.c_str(), 0700);
        folderTrusted = (info.st_mode & 022) == 0;
    }
    Ko::Handle<Vu::Json::Value> document = ko::net::read_discovery_document(ReadCache(file, folderTrusted));
    if (!document.Get()) {
        document = ko::net::read_discovery_document(FetchDiscovery());
        if (!document.Get())
            Fail(kNotFound, "The discovery document is not JSON");
        WriteCache(file, ko::json::write(document.Get(), false));
    }
    return ko::net::discovery_member(*document.Get(), key);
}

std::string OAuthCredentials::FetchDiscovery()
{
    Connect(m_authority);
    Check(m_request->SetCredentials(nullptr));
    Send("GET", kDiscoveryPath);
    if (Status() != 200)
        Fail(E_FAIL, "The provider did not answer with its discovery document");
    if (m_response->parts.empty())
        Fail(kNotFound, "The discovery document is empty");
    const std::vector<std::uint8_t>& bytes = m_response->parts.front()->bytes;
    std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    m_response = nullptr;
    return text;
}

// The integrated sign-in -----------------------------------------------------

void OAuthCredentials::SignInIntegrated()
{
    if (!m_accessToken.empty() && HoldsValidToken())
        return;
    ForgetToken();

    Ko::Handle<Vu::Net::Uri> endpoint = ParsedUri(DiscoveryValue("authorization_endpoint"));
    if (endpoint->Parts().host.empty())
        Fail(kNotFound, "The discovery document names no authorization endpoint");
    // Challenges are answered with the user's own credentials: only to a
    // provider whose identity TLS has proven.
    if (!OverTls(endpoint->Parts()) && !PlainAllowed())
        Fail(E_ACCESSDENIED, "The authorization endpoint is not reached over TLS");
    Connect(endpoint);

    Ko::Handle<Ko::Crypto::IHash> random;
    Check(Ko_CreateHash(Ko::Crypto::HashRandom, random.ReleaseAndGetAddressOf()));
    Check(random->Update(nullptr, 16));
    Ko::Handle<Ko::IBuffer> bytes;
    Check(random->Finish(bytes.ReleaseAndGetAddressOf()));
    m_state = Hex(bytes.Get());
    Check(random->Finish(bytes.ReleaseAndGetAddressOf()));
    m_nonce = Hex(bytes.Get());

    const ko::net::uri_parts& at = endpoint->Parts();
    const std::string responseType = "token id_token";
    std::string path = at.path;
    path += "?client_id=" + ko::url_encode(m_clientId.data(), m_clientId.size());
    path += "&response_type=" + ko::url_encode(responseType.data(), responseType.size());
    path += "&scope=" + ko::url_encode(m_scope.data(), m_scope.size());
    path += "&redirect_uri=" + m_redirectUri->Text();
    path += "&state=" + ko::url_encode(m_state.data(), m_state.size());
    path += "&nonce=" + ko::url_encode(m_nonce.data(), m_nonce.size());
    ko::net::uri_parts first;
    first.scheme = at.scheme;
    first.host = at.host;
    first.port = at.port > 0 ? at.port : 0;
    first.path = std::move(path);
    Ko::Handle<Vu::Net::Uri> current = UriOf(std::move(first));

    ko::net::oauth_token token;
    for (int round = 0; round < kMostSignInRounds; ++round) {
        Connect(current);
        const std::string target = TargetOf(current->Parts());
        Send("GET", target);
        if (!m_response.Get())
            break;
        if (Status() == 401) {
            const std::string* challenge = m_response->headers.find("WWW-Authenticate");
            if (!challenge)
                Fail(ko::sec::E_APPLICATION_PROTOCOL_MISMATCH, "The sign-in page asks for no known authentication");
            if (challenge->find("Negotiate") != std::string::npos)
                AuthenticateSspi(SspiPackage::Negotiate, target);
            else if (challenge->find("NTLM") != std::string::npos)
                AuthenticateSspi(SspiPackage::Ntlm, target);
            else if (challenge->find("Basic") != std::string::npos)
                AuthenticateBasic(target);
            else
                Fail(ko::sec::E_APPLICATION_PROTOCOL_MISMATCH, "The sign-in page asks for no known authentication");
        }
        if (Status() != 302)
            break;

        const std::string location = Header("Location");
        Ko::Handle<Vu::Net::Uri> next = ParsedUri(location);
        if (next->Parts().host.empty()) {
            const ko::net::uri_parts& answered = m_request->Uri().Parts();
            std::string origin = answered.scheme + "://" + answered.host;
            if (answered.port > 0)
                origin += ":" + std::to_string(answered.port);
            next = !location.empty() && location.front() == '/' ? ParsedUri(origin + location) : ParsedUri(location);
        }
        current = next;
        if (current->Parts().path.empty() && !current->Parts().fragment.empty()) {
            const ko::net::uri_parts reference = ko::net::parse_uri(current->Parts().fragment);
            ko::net::uri_parts rebuilt;
            rebuilt.scheme = current->Parts().scheme;
            rebuilt.host = current->Parts().host;
            rebuilt.port = current->Parts().port > 0 ? current->Parts().port : 0;
            rebuilt.path = reference.path;
            rebuilt.query = reference.query;
            rebuilt.fragment = reference.fragment;
            current = UriOf(std::move(rebuilt));
        }
        const ko::net::uri_parts& parts = current->Parts();
        const std::string& parameters = !parts.query.empty() ? parts.query : parts.fragment;
        if (parameters.empty())
            continue;
        if (FAILED(ko::net::read_redirect_parameters(parameters, m_state, token)))
            Fail(E_FAIL, "The provider refused the sign-in or answered for another one");
        if (!token.access_token.empty()) {
            m_response = nullptr;
            Keep(std::move(token));
            return;
        }
    }
    m_response = nullptr;
    OPENSSL_cleanse(token.access_token.data(), token.access_token.size());
    Fail(E_FAIL, "The sign-in ended without a token");
}

void OAuthCredentials::AuthenticateSspi(SspiPackage package, const std::string& target)
{
    SspiCredentials* made = SspiCredentials::Create(package, m_network);
    Ko::Handle<SspiCredentials> sspi(made);
    made->Release();
    Check(m_request->SetCredentials(static_cast<Ko::ICredentials*>(made)));
    Send("GET", target);
    if (Status() != 401)
        Fail(ko::sec::E_ILLEGAL_MESSAGE, "The sign-in page did not continue the authentication");
    Send("POST", target);
    if (Status() != 200)
        Fail(E_ACCESSDENIED, "The sign-in page refused the authentication");
    if (m_response->parts.empty())
        Fail(ko::sec::E_ILLEGAL_MESSAGE, "The sign-in page is empty");
    const Vu::Http::Content& page = *m_response->parts.front().Get();
    const std::string* type = page.headers.find("Content-Type");
    if (!type || type->find("text/html") == std::string::npos)
        Fail(ko::sec::E_ILLEGAL_MESSAGE, "The sign-in page is not HTML");
    ko::net::sign_in_form form;
    if (!ko::net::read_sign_in_form(page.bytes.data(), page.bytes.size(), form))
        Fail(ko::sec::E_ILLEGAL_MESSAGE, "The sign-in page holds no form");
    Ko::Handle<Vu::Net::Uri> action = ParsedUri(form.action);
    Connect(action);
    Ko::Handle<Ko::Http::IContent> part;
    OwnedText formType("application/x-www-form-urlencoded");
    Check(m_request->AddContent(formType, form.body.data(), static_cast<UINT>(form.body.size()),
                                part.ReleaseAndGetAddressOf()));
    OPENSSL_cleanse(form.body.data(), form.body.size());
    Send("POST", TargetOf(action->Parts()));
}

void OAuthCredentials::AuthenticateBasic(const std::string& target)
{
    Check(m_request->SetCredentials(m_network.Get() ? static_cast<Ko::ICredentials*>(m_network.Get()) : nullptr));
    Send("GET", target);
}

}  // namespace Vu
