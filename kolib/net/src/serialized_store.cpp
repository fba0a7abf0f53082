/*
 * Turns certificates into the bytes of a store file and back, keeping private keys sealed. Reading
 * is one forward pass: properties and an opened key are gathered until a certificate element
 * arrives and takes them, so the order of elements carries meaning. Writing keeps that order and
 * seals an open key anew with protect_private_key; its counterpart open_private_key answers null
 * when a blob does not open. PEM and DER files go through a separate reader that yields
 * certificates without keys.
 */
#include "serialized_store.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>

#include "Ko/Crypto.h"
#include "security_status.h"

namespace ko {

namespace {

constexpr std::uint8_t kHeader[8] = {0, 0, 0, 0, 'C', 'E', 'R', 'T'};
constexpr std::uint32_t kSha1HashProperty = 3;
constexpr std::uint32_t kX509Encoding = 1;
constexpr HRESULT kFileError = static_cast<HRESULT>(0x80092003);  // CRYPT_E_FILE_ERROR

// The casts come before the shifts because a byte promotes to int, where a top byte of 0x80 or
// more would be shifted into the sign bit. Bytes 20 00 00 00 (hex) give 32, the certificate id.
// The caller checks that four bytes are there.
std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void WriteU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void WriteElement(std::vector<std::uint8_t>& out, std::uint32_t id, std::uint32_t encoding,
                  const std::vector<std::uint8_t>& value)
{
    WriteU32(out, id);
    WriteU32(out, encoding);
    WriteU32(out, static_cast<std::uint32_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
}

using KeyPointer = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Hands over the protection scope in place of key bytes. A failure is raised, which
// protect_private_key lets through and open_private_key turns into null.
Ko::Handle<Ko::Crypto::IEncryptionKey> UserProtection()
{
    const UINT scope = Ko::Crypto::ProtectCurrentUser;
    Ko::Handle<Ko::Crypto::IEncryptionKey> protection;
    const HRESULT made = Ko_CreateSymmetricKey(Ko::Crypto::CipherProtect, reinterpret_cast<const BYTE*>(&scope),
                                               sizeof scope, protection.ReleaseAndGetAddressOf());
    if (FAILED(made))
        net::throw_status(made);
    return protection;
}

}  // namespace

std::vector<std::uint8_t> protect_private_key(EVP_PKEY* key)
{
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key);
    unsigned char* der = nullptr;
    const int length = info ? i2d_PKCS8_PRIV_KEY_INFO(info, &der) : -1;
    PKCS8_PRIV_KEY_INFO_free(info);
    // A key without a PKCS #8 form leaves info null and length at -1, so both failures end here.
    // The error queue is emptied so that a later OpenSSL call on this thread does not find a stale
    // entry.
    if (length <= 0) {
        ERR_clear_error();
        net::throw_status(sec::E_INTERNAL_ERROR);
    }
    Ko::Handle<Ko::IBuffer> sealed;
    HRESULT result = E_FAIL;
    try {
        result = UserProtection()->Encrypt(der, static_cast<UINT>(length), 0, 0, sealed.ReleaseAndGetAddressOf());
    } catch (...) {
        // The plain key is wiped on both ways out: der is a raw pointer, and UserProtection may
        // raise.
        OPENSSL_clear_free(der, static_cast<std::size_t>(length));
        throw;
    }
    OPENSSL_clear_free(der, static_cast<std::size_t>(length));
    if (FAILED(result))
        net::throw_status(result);
    return std::vector<std::uint8_t>(sealed->GetData(), sealed->GetData() + sealed->GetSize());
}

EVP_PKEY* open_private_key(const std::uint8_t* blob, std::size_t size)
{
    if (size > 0x7FFFFFFF)
        return nullptr;
    Ko::Handle<Ko::IBuffer> opened;
    try {
        if (FAILED(UserProtection()->Decrypt(blob, static_cast<UINT>(size), 0, 0, opened.ReleaseAndGetAddressOf())) ||
            !opened)
            return nullptr;
    } catch (const std::system_error&) {
        return nullptr;  // no usable key file of this user: the key stays sealed
    }
    const unsigned char* cursor = opened->GetData();
    const long length = static_cast<long>(opened->GetSize());
    PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &cursor, length);
    // The parse must end exactly where the opened bytes end: 130 opened bytes of which 120 form
    // the structure give null, not a key.
    EVP_PKEY* key = info && cursor == opened->GetData() + length ? EVP_PKCS82PKEY(info) : nullptr;
    PKCS8_PRIV_KEY_INFO_free(info);
    OPENSSL_cleanse(opened->GetData(), opened->GetSize());
    ERR_clear_error();
    return key;
}

bool is_serialized_store(const std::uint8_t* bytes, std::size_t size) noexcept
{
    // The size is tested first, so a short input is not read past its end.
    return size >= sizeof kHeader && std::memcmp(bytes, kHeader, sizeof kHeader) == 0;
}

std::vector<certificate_ptr> read_serialized_store(const std::uint8_t* bytes, std::size_t size)
{
    if (!is_serialized_store(bytes, size))
        net::throw_status(kFileError);
    std::vector<certificate_ptr> certificates;
    std::vector<certificate_property> pending;
    KeyPointer pendingKey(nullptr, EVP_PKEY_free);
    std::size_t offset = sizeof kHeader;
    while (offset < size) {
        if (size - offset < 12)
            net::throw_status(kFileError);
        const std::uint32_t id = ReadU32(bytes + offset);
        const std::uint32_t encoding = ReadU32(bytes + offset + 4);
        const std::uint32_t length = ReadU32(bytes + offset + 8);
        offset += 12;
        // Bytes after the end element are not read. A file whose last element ends exactly at size
        // is accepted without one.
        if (id == store_element_end)
            break;
        // The remainder is compared, not offset + length, which a length near 0xFFFFFFFF could
        // wrap where size_t has 32 bits. With size 100 and offset 20, a length of 80 passes and 81
        // raises.
        if (length > size - offset)
            net::throw_status(kFileError);
        const std::uint8_t* value = bytes + offset;
        offset += length;
        if (id == store_element_certificate) {
            const unsigned char* cursor = value;
            X509* x509 = d2i_X509(nullptr, &cursor, static_cast<long>(length));
            if (!x509 || cursor != value + length) {
                X509_free(x509);
                net::throw_status(kFileError);
            }
            // A key that is not this certificate's would only fail the handshake later.
            if (pendingKey && X509_check_private_key(x509, pendingKey.get()) != 1) {
                pendingKey.reset();
                ERR_clear_error();
            }
            // The certificate and the key are both handed over; release leaves pendingKey null, so
            // the next certificate does not inherit this key.
            auto entry = std::make_shared<certificate_entry>(x509, pendingKey.release());
            entry->properties = std::move(pending);
            pending.clear();
            certificates.push_back(std::move(entry));
        } else if (id == store_element_crl || id == store_element_ctl) {
            pending.clear();  // revocation and trust lists are not kept
            // A key gathered ahead of such a list must not pass to the certificate that follows
            // it.
            pendingKey.reset();
        } else {
            if (id == store_element_protected_key) {
                pendingKey.reset(open_private_key(value, length));
                if (pendingKey)
                    continue;
                // Sealed for another user (or damaged): kept as it was, so
                // that saving the store again does not lose it.
            }
            // Ids not known here are gathered too, so write_serialized_store can give them back
            // unchanged.
            pending.push_back({id, encoding, std::vector<std::uint8_t>(value, value + length)});
        }
    }
    return certificates;
}

std::vector<std::uint8_t> write_serialized_store(const std::vector<certificate_ptr>& certificates)
{
    std::vector<std::uint8_t> out(kHeader, kHeader + sizeof kHeader);
    for (const certificate_ptr& entry : certificates) {
        const std::vector<std::uint8_t> der = encoded(*entry);
        bool hashWritten = false;
        for (const certificate_property& property : entry->properties) {
            if (property.id == store_element_protected_key && entry->key)
                continue;  // sealed afresh below
            hashWritten |= property.id == kSha1HashProperty;
            WriteElement(out, property.id, property.encoding, property.value);
        }
        // A hash that came with the certificate is kept, not recomputed; one is added when there
        // is none.
        if (!hashWritten) {
            std::vector<std::uint8_t> hash(20);
            unsigned int length = 0;
            EVP_Digest(der.data(), der.size(), hash.data(), &length, EVP_sha1(), nullptr);
            WriteElement(out, kSha1HashProperty, kX509Encoding, hash);
        }
        // The key must precede its certificate, since the reader attaches what it has gathered
        // when the certificate arrives.
        if (entry->key)
            WriteElement(out, store_element_protected_key, 0, protect_private_key(entry->key));
        WriteElement(out, store_element_certificate, kX509Encoding, der);
    }
    WriteElement(out, store_element_end, 0, {});
    return out;
}

std::vector<certificate_ptr> read_certificate_file(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<certificate_ptr> certificates;
    // BIO_new_mem_buf takes an int, and a negative length would make it measure the bytes as a
    // string.
    if (size == 0 || size > 0x7FFFFFFF)
        return certificates;
    BIO* memory = BIO_new_mem_buf(bytes, static_cast<int>(size));
    if (!memory)
        throw std::bad_alloc();
    while (X509* x509 = PEM_read_bio_X509(memory, nullptr, nullptr, nullptr))
        certificates.push_back(std::make_shared<certificate_entry>(x509, nullptr));
    BIO_free(memory);
    ERR_clear_error();  // the end of the PEM blocks is reported as an error
    // DER is tried when no PEM certificate was found, and gives at most one certificate; bytes
    // after it are not looked at.
    if (certificates.empty()) {
        const unsigned char* cursor = bytes;
        if (X509* x509 = d2i_X509(nullptr, &cursor, static_cast<long>(size)))
            certificates.push_back(std::make_shared<certificate_entry>(x509, nullptr));
        ERR_clear_error();
    }
    return certificates;
}

}  // namespace ko
