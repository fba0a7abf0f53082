// The library's controls as any binary of the process creates and drives
// them: windows of the global classes the library registers (by class name,
// through the process's window system), their messages and records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/Export.h"
#include "Ko/String.h"
#include "platform/dib_section.h"  // HDC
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

// "KoBitmapView": pictures given by the parent. Without BVS_GALLERY one
// picture fitted into the whole client area, set directly or asked of the
// parent at paint time (BVK_REQUEST); with it a grid of equal cells
// (itemSize plus a margin on every side) with hover highlighting and
// selection. Every left button press sends WM_NOTIFY with an NMHDR
// {NM_CLICK} (wParam the control id); in gallery mode the cell hit is
// selected alone first. Failures are recorded in the calling thread's error
// record (E_INVALIDARG, E_BOUNDS, E_NOTIMPL) and answered as -1.
inline constexpr const char16_t kBitmapViewClass[] = u"KoBitmapView";
inline constexpr DWORD BVS_GALLERY = 1;
// wParam BitmapViewDescriptor*, lParam the item index (negative: append):
// the index set, the count left after a removal, or -1.
inline constexpr UINT BVM_SETITEM = 0x05A0;
inline constexpr UINT BVM_GETCOUNT = 0x05A1;
// wParam the index (negative: clear), lParam nonzero adds to the selection:
// the index, or -1.
inline constexpr UINT BVM_SELECT = 0x05A2;
// wParam the index to search after (-1 from the start): the next selected, or -1.
inline constexpr UINT BVM_GETNEXTSELECTED = 0x05A3;
inline constexpr UINT BVM_SETAPPEARANCE = 0x05A4;  // wParam BitmapViewAppearance*
inline constexpr UINT BVN_REQUEST = 0xA150;

inline constexpr uint32_t BVK_REMOVE = 0;
inline constexpr uint32_t BVK_PIXELS = 1;   // width, height, data: rows of width x 4 bytes, premultiplied BGRA
inline constexpr uint32_t BVK_BITMAP = 2;   // data: a Ko::IBitmap*
inline constexpr uint32_t BVK_RESERVED = 3; // not supported
inline constexpr uint32_t BVK_WIC = 4;      // data: an IWICBitmapSource*
inline constexpr uint32_t BVK_REQUEST = 5;  // ask the parent at paint time (single mode, index 0)

// A 64-bit pointer does not fit a 32-bit word: the pointer of every kind is
// its own field after the two sizes.
struct BitmapViewDescriptor {
    uint32_t kind;
    uint32_t width;
    uint32_t height;
    uint32_t reserved;
    const void* data;
};
static_assert(sizeof(BitmapViewDescriptor) == 24);

// The image request: code BVN_REQUEST; the parent fills the descriptor,
// cleared before it is sent, with kind 1, 2 or 4 during the call.
struct BitmapViewRequest {
    NMHDR hdr;
    BitmapViewDescriptor descriptor;
};
static_assert(sizeof(BitmapViewRequest) == 48);

inline constexpr uint32_t BVAF_BACKGROUND = 1;
inline constexpr uint32_t BVAF_ITEMSIZE = 2;
inline constexpr uint32_t BVAF_MARGIN = 4;

struct BitmapViewAppearance {
    uint32_t mask;
    uint32_t background;  // 0x00RRGGBB
    int32_t itemSize;
    int32_t margin;
};
static_assert(sizeof(BitmapViewAppearance) == 16);

// "KoSlider": a caption at the left (none with style SLS_NOCAPTION; its text
// is the window's), a trackbar in the middle and an edit box at the right
// showing the value, which lies between a minimum and a maximum: an integer
// in steps (integer mode, decimals 0) or a decimal with a fixed number of
// places. Created with the range 0 .. 100, step 1, value 0. When the user
// moves the trackbar the parent gets WM_NOTIFY (wParam the control id) with
// an NMSLIDER {SLN_CHANGED, the new value}. The mouse wheel does not move it.
inline constexpr const char16_t kSliderClass[] = u"KoSlider";
inline constexpr DWORD SLS_READONLY = 1;   // the value edit box is read-only
inline constexpr DWORD SLS_NOCAPTION = 2;  // no caption
inline constexpr UINT SLM_SETVALUES = 0x05E0;    // lParam SliderValues*: applies what the mask names; 1
inline constexpr UINT SLM_GETVALUES = 0x05E1;    // lParam SliderValues*: fills what the mask names; 1
// wParam the decimals (negative: 1; 0 integer mode), lParam the step of
// integer mode (at least 1); minimum and maximum are applied again, the
// value is not; 0.
inline constexpr UINT SLM_SETDECIMALS = 0x05E2;
// wParam a Ko::IProperty*: its value converted to a 32-bit float (0 when it
// does not convert; a null property records E_POINTER) becomes the value; 1.
inline constexpr UINT KM_SETFROMPROPERTY = 0x0E01;
inline constexpr UINT SLN_CHANGED = 0xA190;

inline constexpr UINT SLVF_MINIMUM = 1;
inline constexpr UINT SLVF_MAXIMUM = 2;
inline constexpr UINT SLVF_VALUE = 4;

struct SliderValues {
    int32_t version;  // ignored (set and get) unless above 0; the slider uses 1
    uint32_t mask;    // SLVF_*
    float minimum;
    float maximum;
    float value;  // set: clamped to the range
};
static_assert(sizeof(SliderValues) == 20);

struct NMSLIDER {
    NMHDR hdr;  // the slider, its control id, SLN_CHANGED
    float value;
};
static_assert(sizeof(NMSLIDER) == 32);

}  // namespace Ko

// The size a window needs for its content, by its class: width in the low
// 32 bits, height in the high 32 bits. The device context is not used: the
// window's own font measures. maximumWidth 0 or less means none (INT_MAX
// too, where the control measures by itself); a positive one caps the
// width and is the width texts wrap at. A null window, or a class the
// table does not know, is 0 x 0. The window's thread only.
KO_API uint64_t Ko_GetIdealWindowSize(HWND window, HDC dc, int maximumWidth);

namespace Ko {

// "KoActionLabel": a one-line label whose text may hold links ("<a>" ..
// "</a>", exact and lower-case), optionally after an expand/collapse glyph
// and a check box and before a drop-down button that opens a menu of the
// caller's items. Clicks send WM_NOTIFY (wParam the control id) with an
// NMACTIONLABEL {ALN_CLICK}; a menu choice posts WM_COMMAND with the control
// id in the low word, ALN_CLICK in the high word and the label in lParam.
// WM_SETTEXT takes UTF-8 text and keeps no window text of its own.
inline constexpr const char16_t kActionLabelClass[] = u"KoActionLabel";
inline constexpr DWORD ALS_GLYPH = 1;     // expand/collapse glyph at the left
inline constexpr DWORD ALS_CHECKBOX = 2;  // check box after the glyph
inline constexpr DWORD ALS_DROPDOWN = 4;  // drop-down button at the right

// Parts, as clicks report them.
inline constexpr int ALP_NONE = 0;
inline constexpr int ALP_GLYPH = 1;
inline constexpr int ALP_DROPDOWN = 2;
inline constexpr int ALP_CHECKBOX = 3;
inline constexpr int ALP_TEXT = 4;
inline constexpr int ALP_LINK = 5;

inline constexpr UINT ALM_GETSTATES = 0x0620;     // wParam mask 1 expanded, 2 checked: the states asked that hold
inline constexpr UINT ALM_SETSTATES = 0x0621;     // wParam new states, lParam the mask of those to set; 0
inline constexpr UINT ALM_SETGAP = 0x0622;        // wParam the gap between parts in pixels; 0
inline constexpr UINT ALM_GETGAP = 0x0623;
inline constexpr UINT ALM_MEASURE = 0x0624;       // wParam maximum width (0 none), lParam SIZE* or null: the width
inline constexpr UINT ALM_ADDITEM = 0x0625;       // lParam KoString* (UTF-8): the new item's index, -1 for null
inline constexpr UINT ALM_SETDATA = 0x0626;       // wParam index (high word 0 item, 1 text segment), lParam value
inline constexpr UINT ALM_GETDATA = 0x0627;       // wParam as ALM_SETDATA: the value, 0 out of range
inline constexpr UINT ALM_CLEARITEMS = 0x0628;
inline constexpr UINT ALM_GETMENU = 0x0629;       // always null: the menu is a Qt menu of the label's
inline constexpr UINT ALM_GETSELECTION = 0x062A;  // the item last chosen, -1 for none
inline constexpr UINT ALM_SETSELECTION = 0x062B;  // wParam the index (-1 when not below the count): the previous
inline constexpr UINT ALN_CLICK = 0xA1B0;

struct NMACTIONLABEL {
    NMHDR hdr;     // the label, its control id, ALN_CLICK
    int32_t part;  // ALP_GLYPH, ALP_DROPDOWN, ALP_CHECKBOX or ALP_LINK
    RECT rect;     // the part's rectangle; the text area for a link
    // ALP_GLYPH the new expanded state (1 or 0), ALP_CHECKBOX the new checked
    // state as 2 or 0, ALP_DROPDOWN 0, ALP_LINK the link's index. A parent
    // answering non-zero to ALP_DROPDOWN keeps the menu closed.
    int32_t value;
};
static_assert(sizeof(NMACTIONLABEL) == 48);

}  // namespace Ko
