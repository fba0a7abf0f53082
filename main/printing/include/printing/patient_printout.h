// The patient printout: fills the printing library's pages (single image,
// multiple images, contact sheet) with the titles, header and footer texts,
// fonts, indents and rows of patient, study and image information that the
// print preferences choose, attaches the patient bar code, and prints. The
// pages do the drawing, pagination and page tags; this decides what is
// printed. Patient texts are only substituted, never used as formats.
//
// User-interface thread only.
#pragma once

#include <cstdint>

#include "Ko/DicomDataset.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/patient_study_summaries.h"
#include "platform/afx.h"
#include "platform/ui/dc.h"

class COIPImage;
class COPPPrintImage;
class COPPPrintMultipleImages;
class COPPPrintContactSheet;
class COPPPrintPageFrame;
class COPPPrintImageLayout;

// The printed-information flags (the "Printed Information" preference).
enum : uint64_t {
    OPP_PRINT_PATIENT_NAME = 0x1,
    OPP_PRINT_PATIENT_ID = 0x2,
    OPP_PRINT_PATIENT_GENDER = 0x4,
    OPP_PRINT_PATIENT_DOB_AGE = 0x8,
    OPP_PRINT_PATIENT_OTHER_IDS = 0x10,
    OPP_PRINT_STUDY_DATE = 0x20,
    OPP_PRINT_MODALITY = 0x40,
    OPP_PRINT_ACCESSION = 0x80,
    OPP_PRINT_STUDY_ID = 0x100,
    OPP_PRINT_STUDY_DESCRIPTION = 0x200,
    OPP_PRINT_ACQUISITION_DATE = 0x400,
    OPP_PRINT_BODY_PART = 0x800,
    OPP_PRINT_TEETH = 0x1000,
    OPP_PRINT_IMAGE_TYPE = 0x2000,
    OPP_PRINT_INSTANCE_NUMBER = 0x4000,
    OPP_PRINT_IMAGE_COMMENTS = 0x8000,
    OPP_PRINT_REFERRING_DOCTOR = 0x10000,
    OPP_PRINT_STUDY_UID = 0x20000,
    OPP_PRINT_SERIES_UID = 0x40000,
    OPP_PRINT_SOP_UID = 0x80000,
    OPP_PRINT_SERVER = 0x100000,
    OPP_PRINT_SPECIES = 0x800000,
    OPP_PRINT_BREED = 0x1000000,
    OPP_PRINT_REVISIONS = 0x2000000,
};

enum class OPPBarcodeStyle { TwoD, OneDVertical, OneDHorizontal };

// What the print preferences say, by their captions.
struct COPPPrintoutSettings {
    BOOL maskPatientIds = FALSE;           // "Mask patient ID numbers"
    BOOL separateInformationPage = FALSE;  // "Print image information on a separate page"
    BOOL fitTextFont = TRUE;               // "Adjust text font size to fit on page"
    BOOL centerMarks = FALSE;              // "Print page center marks"
    BOOL printBarcodes = FALSE;            // "Print barcodes"
    OPPBarcodeStyle barcodeStyle = OPPBarcodeStyle::TwoD;
    double leftRightIndent = 0;  // inches
    double topIndent = 0;
    double bottomIndent = 0;
    uint32_t minimumCoverage = 50;  // "Minimum Image Page Coverage Percentage:"
    BOOL realSize = FALSE;          // "Image Print Size:" "Real size"
    BOOL printImageLabels = FALSE;  // "Print images labels"
    uint64_t information = 0x40F;   // "Printed Information"
    CString headerLeft;
    CString headerRight;
    CString singleFooter[3];    // left, middle, right
    CString multipleFooter[3];
    CString contactFooter[3];
    CString layoutFooter[3];
    LOGFONT headerFont{};
    LOGFONT footerFont{};
    CString signature;  // the last chosen signature text
};

// The settings the printout uses; the print dialogs refresh them from the
// configuration (OPPPrintoutSettingsFromConfiguration) before they print.
// "Print images labels" is the print dialogs' own check box: it keeps its
// default until they set it.
COPPPrintoutSettings& OPPPrintoutSettings();
COPPPrintoutSettings OPPPrintoutSettingsFromConfiguration();

// The one printout patient record, refilled at the start of every page set-up.
CKoDicomInfoPatient& OPPPrintoutPatient();

// A header or footer text: the general replaceable strings, <SIGNATURE> and
// <LAYOUTNAME>; with real size, <IMAGEMAG> is followed by whether the image
// was calibrated. The pages' own tags stay for the pages.
CString ExpandPrintTags(const char* text, BOOL calibrated, const char* layoutName);
// The printout patient record's name, else its (masked) ID, other names,
// (masked) other IDs, else "Patient Image Printout".
CString GetPrintoutPatientTitle();

// FALSE without an image record (nothing is printed then) or when the page
// fails; the page's reason is left in OSPLastError.
BOOL PrintSingleImagePage(COPPPrintImage* page, CDC* dc, const Ko::Dicom::Dataset* record, COIPImage* image,
                          const char* message, uint32_t alignment);
// The frame of the list on its own page (with "Print images labels" its
// labels drawn into a copy); FALSE when the frame or its image is missing.
BOOL PrintFramePage(COPPPrintImage* page, CDC* dc, const CKoDicomImageWrapperList* list, uint64_t frameKey,
                    const char* message, uint32_t alignment);
// One page whose image area shows the filled layout (its tiles with content);
// FALSE without a layout or with a missing or empty list.
BOOL PrintLayoutPage(COPPPrintImageLayout* layout, CDC* dc, const CKoDicomImageWrapperList* list,
                     const char* message);
// FALSE without a page or with a missing or empty list.
BOOL SetUpMultipleImagePage(COPPPrintMultipleImages* page, CDC* dc, const CKoDicomImageWrapperList* list,
                            const char* message);
// FALSE when the page or the list is missing or the frame has no image.
BOOL AddMultipleImageEntry(COPPPrintMultipleImages* page, const CKoDicomImageWrapperList* list, uint64_t frameKey);
BOOL SetUpContactSheetPage(COPPPrintContactSheet* page, CDC* dc, const CKoDicomImageWrapperList* list,
                           const char* message);
BOOL AddContactSheetEntry(COPPPrintContactSheet* page, const CKoDicomImageWrapperList* list, uint64_t frameKey);
// The page callback drawing the printout patient's bar code at the right
// edge below the top indent ("Print barcodes" off: nothing).
void DrawPatientBarcode(COPPPrintPageFrame* page, CDC* dc, uint32_t value);
// What the bar codes carry (the patient ID unmasked).
CString GetPatientBarcodeText(const CKoDicomInfoPatient& patient, BOOL twoD);
