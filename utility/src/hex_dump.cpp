#include "utility/hex_dump.h"

namespace {

constexpr int kBytesPerLine = 16;
constexpr int kGroupSize = 8;

}  // namespace

CString OSPHexDumpBytes(const BYTE* bytes, int count)
{
    if (bytes == nullptr || count < 0)
        count = 0;
    CString text;
    int i = 0;
    for (; i < count; ++i) {
        if (i % kGroupSize == 0)
            text += ' ';
        text.AppendFormat(" %02hX", static_cast<unsigned short>(bytes[i]));
    }
    for (; i < kBytesPerLine; ++i) {
        if (i % kGroupSize == 0)
            text += ' ';
        text += "   ";
    }
    return text;
}

char OSPPrintableChar(BYTE byte)
{
    return (byte >= 32 && byte <= 127) ? static_cast<char>(byte) : '.';
}

CString OSPHexDumpChars(const BYTE* bytes, int count)
{
    if (bytes == nullptr || count < 0)
        count = 0;
    CString text;
    for (int i = 0; i < count; ++i)
        text += OSPPrintableChar(bytes[i]);
    if (count < kBytesPerLine)
        text += CString(' ', kBytesPerLine - count);
    return text;
}

CString OSPHexDumpLine(const BYTE* bytes, int count)
{
    CString line;
    line.Format("%s  '%s'", OSPHexDumpBytes(bytes, count).GetString(), OSPHexDumpChars(bytes, count).GetString());
    return line;
}
