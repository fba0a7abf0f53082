// The replaceable strings of printed and exported texts: one replacer for the
// run that knows every tag ("<PATIENTNAME>", "<TAKENDATE>" ...) and fills a
// template in place for one image, for the patients of a set of images, or
// with the general values alone. Every fill first clears all values, so
// nothing of an earlier image survives into the next text. Patient texts are
// only ever substituted, never used as formats.
#pragma once

#include "Ko/DicomDataset.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "platform/afx.h"
#include "printing_interface/print_images_dlg.h"
#include "utility/string_replacer.h"

// The run's one replacer (empty until RegisterReplaceableStrings).
COSPStringReplacer& OPPReplaceableStrings();
// Registers the 41 tags in their order with empty values; InstallPrinting
// calls it at start-up. Calling it again starts the list afresh.
void RegisterReplaceableStrings();

// Nothing when the template is missing or the handle holds no dataset.
void ReplaceStringsForImage(CString* text, const Ko::Dicom::Dataset& dataset, const char* emptyText);
// Nothing when either is missing.
void ReplaceStringsForPatient(CString* text, const CKoDicomImageWrapperList* list, const char* emptyText);
void ReplaceGeneralStrings(CString* text);

// The template filling of print_images_dlg.h (GetReplacedStringForImage):
// a copy of the template through ReplaceStringsForImage. InstallPrinting
// installs one.
class COPPImageTemplateFilling final : public IImageTemplateFilling {
public:
    CString GetReplacedStringForImage(const char* text, const Ko::Dicom::Dataset& dataset,
                                      const char* emptyText) override;
};
