/*
 * Turns numbers into text and text into numbers, without consulting the locale. Writing goes
 * through to_chars: its shortest scientific digits are rearranged into fixed or exponent notation.
 * Reading goes through from_chars and reports failure as an empty optional, with a check in front
 * for floating types. Two further functions round a double to a 64-bit integer and give a defined
 * result for NaN and for values out of range. Nothing here keeps state, so calls may come in any
 * order.
 */
#include "kodicom/value_conversion.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace ko::dicom {

namespace {

// Lays out the digits of to_chars' shortest scientific form.
std::string layout_scientific(const char* first, const char* last)
{
    // The sign is set aside so that the digit counts below see digits only. For example "-1.5e+02"
    // becomes sign "-", digits "15" and exponent 2, and leaves as "-150".
    std::string sign;
    if (first != last && *first == '-') {
        sign = "-";
        ++first;
    }
    std::string digits;
    const char* p = first;
    for (; p != last && *p != 'e'; ++p) {
        if (*p != '.')
            digits += *p;
    }
    // The buffer has no terminating null, so the exponent is copied to a string first; atoi
    // accepts its plus sign and leading zero, as in "+02".
    const int exponent = p != last ? std::atoi(std::string(p + 1, last).c_str()) : 0;
    // One digit must stay, otherwise zero would become an empty string.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    // Exponents -4 to 15 are written out in full: 0.0001 stays "0.0001" while 0.00001 becomes
    // "1e-05", and 1e15 gets all its zeros while 1e16 becomes "1e+16".
    if (exponent >= -4 && exponent < 16) {
        std::string text = sign;
        if (exponent >= 0) {
            const size_t whole = static_cast<size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                text += digits;
                text.append(whole - digits.size(), '0');
            } else {
                text += digits.substr(0, whole);
                text += '.';
                text += digits.substr(whole);
            }
        } else {
            text += "0.";
            // Exponent -3 needs two zeros after the point: 1.5e-03 gives "0." + "00" + "15".
            text.append(static_cast<size_t>(-exponent - 1), '0');
            text += digits;
        }
        return text;
    }
    std::string text = sign + digits.substr(0, 1);
    if (digits.size() > 1) {
        text += '.';
        text += digits.substr(1);
    }
    const int magnitude = std::abs(exponent);
    text += exponent < 0 ? "e-" : "e+";
    // The exponent has at least two digits, as printf writes it.
    if (magnitude < 10)
        text += '0';
    text += std::to_string(magnitude);
    return text;
}

// Stays in the caller's type: 0.1f gives "0.1", whereas widening it to double first would bring
// out digits that the float never held.
template <class F>
std::string shortest(F value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // The longest shortest form of a double, such as "-1.7976931348623157e+308", takes 24
    // characters, so the conversion cannot run out of room.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return layout_scientific(buffer, result.ptr);
}

// from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail, as do empty text and
// numbers outside T. It stops at the first character that does not fit, so "12abc" gives 12.
template <class T>
std::optional<T> parse_with(std::string_view text) noexcept
{
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc())
        return std::nullopt;
    return value;
}

// from_chars also reads "inf" and "nan", which are no decimal numbers.
bool begins_decimal_number(std::string_view text) noexcept
{
    size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i >= text.size())
        return false;
    const char c = text[i];
    if (c >= '0' && c <= '9')
        return true;
    // A leading point needs a digit after it: ".5" passes, "." and "-." do not.
    return c == '.' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9';
}

template <class F>
std::optional<F> parse_floating(std::string_view text) noexcept
{
    if (!begins_decimal_number(text))
        return std::nullopt;
    return parse_with<F>(text);
}

}  // namespace

std::string shortest_text(double value)
{
    return shortest(value);
}

std::string shortest_text(float value)
{
    return shortest(value);
}

std::optional<int64_t> parse_int64(std::string_view text) noexcept
{
    return parse_with<int64_t>(text);
}

std::optional<uint64_t> parse_uint64(std::string_view text) noexcept
{
    return parse_with<uint64_t>(text);
}

std::optional<double> parse_double(std::string_view text) noexcept
{
    return parse_floating<double>(text);
}

std::optional<float> parse_float(std::string_view text) noexcept
{
    return parse_floating<float>(text);
}

template <class T>
std::optional<T> parse_integer(std::string_view text) noexcept
{
    return parse_with<T>(text);
}

// The template body is visible only in this source, so other sources can link to just these
// instantiations. The 8-bit ones read numbers, not characters: "65" gives 65, and "300" fails for
// uint8_t.
template std::optional<uint8_t> parse_integer<uint8_t>(std::string_view) noexcept;
template std::optional<int8_t> parse_integer<int8_t>(std::string_view) noexcept;
template std::optional<uint16_t> parse_integer<uint16_t>(std::string_view) noexcept;
template std::optional<int16_t> parse_integer<int16_t>(std::string_view) noexcept;
template std::optional<uint32_t> parse_integer<uint32_t>(std::string_view) noexcept;
template std::optional<int32_t> parse_integer<int32_t>(std::string_view) noexcept;
template std::optional<uint64_t> parse_integer<uint64_t>(std::string_view) noexcept;
template std::optional<int64_t> parse_integer<int64_t>(std::string_view) noexcept;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. NaN gives 0.
int64_t round_to_int64(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    const double rounded = value >= 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    // 2^63 is exact as a double; anything at or beyond it saturates.
    if (rounded >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    // Strictly less, because -2^63 itself is a valid int64_t.
    if (rounded < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(rounded);
}

uint64_t round_to_uint64(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    const double rounded = value >= 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
    if (rounded >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    // -0.4 rounds to -0.0, which passes this test and gives 0. By contrast -1.0 goes on to the
    // signed path and gives 2^64 - 1.
    if (rounded >= 0)
        return static_cast<uint64_t>(rounded);
    // Negative values wrap as a signed number taken as unsigned does.
    return static_cast<uint64_t>(round_to_int64(value));
}

}  // namespace ko::dicom
