// The export commands: each shows the export options dialog and then drives
// the export engine. A failed image is reported in a warning (one image) or
// in a question whether to go on (a list); an export of a list skips the
// image kinds the settings do not allow and says so when nothing was
// written.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class COIPImage;
class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;
class COPPPrintImageLayout;

namespace qm::import_export {

class CExportRunNames;

BOOL ExportImage(const COIPImage* image, CKoDicomImageWrapper* wrapper, RECT selection);
BOOL ExportImages(CKoDicomImageWrapperList* list);
// The list's images placed in a print layout (the save as one image dialog)
// and the filled layout drawn 2024 pixels on its longer side inside a
// 10-pixel white border, then exported as one image. TRUE when the picture
// was drawn, whatever its export answered.
BOOL ExportImagesAsSingleImage(CKoDicomImageWrapperList* list, BOOL framesChosen);
// The picture of a filled layout as that export draws it: 8-bit grey when
// every placed picture is grey, else 24-bit. Null for an empty layout.
COIPImage* RenderLayoutAsSingleImage(COPPPrintImageLayout& layout);
// FALSE only when the operator chose to stop after a failure.
BOOL ExportImageWrapper(CKoDicomImageWrapper* wrapper, CExportRunNames* run);

// The kind bit of ExportAllowedImageKinds an image of the list needs: 2
// ghosted, 4 retaken, 8 a source that another image of the list refers to,
// else 1.
uint32_t GetExportImageKind(const CKoDicomImageWrapper* wrapper, const CKoDicomImageWrapperList& list);

// The picture a layout of width x height is drawn into when several images
// are saved as one: scaled to fit 2024 pixels, with a 10-pixel border all
// round; 8-bit grey when any image is monochrome, else 24-bit. Null for an
// empty layout.
COIPImage* CreateSingleImageCanvas(uint32_t layoutWidth, uint32_t layoutHeight, BOOL anyMonochrome, RECT* drawnArea);

}  // namespace qm::import_export
