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
// The tab control's other messages (no texts).
constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;  // the previous tab, -1 for a bad index; no notification
constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;
constexpr UINT TCN_FIRST = 0u - 550u;
constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;  // answered nonzero: the tab stays

// List views ("SysListView32"), report view.
constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
// Labels edited in place: F2 or a click on the selected row; a changed text
// notifies LVN_ITEMCHANGED with LVIF_TEXT.
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
// Subitems show their own iImage from the small image list.
constexpr DWORD LVS_EX_SUBITEMIMAGES = 0x0002;
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;
constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x00010000;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
// A check box's state image: 1 unticked, 2 ticked; a tick the user or
// SetCheck changes notifies LVN_ITEMCHANGED with LVIF_STATE and these bits.
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT index) { return index << 12; }
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;
constexpr UINT LVCF_MINWIDTH = 0x0080;  // cxMin: the narrowest the column is ever made, by anyone
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;  // iImage: the index in the small image list, -1 none
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
// Image lists of a list view: large icons (kept; the report view shows
// none), the rows' small pictures and the state pictures (image n - 1 of
// the state list for state image index n, 0 for none).
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;
// LVM_SETCOLUMNWIDTH: the widest cell text, or that and the heading (the
// last column then also fills what is left of the list's width).
constexpr int LVSCW_AUTOSIZE = -1;
constexpr int LVSCW_AUTOSIZE_USEHEADER = -2;

// A text read back is cut before a character that does not fit in
// cchTextMax - 1 units and terminated.
struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    char16_t* pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
    int iGroupId;
    UINT cColumns;
    UINT* puColumns;
    int* piColFmt;
    int iGroup;
};
static_assert(sizeof(LVITEMW) == 88);
struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    char16_t* pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
    int cxMin;
    int cxDefault;
    int cxIdeal;
};
static_assert(sizeof(LVCOLUMNW) == 56);

constexpr UINT LVM_FIRST = 0x1000;
constexpr UINT LVM_GETITEMCOUNT = LVM_FIRST + 4;
constexpr UINT LVM_DELETEITEM = LVM_FIRST + 8;
constexpr UINT LVM_DELETEALLITEMS = LVM_FIRST + 9;
constexpr UINT LVM_GETNEXTITEM = LVM_FIRST + 12;  // wParam start (-1: from the top), lParam LVNI_ flags
constexpr UINT LVM_ENSUREVISIBLE = LVM_FIRST + 19;
constexpr UINT LVM_DELETECOLUMN = LVM_FIRST + 28;
constexpr UINT LVM_GETCOLUMNWIDTH = LVM_FIRST + 29;
constexpr UINT LVM_SETCOLUMNWIDTH = LVM_FIRST + 30;  // wParam column, lParam width or LVSCW_
constexpr UINT LVM_SETITEMSTATE = LVM_FIRST + 43;    // wParam row (-1: every row), LVITEMW state and mask
constexpr UINT LVM_GETITEMSTATE = LVM_FIRST + 44;    // wParam row, lParam mask
constexpr UINT LVM_GETSELECTEDCOUNT = LVM_FIRST + 50;
constexpr UINT LVM_SETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 54;  // wParam mask (0: all), lParam style; the old
constexpr UINT LVM_GETEXTENDEDLISTVIEWSTYLE = LVM_FIRST + 55;
constexpr UINT LVM_GETITEMW = LVM_FIRST + 75;      // LVITEMW; TRUE when the row (and column) exist
constexpr UINT LVM_SETITEMW = LVM_FIRST + 76;
constexpr UINT LVM_INSERTITEMW = LVM_FIRST + 77;   // LVITEMW (iSubItem 0); the new row's index or -1
constexpr UINT LVM_INSERTCOLUMNW = LVM_FIRST + 97;  // wParam index, LVCOLUMNW; the new column's index or -1
constexpr UINT LVM_GETITEMTEXTW = LVM_FIRST + 115;  // wParam row, LVITEMW; the units copied
constexpr UINT LVM_SETITEMTEXTW = LVM_FIRST + 116;  // wParam row, LVITEMW iSubItem and pszText

constexpr UINT LVN_FIRST = 0u - 100u;
constexpr UINT LVN_ITEMCHANGED = LVN_FIRST - 1;
constexpr UINT LVN_COLUMNCLICK = LVN_FIRST - 8;
// A row pressed with the left button and moved by the drag distance:
// NMLISTVIEW with the row and the press point (list client coordinates).
constexpr UINT LVN_BEGINDRAG = LVN_FIRST - 9;
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
using LPNMLISTVIEW = NMLISTVIEW*;
// NM_CLICK, NM_DBLCLK, NM_RCLICK of a list view: the row (-1 below the
// rows) and the point in the list's client coordinates.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};

// Edits and combo boxes. The combo box's messages take UTF-8 texts, as its
// CB_ADDSTRING does.
constexpr UINT EM_SETREADONLY = 0x00CF;  // wParam nonzero: read-only; TRUE
// wParam the row after which to search (-1: all), lParam the text; the
// first row equal to it, case ignored, searching round; CB_ERR when none is.
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

// Extended combo boxes ("ComboBoxEx32"): wParam 0, lParam a COMBOBOXEXITEMW
// (iItem the index, -1 appends); the new item's index, -1 on failure.
constexpr UINT CBEM_INSERTITEMW = WM_USER + 11;
constexpr UINT CBEIF_TEXT = 0x0001;
constexpr UINT CBEIF_LPARAM = 0x0020;

struct COMBOBOXEXITEMW {
    UINT mask;  // CBEIF_TEXT: pszText is read; CBEIF_LPARAM: lParam is the item's data
    INT_PTR iItem;
    char16_t* pszText;
    int cchTextMax;
    int iImage;
    int iSelectedImage;
    int iOverlay;
    int iIndent;
    LPARAM lParam;
};
static_assert(sizeof(COMBOBOXEXITEMW) == 56);

// Link controls ("SysLink"): wParam the maximum width in pixels (0 or less,
// or INT_MAX: none), lParam a SIZE that receives the shown text's size
// wrapped at that width; the height is the answer.
constexpr UINT LM_GETIDEALSIZE = WM_USER + 0x301;

// A link's activation (NM_CLICK by the mouse, NM_RETURN by Enter while the
// control has the focus), sent to the parent with this record: the link's
// index among the markup's links, its id and href attributes.
constexpr int MAX_LINKID_TEXT = 48;
constexpr int L_MAX_URL_LENGTH = 2084;
constexpr UINT LIF_ITEMINDEX = 0x1;
constexpr UINT LIF_STATE = 0x2;
constexpr UINT LIF_ITEMID = 0x4;
constexpr UINT LIF_URL = 0x8;
struct LITEM {
    UINT mask;
    int iLink;
    UINT state;
    UINT stateMask;
    char16_t szID[MAX_LINKID_TEXT];
    char16_t szUrl[L_MAX_URL_LENGTH];
};
struct NMLINK {
    NMHDR hdr;
    LITEM item;
};
static_assert(sizeof(LITEM) == 16 + 2 * (MAX_LINKID_TEXT + L_MAX_URL_LENGTH));
