// Vu::Certificate: one certificate (with its private key when it came from a
// PKCS #12 file, or from a store file that kept it) behind Ko::ICertificate,
// and the entry record stores share.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Ko/Certificate.h"
#include "kocore/object.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace ko {

// A property element kept with a certificate in a serialized store.
struct certificate_property {
    std::uint32_t id = 0;
    std::uint32_t encoding = 0;
    std::vector<std::uint8_t> value;
};

// One certificate of a store; shared between the store and the certificate
// objects handed out for it.
struct certificate_entry {
    certificate_entry(X509* certificate, EVP_PKEY* privateKey) noexcept;  // takes both references
    ~certificate_entry();
    certificate_entry(const certificate_entry&) = delete;
    certificate_entry& operator=(const certificate_entry&) = delete;

    X509* x509;
    EVP_PKEY* key;  // null unless the store's source carried it
    std::vector<certificate_property> properties;
};

using certificate_ptr = std::shared_ptr<certificate_entry>;

// The DER bytes of the certificate.
std::vector<std::uint8_t> encoded(const certificate_entry& entry);
bool same_certificate(const certificate_entry& a, const certificate_entry& b) noexcept;

// The simple-name rendering of a name, the serial text.
std::string subject_text(const certificate_entry& entry);
std::string issuer_text(const certificate_entry& entry);
std::string serial_text(const certificate_entry& entry);

}  // namespace ko

namespace Vu {

class Certificate final : public Ko::Object<Certificate, Ko::ICertificate> {
public:
    // The class identity: library code turns an ICertificate it is given into
    // this object by asking for it (one reference added).
    static constexpr GUID ClassId = {0x5B0C3E1D, 0x7A42, 0x4C55, {0x9E, 0x1B, 0x2D, 0x6F, 0x80, 0xA4, 0x13, 0xC7}};

    static Certificate* Create(ko::certificate_ptr entry) noexcept;
    // The certificate behind an interface of ours, or null (E_INVALIDARG recorded).
    static Ko::Handle<Certificate> From(Ko::ICertificate* certificate) noexcept;

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT GetSubject(KoString** out) override;
    HRESULT GetIssuer(KoString** out) override;
    HRESULT GetSerialNumber(KoString** out) override;

    const ko::certificate_ptr& Entry() const noexcept { return m_entry; }

private:
    explicit Certificate(ko::certificate_ptr entry) noexcept : m_entry(std::move(entry)) {}
    HRESULT Text(std::string& cached, std::string (*render)(const ko::certificate_entry&), KoString** out);

    ko::certificate_ptr m_entry;
    std::mutex m_lock;
    std::string m_subject;
    std::string m_issuer;
    std::string m_serial;
};

}  // namespace Vu
