// The texts with which the pages say what an image, a series, a study, a
// patient or a selection is: captions, one-line and multi-line summaries,
// the information boxes at the top of the pages, the calibration note and the
// name/value lists of the tabbed image information window. Every function
// reads the dataset (never changes it) and writes into what it is given;
// patient IDs always go through the program's identifier masker.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class CKoDicomImageWrapperList;
class CListCtrl;
class COCTRLPInformationBox;
class COCTRLPMultipleWindowControl;
struct tagOSPTeethSelection;

// "Teeth: %s", else "Body Part: %s", else "Modality: %s", else empty; the
// image's tooth record goes to teeth when given.
CString FormatImageAnatomyCaption(const Ko::Dicom::Dataset& dataset, tagOSPTeethSelection* teeth = nullptr);
// "%Y/%m/%d" of the image's date; empty without one.
CString FormatImageDate(const Ko::Dicom::Dataset& dataset);
CString FormatSeriesTimeLine(const Ko::Dicom::Dataset& dataset);
CString FormatPatientSummaryLine(const Ko::Dicom::Dataset& dataset);
CString FormatImageSummary(const Ko::Dicom::Dataset& dataset, BOOL withPatient);
CString FormatImageSummaryOrEmpty(const Ko::Dicom::Dataset& dataset, BOOL withPatient);
CString FormatSelectionPatientSummary(const CKoDicomImageWrapperList* list);
// The teeth of the image as text in the configured numbering; empty without teeth.
CString FormatImageTeethText(const Ko::Dicom::Dataset& dataset);

void ShowImageInformationBox(COCTRLPInformationBox* box, const Ko::Dicom::Dataset& dataset);
void ShowWorklistInformationBox(COCTRLPInformationBox* box, const Ko::Dicom::Dataset& dataset);
void ShowSelectionInformationBox(COCTRLPInformationBox* box, const CKoDicomImageWrapperList* list);
// spacing: the pixel spacing the image's measurements use (column x row in
// millimetres), empty when the image has none; an uncalibrated image with
// one is measured by it, not by a bare sensor DPI.
void ShowCalibrationNote(COCTRLPInformationBox* box, const char* manufacturer, const char* model, double factor,
                         BOOL byTag, const char* spacing = nullptr);
void ShowCalibrationNoteInWindows(COCTRLPMultipleWindowControl* windows, const char* manufacturer,
                                  const char* model, double factor, BOOL byTag, const char* spacing = nullptr);
// The image's pixel spacing as the calibration note shows it ("0.1 x 0.1"),
// from Imager Pixel Spacing, else Pixel Spacing; empty without one.
CString FormatMeasurementSpacing(const Ko::Dicom::Dataset& dataset);

// Each appends name/value rows (the caller made the two columns).
void FillImagePropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset);
void FillSeriesPropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset);
void FillStudyPropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset);
void FillPatientPropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset);
void FillDicomObjectPropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset);
void FillTechnicalImagePropertyList(CListCtrl* list, const Ko::Dicom::Dataset& dataset);

void ClearImageInformationWindows(COCTRLPMultipleWindowControl* windows, BOOL clearThumbnails);
void FillImageInformationWindows(COCTRLPMultipleWindowControl* windows, const Ko::Dicom::Dataset& dataset);
