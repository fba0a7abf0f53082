// Where the pages reach the reorganise layout images dialog: the capture
// dialogs library installs it at start-up (it needs the image selection
// dialog, which lies above the pages). With nothing installed the images
// cannot be reorganised: the run changes nothing and reports no image.
#pragma once

#include <functional>

#include "platform/afx.h"
#include "platform/collections.h"
#include "platform/win_messages.h"

class CKoDicomImageWrapper;
class CWnd;

namespace qm::capture {

// Lays the images (borrowed, the open study's) out by a progression and lets
// the operator correct them; `changed` receives each image changed in the
// run once, in the order of its first change. The result is the modal run's:
// a negative value when the window could not be shown.
using ReorganizeLayoutImages = std::function<INT_PTR(CWnd* parent, const CArray<CKoDicomImageWrapper*>& images,
                                                     CArray<CKoDicomImageWrapper*>& changed)>;

void InstallReorganizeLayoutImages(ReorganizeLayoutImages dialog);
BOOL IsReorganizeLayoutImagesInstalled();

// IDCANCEL with nothing changed when no dialog is installed.
INT_PTR RunReorganizeLayoutImages(CWnd* parent, const CArray<CKoDicomImageWrapper*>& images,
                                  CArray<CKoDicomImageWrapper*>& changed);

}  // namespace qm::capture
