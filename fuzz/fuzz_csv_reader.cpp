// Arbitrary bytes as delimited text, with the separator and flags the input
// chooses: every byte sequence splits into rows and fields, no field holds
// the separator or a line feed or begins or ends with white space, and the
// fields found by name are the fields at those columns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Ko/Ko.h"

namespace {

std::string Take(KoString* string)
{
    std::string text = string ? std::string(string->data, string->length) : std::string();
    Ko_FreeString(string);
    return text;
}

bool IsBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 1 << 16)
        return 0;
    const char separator = static_cast<char>(data[0]);
    const uint32_t flags = data[1] & 3u;
    Ko::String text(reinterpret_cast<const char*>(data + 2), static_cast<UINT>(size - 2));
    // With the header bit clear, the text's first line also serves as the header text.
    const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);
    Ko::String header(std::string(body.substr(0, body.find('\n'))));
    const Ko::CsvOptions options{separator, header.Get(), flags};
    Ko::Handle<Ko::ICsvReader> reader;
    if (Ko_CreateCsvReader(text.Get(), &options, reader.ReleaseAndGetAddressOf()) != S_OK || !reader.Get())
        std::abort();
    const UINT columns = reader->GetColumnCount();
    std::string names[4];
    for (UINT c = 0; c < columns && c < 4; ++c) {
        KoString* name = nullptr;
        if (reader->GetColumnName(c, &name) != S_OK)
            std::abort();
        names[c] = Take(name);
    }
    size_t rows = 0;
    while (reader->ReadRow() == S_OK) {
        if (++rows > size)
            std::abort();  // more rows than lines
        for (UINT i = 0; i < reader->GetFieldCount(); ++i) {
            KoString* field = nullptr;
            if (reader->GetField(i, &field) != S_OK)
                std::abort();
            const std::string value = Take(field);
            if (value.find('\n') != std::string::npos || value.find(separator) != std::string::npos ||
                (!value.empty() && (IsBlank(value.front()) || IsBlank(value.back()))))
                std::abort();
        }
        for (UINT c = 0; c < columns && c < 4; ++c) {
            // The first column of that name decides.
            UINT first = c;
            for (UINT e = 0; e < c; ++e)
                if (names[e] == names[c]) {
                    first = e;
                    break;
                }
            KoString* byName = nullptr;
            KoString* byIndex = nullptr;
            const HRESULT named = reader->GetFieldByName(names[c].c_str(), &byName);
            const HRESULT indexed = reader->GetField(first, &byIndex);
            const std::string fromName = Take(byName);
            const std::string fromIndex = Take(byIndex);
            // A name with a NUL is looked up only up to it.
            if (names[c].find('\0') == std::string::npos && (named != indexed || fromName != fromIndex))
                std::abort();
        }
    }
    return 0;
}
