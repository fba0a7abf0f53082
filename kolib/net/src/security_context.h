// ko::security_context: one integrated-authentication context (Negotiate,
// Kerberos or NTLM over GSSAPI) with its 64 KiB token buffers, stepped one
// token at a time, optionally carrying TLS channel bindings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "credentials_handle.h"
#include "platform/win_types.h"

typedef struct x509_st X509;

namespace ko {

// Package codes of acquire_sspi_credentials.
inline constexpr int sspi_negotiate = 0;
inline constexpr int sspi_kerberos = 1;
inline constexpr int sspi_ntlm = 2;

// Outbound credentials of the package, as the identity (an identity record)
// or, without one, the signed-in user (whose principal name, from the default
// Kerberos credential cache, becomes the target; SEC_E_BAD_PKGID for an
// unknown code.
credentials_handle acquire_sspi_credentials(int package, const void* identity);
// Inbound credentials of the package for this side to accept contexts with.
credentials_handle acquire_sspi_acceptor(int package);

// The principal name of the signed-in user; raises the Windows error of a
// user without one.
std::string signed_in_principal();

class security_context {
public:
    static constexpr std::size_t token_capacity = 65536;

    explicit security_context(credentials_handle credentials) noexcept;
    ~security_context();
    security_context(security_context&& other) noexcept;
    security_context& operator=(security_context&& other) noexcept;
    security_context(const security_context&) = delete;
    security_context& operator=(const security_context&) = delete;
    void swap(security_context& other) noexcept;

    // One call of the package: 0 complete, SEC_I_CONTINUE_NEEDED (send the
    // output token and wait for the answer), or a negative status returned
    // with an error token to send; other failures are raised.
    HRESULT step();

    // The tls-server-end-point binding of the server's certificate (null
    // drops bindings; existing bindings are kept).
    void set_channel_bindings(X509* server_certificate);
    const std::vector<std::uint8_t>& channel_bindings() const noexcept { return m_bindings; }

    // Written by the caller before a step: the peer's token.
    std::uint8_t* input() noexcept;
    std::size_t input_size = 0;
    std::size_t input_position = 0;
    // Read by the caller after a step: the token to send.
    const std::uint8_t* output() const noexcept { return m_output.get(); }
    std::size_t output_size = 0;
    std::size_t output_position = 0;

    // Header, trailer, maximum message, buffers, block size; filled when a
    // context that asked for stream or integrity protection completes.
    std::uint32_t stream_sizes[5] = {};
    // Ticks (library date-time, UTC) when the context expires; all bits set
    // until it completes.
    std::uint64_t expiry = ~std::uint64_t{0};

    bool started() const noexcept { return m_context != nullptr; }
    const credentials_handle& credentials() const noexcept { return m_credentials; }

private:
    void allocate();

    credentials_handle m_credentials;
    void* m_context = nullptr;  // gss_ctx_id_t
    std::unique_ptr<std::uint8_t[]> m_input;
    std::unique_ptr<std::uint8_t[]> m_output;
    std::vector<std::uint8_t> m_bindings;
};

}  // namespace ko
