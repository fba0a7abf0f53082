// The library's controls as any binary of the process creates and drives
// them: windows of the global classes the library registers (by class name,
// through the process's window system), their messages and records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/String.h"
#include "platform/win_messages.h"

namespace Ko {

// "KoCharmBar": a strip of clickable texts, a left list placed from the
// left edge and a right list from the right edge, 50 pixels each, on blue.
// A click (press and release on the same item) sends WM_NOTIFY with an
// NMMOUSE {NM_CLICK, the item's id in dwItemSpec, the client point}.
inline constexpr const char16_t kCharmBarClass[] = u"KoCharmBar";
inline constexpr UINT CBM_ADDITEM = 0x05C0;  // wParam 0 left list, else right; lParam CharmBarItemInfo*
inline constexpr UINT CBM_GETITEM = 0x05C1;  // lParam CharmBarItemInfo*; 1 when the id was found
inline constexpr UINT CBM_SETITEM = 0x05C2;  // lParam CharmBarItemInfo*; 1 when the id was found

inline constexpr UINT CBIF_TEXT = 1;
inline constexpr UINT CBIF_VALUE = 2;
inline constexpr UINT CBIF_PARAM = 4;
inline constexpr UINT CBIF_STATE = 8;
inline constexpr UINT CBIS_VISIBLE = 1;

struct CharmBarItemInfo {
    int32_t version;  // the fields below count only when it is 1 or more
    int32_t id;
    uint32_t mask;
    KoString* text;  // set: UTF-8 text (null empties it); get: a new string, the caller's
    uint32_t value;
    LPARAM param;
    uint32_t state;      // CBIS_VISIBLE
    uint32_t stateMask;  // CBIS_VISIBLE: the visible bit of state counts
};
static_assert(sizeof(CharmBarItemInfo) == 48);

struct NMMOUSE {
    NMHDR hdr;
    DWORD_PTR dwItemSpec;
    DWORD_PTR dwItemData;
    POINT pt;
    LPARAM dwHitInfo;
};
static_assert(sizeof(NMMOUSE) == 56);

}  // namespace Ko
