// Byte counts as text: "1,023 Bytes", "1.49 KB", "2.00 GB" ... (units not translated).
#pragma once

#include <cstdint>

#include "platform/afx.h"

// Below 1024 the grouped count (with " Bytes" when showBytes); above it the
// count in KB, MB, GB, TB or PB with two truncated decimals.
CString OSPFormatByteSize64(uint64_t count, BOOL showBytes);
CString OSPFormatByteSize(uint32_t count, BOOL showBytes);
// "-" in front of the text of the magnitude for a negative count.
CString OSPFormatByteSizeSigned(int64_t count, BOOL showBytes);
