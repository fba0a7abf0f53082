/*
 * Reads single values of dataset elements as numbers or text and writes replacement elements. The
 * readers answer nullopt alike for a missing element, an empty one and a value that does not
 * convert, and let no exception out. The writers fill a separate element first and put it into the
 * dataset last, so a throw while building leaves the dataset as it was.
 */
#include "image_attributes.h"

#include <new>

#include "Ko/ClientString.h"

namespace Vu::Dicom::attributes {

namespace {

Element* WithValue(const Dataset& dataset, uint32_t tag) noexcept
{
    Element* element = dataset.FindElement(tag);
    return element && element->GetCount() > 0 ? element : nullptr;
}

Ko::Handle<Element> NewElement(uint32_t tag, uint16_t vr)
{
    // Create reports failure as null; throwing here lets both writers use the handle unchecked.
    Ko::Handle<Element> element = Element::Create(tag, vr);
    if (!element)
        throw std::bad_alloc();
    return element;
}

}  // namespace

std::optional<uint64_t> FirstUnsigned(const Dataset& dataset, uint32_t tag) noexcept
{
    Element* element = WithValue(dataset, tag);
    if (!element)
        return std::nullopt;
    uint64_t value = 0;
    if (SUCCEEDED(element->GetUInt64(0, &value)))
        return value;
    // A value that does not read as unsigned is tried as signed. The cast wraps a negative one
    // modulo 2^64, so -1 comes back as 0xFFFFFFFFFFFFFFFF.
    int64_t signedValue = 0;
    if (SUCCEEDED(element->GetInt64(0, &signedValue)))
        return static_cast<uint64_t>(signedValue);
    return std::nullopt;
}

std::optional<int64_t> FirstSigned(const Dataset& dataset, uint32_t tag) noexcept
{
    Element* element = WithValue(dataset, tag);
    if (!element)
        return std::nullopt;
    int64_t value = 0;
    if (SUCCEEDED(element->GetInt64(0, &value)))
        return value;
    return std::nullopt;
}

std::optional<std::string> TextAt(const Dataset& dataset, uint32_t tag, unsigned index) noexcept
{
    Element* element = WithValue(dataset, tag);
    if (!element || index >= element->GetCount())
        return std::nullopt;
    Ko::String text;
    if (FAILED(element->GetString(index, text.ReleaseAndGetAddressOf())) || !text.Get())
        return std::nullopt;
    // Building the string can run out of memory, and an exception leaving a noexcept function
    // would end the program.
    try {
        return std::string(text.Get()->data, text.Get()->length);
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<std::string> FirstText(const Dataset& dataset, uint32_t tag) noexcept
{
    return TextAt(dataset, tag, 0);
}

bool SameText(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds A to Z alone, whatever the locale; other bytes must match exactly.
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

void WriteUnsigned(Dataset& dataset, uint32_t tag, uint16_t vr, uint64_t value)
{
    Ko::Handle<Element> element = NewElement(tag, vr);
    element->Value().set_first(static_cast<int64_t>(value));
    dataset.Put(std::move(element));
}

void WriteTexts(Dataset& dataset, uint32_t tag, uint16_t vr, std::initializer_list<std::string_view> values)
{
    Ko::Handle<Element> element = NewElement(tag, vr);
    for (const std::string_view value : values)
        element->Value().append_text(value);
    dataset.Put(std::move(element));
}

}  // namespace Vu::Dicom::attributes
