// The copies the "with labels" commands hand on (clipboard, print, export):
// the shown image copied, every label of the manager burnt into the copy
// as RenderIntoImage draws them, the shown image and the labels untouched.
#pragma once

#include <memory>

#include "platform/afx.h"

class COIPImage;
class CLabelManager;

namespace qm::annotations {

// A 24-bit copy (to24Bit) or an exact copy of the image, with the labels
// drawn into it when a manager is given; null when no copy can be made.
std::unique_ptr<COIPImage> MakeLabelledCopy(const COIPImage* image, CLabelManager* labels, BOOL to24Bit);

}  // namespace qm::annotations
