// The viewing pages' handling of their "Document Template" sub-list: the
// labels switch and the template entries, which spawn a word-processor
// document with the page's images (the open list on the images page, the
// shown image on the single-image page).
#pragma once

#include "platform/afx.h"

class COCTRLPGraphicButtonListCtrl;
class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;

namespace qm::pages {

// The switch's background while labels are included.
inline constexpr COLORREF kIncludeLabelsOnColour = RGB(255, 255, 160);

// The group at the end of the list (after a separator) when templates exist.
void AddDocumentTemplateGroup(COCTRLPGraphicButtonListCtrl* list);

// TRUE when the id is the switch or a template entry (then handled): the
// switch flips the program-wide choice and re-captions itself; an entry
// needs the export permission, fetches the full images, records the audit
// event and spawns the document with the wrapper when one is given, else
// with the list; a failure is shown. imagesReplaced tells whether a stamp
// gave way to its full image.
BOOL RunDocumentTemplateCommand(UINT id, COCTRLPGraphicButtonListCtrl& commands, CKoDicomImageWrapperList* list,
                                CKoDicomImageWrapper* wrapper, BOOL* imagesReplaced = nullptr);

}  // namespace qm::pages
