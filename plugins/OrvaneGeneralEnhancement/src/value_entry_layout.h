// The layout both value editors share (352 x 64 dialog units): the editor
// over a hidden group box, OK and Cancel below it.
#pragma once

#include "controls/dialog_base.h"
#include "platform/ui/button.h"

namespace orvane_general_enhancement {

inline void CreateValueEntryLayout(COCTRLPDialog* dialog, CButton& place, UINT placeId, CButton& ok, CButton& cancel)
{
    auto units = [dialog](int x, int y, int w, int h) {
        CRect r(x, y, x + w, y + h);
        dialog->MapDialogRect(r);
        return r;
    };
    const CRect client = units(0, 0, 352, 64);
    dialog->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    place.Create("", WS_CHILD | BS_GROUPBOX, units(5, 5, 342, 32), dialog, placeId);
    ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, units(242, 43, 50, 14), dialog, IDOK);
    cancel.Create("Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(297, 43, 50, 14), dialog, IDCANCEL);
}

}  // namespace orvane_general_enhancement
