// Numbers as text with thousands separators, and two small CString tests.
#pragma once

#include "platform/afx.h"

// Decimal digits with "," between groups of three from the right; "0" for 0.
CString OSPFormatThousands(DWORD number);
// "-" and the grouped magnitude for a negative number (the smallest works).
CString OSPFormatThousandsSigned(LONG number);

BOOL OSPHasStringText(const CString& text);
// The characters, or null when the text is empty.
const char* OSPGetStringOrNull(const CString& text);
