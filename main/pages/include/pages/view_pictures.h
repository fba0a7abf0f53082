// What the retrieved-images page shows for an object that is not simply its
// frames: a CT volume it keeps whole gets the volume picture (256 x 256, 8
// bits), an encapsulated PDF or STL document the document picture (128 x 128,
// 8 bits; this system has no per-extension icons to draw instead).
#pragma once

#include "platform/afx.h"

class CKoDicomImageWrapper;
class COIPImage;

namespace qm::pages {

enum PictureKind {
    PictureVolume,    // a volume image while CT extraction is prevented
    PictureDocument,  // encapsulated STL or PDF
    PictureImage,     // its frames
};

PictureKind GetPictureKind(const CKoDicomImageWrapper* wrapper);
// The document's file name: its title when that ends in the kind's
// extension, else "PDFDocument.PDF" or "STLImage.STL".
CString GetDocumentFileName(const CKoDicomImageWrapper* wrapper);
// New pictures, the caller's.
COIPImage* MakeVolumePicture();
COIPImage* MakeDocumentPicture();

}  // namespace qm::pages
