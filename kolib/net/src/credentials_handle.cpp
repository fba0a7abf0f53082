#include "credentials_handle.h"

#include <gssapi/gssapi.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <sys/stat.h>

#include <mutex>
#include <vector>

#include "certificate_store.h"
#include "platform/codepage.h"
#include "security_status.h"

namespace ko {

credentials_handle::internal_handle::~internal_handle()
{
    SSL_CTX_free(client_context);
    SSL_CTX_free(server_context);
    if (gss_credentials) {
        OM_uint32 minor = 0;
        gss_cred_id_t credentials = static_cast<gss_cred_id_t>(gss_credentials);
        gss_release_cred(&minor, &credentials);
    }
}

credentials_handle make_credentials_handle(const std::u16string& package)
{
    auto record = std::make_shared<credentials_handle::internal_handle>();
    record->package = package;
    // What the packages would report: a stream-capable TLS provider, or a
    // token-exchanging authentication package with tokens up to 48 KiB.
    record->info.version = 1;
    record->info.maximum_token = package == u"Microsoft Unified Security Protocol Provider" ? 0x6000 : 0xBB80;
    return credentials_handle(std::move(record));
}

namespace {

// A server that asks for a certificate this side has none for: the handshake
// stops (and reports SEC_I_INCOMPLETE_CREDENTIALS) instead of going on without.
int NoClientCertificate(SSL*, X509**, EVP_PKEY**) { return -1; }

void AddTrusted(X509_STORE* store, const std::vector<certificate_ptr>& certificates)
{
    for (const certificate_ptr& entry : certificates)
        X509_STORE_add_cert(store, entry->x509);  // a duplicate is refused harmlessly
    ERR_clear_error();
}

// The system's authorities, read and parsed once and again only when their
// file changes: parsing its some 150 certificates took tens of milliseconds,
// which every TLS association paid when it made its credentials.
class system_authorities {
public:
    ~system_authorities() { Forget(); }

    // Trusts, in the store, what the file holds now.
    void AddTo(X509_STORE* store)
    {
        struct stat info {};
        const bool present = ::stat(system_ca_bundle, &info) == 0;
        std::lock_guard<std::mutex> guard(m_lock);
        if (!present) {
            Forget();  // no system authorities: only the library's store is trusted
            return;
        }
        const file_key key{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
                           static_cast<std::int64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                           static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
        if (!m_read || !(key == m_key)) {
            Forget();
            Read();
            m_key = key;
            m_read = true;
        }
        for (X509* certificate : m_certificates)
            X509_STORE_add_cert(store, certificate);
        for (X509_CRL* list : m_revocations)
            X509_STORE_add_crl(store, list);
        ERR_clear_error();
    }

private:
    struct file_key {
        std::uint64_t device, inode;
        std::int64_t size, seconds, nanoseconds;
        bool operator==(const file_key&) const = default;
    };

    // What loading the file into a store gives, as it gave each context before.
    void Read()
    {
        X509_STORE* read = X509_STORE_new();
        if (!read)
            throw std::bad_alloc();
        if (X509_STORE_load_file(read, system_ca_bundle) != 1)
            ERR_clear_error();
        const STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(read);
        for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
            X509_OBJECT* object = sk_X509_OBJECT_value(objects, i);
            if (X509* certificate = X509_OBJECT_get0_X509(object); certificate && X509_up_ref(certificate) == 1)
                m_certificates.push_back(certificate);
            else if (X509_CRL* list = X509_OBJECT_get0_X509_CRL(object); list && X509_CRL_up_ref(list) == 1)
                m_revocations.push_back(list);
        }
        X509_STORE_free(read);
    }
    void Forget() noexcept
    {
        for (X509* certificate : m_certificates)
            X509_free(certificate);
        for (X509_CRL* list : m_revocations)
            X509_CRL_free(list);
        m_certificates.clear();
        m_revocations.clear();
        m_read = false;
    }

    std::mutex m_lock;
    bool m_read = false;
    file_key m_key{};
    std::vector<X509*> m_certificates;
    std::vector<X509_CRL*> m_revocations;
};

system_authorities& SystemAuthorities()
{
    static system_authorities authorities;
    return authorities;
}

}  // namespace

credentials_handle acquire_tls_credentials(const certificate_ptr& certificate, const std::u16string& target)
{
    credentials_handle handle = make_credentials_handle(u"Microsoft Unified Security Protocol Provider");
    handle->credential_use = credential_use_outbound;
    handle->context_requirements = tls_requirements;
    handle->target_name = target;
    handle->certificate = certificate;

    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context)
        throw std::bad_alloc();
    handle->client_context = context;
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    X509_STORE* trusted = SSL_CTX_get_cert_store(context);
    SystemAuthorities().AddTo(trusted);
    AddTrusted(trusted, library_store_certificates());
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    if (certificate && certificate->key) {
        if (SSL_CTX_use_certificate(context, certificate->x509) != 1 ||
            SSL_CTX_use_PrivateKey(context, certificate->key) != 1) {
            ERR_clear_error();
            net::throw_status(sec::E_NO_CREDENTIALS);
        }
    } else {
        SSL_CTX_set_client_cert_cb(context, NoClientCertificate);
    }
    return handle;
}

SSL* new_tls_session(const credentials_handle& credentials, bool server)
{
    if (!credentials)
        net::throw_status(sec::E_INVALID_HANDLE);
    credentials_handle::internal_handle& record = *credentials.get();
    SSL_CTX* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(record.lock);
        if (server && !record.server_context) {
            if (!record.certificate || !record.certificate->key)
                net::throw_status(sec::E_NO_CREDENTIALS);
            SSL_CTX* made = SSL_CTX_new(TLS_server_method());
            if (!made)
                throw std::bad_alloc();
            SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
            SSL_CTX_set_num_tickets(made, 0);
            if (SSL_CTX_use_certificate(made, record.certificate->x509) != 1 ||
                SSL_CTX_use_PrivateKey(made, record.certificate->key) != 1 || SSL_CTX_check_private_key(made) != 1) {
                SSL_CTX_free(made);
                ERR_clear_error();
                net::throw_status(sec::E_NO_CREDENTIALS);
            }
            record.server_context = made;
        }
        context = server ? record.server_context : record.client_context;
    }
    if (!context)
        net::throw_status(sec::E_NO_CREDENTIALS);
    SSL* session = SSL_new(context);
    if (!session)
        throw std::bad_alloc();
    if (!server) {
        if (record.accept_untrusted)
            SSL_set_verify(session, SSL_VERIFY_NONE, nullptr);
        if (!record.target_name.empty()) {
            const std::string target = qm::platform::Utf16ToUtf8(record.target_name);
            unsigned char address[16];
            const bool literal = inet_pton(AF_INET, target.c_str(), address) == 1 ||
                                 inet_pton(AF_INET6, target.c_str(), address) == 1;
            X509_VERIFY_PARAM* check = SSL_get0_param(session);
            const int set = literal ? X509_VERIFY_PARAM_set1_ip_asc(check, target.c_str())
                                    : SSL_set1_host(session, target.c_str());
            if (!literal)
                SSL_set_tlsext_host_name(session, target.c_str());
            if (set != 1) {
                SSL_free(session);
                ERR_clear_error();
                net::throw_status(sec::E_TARGET_UNKNOWN);
            }
        }
    }
    return session;
}

}  // namespace ko
