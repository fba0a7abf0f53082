// Conversions between stored element values and the numbers and texts of the
// element interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ko::dicom {

// The shortest decimal text that reads back to the same value: fixed notation
// for decimal exponents from -4 to 15, otherwise "1e+16" / "1e-05" style; no
// trailing ".0" ("1", "2.5", "0.1", "-0").
std::string shortest_text(double value);
std::string shortest_text(float value);

// Numbers read from the start of a text: digits with an optional leading
// minus sign (signed), digits only (unsigned), or a decimal floating-point
// number with an optional exponent. Reading stops at the first character that
// cannot continue the number. None when the text does not begin with a number
// or the number lies outside the type's range.
std::optional<int64_t> parse_int64(std::string_view text) noexcept;
std::optional<uint64_t> parse_uint64(std::string_view text) noexcept;
std::optional<double> parse_double(std::string_view text) noexcept;
std::optional<float> parse_float(std::string_view text) noexcept;
// A decimal integer of exactly type T's range (8 to 64 bits, either sign).
template <class T>
std::optional<T> parse_integer(std::string_view text) noexcept;

// Rounds half away from zero (2.5 gives 3, -2.5 gives -3), then converts,
// saturating at the type's limits (NaN gives 0).
int64_t round_to_int64(double value) noexcept;
uint64_t round_to_uint64(double value) noexcept;

}  // namespace ko::dicom
