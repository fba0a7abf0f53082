// The icon list of the worklist and patient-list plug-in selection dialogs:
// 32 x 32 pictures on white; image 0 is the program's plug-in picture
// (bitmap 13025) and image i + 1 the first icon of plug-in i's file, or the
// program's picture again when the file has none (a plug-in's position in
// its manager is its image index).
#pragma once

#include <vector>

#include "platform/afx.h"

class COSPImageList;

namespace qm::capture {

class CImportExtensionObject;

inline constexpr unsigned kExtensionPicture = 13025;

// Releases what the list held, then fills it; with no list nothing happens,
// and a list that cannot be made stays empty. The plug-ins are not loaded.
void BuildImportExtensionImageList(COSPImageList* list, const std::vector<CImportExtensionObject*>& extensions);
// The same from the plug-ins' files, for kinds of plug-in of other classes.
void BuildExtensionImageList(COSPImageList* list, const CStringArray& paths);

}  // namespace qm::capture
