// UTF-16 to UTF-8 as the system's UTF-8 conversion does it without flags:
// a lone surrogate becomes U+FFFD, never a failure.
#pragma once

#include <cstddef>

namespace Vu {

std::size_t Utf8LengthOfUtf16(const char16_t* text, std::size_t units) noexcept;

// Writes exactly Utf8LengthOfUtf16(text, units) bytes to out.
void Utf16ToUtf8(const char16_t* text, std::size_t units, char* out) noexcept;

}  // namespace Vu
