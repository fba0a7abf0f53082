// Icons read from picture files (ICO, PNG and the other formats Qt reads).
#pragma once

#include "platform/afx.h"
#include "platform/ui/win_messages.h"

// FALSE, a null handle and the reason in `error` (when given) for a missing
// path, an unreadable file or an empty picture. The caller destroys the icon.
BOOL OSPLoadIconFile(const char* path, HICON* icon, CString* error);
