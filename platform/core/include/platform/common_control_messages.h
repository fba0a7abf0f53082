// Messages and records of the standard controls that other binaries (KoLib,
// plug-ins) send to the UI layer's controls: the UTF-16 ("W") forms, whose
// texts the controls convert at the boundary. The layer's own callers use
// the controls' methods (platform/ui). LP64 layouts. No Qt here.
#pragma once

#include "platform/win_messages.h"

// Tab controls ("SysTabControl32").
constexpr UINT TCM_FIRST = 0x1300;
// wParam the index (past the end appends), lParam a TCITEMW; the new tab's
// index, -1 on failure.
constexpr UINT TCM_INSERTITEMW = TCM_FIRST + 62;
constexpr UINT TCIF_TEXT = 0x0001;

struct TCITEMW {
    UINT mask;  // TCIF_TEXT: pszText is read
    DWORD dwState;
    DWORD dwStateMask;
    char16_t* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
static_assert(sizeof(TCITEMW) == 40);
