// The image information box: a multiple-window control with one pane per
// category of information about the image shown (Image, Series, Study,
// Patient, Misc as name and value lists, and optionally the calibration, the
// study's images and its series), and the makers of those panes.
#pragma once

#include "platform/afx.h"

class CWnd;
class CListCtrl;
class COCTRLPInformationBox;
class COCTRLPMultipleWindowControl;
class COCTRLPMultipleWindowThumbnailControl;
class COIPThumbnailCtrl;

// The keys of the fixed panes; the optional ones follow from 6 in the order
// calibration, images, series.
constexpr int OCTRLP_INFO_IMAGE = 1;
constexpr int OCTRLP_INFO_SERIES = 2;
constexpr int OCTRLP_INFO_STUDY = 3;
constexpr int OCTRLP_INFO_PATIENT = 4;
constexpr int OCTRLP_INFO_MISC = 5;

// Fills the control once (a control that already has entries is left as it
// is); the panes belong to the control. The series pane is active when
// there is one, else the images pane, else the patient pane.
void BuildImageInformationBox(COCTRLPMultipleWindowControl* control, BOOL withCalibration, BOOL withImages,
                              BOOL withSeries);

// Each returns a new hidden child of the parent, the caller's to own, or
// null when the window cannot be made.
// A report list with the columns "Name" and "Value" (translated).
CListCtrl* CreateInformationListControl(CWnd* parent);
COCTRLPInformationBox* CreateCalibrationBox(CWnd* parent);
COIPThumbnailCtrl* CreateImagesThumbnailStrip(CWnd* parent);
COCTRLPMultipleWindowThumbnailControl* CreateSeriesWindowStrip(CWnd* parent);
