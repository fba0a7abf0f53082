// Arbitrary bytes as the file of a certificate store: read as a serialized
// store (what "Ko.sst" holds), as PEM or DER certificates, and as a PKCS #12
// file through Ko_OpenCertStore. A store that opens is enumerated, its texts
// rendered, and written and read again, which must give the same count.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "Ko/Ko.h"
#include "serialized_store.h"

namespace {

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
    try {
        const auto certificates = ko::read_serialized_store(data, size);
        const auto written = ko::write_serialized_store(certificates);
        if (ko::read_serialized_store(written.data(), written.size()).size() != certificates.size())
            std::abort();
    } catch (const std::system_error&) {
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
