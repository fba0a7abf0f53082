// Arbitrary bytes given to data protection to open, in every scope: a blob
// not made by this machine's or user's key (or a memory-scope block of a
// wrong length) is refused, never read past its end; whatever opens must
// protect and open again to the same bytes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Ko/Ko.h"

namespace {

// The key files live in a folder of the fuzzer's own, not the user's.
void UseScratchFolders()
{
    static const bool done = [] {
        char pattern[] = "/tmp/fuzz-protect-XXXXXX";
        if (mkdtemp(pattern)) {
            setenv("QUILLMOSS_DATA_ROOT", pattern, 1);
            setenv("XDG_DATA_HOME", pattern, 1);
        }
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseScratchFolders();
    if (size > 0xFFFFFF)
        return 0;
    for (UINT scope = 0; scope <= 5; ++scope) {
        Ko::Crypto::IEncryptionKey* key = nullptr;
        if (FAILED(Ko_CreateSymmetricKey(10, reinterpret_cast<const BYTE*>(&scope), 4, &key)) || !key)
            continue;
        Ko::IBuffer* opened = nullptr;
        if (SUCCEEDED(key->Decrypt(data, static_cast<UINT>(size), 0, 0, &opened)) && opened) {
            Ko::IBuffer* again = nullptr;
            Ko::IBuffer* back = nullptr;
            if (SUCCEEDED(key->Encrypt(opened->GetData(), opened->GetSize(), 0, 0, &again)) && again &&
                SUCCEEDED(key->Decrypt(again->GetData(), again->GetSize(), 0, 0, &back)) && back) {
                if (back->GetSize() != opened->GetSize() ||
                    (opened->GetSize() && std::memcmp(back->GetData(), opened->GetData(), opened->GetSize()) != 0))
                    std::abort();
            }
            if (again)
                again->Release();
            if (back)
                back->Release();
            opened->Release();
        }
        key->Release();
    }
    return 0;
}
