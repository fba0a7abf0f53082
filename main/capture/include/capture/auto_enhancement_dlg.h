// Where the pages choose an automatic enhancement: the capture layer installs
// its dialog at start-up. With nothing installed no enhancement can be
// chosen, and the pages leave their "Automatic Enhancements" entry out.
#pragma once

#include <functional>

#include "platform/afx.h"

class COIPImage;

namespace qm::capture {

// A new image (the caller's) enhanced as the user chose, with the
// enhancement's name in `name`; null when nothing was chosen.
using AutoEnhancementDialog = std::function<COIPImage*(const COIPImage* image, CString& name)>;

void InstallAutoEnhancementDialog(AutoEnhancementDialog dialog);
BOOL IsAutoEnhancementDialogInstalled();

// Null without an image or an installed dialog.
COIPImage* RunAutoEnhancementDialog(const COIPImage* image, CString& name);

}  // namespace qm::capture
