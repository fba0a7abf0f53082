#include "utility/number_text_formats.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "utility/number_text.h"
#include "utility/translator.h"

namespace {

// Truncation toward zero into the signed 32-bit range; a plain conversion of
// an out-of-range double is undefined.
int32_t TruncateToInt32(double value)
{
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (truncated >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(truncated);
}

}  // namespace

CString OSPFormatUInt64WithSeparators(uint64_t value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return CString(std::move(grouped));
}

CString OSPFormatFixedPoint(double value, int decimals)
{
    // 10^19 no longer fits the 64-bit digits.
    constexpr int kMostDecimals = 18;
    if (decimals < 0)
        decimals = 0;
    if (decimals > kMostDecimals)
        decimals = kMostDecimals;
    if (std::isnan(value))
        value = 0.0;

    const int32_t whole = TruncateToInt32(value);
    CString text;
    if (value < 0 && whole == 0)
        text = "-";
    text += OSPFormatThousandsSigned(whole);

    uint64_t scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    double fraction = std::isinf(value) ? 0.0 : std::fabs(value - std::trunc(value));
    uint64_t digits = static_cast<uint64_t>(fraction * static_cast<double>(scale));
    if (digits >= scale)
        digits = scale - 1;
    text.AppendFormat(".%0*llu", decimals, static_cast<unsigned long long>(digits));
    return text;
}

int32_t OSPRound(double value)
{
    return TruncateToInt32(value >= 0 ? value + 0.5 : value - 0.5);
}

CString OSPYesNo(BOOL value)
{
    return OSPTranslate(value ? "Yes" : "No");
}

CString OSPYesNoExact(BYTE flag)
{
    return OSPTranslate(flag == 1 ? "Yes" : "No");
}

CString OSPYesNoMask(uint64_t value, uint64_t mask)
{
    return OSPTranslate((value & mask) != 0 ? "Yes" : "No");
}
