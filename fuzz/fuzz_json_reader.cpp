// Arbitrary text as a JSON document: a value, nothing (the text ends before
// one is complete) or a "json" error, never a crash. A value read is written
// and read again, and the second writing must equal the first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "json_reader.h"
#include "json_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Ko::Handle<Vu::Json::Value> value;
    try {
        value = ko::json::read(text);
    } catch (const std::system_error&) {
        return 0;
    }
    if (!value.Get())
        return 0;
    for (bool indent : {false, true}) {
        const std::string first = ko::json::write(value.Get(), indent);
        Ko::Handle<Vu::Json::Value> again;
        try {
            again = ko::json::read(first);
        } catch (const std::system_error&) {
            std::abort();  // our own text must read back
        }
        if (!again.Get() || ko::json::write(again.Get(), indent) != first)
            std::abort();
    }
    return 0;
}
