// Library strings: owned strings in one heap block with their header, and
// reference headers over the caller's text.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string.h>

#include "kocore/error.h"
#include "kocore/strings.h"
#include "kocore/wipe_observer.h"
#include "platform/codepage.h"

namespace {

// The count is a plain LONG in the header, so reference headers can be filled by simple
// assignment; every change to a shared count must go through this atomic view.
std::atomic_ref<LONG> RefCount(KoString* string) noexcept { return std::atomic_ref<LONG>(string->refCount); }

// One block: the header, the bytes and a NUL. Records E_OUTOFMEMORY on failure.
KoString* AllocateOwned(std::size_t length) noexcept
{
    // The header stores the length in 32 bits. Joining two strings of 0x80000000 bytes asks for
    // 0x100000000, which would be cut to 0 without this test.
    if (length > 0xFFFFFFFFu) {
        Vu::SetError(E_OUTOFMEMORY);
        return nullptr;
    }
    auto* string = static_cast<KoString*>(std::malloc(sizeof(KoString) + length + 1));
    if (!string) {
        Vu::SetError(E_OUTOFMEMORY);
        return nullptr;
    }
    // The text starts right behind the header, so a single free releases both. Apart from the
    // final NUL it is left uninitialised for the caller to fill.
    string->data = reinterpret_cast<char*>(string + 1);
    string->data[length] = '\0';
    string->length = static_cast<UINT>(length);
    string->isReference = 0;
    string->refCount = 1;
    return string;
}

HRESULT CreateOwnedCopy(const char* text, std::size_t length, KoString** out) noexcept
{
    KoString* string = AllocateOwned(length);
    if (!string)
        return E_OUTOFMEMORY;
    // An empty view may have a null data pointer, which memcpy must not be given.
    if (length)
        std::memcpy(string->data, text, length);
    *out = string;
    return S_OK;
}

}  // namespace

namespace Vu {

// Null means the allocation failed, with the error already recorded. An empty view still yields an
// allocated string of length 0.
KoString* NewString(std::string_view text) noexcept
{
    KoString* string = nullptr;
    CreateOwnedCopy(text.data(), text.size(), &string);
    return string;
}

KoString* NewString(const char* text) noexcept
{
    return text ? NewString(std::string_view(text)) : nullptr;
}

// Null and reference strings are ignored, because a reference's header and text both belong to the
// caller.
void ReleaseString(KoString* string) noexcept
{
    if (!string || string->isReference)
        return;
    // The release half publishes each owner's use of the text; the acquire half lets the last
    // owner see all of it before wiping and freeing.
    if (RefCount(string).fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Last owner: wipe the text before the memory goes back to the heap.
    explicit_bzero(string->data, string->length);
    NotifyWiped(string->data, string->length);
    std::free(string);
}

}  // namespace Vu

// The caller gets the only reference and must write the text itself; just the terminating NUL is
// set.
KO_API HRESULT Ko_AllocString(UINT length, KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    KoString* string = AllocateOwned(length);
    if (!string)
        return E_OUTOFMEMORY;
    *out = string;
    return S_OK;
}

// Null text with length 0 is the empty string and comes back as a null KoString with S_OK; null
// text with any other length is E_POINTER. Non-null text of length 0 is allocated.
KO_API HRESULT Ko_CreateString(const char* text, UINT length, KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    if (!text)
        return length == 0 ? S_OK : Vu::SetError(E_POINTER);
    return CreateOwnedCopy(text, length, out);
}

// Wraps the caller's text without copying it, so header and text must both outlive every use of
// the result.
KO_API HRESULT Ko_CreateStringReference(const char* text, UINT length, KoString* header, KoString** out)
{
    if (!header || !out)
        return Vu::SetError(E_INVALIDARG);
    if (!text) {
        if (length != 0)
            return Vu::SetError(E_POINTER);
        *out = nullptr;
        return S_OK;
    }
    // A reference must be NUL-terminated at its length, so text[length] has to be readable. For
    // "abcdef" with length 3, text[3] is 'd': the result is an owned copy "abc", the header stays
    // untouched, and S_FALSE tells the caller that a string was allocated.
    if (text[length] != '\0') {
        const HRESULT copied = Ko_CreateString(text, length, out);
        return FAILED(copied) ? copied : S_FALSE;
    }
    header->data = const_cast<char*>(text);
    header->length = length;
    header->isReference = 1;
    // Never counted: releasing and duplicating both test isReference first.
    header->refCount = 0;
    *out = header;
    return S_OK;
}

// A count of -1 measures the text up to its NUL and includes that NUL in the result: u"ab" gives
// length 3, while a count of 2 gives length 2. Lower counts are rejected.
KO_API HRESULT Ko_CreateStringW(const char16_t* text, INT count, KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    if (!text)
        return count == 0 ? S_OK : Vu::SetError(E_POINTER);
    if (count < -1)
        return Vu::SetError(E_INVALIDARG);
    std::size_t units = 0;
    if (count < 0) {
        while (text[units] != u'\0')
            ++units;
        ++units;  // the terminating NUL is converted and counted too
    } else {
        units = static_cast<std::size_t>(count);
    }
    return Vu::Guarded([&] {
        std::string converted = qm::platform::Utf16ToUtf8(std::u16string_view(text, units));
        const HRESULT result = CreateOwnedCopy(converted.data(), converted.size(), out);
        explicit_bzero(converted.data(), converted.size());  // no stray copy of the text
        return result;
    });
}

KO_API HRESULT Ko_FreeString(KoString* string)
{
    Vu::ReleaseString(string);
    return S_OK;
}

// An owned string is shared: the same pointer comes back with one more reference, so each
// duplicate needs its own release. A reference string is copied, since its text may not live as
// long as the duplicate.
KO_API HRESULT Ko_DuplicateString(KoString* string, KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (!string) {
        *out = nullptr;
        return S_OK;
    }
    if (string->isReference)
        return Ko_CreateString(string->data, string->length, out);
    // Relaxed order is enough, as the caller's own reference keeps the string alive during the
    // call.
    RefCount(string).fetch_add(1, std::memory_order_relaxed);
    *out = string;
    return S_OK;
}

// One null operand counts as empty, but two are an error. The result is newly made and shares no
// memory with either operand, even if the other one is null.
KO_API HRESULT Ko_ConcatenateString(KoString* first, KoString* second, KoString** out)
{
    if (!out || (!first && !second))
        return Vu::SetError(E_INVALIDARG);
    if (!first)
        return Ko_CreateString(second->data, second->length, out);
    if (!second)
        return Ko_CreateString(first->data, first->length, out);
    // Added as size_t, so that two 32-bit lengths do not wrap before AllocateOwned tests the sum.
    const std::size_t length = std::size_t{first->length} + second->length;
    KoString* joined = AllocateOwned(length);
    if (!joined)
        return E_OUTOFMEMORY;
    std::memcpy(joined->data, first->data, first->length);
    std::memcpy(joined->data + first->length, second->data, second->length);
    *out = joined;
    return S_OK;
}
