/*
 * Renders a certificate's subject, issuer and serial number as text, encodes and compares
 * certificates, and wraps a shared entry in an object callers can hold. The three getters pass
 * their cache string and a render function to one helper, which fills the cache on first use under
 * the object's mutex. A private class id answered by QueryInterface lets library code get from a
 * plain interface pointer back to the object and its entry.
 */
#include "certificate.h"

#include <openssl/asn1.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "kocore/error.h"
#include "kocore/strings.h"
#include "security_status.h"

namespace ko {

certificate_entry::certificate_entry(X509* certificate, EVP_PKEY* privateKey) noexcept
    : x509(certificate), key(privateKey)
{
}

certificate_entry::~certificate_entry()
{
    // Drops the entry's one reference to each; both calls accept null, so an entry without a key
    // needs no test.
    X509_free(x509);
    EVP_PKEY_free(key);
}

std::vector<std::uint8_t> encoded(const certificate_entry& entry)
{
    const int length = i2d_X509(entry.x509, nullptr);
    if (length <= 0)
        net::throw_status(static_cast<HRESULT>(0x80092002));  // CRYPT_E_BAD_ENCODE
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    unsigned char* cursor = bytes.data();
    // The first call only measured the length. This one writes the bytes and moves the cursor past
    // them, hence a separate pointer.
    i2d_X509(entry.x509, &cursor);
    return bytes;
}

bool same_certificate(const certificate_entry& a, const certificate_entry& b) noexcept
{
    // Compares content, not pointers, so two separately parsed copies match; the private key and
    // the properties play no part.
    return X509_cmp(a.x509, b.x509) == 0;
}

namespace {

// An attribute value as the simple-name form shows it: quoted when it holds
// a separator or a character a reader would take for one.
std::string RenderValue(const ASN1_STRING* data)
{
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, data);
    if (length < 0)
        return {};
    std::string value(reinterpret_cast<char*>(utf8), static_cast<std::size_t>(length));
    OPENSSL_free(utf8);
    // An empty value is quoted too, and inner quotes are doubled: North, East becomes "North,
    // East" and a"b becomes "a""b".
    const bool quote = value.empty() || value.find_first_of(",+=\"\n<>#;") != std::string::npos ||
                       value.front() == ' ' || value.back() == ' ';
    if (!quote)
        return value;
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// Joins the values alone in stored order, without attribute names: C=DE, O=Lab gives DE, Lab.
std::string RenderName(const X509_NAME* name)
{
    std::string text;
    const int count = X509_NAME_entry_count(name);
    for (int i = 0; i < count; ++i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(name, i);
        if (!text.empty())
            text += ", ";
        text += RenderValue(X509_NAME_ENTRY_get_data(entry));
    }
    return text;
}

}  // namespace

std::string subject_text(const certificate_entry& entry) { return RenderName(X509_get_subject_name(entry.x509)); }
std::string issuer_text(const certificate_entry& entry) { return RenderName(X509_get_issuer_name(entry.x509)); }

std::string serial_text(const certificate_entry& entry)
{
    const ASN1_INTEGER* serial = X509_get0_serialNumber(entry.x509);
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    const unsigned char* bytes = ASN1_STRING_get0_data(serial);
    // Two hex digits per byte, highest byte first, leading zeros kept: bytes 0A F3 give 0AF3.
    for (int i = 0; i < ASN1_STRING_length(serial); ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

}  // namespace ko

namespace Vu {

Certificate* Certificate::Create(ko::certificate_ptr entry) noexcept
{
    return new Certificate(std::move(entry));
}

Ko::Handle<Certificate> Certificate::From(Ko::ICertificate* certificate) noexcept
{
    Ko::Handle<Certificate> ours;
    if (!certificate) {
        Vu::SetError(E_INVALIDARG);
        return ours;
    }
    Certificate* found = nullptr;
    if (FAILED(certificate->QueryInterface(ClassId, reinterpret_cast<void**>(&found))) || !found) {
        Vu::SetError(E_INVALIDARG);
        return ours;
    }
    ours = found;
    // Gives back the reference QueryInterface added for ClassId, once the handle has been
    // assigned.
    found->Release();
    return ours;
}

HRESULT Certificate::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

HRESULT Certificate::Text(std::string& cached, std::string (*render)(const ko::certificate_entry&), KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&] {
        std::string text;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            // Empty means not rendered yet. The text is copied under the lock so the string can be
            // made outside it.
            if (cached.empty())
                cached = render(*m_entry);
            text = cached;
        }
        KoString* made = nullptr;
        const HRESULT result = Ko_CreateString(text.data(), static_cast<UINT>(text.size()), &made);
        if (FAILED(result))
            return result;
        *out = made;
        return S_OK;
    });
}

HRESULT Certificate::GetSubject(KoString** out) { return Text(m_subject, ko::subject_text, out); }
HRESULT Certificate::GetIssuer(KoString** out) { return Text(m_issuer, ko::issuer_text, out); }
HRESULT Certificate::GetSerialNumber(KoString** out) { return Text(m_serial, ko::serial_text, out); }

}  // namespace Vu
