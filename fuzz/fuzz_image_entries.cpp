// libFuzzer target for datasets from outside as the image database sees
// them: the input is a DICOM file; its dataset becomes an image entry
// (BuildImageEntryFromDataset), a query filter with extras
// (BuildImageQueryFilter), the filter flags, a match of the filter against
// the entry and a dataset built back from the entry. A built entry's Study
// and SOP Instance UIDs can always name a file, every text stays within its
// field, and an entry always matches a filter made from its own dataset's
// UID keys.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Ko/DicomDataset.h"
#include "databases/image_entry_builder.h"
#include "databases/image_query_filter.h"
#include "databases/record_text.h"
#include "fuzz_scratch_file.h"
#include "platform/ui/message_box.h"

using qm::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* path = [] {
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
        return qm::fuzz::ScratchPath("qm-fuzz-image-entries");
    }();
    qm::fuzz::WriteScratch(path, data, size);
    const Ko::Dicom::Dataset dataset{Ko::Path(path)};
    if (!dataset)
        return 0;

    _KRMImageEntry entry;
    const BOOL built = BuildImageEntryFromDataset(dataset, &entry);
    if (built) {
        Require(IsUidUsableAsFileName(KRMFieldText(entry.sopInstanceUid)));
        Require(IsUidUsableAsFileName(KRMFieldText(entry.studyInstanceUid)));
        Require(KRMFieldText(entry.patientName).GetLength() < 64);
    }

    _KRMImageEntry filter;
    CImageQueryExtras extras;
    Require(BuildImageQueryFilter(dataset, &filter, &extras));
    Require(KRMFieldText(filter.modality).GetLength() < 16);
    CImageEntryFilter flags;
    flags.Set(filter);
    MatchImageEntry(&filter, &flags, &entry, FALSE, &extras);
    MatchImageEntry(&filter, &flags, &entry, TRUE, nullptr);

    if (built) {
        _KRMImageEntry byUids{};
        std::memcpy(byUids.studyInstanceUid, entry.studyInstanceUid, 64);
        std::memcpy(byUids.seriesInstanceUid, entry.seriesInstanceUid, 64);
        std::memcpy(byUids.sopInstanceUid, entry.sopInstanceUid, 64);
        CImageEntryFilter uidFlags;
        uidFlags.Set(byUids);
        // UIDs with pattern characters are patterns that match themselves
        // only in the full matcher; plain UIDs always match their entry.
        if (!uidFlags.m_anyWild)
            Require(MatchImageEntry(&byUids, &uidFlags, &entry, FALSE, nullptr));
        const Ko::Dicom::Dataset back = BuildDatasetFromImageEntry(entry);
        if (!!back) {
            _KRMImageEntry again;
            Require(BuildImageEntryFromDataset(back, &again));
            Require(std::memcmp(again.sopInstanceUid, entry.sopInstanceUid, 64) == 0);
        }
    }
    return 0;
}
