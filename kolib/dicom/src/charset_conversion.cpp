// Character-set records to the platform's code-page conversions.
#include <algorithm>
#include <array>
#include <cstring>

#include "code_page.h"
#include "kodicom/charset.h"

namespace ko::dicom {
namespace {

bool Same(const char* a, const char* b) { return std::strcmp(a ? a : "", b ? b : "") == 0; }

// The converter of each record: the one with the same defined term, or, for
// the forms without one, the same charset name.
const Vu::CodePageConverter& ConverterOf(const charset& set) noexcept
{
    const auto all = Vu::CodePageConverter::All();
    for (const Vu::CodePageConverter& converter : all) {
        if (set.term ? Same(converter.definedTerm, set.term)
                     : (!*converter.definedTerm && Same(converter.charsetName, set.charsetName)))
            return converter;
    }
    return all.front();  // ASCII; every record of the table has its converter
}

}  // namespace

const Vu::CodePageConverter& charset::converter() const noexcept
{
    static const auto converters = [] {
        std::array<const Vu::CodePageConverter*, 34> found{};
        const auto table = charsets();
        for (size_t i = 0; i < table.size() && i < found.size(); ++i)
            found[i] = &ConverterOf(table[i]);
        return found;
    }();
    const size_t index = static_cast<size_t>(this - charsets().data());
    return index < converters.size() ? *converters[index] : ConverterOf(*this);
}

size_t charset::decode(const char* bytes, size_t length, char16_t* out, size_t capacity) const
{
    if (!bytes || length == 0)
        return 0;
    const std::u16string text = converter().ToWide(bytes, length);
    if (out)
        std::copy_n(text.data(), std::min(capacity, text.size()), out);
    return text.size();
}

std::u16string charset::decode(std::string_view bytes) const
{
    return bytes.empty() ? std::u16string() : converter().ToWide(bytes.data(), bytes.size());
}

std::string charset::encode(std::u16string_view text) const
{
    if (text.empty())
        return {};
    return converter().ToNarrow(text.data(), static_cast<int>(text.size()));
}

}  // namespace ko::dicom
