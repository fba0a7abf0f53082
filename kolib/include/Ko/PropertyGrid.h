// The property grid as any binary of the process creates and drives it: a
// window of the library's global class "KoPropUIWnd", its styles, messages,
// records and notification codes. The main program compiles this header
// and sends the same messages to the same class, so the numbers and the
// record layouts below are fixed; records are LP64 (rows, user data and
// strings are pointer-sized).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/String.h"
#include "Ko/Variant.h"
#include "platform/win_messages.h"

namespace Ko {

inline constexpr const char kPropertyGridClass[] = "KoPropUIWnd";

// Window style, low 16 bits. The mode is read once, at creation.
inline constexpr DWORD PGS_MODEMASK = 0x0003;  // 0 grid, 1 panel, 2 controls only, 3 nothing
inline constexpr DWORD PGS_HEADER = 0x0004;
inline constexpr DWORD PGS_GRIDLINES = 0x0008;
inline constexpr DWORD PGS_FULLROWSELECT = 0x0010;
inline constexpr DWORD PGS_EDITABLE = 0x0020;
inline constexpr DWORD PGS_EDITEMPTYCELLS = 0x0040;
inline constexpr DWORD PGS_FORWARDHEADER = 0x0080;
inline constexpr DWORD PGS_NOSCROLLBARS = 0x0100;
inline constexpr DWORD PGS_CUSTOMDRAW = 0x0200;
inline constexpr DWORD PGS_NOTIFYINSERT = 0x0400;

// Rows and search handles are numbers the grid hands out, never reused
// while it lives; 0 is the root (the top level) where a row is asked for.
using PropertyGridRow = LPARAM;

inline constexpr UINT PGM_INSERTROW = 0x0500;
inline constexpr UINT PGM_DELETEROW = 0x0501;
inline constexpr UINT PGM_CLEAR = 0x0502;
inline constexpr UINT PGM_GETCHILDCOUNT = 0x0503;
inline constexpr UINT PGM_GETCHILD = 0x0504;
inline constexpr UINT PGM_GETITEM = 0x0505;
inline constexpr UINT PGM_SETITEM = 0x0506;
inline constexpr UINT PGM_GETCOLUMNCOUNT = 0x0507;
inline constexpr UINT PGM_INSERTCOLUMN = 0x0508;
inline constexpr UINT PGM_DELETECOLUMN = 0x0509;
inline constexpr UINT PGM_GETCOLUMN = 0x050A;
inline constexpr UINT PGM_SETCOLUMN = 0x050B;
inline constexpr UINT PGM_GETCELLCOUNT = 0x050C;
inline constexpr UINT PGM_GETCELL = 0x050D;
inline constexpr UINT PGM_SETCELL = 0x050E;
inline constexpr UINT PGM_DELETECELL = 0x050F;
inline constexpr UINT PGM_FINDCHILD = 0x0510;
inline constexpr UINT PGM_GETINDEX = 0x0511;
inline constexpr UINT PGM_BEGINSEARCH = 0x0512;
inline constexpr UINT PGM_SEARCHNEXT = 0x0513;
inline constexpr UINT PGM_SEARCHPREVIOUS = 0x0514;
inline constexpr UINT PGM_ENDSEARCH = 0x0515;
inline constexpr UINT PGM_SETPROPERTYSET = 0x0516;
inline constexpr UINT PGM_GETPROPERTYSET = 0x0517;
inline constexpr UINT PGM_GETSELECTION = 0x0518;
inline constexpr UINT PGM_SELECTROW = 0x0519;
inline constexpr UINT PGM_EDITCELL = 0x051A;
inline constexpr UINT PGM_EDITORDONE = 0x051B;
inline constexpr UINT PGM_ENSUREVISIBLE = 0x051C;
inline constexpr UINT PGM_SETCOLUMNWIDTH = 0x051D;
inline constexpr UINT PGM_GETHEADER = 0x051E;
inline constexpr UINT PGM_SORTCHILDREN = 0x051F;
inline constexpr UINT PGM_PROPERTYCHANGED = 0x0E01;

inline constexpr UINT PGN_CHANGED = 0xA111;
inline constexpr UINT PGN_LINKCLICK = 0xA112;
inline constexpr UINT PGN_ROWINSERTED = 0xA113;
inline constexpr UINT NM_CUSTOMDRAW_CODE = static_cast<UINT>(-12);

// Column sizing codes (a width field holding one of them is measured).
inline constexpr int PGCW_FIXED100 = -1;
inline constexpr int PGCW_CONTENT = -2;
inline constexpr int PGCW_LARGER = -3;
inline constexpr int PGCW_FILL = -4;

// Editor kinds.
enum PropertyGridEditor : uint32_t {
    PGE_AUTOMATIC = 0,
    PGE_GROUP = 1,
    PGE_TEXT = 2,
    PGE_EDITABLELIST = 3,
    PGE_LIST = 4,
    PGE_DATE = 5,
    PGE_TIME12 = 6,
    PGE_DATETIME = 7,
    PGE_TIME24 = 8,
    PGE_LINK = 9,
    PGE_CHECKBOX = 10,
    PGE_SLIDER = 11,
    PGE_NONE = 12,
};

// PGITEM mask bits, style flags and state bits.
inline constexpr uint32_t PGIF_TYPE = 0x001;
inline constexpr uint32_t PGIF_EDITOR = 0x002;
inline constexpr uint32_t PGIF_NAME = 0x004;
inline constexpr uint32_t PGIF_TEXT = 0x008;
inline constexpr uint32_t PGIF_DATA = 0x010;
inline constexpr uint32_t PGIF_STYLE = 0x020;
inline constexpr uint32_t PGIF_STATE = 0x040;
inline constexpr uint32_t PGIF_PARENT = 0x080;
inline constexpr uint32_t PGIF_PROPERTY = 0x100;
inline constexpr uint32_t PGRS_CHECKBOX = 1;
inline constexpr uint32_t PGRS_HEADING = 2;
inline constexpr uint32_t PGRS_LINK = 4;
inline constexpr uint32_t PGIS_VISIBLE = 1;
inline constexpr uint32_t PGIS_ENABLED = 2;
inline constexpr uint32_t PGIS_EXPANDED = 4;
inline constexpr uint32_t PGIS_SELECTED = 8;
inline constexpr uint32_t PGIS_CHECKED = 16;

struct IProperty;
struct IPropertySet;

struct PGITEM {
    int32_t version;  // at least 1
    uint32_t mask;
    uint32_t type;
    uint32_t editor;
    KoString* name;
    KoString* text;
    LPARAM data;
    uint32_t style;
    uint32_t state;
    uint32_t stateMask;
    PropertyGridRow parent;  // read only
    IProperty* property;     // read: a new reference; insert: the row is built from it
};
static_assert(sizeof(PGITEM) == 72);
static_assert(offsetof(PGITEM, name) == 16 && offsetof(PGITEM, data) == 32 && offsetof(PGITEM, parent) == 56);

// PGCELL mask bits.
inline constexpr uint32_t PGCF_VALUE = 1;
inline constexpr uint32_t PGCF_UNCONVERTED = 2;
inline constexpr uint32_t PGCF_TEXT = 4;
inline constexpr uint32_t PGCF_DATA = 8;

struct PGCELL {
    int32_t version;
    uint32_t mask;
    int32_t column;  // 1 and up
    int32_t reserved;
    Variant value;
    KoString* text;  // read only: a new reference
    LPARAM data;
};
static_assert(sizeof(PGCELL) == 48 && offsetof(PGCELL, value) == 16);

// PGCOLUMN mask bits.
inline constexpr uint32_t PGCOLF_TEXT = 0x01;
inline constexpr uint32_t PGCOLF_DATA = 0x02;
inline constexpr uint32_t PGCOLF_WIDTH = 0x04;
inline constexpr uint32_t PGCOLF_MINWIDTH = 0x08;
inline constexpr uint32_t PGCOLF_MAXWIDTH = 0x10;
inline constexpr uint32_t PGCOLF_AUTOSIZE = 0x20;  // the auto-size code, taken from the width field
inline constexpr uint32_t PGCOLF_FORMAT = 0x40;
inline constexpr uint32_t PGCOLFMT_CHECKBOX = 1;

struct PGCOLUMN {
    int32_t version;
    uint32_t mask;
    KoString* text;  // read back: at most 64 characters, a new reference
    int32_t reserved;
    int32_t width;
    LPARAM data;
    int32_t minWidth;
    int32_t maxWidth;
    uint32_t format;
    int32_t reserved2;
};
static_assert(sizeof(PGCOLUMN) == 48);

// PGFIND kinds and flags.
inline constexpr uint32_t PGFF_TEXT = 0;
inline constexpr uint32_t PGFF_NAME = 1;
inline constexpr uint32_t PGFF_DATA = 2;
inline constexpr uint32_t PGFF_PROPERTY = 3;
inline constexpr uint32_t PGFF_CALLBACK = 4;
inline constexpr uint32_t PGFF_KINDMASK = 0x0F;
inline constexpr uint32_t PGFF_INDEX = 0x10;
inline constexpr uint32_t PGFF_SUBTREE = 0x20;

struct PGFIND;
using PropertyGridFindCallback = int (*)(HWND grid, PropertyGridRow row, const PGFIND* find);
struct PGFIND {
    int32_t version;
    uint32_t flags;
    KoString* text;
    KoString* name;
    LPARAM value;  // user data, or an IProperty* for identity
    PropertyGridFindCallback callback;
};
static_assert(sizeof(PGFIND) == 40);

// PGSORT kinds and flags.
inline constexpr uint32_t PGSF_TEXT = 1;
inline constexpr uint32_t PGSF_CALLBACK = 2;
inline constexpr uint32_t PGSF_KINDMASK = 0x0F;
inline constexpr uint32_t PGSF_SUBTREE = 0x10;
inline constexpr uint32_t PGSF_DESCENDING = 0x20;

struct PGSORTINFO;
using PropertyGridSortCallback = int (*)(HWND grid, PropertyGridRow first, PropertyGridRow second,
                                         const PGSORTINFO* info);
struct PGSORTINFO {
    uint32_t kind;
    PropertyGridSortCallback callback;
    LPARAM data;
};
struct PGSORT {
    int32_t version;
    uint32_t flags;
    PropertyGridSortCallback callback;
    LPARAM data;
};
static_assert(sizeof(PGSORT) == 24);

// Search flags and the public head of a search handle: the handle is a
// number; PGM_SEARCHNEXT and PGM_SEARCHPREVIOUS write what they found into
// the PGSEARCHRESULT the caller passes in wParam (may be null).
inline constexpr WPARAM PGSS_TEXT = 1;
inline constexpr WPARAM PGSS_CELLS = 2;
inline constexpr WPARAM PGSS_IGNORECASE = 4;
inline constexpr WPARAM PGSS_WHOLE = 8;
inline constexpr WPARAM PGSS_PREFIX = 0x10;

struct PGSEARCHRESULT {
    PropertyGridRow row;
    int32_t column;  // 0 the display text, n the text of cell n
    int32_t reserved;
};
static_assert(sizeof(PGSEARCHRESULT) == 16);

// Every notification except custom draw.
struct NMPROPGRID {
    NMHDR hdr;
    PropertyGridRow row;
    int32_t column;  // 0 the name, n a value column, -1 the whole row
    LPARAM rowData;
    LPARAM cellData;
    int32_t x;
    int32_t y;
};
static_assert(sizeof(NMPROPGRID) == 64 && offsetof(NMPROPGRID, row) == 24 && offsetof(NMPROPGRID, x) == 56);

// Custom draw (PGS_CUSTOMDRAW): stages and the answers the grid reads.
inline constexpr DWORD PGCDDS_PREERASE = 0x00003;
inline constexpr DWORD PGCDDS_POSTERASE = 0x00004;
inline constexpr DWORD PGCDDS_ITEMPREPAINT = 0x10001;
inline constexpr DWORD PGCDDS_ITEMPOSTPAINT = 0x10002;
inline constexpr DWORD PGCDDS_SUBITEMPREPAINT = 0x30001;
inline constexpr DWORD PGCDDS_SUBITEMPOSTPAINT = 0x30002;
inline constexpr LRESULT PGCDRF_SKIPDEFAULT = 0x04;
inline constexpr LRESULT PGCDRF_NOTIFYPOSTPAINT = 0x10;
inline constexpr LRESULT PGCDRF_NOTIFYITEMDRAW = 0x20;
inline constexpr LRESULT PGCDRF_NOTIFYPOSTERASE = 0x40;
inline constexpr UINT PGCDIS_SELECTED = 1;
inline constexpr UINT PGCDIS_DISABLED = 4;
inline constexpr UINT PGCDIS_CHECKED = 8;
inline constexpr UINT PGCDIS_EXPANDED = 0x80;

// The grid draws into a back buffer of its own: hdc is null.
struct NMPGCUSTOMDRAW {
    NMHDR hdr;  // code NM_CUSTOMDRAW_CODE
    DWORD stage;
    void* hdc;
    RECT rect;
    DWORD_PTR item;  // the rows drawn in this paint, from 0
    UINT itemState;
    LPARAM itemData;  // the row's user data, or the cell's for the cell stages
    PropertyGridRow row;
    int32_t level;
    int32_t column;  // the cell's index from 0 in the cell stages
    void* background;  // a brush the parent may set; not used by this grid
    uint32_t textColour;  // COLORREF; the parent may change it
};
static_assert(sizeof(NMPGCUSTOMDRAW) == 112 && offsetof(NMPGCUSTOMDRAW, row) == 80);

}  // namespace Ko
