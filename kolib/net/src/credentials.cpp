// The credentials kinds and their exports.
#include "credentials.h"

#include <openssl/crypto.h>

#include <cstring>
#include <new>

#include "kocore/strings.h"
#include "oauth_credentials.h"
#include "platform/codepage.h"
#include "security_status.h"

namespace Vu {

Ko::Handle<Credentials> Credentials::From(Ko::ICredentials* credentials, HRESULT& result) noexcept
{
    Ko::Handle<Credentials> ours;
    result = S_OK;
    if (!credentials) {
        result = E_INVALIDARG;
        return ours;
    }
    Credentials* found = nullptr;
    result = credentials->QueryInterface(ClassId, reinterpret_cast<void**>(&found));
    if (FAILED(result) || !found)
        return ours;
    ours = found;
    found->Release();
    return ours;
}

NetworkCredentials* NetworkCredentials::Create(const std::string* user, const std::string& password,
                                               const std::string& domain)
{
    NetworkCredentials* made = new NetworkCredentials();
    if (!made || !user)
        return made;
    Ko::Handle<NetworkCredentials> guard(made);
    made->Release();
    const std::u16string u = qm::platform::Utf8ToUtf16(*user);
    std::u16string p = qm::platform::Utf8ToUtf16(password);
    const std::u16string d = qm::platform::Utf8ToUtf16(domain);
    const std::size_t header = sizeof(ko::auth_identity_exw);
    made->m_bufferSize = header + (u.size() + p.size() + d.size() + 3) * sizeof(char16_t);
    made->m_buffer = std::make_unique<std::uint8_t[]>(made->m_bufferSize);
    std::memset(made->m_buffer.get(), 0, made->m_bufferSize);
    auto* record = reinterpret_cast<ko::auth_identity_exw*>(made->m_buffer.get());
    auto* text = reinterpret_cast<char16_t*>(made->m_buffer.get() + header);
    auto place = [&](const std::u16string& value, char16_t*& field, std::uint32_t& length) {
        field = text;
        length = static_cast<std::uint32_t>(value.size());
        std::memcpy(text, value.data(), value.size() * sizeof(char16_t));
        text += value.size() + 1;  // the terminator is already zero
    };
    record->Version = ko::identity_version_exw;
    record->Length = static_cast<std::uint32_t>(header);
    place(u, record->User, record->UserLength);
    place(p, record->Password, record->PasswordLength);
    place(d, record->Domain, record->DomainLength);
    record->Flags = ko::identity_unicode;
    OPENSSL_cleanse(p.data(), p.size() * sizeof(char16_t));
    made->m_identity = record;
    made->AddRef();
    return made;
}

NetworkCredentials::~NetworkCredentials()
{
    if (m_buffer)
        OPENSSL_cleanse(m_buffer.get(), m_bufferSize);
}

SslCredentials* SslCredentials::Create(ko::credentials_handle handle) noexcept
{
    return new SslCredentials(std::move(handle));
}

SspiCredentials* SspiCredentials::Create(SspiPackage package, Ko::Handle<Credentials> network)
{
    const void* identity = nullptr;
    if (network.Get() && network->Kind() == CredentialsKind::Network)
        identity = static_cast<NetworkCredentials*>(network.Get())->Identity();
    // Package codes of acquisition differ from the kinds: NTLM 2, Kerberos 1, Negotiate 0.
    const int code = package == SspiPackage::Ntlm ? ko::sspi_ntlm : package == SspiPackage::Kerberos ? ko::sspi_kerberos
                                                                                                      : ko::sspi_negotiate;
    ko::credentials_handle handle = ko::acquire_sspi_credentials(code, identity);
    return new SspiCredentials(package, std::move(network), std::move(handle));
}

}  // namespace Vu

namespace {

std::string TextOf(KoString* string) { return std::string(Vu::StringView(string)); }

}  // namespace

KO_API HRESULT Ko_CreateNetworkCredentials(KoString* user, KoString* password, KoString* domain, Ko::ICredentials** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&] {
        const std::string u = TextOf(user);
        *out = Vu::NetworkCredentials::Create(user ? &u : nullptr, TextOf(password), TextOf(domain));
        return S_OK;
    });
}

KO_API HRESULT Ko_CreateSslCredentials(KoString* target, Ko::ICertificate* certificate, Ko::ICredentials** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&]() -> HRESULT {
        ko::certificate_ptr entry;
        if (certificate) {
            Ko::Handle<Vu::Certificate> ours = Vu::Certificate::From(certificate);
            if (!ours)
                return E_INVALIDARG;
            entry = ours->Entry();
        }
        const std::string name = TextOf(target);
        ko::credentials_handle handle =
            ko::acquire_tls_credentials(entry, name.empty() ? std::u16string() : qm::platform::Utf8ToUtf16(name));
        *out = Vu::SslCredentials::Create(std::move(handle));
        return S_OK;
    });
}

KO_API HRESULT Ko_CreateAuthCredentials(UINT kind, Ko::IPropertySet* properties, Ko::ICredentials* network,
                                        Ko::ICredentials** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&]() -> HRESULT {
        Ko::Handle<Vu::Credentials> identity;
        if (network) {
            HRESULT result = S_OK;
            identity = Vu::Credentials::From(network, result);
            if (FAILED(result))
                return result;
            if (identity->Kind() != Vu::CredentialsKind::Network)
                return Vu::SetError(E_INVALIDARG);
        }
        switch (kind) {
        case Ko::AuthNtlm:
        case Ko::AuthKerberos:
        case Ko::AuthNegotiate:
            *out = Vu::SspiCredentials::Create(static_cast<Vu::SspiPackage>(kind), std::move(identity));
            return S_OK;
        case Ko::AuthOAuth:
            *out = Vu::OAuthCredentials::Create(properties, std::move(identity));
            return S_OK;
        default:
            return Vu::SetError(E_NOTIMPL);
        }
    });
}
