// CHeaderCtrl ("SysHeader32"): a row of column captions over QHeaderView.
// Items have a text, a width, a format (HDF_CHECKBOX shows a check box,
// HDF_CHECKED checks it) and item data; they are reached by the HDM_ W
// messages of platform/header_control_messages.h. Dragging a divider sends
// HDN_BEGINTRACKW, then HDN_ITEMCHANGINGW for each new width (a parent
// answering TRUE keeps the old one); a press on an item's check box sends
// HDN_ITEMSTATEICONCLICK.
#pragma once

#include "platform/header_control_messages.h"
#include "platform/ui/wnd.h"

class CHeaderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
