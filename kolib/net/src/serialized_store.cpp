#include "serialized_store.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>

#include "security_status.h"

namespace ko {

namespace {

constexpr std::uint8_t kHeader[8] = {0, 0, 0, 0, 'C', 'E', 'R', 'T'};
constexpr std::uint32_t kSha1HashProperty = 3;
constexpr std::uint32_t kX509Encoding = 1;
constexpr HRESULT kFileError = static_cast<HRESULT>(0x80092003);  // CRYPT_E_FILE_ERROR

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

}  // namespace

bool is_serialized_store(const std::uint8_t* bytes, std::size_t size) noexcept
{
    return size >= sizeof kHeader && std::memcmp(bytes, kHeader, sizeof kHeader) == 0;
}

std::vector<certificate_ptr> read_serialized_store(const std::uint8_t* bytes, std::size_t size)
{
    if (!is_serialized_store(bytes, size))
        net::throw_status(kFileError);
    std::vector<certificate_ptr> certificates;
    std::vector<certificate_property> pending;
    std::size_t offset = sizeof kHeader;
    while (offset < size) {
        if (size - offset < 12)
            net::throw_status(kFileError);
        const std::uint32_t id = ReadU32(bytes + offset);
        const std::uint32_t encoding = ReadU32(bytes + offset + 4);
        const std::uint32_t length = ReadU32(bytes + offset + 8);
        offset += 12;
        if (id == store_element_end)
            break;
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
            auto entry = std::make_shared<certificate_entry>(x509, nullptr);
            entry->properties = std::move(pending);
            pending.clear();
            certificates.push_back(std::move(entry));
        } else if (id == store_element_crl || id == store_element_ctl) {
            pending.clear();  // revocation and trust lists are not kept
        } else {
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
            hashWritten |= property.id == kSha1HashProperty;
            WriteElement(out, property.id, property.encoding, property.value);
        }
        if (!hashWritten) {
            std::vector<std::uint8_t> hash(20);
            unsigned int length = 0;
            EVP_Digest(der.data(), der.size(), hash.data(), &length, EVP_sha1(), nullptr);
            WriteElement(out, kSha1HashProperty, kX509Encoding, hash);
        }
        WriteElement(out, store_element_certificate, kX509Encoding, der);
    }
    WriteElement(out, store_element_end, 0, {});
    return out;
}

std::vector<certificate_ptr> read_certificate_file(const std::uint8_t* bytes, std::size_t size)
{
    std::vector<certificate_ptr> certificates;
    if (size == 0 || size > 0x7FFFFFFF)
        return certificates;
    BIO* memory = BIO_new_mem_buf(bytes, static_cast<int>(size));
    if (!memory)
        throw std::bad_alloc();
    while (X509* x509 = PEM_read_bio_X509(memory, nullptr, nullptr, nullptr))
        certificates.push_back(std::make_shared<certificate_entry>(x509, nullptr));
    BIO_free(memory);
    ERR_clear_error();  // the end of the PEM blocks is reported as an error
    if (certificates.empty()) {
        const unsigned char* cursor = bytes;
        if (X509* x509 = d2i_X509(nullptr, &cursor, static_cast<long>(size)))
            certificates.push_back(std::make_shared<certificate_entry>(x509, nullptr));
        ERR_clear_error();
    }
    return certificates;
}

}  // namespace ko
