// Header controls ("SysHeader32"): the messages, records and notifications
// other binaries (KoLib's property grid) use with the UI layer's header, in
// their UTF-16 ("W") forms. LP64 layouts. No Qt here.
#pragma once

#include "platform/win_messages.h"

constexpr DWORD HDS_BUTTONS = 0x0002;
constexpr DWORD HDS_FULLDRAG = 0x0080;
constexpr DWORD HDS_CHECKBOXES = 0x0400;

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;   // wParam the index: TRUE when deleted
constexpr UINT HDM_LAYOUT = HDM_FIRST + 5;       // lParam HDLAYOUT: the header's place at the top of prc
constexpr UINT HDM_INSERTITEMW = HDM_FIRST + 10; // wParam the index (past the end appends): the new index, -1
constexpr UINT HDM_GETITEMW = HDM_FIRST + 11;    // wParam the index, lParam HDITEMW: TRUE when read
constexpr UINT HDM_SETITEMW = HDM_FIRST + 12;    // wParam the index, lParam HDITEMW: TRUE when set

constexpr UINT HDI_WIDTH = 0x0001;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_LPARAM = 0x0008;
constexpr int HDF_CHECKBOX = 0x0040;
constexpr int HDF_CHECKED = 0x0080;

struct HDITEMW {
    UINT mask;
    int cxy;  // the width
    char16_t* pszText;
    void* hbm;
    int cchTextMax;  // HDM_GETITEMW: the buffer's size in characters
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
    UINT type;
    void* pvFilter;
    UINT state;
};
static_assert(sizeof(HDITEMW) == 72);

struct WINDOWPOS {
    HWND hwnd;
    HWND hwndInsertAfter;
    int x;
    int y;
    int cx;
    int cy;
    UINT flags;
};
static_assert(sizeof(WINDOWPOS) == 40);

struct HDLAYOUT {
    RECT* prc;         // the area: its top moves down by the header's height
    WINDOWPOS* pwpos;  // receives the header's place
};

// Notifications, WM_NOTIFY with an NMHEADERW.
constexpr UINT HDN_FIRST = 0U - 300U;
constexpr UINT HDN_ITEMSTATEICONCLICK = HDN_FIRST - 16;  // the item's check box was clicked
constexpr UINT HDN_ITEMCHANGINGW = HDN_FIRST - 20;       // a width is about to change; TRUE refuses it
constexpr UINT HDN_BEGINTRACKW = HDN_FIRST - 26;         // the user starts dragging a divider

struct NMHEADERW {
    NMHDR hdr;
    int iItem;
    int iButton;
    HDITEMW* pitem;
};
static_assert(sizeof(NMHEADERW) == 40);
