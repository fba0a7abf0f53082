// libFuzzer target for the replaceable strings: arbitrary bytes are read as
// an image dataset, and a template holding every tag (and printf
// conversions, which must come back as they are) is filled for the image and
// for the patient of a list holding it. No crash, and no value is ever used
// as a format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "fuzz_scratch_file.h"
#include "printing/replaceable_strings.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterReplaceableStrings();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = qm::fuzz::ScratchPath("qm-fuzz-strings");
    qm::fuzz::WriteScratch(path, data, size);
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    const char* tags =
        "<INSTANCENO><INSTANCENUMBER><TAKENDATE><TAKENDATESHORT><TAKENDATELONG><TAKENTIME><TAKENTIME12>"
        "<TAKENTIME24><IMAGETYPE><BODYPART><TEETH><IMAGECOMMENTS><SERIESUID><IMAGEUID><DATE><PATIENTNAME>"
        "<PATIENTDOB><PATIENTGENDER><PATIENTSEX><PATIENTID><PATIENTIDUNMASKED><SPECIES><BREED><STUDYDATE>"
        "<STUDYDATESHORT><STUDYDATELONG><STUDYTIME><STUDYTIME12><STUDYTIME24><MODALITY><STUDYID>"
        "<STUDYDESCRIPTION><REFERRINGDOCTOR><STUDYUID>";
    CString text = CString("%s%n ") + tags;
    ReplaceStringsForImage(&text, dataset, "%n");
    qm::fuzz::Require(text.Left(5) == "%s%n ");
    if (!dataset)
        return 0;
    CKoDicomImageWrapperList list;
    if (list.AddDataset(dataset) != nullptr) {
        CString patient = CString("%s ") + tags;
        ReplaceStringsForPatient(&patient, &list, "");
        qm::fuzz::Require(patient.Left(3) == "%s ");
    }
    return 0;
}
