// The viewing pages' hand-overs to the storage and transfer plug-ins
// ("Burn/Export/Send Study", 32900 to 32928) and to the other applications
// ("Launch Application", 250 to 274): both groups close the "Image
// Operations" sub-list before the document templates. The retrieved-images
// page hands the open image list (its selected images) to a plug-in and the
// first selected image to an application; the single-image page hands its
// current image to either. Each needs the "Export/Copy Images" permission,
// the full images first and records its audit event.
#pragma once

#include "platform/afx.h"

class COCTRLPGraphicButtonListCtrl;
class CKoDicomImageWrapper;
class CPageViewImages;

namespace qm::pages {

inline constexpr UINT kFirstExtensionCommand = 32900;
inline constexpr UINT kLastExtensionCommand = 32928;
inline constexpr UINT kFirstApplicationCommand = 250;
inline constexpr UINT kLastApplicationCommand = 274;

// The plug-ins rescanned, then their group and the enabled applications' group.
void AddHandOverGroups(COCTRLPGraphicButtonListCtrl* operations);

// TRUE when the id is a plug-in or application entry (then handled; an
// entry not found in the operations sub-list does nothing).
// The retrieved-images page: a plug-in gets the open image list, whose
// selected images (all when none is) it writes; an application the first
// selected image.
BOOL RunImagesPageHandOver(CPageViewImages& page, UINT id);
// The single-image page: the current wrapper to either.
BOOL RunSingleImageHandOver(UINT id, COCTRLPGraphicButtonListCtrl* operations, CKoDicomImageWrapper* wrapper);

}  // namespace qm::pages
