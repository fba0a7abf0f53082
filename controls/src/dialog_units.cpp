/*
 * Converts a position and size in dialog units to a pixel rectangle through the dialog's
 * MapDialogRect.
 */
#include "controls/dialog_units.h"

namespace qm::controls {

CRect DialogUnits(const CDialog& dialog, int left, int top, int width, int height)
{
    CRect rect(left, top, left + width, top + height);
    dialog.MapDialogRect(rect);
    return rect;
}

}  // namespace qm::controls
