#include "import_export/image_merging.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "databases/image_database.h"
#include "databases/image_entry_builder.h"
#include "databases/permissions.h"
#include "dicom_adapters/attribute_copy.h"
#include "dicom_adapters/dataset_fields.h"
#include "import_export/import_export_image_store.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/revision_history.h"
#include "utility/last_error.h"
#include "utility/string_array.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"

namespace qm::import_export {

namespace {

constexpr uint32_t kStudyDate = 0x00080020;
constexpr uint32_t kStudyTime = 0x00080030;
constexpr uint32_t kSeriesDate = 0x00080021;
constexpr uint32_t kSeriesTime = 0x00080031;
constexpr uint32_t kStudyUid = 0x0020000D;
constexpr uint32_t kSeriesUid = 0x0020000E;
constexpr uint32_t kSeriesNumber = 0x00200011;
constexpr uint32_t kInstanceNumber = 0x00200013;
constexpr uint32_t kSopInstanceUid = 0x00080018;

// The first image with the smallest date-time; no date-time counts as 0.
INT_PTR FindOldest(const CKoDicomImageWrapperList& images, uint32_t dateTag, uint32_t timeTag)
{
    INT_PTR oldest = -1;
    DATE oldestWhen = 0;
    for (INT_PTR i = 0; i < images.GetCount(); ++i) {
        if (!images[i] || !images[i]->Get())
            continue;
        const DATE when = GetDicomDateTime(*images[i], dateTag, timeTag);
        if (oldest < 0 || when < oldestWhen) {
            oldest = i;
            oldestWhen = when;
        }
    }
    return oldest;
}

// Copies of every dataset before the merge: the revision of each changed
// image is their difference, and an unchanged image is not written.
std::vector<Ko::Dicom::Dataset> Snapshot(const CKoDicomImageWrapperList& images)
{
    std::vector<Ko::Dicom::Dataset> copies;
    for (INT_PTR i = 0; i < images.GetCount(); ++i)
        copies.push_back(images[i] && images[i]->Get() ? static_cast<const Ko::Dicom::Dataset&>(*images[i]).Clone()
                                                       : Ko::Dicom::Dataset(nullptr));
    return copies;
}

// Whether the image's database entry says something else than its dataset.
// A write-back ended (killed, power lost) after an image's file was written
// and before its entry was leaves the merged values in the file only; the
// merge run again changes nothing in that dataset, so without this the entry
// would go on listing the image under its old study.
bool EntryLagsBehindDataset(const CKoDicomImageWrapper& image)
{
    _KRMImageEntry wanted{};
    if (!BuildImageEntryFromDataset(image, &wanted))
        return false;
    _KRMImageRecord stored{};
    if (!theImageDatabase.FindImage(GetDicomString(image, kSopInstanceUid), &stored))
        return false;
    // The two reserved words are the caller's, not the dataset's.
    wanted.reservedA = stored.entry.reservedA;
    wanted.reservedB = stored.entry.reservedB;
    return std::memcmp(&wanted, &stored.entry, sizeof wanted) != 0;
}

// The store's request for a corrected image. A file elsewhere that the
// image came from is written first (FALSE, reported, when it cannot be);
// the store writes the database's own file (and gives an image whose entry
// was lost its entry back), and only a stored image's entry follows a file
// elsewhere.
BOOL RequestCorrectedImageStore(CKoDicomImageWrapper* wrapper, ImageStoreBatch* run, ImageStoreRequest& request,
                                BOOL& ownFile)
{
    const CString stored =
        CKRMDatabase::GetImageFilePath(theImageDatabase.GetLocalImages(), GetDicomString(*wrapper, kSopInstanceUid));
    ownFile = wrapper->fileName.CompareNoCase(stored) == 0;
    if (!ownFile && !wrapper->Save()) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Save File"), OSPTranslate("The target image file could not be saved (%s)."),
                             OSPLastError.GetString());
        return FALSE;
    }
    request.dataset = *wrapper;
    request.origin = ImageOrigin::Correction;
    request.mode = ownFile ? ImageStoreMode::AddOrReplace : ImageStoreMode::ReplaceOnly;
    request.batch = run;
    return TRUE;
}

// The store's failure in its warning box; TRUE when the image was stored.
BOOL ReportCorrectedImageStore(CKoDicomImageWrapper* wrapper, BOOL ownFile, const ImageStoreResult& result)
{
    if (ownFile && !result.fileWritten) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Save File"), OSPTranslate("The target image file could not be saved (%s)."),
                             result.message.GetString());
        return FALSE;
    }
    if (!result.Stored()) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Update Database Entry"), "%s",
                             OSPTranslate("The corresponding database entry could not be updated.  You may be required "
                                          "to update the patient database manually before the changes will taken "
                                          "effect.")
                                 .GetString());
        return FALSE;
    }
    wrapper->modified = false;
    return TRUE;
}

INT_PTR RecordAndWrite(CKoDicomImageWrapperList& images, const std::vector<Ko::Dicom::Dataset>& before,
                       OSPPositionCallback progress)
{
    const CString user = GetCurrentUserName();
    std::vector<INT_PTR> changed;
    for (INT_PTR i = 0; i < images.GetCount(); ++i) {
        if (!before[static_cast<size_t>(i)])
            continue;
        Ko::Dicom::Dataset item(nullptr);
        if ((RecordDatasetChangesInItem(before[static_cast<size_t>(i)], *images[i], user, 0, item) && !!item) ||
            EntryLagsBehindDataset(*images[i]))
            changed.push_back(i);
    }
    // The images go into the store as one run under one note, which a start
    // after a kill finishes or undoes image by image; the store prepares
    // each image's store while the one before it is written.
    ImageStoreBatch run;
    std::vector<ImageStoreRequest> requests;
    std::vector<size_t> requested;  // the place in `changed` of each request
    std::vector<BOOL> ownFiles;
    for (size_t n = 0; n < changed.size(); ++n) {
        ImageStoreRequest request;
        BOOL ownFile = FALSE;
        if (!RequestCorrectedImageStore(images[changed[n]], &run, request, ownFile))
            continue;
        requests.push_back(std::move(request));
        requested.push_back(n);
        ownFiles.push_back(ownFile);
    }
    const std::vector<ImageStoreResult> results =
        theImageDatabase.StoreImages(ImportExportImageStore(), requests, [&](size_t r) {
            if (progress)
                progress(static_cast<double>(requested[r]) / static_cast<double>(changed.size()));
        });
    run.Finish();
    INT_PTR written = 0;
    for (size_t r = 0; r < results.size(); ++r)
        if (ReportCorrectedImageStore(images[changed[requested[r]]], ownFiles[r], results[r]))
            ++written;
    if (progress)
        progress(1.0);
    return written;
}

}  // namespace

BOOL WriteCorrectedImage(CKoDicomImageWrapper* wrapper, ImageStoreBatch* run)
{
    if (!wrapper)
        return FALSE;
    ImageStoreRequest request;
    BOOL ownFile = FALSE;
    if (!RequestCorrectedImageStore(wrapper, run, request, ownFile))
        return FALSE;
    return ReportCorrectedImageStore(wrapper, ownFile,
                                     theImageDatabase.StoreImage(ImportExportImageStore(), request));
}

INT_PTR MergeIntoOldestStudy(CKoDicomImageWrapperList& images, OSPPositionCallback progress)
{
    const INT_PTR survivorIndex = FindOldest(images, kStudyDate, kStudyTime);
    if (survivorIndex < 0)
        return 0;
    const std::vector<Ko::Dicom::Dataset> before = Snapshot(images);
    CKoDicomImageWrapper* survivor = images[survivorIndex];
    const CString targetStudy = GetDicomString(*survivor, kStudyUid);

    CStringArray uids;
    for (INT_PTR i = 0; i < images.GetCount(); ++i)
        if (images[i] && images[i]->Get())
            OSPAddUniqueString(GetDicomString(*images[i], kSeriesUid), uids, TRUE);
    std::vector<CString> series(uids.GetData(), uids.GetData() + uids.GetSize());
    std::sort(series.begin(), series.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    auto numberOf = [&](const CString& uid) {
        for (size_t n = 0; n < series.size(); ++n)
            if (series[n].CompareNoCase(uid) == 0)
                return static_cast<int64_t>(n + 1);
        return static_cast<int64_t>(0);
    };

    for (INT_PTR i = 0; i < images.GetCount(); ++i) {
        CKoDicomImageWrapper* image = images[i];
        if (!image || !image->Get())
            continue;
        if (image != survivor) {
            CopyStudyAttributes(*survivor, *image, FALSE, TRUE);
            SetDicomString(*image, kStudyUid, targetStudy, TRUE);
        }
        // The survivor is numbered by the same rule: otherwise its series
        // would carry its old number beside the new one of its other images.
        SetDicomInt64(*image, kSeriesNumber, numberOf(GetDicomString(*image, kSeriesUid)), TRUE);
    }
    return RecordAndWrite(images, before, progress);
}

INT_PTR MergeIntoOldestSeries(CKoDicomImageWrapperList& images, OSPPositionCallback progress)
{
    const INT_PTR survivorIndex = FindOldest(images, kSeriesDate, kSeriesTime);
    if (survivorIndex < 0)
        return 0;
    const std::vector<Ko::Dicom::Dataset> before = Snapshot(images);
    CKoDicomImageWrapper* survivor = images[survivorIndex];
    const CString targetStudy = GetDicomString(*survivor, kStudyUid);
    const CString targetSeries = GetDicomString(*survivor, kSeriesUid);
    // Integer strings are read by their text: the number as the image shows it.
    const int64_t targetNumber = std::atoll(GetDicomString(*survivor, kSeriesNumber));

    for (INT_PTR i = 0; i < images.GetCount(); ++i) {
        CKoDicomImageWrapper* image = images[i];
        if (!image || !image->Get() || image == survivor)
            continue;
        CopyStudyAttributes(*survivor, *image, FALSE, TRUE);
        CopySeriesIdentity(*survivor, *image, FALSE, TRUE);
        SetDicomString(*image, kStudyUid, targetStudy, TRUE);
        SetDicomString(*image, kSeriesUid, targetSeries, TRUE);
        SetDicomInt64(*image, kSeriesNumber, targetNumber, TRUE);
    }
    CKoDicomImageWrapperList merged;
    images.SelectBySeries(merged, targetStudy, targetSeries, 0);
    for (INT_PTR i = 0; i < merged.GetCount(); ++i)
        SetDicomInt64(*merged[i], kInstanceNumber, static_cast<int64_t>(i + 1), TRUE);
    merged.RemoveAll();
    images.RenameMixedModalitySeries(FALSE);
    return RecordAndWrite(images, before, progress);
}

}  // namespace qm::import_export
