#include "security_context.h"

#include <gssapi/gssapi.h>
#include <gssapi/gssapi_ext.h>
#include <krb5/krb5.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include <chrono>
#include <cstring>
#include <string>

#include "crypto_algorithms.h"
#include "kocore/chunk_buffer.h"
#include "platform/codepage.h"
#include "security_status.h"
#include "sspi_identity.h"

namespace ko {

namespace {

gss_OID_desc kSpnego = {6, const_cast<char*>("\x2b\x06\x01\x05\x05\x02")};
gss_OID_desc kKerberos = {9, const_cast<char*>("\x2a\x86\x48\x86\xf7\x12\x01\x02\x02")};
gss_OID_desc kNtlm = {10, const_cast<char*>("\x2b\x06\x01\x04\x01\x82\x37\x02\x02\x0a")};

constexpr HRESULT kNoneMapped = static_cast<HRESULT>(0x80070534);  // ERROR_NONE_MAPPED: no principal name

struct Package {
    const char* name;
    gss_OID mechanism;
};

Package PackageOf(int code)
{
    switch (code) {
    case sspi_negotiate:
        return {"Negotiate", &kSpnego};
    case sspi_kerberos:
        return {"Kerberos", &kKerberos};
    case sspi_ntlm:
        return {"NTLM", &kNtlm};
    default:
        net::throw_status(sec::E_BAD_PKGID);
    }
}

// The status a failed GSSAPI call stands for.
HRESULT StatusOf(OM_uint32 major)
{
    switch (GSS_ROUTINE_ERROR(major)) {
    case GSS_S_NO_CRED:
    case GSS_S_CREDENTIALS_EXPIRED:
    case GSS_S_DEFECTIVE_CREDENTIAL:
        return sec::E_NO_CREDENTIALS;
    case GSS_S_BAD_MECH:
    case GSS_S_UNAVAILABLE:
        return sec::E_SECPKG_NOT_FOUND;
    case GSS_S_DEFECTIVE_TOKEN:
    case GSS_S_BAD_SIG:
        return sec::E_INVALID_TOKEN;
    case GSS_S_BAD_NAME:
    case GSS_S_BAD_NAMETYPE:
        return sec::E_TARGET_UNKNOWN;
    case GSS_S_BAD_BINDINGS:
        return sec::E_BAD_BINDINGS;
    case GSS_S_FAILURE:
        return sec::E_LOGON_DENIED;
    default:
        return sec::E_INTERNAL_ERROR;
    }
}

OM_uint32 GssFlags(std::uint32_t requirements)
{
    OM_uint32 flags = 0;
    if (requirements & 0x1)
        flags |= GSS_C_DELEG_FLAG;
    if (requirements & 0x2)
        flags |= GSS_C_MUTUAL_FLAG;
    if (requirements & 0x4)
        flags |= GSS_C_REPLAY_FLAG;
    if (requirements & 0x8)
        flags |= GSS_C_SEQUENCE_FLAG;
    if (requirements & 0x10)
        flags |= GSS_C_CONF_FLAG;
    if (requirements & requirement_integrity)
        flags |= GSS_C_INTEG_FLAG;
    return flags;
}

gss_name_t ImportName(const std::string& text, gss_OID type)
{
    gss_buffer_desc buffer{text.size(), const_cast<char*>(text.data())};
    gss_name_t name = GSS_C_NO_NAME;
    OM_uint32 minor = 0;
    const OM_uint32 major = gss_import_name(&minor, &buffer, type, &name);
    if (GSS_ERROR(major))
        net::throw_status(sec::E_TARGET_UNKNOWN);
    return name;
}

// 100-nanosecond ticks since 0001-01-01 (UTC) of now + seconds.
std::uint64_t TicksFromNow(OM_uint32 seconds)
{
    constexpr std::uint64_t unixEpochTicks = 621355968000000000ULL;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100;
    constexpr std::uint64_t utcMark = 0x4000000000000000ULL;
    return ((unixEpochTicks + static_cast<std::uint64_t>(ticks) + std::uint64_t{seconds} * 10000000ULL) &
            0x3FFFFFFFFFFFFFFFULL) |
           utcMark;
}

}  // namespace

std::string signed_in_principal()
{
    krb5_context context = nullptr;
    if (krb5_init_context(&context) != 0)
        net::throw_status(kNoneMapped);
    std::string name;
    krb5_ccache cache = nullptr;
    krb5_principal principal = nullptr;
    char* text = nullptr;
    if (krb5_cc_default(context, &cache) == 0 && krb5_cc_get_principal(context, cache, &principal) == 0 &&
        krb5_unparse_name(context, principal, &text) == 0)
        name = text;
    if (text)
        krb5_free_unparsed_name(context, text);
    if (principal)
        krb5_free_principal(context, principal);
    if (cache)
        krb5_cc_close(context, cache);
    krb5_free_context(context);
    // The 64-byte buffer of the system call holds less than 64 characters.
    if (name.empty() || name.size() >= 64)
        net::throw_status(kNoneMapped);
    return name;
}

credentials_handle acquire_sspi_credentials(int code, const void* identity)
{
    const Package package = PackageOf(code);
    credentials_handle handle = make_credentials_handle(qm::platform::Utf8ToUtf16(package.name));
    handle->gss_package = package.name;
    handle->gss_mechanism = package.mechanism;

    gss_OID_set_desc mechanisms{1, package.mechanism};
    gss_cred_id_t credentials = GSS_C_NO_CREDENTIAL;
    OM_uint32 minor = 0;
    OM_uint32 major = 0;
    std::u16string target;
    if (identity) {
        const std::string user = qm::platform::Utf16ToUtf8(identity_user_name(identity));
        const std::string domain = qm::platform::Utf16ToUtf8(identity_domain(identity));
        std::string password = qm::platform::Utf16ToUtf8(identity_password(identity));
        std::string principal = user;
        if (!domain.empty())
            principal = code == sspi_kerberos ? user + "@" + domain : domain + "\\" + user;
        gss_name_t name = ImportName(principal, GSS_C_NT_USER_NAME);
        gss_buffer_desc secret{password.size(), password.data()};
        major = gss_acquire_cred_with_password(&minor, name, &secret, GSS_C_INDEFINITE, &mechanisms, GSS_C_INITIATE,
                                               &credentials, nullptr, nullptr);
        std::fill(password.begin(), password.end(), '\0');
        OM_uint32 ignored = 0;
        gss_release_name(&ignored, &name);
        target = identity_user_name(identity);
    } else {
        target = qm::platform::Utf8ToUtf16(signed_in_principal());
        major = gss_acquire_cred(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, &mechanisms, GSS_C_INITIATE, &credentials,
                                 nullptr, nullptr);
    }
    if (GSS_ERROR(major))
        net::throw_status(StatusOf(major));
    handle->gss_credentials = credentials;
    handle->credential_use = credential_use_outbound;
    handle->context_requirements = sspi_requirements;
    handle->target_name = target;
    return handle;
}

credentials_handle acquire_sspi_acceptor(int code)
{
    const Package package = PackageOf(code);
    credentials_handle handle = make_credentials_handle(qm::platform::Utf8ToUtf16(package.name));
    handle->gss_package = package.name;
    handle->gss_mechanism = package.mechanism;
    gss_OID_set_desc mechanisms{1, package.mechanism};
    gss_cred_id_t credentials = GSS_C_NO_CREDENTIAL;
    OM_uint32 minor = 0;
    const OM_uint32 major = gss_acquire_cred(&minor, GSS_C_NO_NAME, GSS_C_INDEFINITE, &mechanisms, GSS_C_ACCEPT,
                                             &credentials, nullptr, nullptr);
    if (GSS_ERROR(major))
        net::throw_status(StatusOf(major));
    handle->gss_credentials = credentials;
    handle->credential_use = credential_use_inbound;
    handle->context_requirements = sspi_requirements;
    return handle;
}

security_context::security_context(credentials_handle credentials) noexcept : m_credentials(std::move(credentials)) {}

security_context::~security_context()
{
    if (m_context) {
        OM_uint32 minor = 0;
        gss_ctx_id_t context = static_cast<gss_ctx_id_t>(m_context);
        gss_delete_sec_context(&minor, &context, GSS_C_NO_BUFFER);
    }
}

security_context::security_context(security_context&& other) noexcept { swap(other); }

security_context& security_context::operator=(security_context&& other) noexcept
{
    if (this != &other) {
        security_context gone(std::move(other));
        swap(gone);
    }
    return *this;
}

void security_context::swap(security_context& other) noexcept
{
    std::swap(m_credentials, other.m_credentials);
    std::swap(m_context, other.m_context);
    std::swap(m_input, other.m_input);
    std::swap(m_output, other.m_output);
    std::swap(m_bindings, other.m_bindings);
    std::swap(input_size, other.input_size);
    std::swap(input_position, other.input_position);
    std::swap(output_size, other.output_size);
    std::swap(output_position, other.output_position);
    std::swap(stream_sizes, other.stream_sizes);
    std::swap(expiry, other.expiry);
}

void security_context::allocate()
{
    if (!m_input) {
        m_input = std::make_unique<std::uint8_t[]>(token_capacity);
        input_size = input_position = 0;
    }
    if (!m_output) {
        m_output = std::make_unique<std::uint8_t[]>(token_capacity);
        output_size = output_position = 0;
    }
}

std::uint8_t* security_context::input() noexcept
{
    if (!m_input) {
        m_input.reset(new (std::nothrow) std::uint8_t[token_capacity]);
        input_size = input_position = 0;
    }
    return m_input.get();
}

HRESULT security_context::step()
{
    if (!m_credentials.valid())
        net::throw_status(sec::E_INVALID_HANDLE);
    allocate();
    if (input_size > token_capacity)
        throw buffer_exception("erase");
    const credentials_handle::internal_handle& record = *m_credentials.get();
    // An initiator's first call has no input; an acceptor's first call is the
    // peer's first token.
    const bool withInput = input_size && (m_context || record.credential_use != credential_use_outbound);
    gss_buffer_desc inputToken{withInput ? input_size : 0, withInput ? m_input.get() : nullptr};
    gss_channel_bindings_struct bindings{};
    const bool bound = !m_bindings.empty();
    if (bound) {
        // The application data of the binding record, after its 32-byte header.
        bindings.application_data.length = m_bindings.size() - 32;
        bindings.application_data.value = m_bindings.data() + 32;
    }
    gss_buffer_desc outputToken{0, nullptr};
    OM_uint32 minor = 0;
    OM_uint32 major = 0;
    OM_uint32 lifetime = 0;
    gss_ctx_id_t context = static_cast<gss_ctx_id_t>(m_context);
    gss_cred_id_t credentials = static_cast<gss_cred_id_t>(record.gss_credentials);
    if (record.credential_use == credential_use_outbound) {
        std::string targetText = record.target_name.empty() ? std::string() : qm::platform::Utf16ToUtf8(record.target_name);
        const std::size_t at = targetText.find('@');
        const bool service =
            at != std::string::npos && at > 0 &&
            targetText.substr(0, at).find_first_of("abcdefghijklmnopqrstuvwxyz.\\") == std::string::npos;
        // NTLM names no service and takes no user name as a target; a
        // Negotiate context whose target is a user name ends up with NTLM too.
        if (!service && record.gss_package != "Kerberos")
            targetText = "host@localhost";
        gss_name_t target = ImportName(targetText, service || record.gss_package != "Kerberos"
                                                       ? GSS_C_NT_HOSTBASED_SERVICE
                                                       : GSS_C_NT_USER_NAME);
        major = gss_init_sec_context(&minor, credentials, &context, target,
                                     const_cast<gss_OID>(static_cast<const gss_OID_desc*>(record.gss_mechanism)),
                                     GssFlags(record.context_requirements), GSS_C_INDEFINITE,
                                     bound ? &bindings : GSS_C_NO_CHANNEL_BINDINGS, &inputToken, nullptr, &outputToken,
                                     nullptr, &lifetime);
        OM_uint32 ignored = 0;
        gss_release_name(&ignored, &target);
    } else {
        major = gss_accept_sec_context(&minor, &context, credentials, &inputToken,
                                       bound ? &bindings : GSS_C_NO_CHANNEL_BINDINGS, nullptr, nullptr, &outputToken,
                                       nullptr, &lifetime, nullptr);
    }
    m_context = context;
    const std::size_t produced = outputToken.length;
    if (produced > token_capacity) {
        OM_uint32 ignored = 0;
        gss_release_buffer(&ignored, &outputToken);
        throw buffer_exception("resize");
    }
    if (produced)
        std::memcpy(m_output.get(), outputToken.value, produced);
    {
        OM_uint32 ignored = 0;
        gss_release_buffer(&ignored, &outputToken);
    }
    output_size = produced;
    output_position = 0;
    // The packages take whole tokens.
    input_size = 0;
    input_position = 0;
    if (GSS_ERROR(major)) {
        const HRESULT status = StatusOf(major);
        if (produced)
            return status;  // an error token the peer is to see
        net::throw_status(status);
    }
    if (major & GSS_S_CONTINUE_NEEDED)
        return sec::I_CONTINUE_NEEDED;
    expiry = lifetime == GSS_C_INDEFINITE ? ~std::uint64_t{0} : TicksFromNow(lifetime);
    if (record.context_requirements & (requirement_stream | requirement_integrity)) {
        OM_uint32 limit = 0;
        if (GSS_ERROR(gss_wrap_size_limit(&minor, context, 1, GSS_C_QOP_DEFAULT, token_capacity, &limit)))
            net::throw_status(sec::E_INTERNAL_ERROR);
        stream_sizes[0] = 0;
        stream_sizes[1] = static_cast<std::uint32_t>(token_capacity - limit);
        stream_sizes[2] = limit;
        stream_sizes[3] = 4;
        stream_sizes[4] = 1;
    }
    return sec::E_OK;
}

void security_context::set_channel_bindings(X509* certificate)
{
    if (!certificate) {
        m_bindings.clear();
        return;
    }
    if (!m_bindings.empty())
        return;
    int digestNid = NID_undef;
    int keyNid = NID_undef;
    if (!OBJ_find_sigid_algs(X509_get_signature_nid(certificate), &digestNid, &keyNid))
        return;
    const char* digest = nullptr;
    if (digestNid == NID_md5 || digestNid == NID_sha1 || digestNid == NID_sha256)
        digest = "SHA256";
    else if (digestNid == NID_sha384)
        digest = "SHA384";
    else if (digestNid == NID_sha512)
        digest = "SHA512";
    if (!digest)
        return;
    const int length = i2d_X509(certificate, nullptr);
    if (length <= 0)
        return;
    std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
    unsigned char* cursor = der.data();
    i2d_X509(certificate, &cursor);
    const std::vector<std::uint8_t> hash = digest_bytes(digest, der.data(), der.size());
    static const char prefix[] = "tls-server-end-point:";
    const std::uint32_t applicationLength = static_cast<std::uint32_t>(21 + hash.size());
    std::vector<std::uint8_t> bindings(32 + applicationLength, 0);
    auto put = [&](std::size_t offset, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bindings[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    put(24, applicationLength);
    put(28, 32);
    std::memcpy(bindings.data() + 32, prefix, 21);
    std::memcpy(bindings.data() + 53, hash.data(), hash.size());
    m_bindings = std::move(bindings);
}

}  // namespace ko
