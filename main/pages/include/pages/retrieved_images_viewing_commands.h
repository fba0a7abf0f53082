// The retrieved-images page's commands that open the viewing windows: the
// compare of the selected images, the image desktop with the entries that
// feed it, and the image bar. The page runs them from its command list and
// lets them set their entries' states after every selection change.
#pragma once

#include "platform/afx.h"

class CPageViewImages;

namespace qm::pages {

// TRUE when the id is one of these commands (run then).
BOOL RunViewingCommand(CPageViewImages& page, UINT id);
// "Compare Selected Images" only with 2, 3 or 4 images selected.
void UpdateViewingCommandStates(CPageViewImages& page);

// The compare of the selected images: nothing unless 2 to 4 are selected.
void CompareSelectedImages(CPageViewImages& page);
// The bitewing series of the open images compared, with their panoramic
// images as series of their own when asked.
void CompareBitewingSeries(CPageViewImages& page, BOOL includePanoramic);
// The images of the first selected image's teeth over time.
void CompareHistory(CPageViewImages& page);

// The image desktop's add commands: the selected images, every image (asked
// first from 11 images on), the images of a layout's series in study and
// series order. A layout key is a Series Instance UID, or the Study Instance
// UID of a study layout, which stands for each series of the study.
void AddSelectedToImageDesktop(CPageViewImages& page);
void AddAllToImageDesktop(CPageViewImages& page);
void AddSeriesToImageDesktop(CPageViewImages& page, const CString& layoutKey);

}  // namespace qm::pages
