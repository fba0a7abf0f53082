// Placing controls in dialog units: the one conversion every dialog and
// page of the program uses, so that a page's layout follows the dialog font
// the same way everywhere.
#pragma once

#include "platform/afx.h"
#include "platform/ui/dialog.h"

namespace qm::controls {

// A rectangle given in dialog units (x, y, width, height), in pixels.
CRect DialogUnits(const CDialog& dialog, int left, int top, int width, int height);

// DialogUnits bound to one dialog, for code that places many controls:
// `const CDialogUnits units(*this);` then `units(x, y, cx, cy)`. Holds a
// reference: it lives no longer than the dialog.
class CDialogUnits {
public:
    explicit CDialogUnits(const CDialog& dialog) : m_dialog(dialog) {}
    CRect operator()(int left, int top, int width, int height) const
    {
        return DialogUnits(m_dialog, left, top, width, height);
    }

private:
    const CDialog& m_dialog;
};

}  // namespace qm::controls
