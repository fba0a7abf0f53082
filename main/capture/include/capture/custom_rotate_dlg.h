// Where the pages reach the custom rotation dialog: the capture layer
// installs its dialog at start-up. With nothing installed no angle can be
// chosen, and the pages leave their "Custom Rotate" entry out.
#pragma once

#include <functional>

#include "platform/afx.h"

class COIPImage;
class CWnd;

namespace qm::capture {

// The arguments of OIPRotateCustom the user chose; the defaults are the
// dialog's own.
struct CustomRotation {
    double angle = 0.0;
    BOOL clockwise = TRUE;
    BOOL maintainImage = TRUE;
    BOOL antiAlias = TRUE;
};

// Shows the dialog over the image with `rotation` as its first values;
// TRUE after OK with the chosen values in `rotation`.
using CustomRotateDialog = std::function<BOOL(CWnd* parent, const COIPImage* image, CustomRotation& rotation)>;

void InstallCustomRotateDialog(CustomRotateDialog dialog);
BOOL IsCustomRotateDialogInstalled();

// The image turned as the user chose, with exactly the arguments of the
// dialog's preview; null after Cancel, without an installed dialog or when
// the rotation fails. `chosen`, when given, receives the values.
COIPImage* RunCustomRotateDialog(CWnd* parent, const COIPImage* image, CustomRotation* chosen = nullptr);

}  // namespace qm::capture
