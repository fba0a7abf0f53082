// Numbers as the texts the system shows and logs: grouped integers,
// fixed-point numbers, rounding, and "Yes"/"No".
#pragma once

#include <cstdint>

#include "platform/afx.h"

// Decimal digits with "," between groups of three from the right ("0" for 0);
// the comma is fixed, not the locale's.
CString OSPFormatUInt64WithSeparators(uint64_t value);

// The integer part (truncated toward zero, grouped as OSPFormatThousandsSigned
// writes it), a dot and the first `decimals` decimals, truncated and
// zero-padded. A negative value keeps its sign also when its integer part is 0;
// the integer part is held to the signed 32-bit range.
CString OSPFormatFixedPoint(double value, int decimals);

// Halves round away from zero; held to the signed 32-bit range (NaN gives 0).
int32_t OSPRound(double value);

// "Yes" or "No", translated.
CString OSPYesNo(BOOL value);            // "Yes" for any value but 0
CString OSPYesNoExact(BYTE flag);        // "Yes" only for exactly 1
CString OSPYesNoMask(uint64_t value, uint64_t mask);  // "Yes" when they share a bit
