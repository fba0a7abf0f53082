#include "utility/byte_size_text.h"

#include "utility/number_text_formats.h"

CString OSPFormatByteSize64(uint64_t count, BOOL showBytes)
{
    if (count < 1024) {
        CString text = OSPFormatUInt64WithSeparators(count);
        if (showBytes)
            text += " Bytes";
        return text;
    }
    struct Unit {
        int shift;  // whole units below this one
        const char* name;
    };
    static const Unit units[] = {{0, "KB"}, {10, "MB"}, {20, "GB"}, {30, "TB"}};
    const char* name = "PB";
    int shift = 40;
    for (const Unit& unit : units) {
        if (count < (uint64_t{1} << (unit.shift + 20))) {
            name = unit.name;
            shift = unit.shift;
            break;
        }
    }
    const double amount = static_cast<double>(count >> shift) / 1024.0;
    CString text;
    text.Format("%s %s", static_cast<const char*>(OSPFormatFixedPoint(amount, 2)), name);
    return text;
}

CString OSPFormatByteSize(uint32_t count, BOOL showBytes)
{
    return OSPFormatByteSize64(count, showBytes);
}

CString OSPFormatByteSizeSigned(int64_t count, BOOL showBytes)
{
    if (count < 0) {
        // Unsigned negation keeps the smallest count exact.
        const uint64_t magnitude = uint64_t{0} - static_cast<uint64_t>(count);
        CString text;
        text.Format("-%s", static_cast<const char*>(OSPFormatByteSize64(magnitude, showBytes)));
        return text;
    }
    return OSPFormatByteSize64(static_cast<uint64_t>(count), showBytes);
}
