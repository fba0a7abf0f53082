// Arbitrary bytes as the file of a certificate store: read as a serialized
// store (what "Ko.sst" holds), as PEM or DER certificates, and as a PKCS #12
// file through Ko_OpenCertStore. A store that opens is enumerated, its texts
// rendered, and written and read again, which must give the same count. The
// private-key elements of a store are sealed under this user's key before it
// is read, so that the bytes given as their clear PKCS #8 reach the key
// parser (a forged seal never opens); the input alone is a sealed key too.
#include <unistd.h>

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "Ko/Ko.h"
#include "serialized_store.h"

namespace {

// The key files live in a folder of the fuzzer's own, not the user's.
void UseScratchFolders()
{
    static const bool done = [] {
        char pattern[] = "/tmp/fuzz-certificate-keys-XXXXXX";
        if (mkdtemp(pattern)) {
            setenv("QUILLMOSS_DATA_ROOT", pattern, 1);
            setenv("XDG_DATA_HOME", pattern, 1);
        }
        return true;
    }();
    (void)done;
}

std::vector<uint8_t> Sealed(const uint8_t* data, size_t size)
{
    const UINT scope = 1;  // the current user
    Ko::Crypto::IEncryptionKey* key = nullptr;
    std::vector<uint8_t> sealed;
    if (FAILED(Ko_CreateSymmetricKey(10, reinterpret_cast<const BYTE*>(&scope), 4, &key)) || !key)
        return sealed;
    Ko::IBuffer* out = nullptr;
    if (SUCCEEDED(key->Encrypt(data, static_cast<UINT>(size), 0, 0, &out)) && out) {
        sealed.assign(out->GetData(), out->GetData() + out->GetSize());
        out->Release();
    }
    key->Release();
    return sealed;
}

uint32_t ReadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void AppendU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The store with each private-key element's value sealed; what does not
// frame as elements is kept as it was.
std::vector<uint8_t> WithSealedKeys(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out(data, data + 8);
    size_t offset = 8;
    while (size - offset >= 12) {
        const uint32_t id = ReadU32(data + offset);
        const uint32_t length = ReadU32(data + offset + 8);
        if (length > size - offset - 12)
            break;
        const uint8_t* value = data + offset + 12;
        out.insert(out.end(), data + offset, data + offset + 8);
        if (id == ko::store_element_protected_key) {
            const std::vector<uint8_t> sealed = Sealed(value, length);
            AppendU32(out, static_cast<uint32_t>(sealed.size()));
            out.insert(out.end(), sealed.begin(), sealed.end());
        } else {
            out.insert(out.end(), data + offset + 8, value + length);
        }
        offset += 12 + length;
    }
    out.insert(out.end(), data + offset, data + size);
    return out;
}

size_t WithKeys(const std::vector<ko::certificate_ptr>& certificates)
{
    size_t count = 0;
    for (const ko::certificate_ptr& entry : certificates)
        count += entry->key != nullptr;
    return count;
}

const std::string& ScratchFile()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/fuzz-certificates-XXXXXX";
        const int fd = mkstemp(pattern);
        if (fd >= 0)
            close(fd);
        return std::string(pattern);
    }();
    return path;
}

void Exercise(UINT kind)
{
    KoString header{};
    KoString* name = nullptr;
    Ko_CreateStringReference(ScratchFile().c_str(), static_cast<UINT>(ScratchFile().size()), &header, &name);
    Ko::ICertificateStore* store = nullptr;
    if (FAILED(Ko_OpenCertStore(name, kind, &store)) || !store)
        return;
    Ko::ICertificate* current = nullptr;
    HRESULT result = store->First(&current);
    while (result == S_OK && current) {
        KoString* text = nullptr;
        if (SUCCEEDED(current->GetSubject(&text)))
            Ko_FreeString(text);
        if (SUCCEEDED(current->GetIssuer(&text)))
            Ko_FreeString(text);
        if (SUCCEEDED(current->GetSerialNumber(&text)))
            Ko_FreeString(text);
        Ko::ICertificate* next = nullptr;
        result = store->Next(current, &next);
        current->Release();
        current = next;
    }
    store->Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseScratchFolders();
    if (size > 0xFFFFFF)
        return 0;
    try {
        const auto certificates = ko::read_serialized_store(data, size);
        const auto written = ko::write_serialized_store(certificates);
        if (ko::read_serialized_store(written.data(), written.size()).size() != certificates.size())
            std::abort();
    } catch (const std::system_error&) {
    }
    if (ko::is_serialized_store(data, size)) {
        const std::vector<uint8_t> sealed = WithSealedKeys(data, size);
        try {
            const auto certificates = ko::read_serialized_store(sealed.data(), sealed.size());
            const auto written = ko::write_serialized_store(certificates);
            const auto again = ko::read_serialized_store(written.data(), written.size());
            if (again.size() != certificates.size() || WithKeys(again) != WithKeys(certificates))
                std::abort();  // a key kept must come back
        } catch (const std::system_error&) {
        }
    }
    const std::vector<uint8_t> sealedInput = Sealed(data, size);
    if (EVP_PKEY* key = ko::open_private_key(sealedInput.data(), sealedInput.size())) {
        const std::vector<uint8_t> blob = ko::protect_private_key(key);
        EVP_PKEY* reopened = ko::open_private_key(blob.data(), blob.size());
        if (!reopened || EVP_PKEY_eq(key, reopened) != 1)
            std::abort();
        EVP_PKEY_free(reopened);
        EVP_PKEY_free(key);
    }
    (void)ko::read_certificate_file(data, size);

    FILE* file = std::fopen(ScratchFile().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    Exercise(Ko::CertificateStoreFile);
    Exercise(Ko::CertificateStorePkcs12);
    return 0;
}
