// One line of a classic hex dump of up to 16 bytes, for diagnostic logs:
// hexadecimal columns, then the printable characters in quotes.
#pragma once

#include "platform/afx.h"

// " %02X" for each byte, an extra space before each group of eight, padded to
// 16 positions so every line has the same width.
CString OSPHexDumpBytes(const BYTE* bytes, int count);
// The byte itself for codes 32 to 127, "." otherwise.
char OSPPrintableChar(BYTE byte);
// The printable form of each byte, padded with spaces to 16 characters.
CString OSPHexDumpChars(const BYTE* bytes, int count);
// "%s  '%s'" of the two parts above.
CString OSPHexDumpLine(const BYTE* bytes, int count);
