// Library strings inside the library: creation from C++ text and a holder that
// owns one reference.
#pragma once

#include <string_view>

#include "Ko/String.h"

namespace Vu {

// A new owned string of the bytes; null for absent text. Out-of-memory is
// recorded and gives null.
KoString* NewString(const char* text) noexcept;
KoString* NewString(std::string_view text) noexcept;

// Drops one owner (nothing for null and reference headers).
void ReleaseString(KoString* string) noexcept;

// The text of a string (empty for null).
inline std::string_view StringView(const KoString* string) noexcept
{
    return string ? std::string_view(string->data, string->length) : std::string_view();
}

// Owns one reference to an owned string; a reference header is copied when
// kept, as every keeper of a string must.
class StringHolder {
public:
    StringHolder() noexcept = default;
    explicit StringHolder(KoString* adopted) noexcept : m_string(adopted) {}
    StringHolder(const StringHolder&) = delete;
    StringHolder& operator=(const StringHolder&) = delete;
    StringHolder(StringHolder&& other) noexcept : m_string(other.m_string) { other.m_string = nullptr; }
    ~StringHolder() { ReleaseString(m_string); }

    KoString* Get() const noexcept { return m_string; }
    KoString* Detach() noexcept
    {
        KoString* s = m_string;
        m_string = nullptr;
        return s;
    }
    KoString** ReleaseAndGetAddressOf() noexcept
    {
        ReleaseString(m_string);
        m_string = nullptr;
        return &m_string;
    }
    std::string_view View() const noexcept { return StringView(m_string); }

private:
    KoString* m_string = nullptr;
};

}  // namespace Vu
