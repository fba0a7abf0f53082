// The retrieved-images page's operations on selected images over outside
// data. The bytes as the DICOMDIR of an export's target folder: read as the
// export reads it, then asked whether it holds instances (one UID taken from
// the bytes). The same bytes as a dataset: its standing read, toggled as the
// drop targets toggle it and read again (a written standing must read back),
// then through the bitewing compare's acceptance and arch order and the
// historical compare's candidate test with teeth taken from the bytes.
// Never a crash, hang or read outside a buffer.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Ko/DicomDirectory.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/dicomdir_writing.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/teeth_coding.h"
#include "fuzz_scratch_file.h"
#include "pages/bitewing_series.h"
#include "pages/image_standing.h"

namespace {

uint64_t Bytes64(const uint8_t* data, size_t size, size_t at)
{
    uint64_t value = 0;
    for (size_t i = 0; i < 8 && at + i < size; ++i)
        value |= static_cast<uint64_t>(data[at + i]) << (8 * i);
    return value;
}

void HeldImageCheck(const std::string& folder, const uint8_t* data, size_t size)
{
    const std::string path = folder + "/DICOMDIR";
    qm::fuzz::WriteScratch(path.c_str(), data, size);
    const Ko::Dicom::Directory held = Ko::Dicom::Directory::Read(Ko::Path(path.c_str()));
    if (!held)
        return;
    const std::string uid(reinterpret_cast<const char*>(data), std::min<size_t>(size, 64));
    IsInstanceInDirectory(held, uid.c_str());
    IsInstanceInDirectory(held, "1.2.3");
    IsInstanceInDirectory(held, "");
}

void StandingToggles(const Ko::Dicom::Dataset& dataset)
{
    // The ghost target: a ghosted image becomes normal, any other ghosted.
    const BOOL ghosted = IsGhostedImage(dataset);
    if (WriteImageStanding(dataset, ghosted ? ImageStanding::Normal : ImageStanding::Ghosted))
        qm::fuzz::Require(IsGhostedImage(dataset) == !ghosted);
    // The retake target: a retaken term goes, else the image becomes retaken.
    const BOOL retaken = HasRetakenTerm(dataset);
    if (WriteImageStanding(dataset, retaken ? ImageStanding::Normal : ImageStanding::Retaken))
        qm::fuzz::Require(HasRetakenTerm(dataset) == !retaken && !IsGhostedImage(dataset));
    IsRetakenImage(dataset);
    IsNormalImage(dataset);
    IsDerivedImage(dataset);
}

void Compares(Ko::Dicom::Dataset& dataset, const uint8_t* data, size_t size)
{
    const BOOL flags = size > 0 ? data[0] : 0;
    qm::pages::IsBitewingCompareImage(dataset, flags & 1, flags & 2);
    qm::pages::IsHistoricalCompareCandidate(dataset, Bytes64(data, size, 1), Bytes64(data, size, 9), flags & 4);
    // The fuzzed image among bitewings of known teeth: the order must come out sorted.
    std::vector<Ko::Dicom::Dataset> others;
    for (const uint64_t teeth : {0x60000006ull, 0x00181800ull, Bytes64(data, size, 17) & 0xFFFFFFFFull}) {
        others.emplace_back();
        tagOSPTeethSelection selection;
        selection.adultTeeth = teeth;
        WriteTeethSelectionToDataset(others.back(), &selection);
    }
    std::vector<Ko::Dicom::Dataset*> images{&others[0], &dataset, &others[1], &others[2], &dataset};
    qm::pages::SortByArchOrder(images);
    for (size_t i = 1; i < images.size(); ++i)
        qm::fuzz::Require(!qm::pages::ComesAfterInArch(*images[i - 1], *images[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = [] {
        const std::string made = qm::fuzz::MakeScratchFolder("qm-fuzz-selected-images");
        const int fd = open((made + "/DICOMDIR").c_str(), O_WRONLY | O_CREAT, 0600);
        qm::fuzz::Require(fd >= 0);
        close(fd);
        return made;
    }();
    HeldImageCheck(folder, data, size);

    const char* path = qm::fuzz::ScratchPath("qm-fuzz-selected-images-dataset");
    qm::fuzz::WriteScratch(path, data, size);
    CKoDicomImageWrapperList list;
    CKoDicomImageWrapper* wrapper = list.AddFromFile(path);
    if (!wrapper)
        return 0;
    StandingToggles(*wrapper);
    Compares(*wrapper, data, size);
    list.DeleteAll();
    return 0;
}
