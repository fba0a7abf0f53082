// Owner-drawn controls: a BS_OWNERDRAW button paints nothing itself; each
// paint sends WM_DRAWITEM with a DRAWITEMSTRUCT to its parent, whose default
// handling hands the record back to the control's DrawItem (message
// reflection, OnChildNotify), where the control draws its face.
#pragma once

#include "platform/ui/gdi_types.h"
#include "platform/ui/win_messages.h"

constexpr UINT WM_DRAWITEM = 0x002B;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    ULONG_PTR itemData;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
constexpr UINT ODS_HOTLIGHT = 0x0040;
