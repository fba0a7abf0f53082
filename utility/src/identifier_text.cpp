#include "utility/identifier_text.h"

#include <sys/random.h>

#include <cstring>
#include <random>

namespace {

void RandomBytes(BYTE* bytes, size_t count)
{
    size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got <= 0)
            break;
        filled += static_cast<size_t>(got);
    }
    if (filled < count) {
        // No kernel source: the library's nondeterministic generator still serves.
        std::random_device device;
        for (; filled < count; ++filled)
            bytes[filled] = static_cast<BYTE>(device());
    }
}

}  // namespace

GUID OSPGenerateGuid()
{
    BYTE bytes[16];
    RandomBytes(bytes, sizeof(bytes));
    bytes[8] = static_cast<BYTE>((bytes[8] & 0x3F) | 0x80);  // variant 1
    bytes[7] = static_cast<BYTE>((bytes[7] & 0x0F) | 0x40);  // version 4
    GUID guid{};
    guid.Data1 = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    guid.Data2 = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    guid.Data3 = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
    std::memcpy(guid.Data4, bytes + 8, sizeof(guid.Data4));
    return guid;
}

CString OSPFormatGuid(const GUID& guid)
{
    CString text;
    text.Format("%08lX-%04lX-%04lX-%02lX%02lX-%02lX%02lX%02lX%02lX%02lX%02lX", static_cast<unsigned long>(guid.Data1),
                static_cast<unsigned long>(guid.Data2), static_cast<unsigned long>(guid.Data3),
                static_cast<unsigned long>(guid.Data4[0]), static_cast<unsigned long>(guid.Data4[1]),
                static_cast<unsigned long>(guid.Data4[2]), static_cast<unsigned long>(guid.Data4[3]),
                static_cast<unsigned long>(guid.Data4[4]), static_cast<unsigned long>(guid.Data4[5]),
                static_cast<unsigned long>(guid.Data4[6]), static_cast<unsigned long>(guid.Data4[7]));
    return text;
}

CString OSPNewGuidText()
{
    return OSPFormatGuid(OSPGenerateGuid());
}
