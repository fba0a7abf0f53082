// Random GUIDs and their usual text form.
#pragma once

#include "platform/afx.h"

// A version-4, variant-1 random GUID.
GUID OSPGenerateGuid();
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", upper-case, no braces.
CString OSPFormatGuid(const GUID& guid);
CString OSPNewGuidText();
