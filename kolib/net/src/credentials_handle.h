// ko::credentials_handle: shared ownership of acquired credentials (TLS
// contexts of OpenSSL, or GSSAPI credentials for Negotiate, Kerberos and
// NTLM) with what contexts are started from: credential use, requirement
// flags and target name.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "certificate.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace ko {

inline constexpr std::uint32_t credential_use_inbound = 1;   // SECPKG_CRED_INBOUND
inline constexpr std::uint32_t credential_use_outbound = 2;  // SECPKG_CRED_OUTBOUND

// Requirement flags of the contexts.
inline constexpr std::uint32_t tls_requirements = 0xC01C;
inline constexpr std::uint32_t sspi_requirements = 0x481F;
inline constexpr std::uint32_t requirement_integrity = 0x00010000;  // ISC_REQ_INTEGRITY
inline constexpr std::uint32_t requirement_stream = 0x00008000;     // ISC_REQ_STREAM

struct package_info {
    std::uint32_t capabilities = 0;
    std::uint16_t version = 0;
    std::uint16_t rpc_identifier = 0;
    std::uint32_t maximum_token = 0;
};

class credentials_handle {
public:
    struct internal_handle {
        internal_handle() = default;
        internal_handle(const internal_handle&) = delete;
        internal_handle& operator=(const internal_handle&) = delete;
        ~internal_handle();

        std::u16string package;
        package_info info;
        std::uint32_t credential_use = 0;
        std::uint32_t context_requirements = 0;
        std::u16string target_name;

        // TLS: the certificate presented (client or server role), the client
        // context made at acquisition, the server context made on first use.
        certificate_ptr certificate;
        SSL_CTX* client_context = nullptr;
        SSL_CTX* server_context = nullptr;
        // Off unless library code that knows the peer (a DICOM server
        // definition) turns it on: then the server's chain is not checked.
        bool accept_untrusted = false;
        std::mutex lock;

        // GSSAPI: the credentials and the mechanism (gss_cred_id_t, gss_OID).
        void* gss_credentials = nullptr;
        const void* gss_mechanism = nullptr;
        std::string gss_package;  // "Negotiate", "Kerberos" or "NTLM"
    };

    credentials_handle() = default;
    explicit credentials_handle(std::shared_ptr<internal_handle> record) noexcept : m_record(std::move(record)) {}

    // Valid when something was acquired.
    bool valid() const noexcept
    {
        return m_record && (m_record->client_context || m_record->server_context || m_record->gss_credentials);
    }
    internal_handle* operator->() const noexcept { return m_record.get(); }
    internal_handle* get() const noexcept { return m_record.get(); }
    explicit operator bool() const noexcept { return static_cast<bool>(m_record); }
    void reset() noexcept { m_record.reset(); }

private:
    std::shared_ptr<internal_handle> m_record;
};

// A new record for the package with credential use 0, requirements 0 and no target.
credentials_handle make_credentials_handle(const std::u16string& package);

// TLS: acquires client credentials (the certificate, with its private key, is
// presented when a server asks for one); the chain of every server is checked
// against the system's authorities and the library's own store, and its name
// against the target name when there is one; TLS 1.2 at least.
credentials_handle acquire_tls_credentials(const certificate_ptr& certificate, const std::u16string& target);

// A TLS session for one stream: the client role for a connected stream, the
// server role for an accepted one (which needs a certificate with its key,
// else SEC_E_NO_CREDENTIALS).
SSL* new_tls_session(const credentials_handle& credentials, bool server);

}  // namespace ko
