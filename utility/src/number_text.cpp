#include "utility/number_text.h"

#include <string>

CString OSPFormatThousands(DWORD number)
{
    std::string digits = std::to_string(number);
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return CString(grouped.c_str());
}

CString OSPFormatThousandsSigned(LONG number)
{
    if (number < 0) {
        // Negating in unsigned arithmetic keeps the smallest number exact.
        DWORD magnitude = 0u - static_cast<DWORD>(number);
        CString text = "-";
        text += OSPFormatThousands(magnitude);
        return text;
    }
    return OSPFormatThousands(static_cast<DWORD>(number));
}

BOOL OSPHasStringText(const CString& text)
{
    return text.IsEmpty() ? FALSE : TRUE;
}

const char* OSPGetStringOrNull(const CString& text)
{
    return text.IsEmpty() ? nullptr : static_cast<const char*>(text);
}
