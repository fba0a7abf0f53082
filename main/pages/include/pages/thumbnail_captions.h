// The retrieved-images page's texts of one image: the caption under its
// thumbnail and in its tile, and its tool-tip.
#pragma once

#include "platform/afx.h"

class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;
struct tagOSPTeethSelection;

// Lines joined with "\n": with the patient lines when asked, the series
// position of a continuous series, the anatomy, "Taken: %s", "Ghosted" or
// "Retaken", "Derived Image". teeth receives the image's tooth record and
// normal whether it is neither ghosted nor retaken.
CString FormatThumbnailCaption(CKoDicomImageWrapper* wrapper, BOOL withPatient, tagOSPTeethSelection* teeth,
                               BOOL* normal);
// FALSE without a list or an image.
BOOL FormatImageToolTip(const CKoDicomImageWrapperList* list, CKoDicomImageWrapper* wrapper, CString& text);
// More than one patient, empty values ignored.
BOOL ListHoldsSeveralPatients(const CKoDicomImageWrapperList* list);
