// The print request for one image on a DICOM printer: one film session
// holding one film box holding one image box with the rendered image, every
// setting of the printer definition an attribute of one of those levels or
// left out. DicomPrint (service_runners.h) sends it.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class CKoDicomPrintServerEntry;
class CKoDicomLogging;

// Print term categories of PrintTextToTerm (the high half of a term code).
enum PrintTermCategory : int {
    kPrintPriority = 1,
    kPrintMedium = 2,
    kPrintDestination = 3,
    kPrintDisplayFormat = 4,
    kPrintOrientation = 5,
    kPrintFilmSize = 6,
    kPrintMagnification = 7,
    kPrintResolution = 8,
    kPrintPolarity = 9,
    kPrintDecimateCrop = 10,
    kPrintDensity = 11,
};

inline constexpr const char* kFilmSessionLabel = "Orvane DICOM Print";

// The DICOM term of a code; "" for a code outside the table.
CString PrintTermToText(uint32_t code);
// The code of a setting's text (compared in upper case); unknown texts give
// the category's default, an unknown category 0.
uint32_t PrintTextToTerm(const char* text, int category);

// Always a dataset: a null printer or image gives one holding only the empty
// Referenced Film Box Sequence; an image that cannot be read leaves the image
// box without an image item. The log may be null.
Ko::Dicom::Dataset DicomPrintImages(const CKoDicomPrintServerEntry* printer, const Ko::Dicom::Dataset& image,
                                    CKoDicomLogging* log);

// The two blocks of patient text a printer definition draws onto the image
// (information amounts 0, 1, 2); FALSE for any other amount.
BOOL BuildPatientTextBlocks(const Ko::Dicom::Dataset& image, uint32_t informationAmount, CString& first,
                            CString& second);
// A one-channel 8- or 16-bit image whose window centre (or else width)
// exceeds the range of its stored bits.
BOOL NeedsGrayscaleRendering(const Ko::Dicom::Dataset& image);
