// Vu::Credentials and its kinds: what library code finds behind an
// ICredentials it is given (query the class identity, read the kind).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Ko/Credentials.h"
#include "credentials_handle.h"
#include "kocore/object.h"
#include "security_context.h"
#include "sspi_identity.h"

namespace Vu {

enum class CredentialsKind : std::uint32_t { Ssl = 0, Network = 1, Sspi = 2, OAuth = 3 };
enum class SspiPackage : std::uint32_t { Ntlm = 0, Kerberos = 1, Negotiate = 2 };

class Credentials : public Ko::ICredentials {
public:
    static constexpr GUID ClassId = {0xBF6CA9F2, 0xA529, 0x4A5C, {0xAA, 0x0E, 0xD2, 0x0F, 0x26, 0xE3, 0xE5, 0x4E}};

    // The implementation behind credentials of ours (one reference added), or
    // null with the query's failure in `result`.
    static Ko::Handle<Credentials> From(Ko::ICredentials* credentials, HRESULT& result) noexcept;

    CredentialsKind Kind() const noexcept { return m_kind; }

protected:
    Credentials() noexcept = default;
    ~Credentials() = default;

    CredentialsKind m_kind = CredentialsKind::Ssl;
};

// The QueryInterface of every kind: the class identity first, then the rest.
template <class Impl>
class CredentialsObject : public Ko::Object<Impl, Credentials> {
public:
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (out && Ko::SameId(iid, Credentials::ClassId)) {
            this->AddRef();
            *out = static_cast<Credentials*>(this);
            return S_OK;
        }
        return this->QueryObject(iid, out, true);
    }

protected:
    explicit CredentialsObject(CredentialsKind kind) noexcept { this->m_kind = kind; }
};

// Kind 1: an identity record of the SEC_WINNT_AUTH_IDENTITY_EXW layout
// followed by its three UTF-16 texts (user, password, domain); wiped when freed.
class NetworkCredentials final : public CredentialsObject<NetworkCredentials> {
public:
    static NetworkCredentials* Create(const std::string* user, const std::string& password, const std::string& domain);
    ~NetworkCredentials() override;

    // Null for empty credentials.
    const ko::auth_identity_exw* Identity() const noexcept { return m_identity; }

private:
    NetworkCredentials() noexcept : CredentialsObject(CredentialsKind::Network) {}

    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_bufferSize = 0;
    ko::auth_identity_exw* m_identity = nullptr;
};

// Kind 0: the shared TLS credentials handle.
class SslCredentials final : public CredentialsObject<SslCredentials> {
public:
    static SslCredentials* Create(ko::credentials_handle handle) noexcept;
    const ko::credentials_handle& Handle() const noexcept { return m_handle; }

private:
    explicit SslCredentials(ko::credentials_handle handle) noexcept
        : CredentialsObject(CredentialsKind::Ssl), m_handle(std::move(handle))
    {
    }
    ko::credentials_handle m_handle;
};

// Kind 2: one security context of the package; users hold Lock() around
// each step, so one conversation runs at a time.
class SspiCredentials final : public CredentialsObject<SspiCredentials> {
public:
    static SspiCredentials* Create(SspiPackage package, Ko::Handle<Credentials> network);

    std::mutex& Lock() noexcept { return m_lock; }
    SspiPackage Package() const noexcept { return m_package; }
    ko::security_context& Context() noexcept { return m_context; }

private:
    SspiCredentials(SspiPackage package, Ko::Handle<Credentials> network, ko::credentials_handle handle)
        : CredentialsObject(CredentialsKind::Sspi), m_package(package), m_network(std::move(network)),
          m_context(std::move(handle))
    {
    }

    std::mutex m_lock;
    SspiPackage m_package;
    Ko::Handle<Credentials> m_network;
    ko::security_context m_context;
};

}  // namespace Vu
