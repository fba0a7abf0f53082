// libFuzzer target for the values-by-tag layer: arbitrary bytes read as a
// DICOM file by the shared library, then every reader on every tag present
// (and a few absent), the deep search, the private data block reader, the
// embedded-file lists, the emptiness tests, the image type, species and breed readers, the
// patient-and-study copy and the pruning of empty and program elements.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Ko/DicomDataset.h"
#include "Ko/Path.h"
#include "dicom_adapters/attribute_copy.h"
#include "dicom_adapters/dataset_emptiness.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/embedded_files.h"
#include "dicom_adapters/person_names.h"
#include "dicom_adapters/private_data_block.h"

namespace {

// The static local runs its initialiser on the first call only, so the process creates one file
// and every later input reuses the same path.
const std::string& ScratchFile()
{
    static std::string path = [] {
        std::string pattern = "/tmp/qm-fuzz-values-XXXXXX";
        // mkstemp replaces the XXXXXX in place, which is why it gets the writable data() of a
        // string; afterwards pattern holds the real name.
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            abort();
        // Only the name is kept, since each input reopens the file by path.
        close(fd);
        return pattern;
    }();
    return path;
}

// Results are discarded: a reader fails here only by crashing, hanging or tripping a sanitizer.
// The tag need not be present in d.
void ReadEverything(const Ko::Dicom::Dataset& d, uint32_t tag)
{
    CStringArray strings;
    UINT length = 0;
    GetDicomString(d, tag, TRUE, "; ");
    GetDicomStrings(d, tag, strings);
    GetDicomInt64(d, tag);
    GetDicomDouble(d, tag);
    GetDicomBytesCopy(d, tag, length);
    GetDicomDate(d, tag);
    GetDicomTime(d, tag);
    GetDicomDateTimeValue(d, tag);
    // The offset pairs a date with its time for tags such as 0x00080020, giving 0x00080030; for
    // other tags the second tag is arbitrary.
    GetDicomDateTime(d, tag, tag + 0x10);
    GetDicomDateRange(d, tag);
    FormatDicomDate(d, tag, "", FALSE);
    FormatDicomTime(d, tag, "", FALSE);
    FormatDicomDateTime(d, tag, tag + 0x10, "", FALSE);
    FindDicomElementWithText(d, tag, "CR");
    FindDatasetWithTag(d, tag);
    const Ko::Dicom::Element element = FindDicomElement(d, tag);
    ElementHasValue(element);
    IsElementEmpty(element, TRUE);
    GetElementBytesLength(element);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        // The inner scope closes the stream, flushing it before the dataset is read, and trunc
        // drops the tail of a longer previous input.
        std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const Ko::Dicom::Dataset d{Ko::Path(ScratchFile().c_str())};
    if (!d)
        return 0;
    std::vector<uint32_t> tags;
    // The cap bounds the work per input: with the five fixed tags below, at most 205 passes
    // through ReadEverything. A fixed tag that is also present is read twice.
    for (UINT i = 0; i < d.GetCount() && i < 200; ++i)
        tags.push_back(d.GetAt(i).GetTag());
    for (uint32_t tag : {0x00100010u, 0x00080020u, 0x00400100u, 0xC0000008u, 0x00104000u})
        tags.push_back(tag);
    for (uint32_t tag : tags)
        ReadEverything(d, tag);
    IsDatasetEmpty(d, TRUE);
    CString v1, v2, v3;
    CStringArray extra;
    ParseImageType(d, v1, v2, v3, extra);
    FindPatientSpeciesEntry(d);
    FindPatientBreedEntry(d);
    GetImageDateTime(d);
    GetScheduledStepDateTime(d, nullptr);
    CStringArray names;
    ListEmbeddedFileNames(d, names);
    tagExtendedDemographics record;
    ReadExtendedDemographicsFromDataset(d, record, TRUE);
    GetPatientBirthDateFromDataset(d);
    // The editing calls below take the clone, while d remains the source for both copy calls.
    const Ko::Dicom::Dataset copy = d.Clone();
    if (!!copy) {
        RemoveEmptyElements(copy);
        CopyPatientAndStudyData(d, copy, TRUE, TRUE);
        RemoveProgramGroupElements(copy);
        SetImageGhosted(copy);
        CopyDicomElements(d, copy, TRUE, TRUE);
        // Writes back the record filled from d above, after the other edits to the clone.
        WriteExtendedDemographicsToDataset(copy, record, TRUE, TRUE);
    }
    return 0;
}
