// libFuzzer target for the patient printout composition: arbitrary bytes are
// read as an image dataset and composed into a single image page (every
// printed-information row, IDs masked, the separate information page) and
// into the page rows of a multiple image page and a contact sheet for a
// list holding it. The pages are given no printer, so composing is all that
// runs: no crash, no value ever used as a format, nothing printed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "fuzz_offscreen_ui.h"
#include "fuzz_scratch_file.h"
#include "printing/patient_printout.h"
#include "printing/print_contact_sheet.h"
#include "printing/print_image.h"
#include "printing/print_multiple_images.h"
#include "printing/replaceable_strings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qm::fuzz::StartOffscreenUi();
    RegisterReplaceableStrings();
    COPPPrintoutSettings& settings = OPPPrintoutSettings();
    settings.information = ~0ULL;
    settings.maskPatientIds = TRUE;
    settings.separateInformationPage = TRUE;
    settings.printBarcodes = TRUE;
    settings.realSize = TRUE;
    settings.headerLeft = "%s%n <PATIENTNAME> <IMAGEMAG>";
    settings.singleFooter[0] = "<SIGNATURE> %n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-printout");
    qm::fuzz::WriteScratch(path, data, size);
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    COPPPrintImage page;
    qm::fuzz::Require(!PrintSingleImagePage(&page, nullptr, &dataset, nullptr, "%s%n", 36));
    qm::fuzz::Require(GetPatientBarcodeText(OPPPrintoutPatient(), TRUE).Left(3) == "A2/");
    if (!dataset)
        return 0;
    CKoDicomImageWrapperList list;
    if (list.AddDataset(dataset) == nullptr)
        return 0;
    COPPPrintMultipleImages multiple;
    if (SetUpMultipleImagePage(&multiple, nullptr, &list, "%n"))
        qm::fuzz::Require(!multiple.Print(nullptr, "QuillmossKRM"));
    COPPPrintContactSheet sheet;
    if (SetUpContactSheetPage(&sheet, nullptr, &list, "%n"))
        qm::fuzz::Require(!sheet.Print(nullptr, "QuillmossKRM"));
    return 0;
}
