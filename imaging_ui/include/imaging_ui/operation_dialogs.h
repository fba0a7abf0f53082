// The eleven image operations with a live preview. Each opens the image
// operation dialog over the parent with its parameter dialog and returns the
// whole-image result (owned by the caller) or null. Without take ownership
// the caller keeps its image untouched; with it the image is deleted in
// every case. The bitmap ids (0: text buttons) and transparent colours dress
// OK and Cancel.
#pragma once

#include "platform/afx.h"

class CWnd;
class COIPImage;

COIPImage* OIPRunSharpenDialog(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap, int okTransparent,
                               int cancelBitmap, int cancelTransparent);
COIPImage* OIPRunSmoothDialog(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap, int okTransparent,
                              int cancelBitmap, int cancelTransparent);
COIPImage* OIPRunLaplaceDialog(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap, int okTransparent,
                               int cancelBitmap, int cancelTransparent);
COIPImage* OIPRunMedianDialog(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap, int okTransparent,
                              int cancelBitmap, int cancelTransparent);
COIPImage* OIPRunDespeckleDialog(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap, int okTransparent,
                                 int cancelBitmap, int cancelTransparent);
COIPImage* OIPRunBrightnessContrastDialog(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap,
                                          int okTransparent, int cancelBitmap, int cancelTransparent);
COIPImage* OIPRunGammaDialog(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap, int okTransparent,
                             int cancelBitmap, int cancelTransparent);
// Refuses an image without a grey palette: OSPLastError reads "Level
// Adjustment can only be performed on grayscale images." and nothing shows.
COIPImage* OIPRunLevelAdjustmentDialog(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap,
                                       int okTransparent, int cancelBitmap, int cancelTransparent);
COIPImage* OIPRunGaussianBlurDialog(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap,
                                    int okTransparent, int cancelBitmap, int cancelTransparent);
COIPImage* OIPRunUnsharpMaskDialog(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap,
                                   int okTransparent, int cancelBitmap, int cancelTransparent);
// Shows the histogram; always null. The suffix (or null) follows the title.
COIPImage* OIPRunHistogramDialog(CWnd* parent, COIPImage* image, BYTE takeOwnership, int okBitmap, int okTransparent,
                                 int cancelBitmap, int cancelTransparent, const char* titleSuffix);
