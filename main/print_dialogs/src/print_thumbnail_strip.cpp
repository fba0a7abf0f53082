/*
 * Fills a thumbnail strip with the frames of an image list and carries the ticks between the strip
 * and the frames. Each strip entry gets its frame's index in the frames array as its key, and
 * ThumbnailFrame turns that key back into the frame. The later calls therefore need the same
 * array, unchanged since FillPrintThumbnails filled it. Ticks reach the frames only through
 * CopyThumbnailChecksToSelection, which has to run before ReleasePrintThumbnails empties the
 * strip.
 */
#include "print_dialogs/print_thumbnail_strip.h"

#include <algorithm>

#include "configuration/program_configuration.h"
#include "utility_ui/status_indicator.h"

void ConfigurePrintThumbnails(COIPThumbnailCtrl& strip)
{
    // A configured row count of 0 or less becomes one row.
    const int rows = std::max(1, static_cast<int>(theConfiguration.m_thumbnailGridRows));
    strip.SetGrid(1, rows);
    strip.SetMultipleSelection(TRUE);
    strip.SetCheckBoxes(TRUE);
}

void FillPrintThumbnails(COIPThumbnailCtrl& strip, CKoDicomImageWrapperList* images,
                         CKoDicomImageWrapperFrameArray& frames)
{
    // Shown as it is: the caption names the work, not a translated text.
    COSPStatusIndicator level("Processing DICOM images");
    // Loading is stopped before the entries and frames it may be working on are removed.
    strip.StopLoading(5000);
    strip.RemoveAllEntries();
    frames.RemoveAll();
    if (images)
        images->LoadAllImages(&frames, WrapperSortNone, nullptr);
    bool anyChecked = false;
    for (INT_PTR i = 0; i < frames.GetSize(); ++i) {
        const int index = strip.AppendImage(frames[i].frame->image, "", static_cast<int32_t>(i), 0, TRUE, TRUE);
        if (index >= 0 && frames[i].frame->selected) {
            strip.SetSelected(index, TRUE);
            anyChecked = true;
        }
    }
    // When no frame is marked as selected, every thumbnail is ticked.
    if (!anyChecked)
        strip.SelectAll();
    strip.Invalidate(FALSE);
}

int CountCheckedThumbnails(COIPThumbnailCtrl& strip)
{
    int count = 0;
    for (int i = 0; i < strip.GetEntryCount(); ++i)
        count += strip.IsSelected(i) ? 1 : 0;
    return count;
}

const _KoDicomImageWrapperImageConGlob* ThumbnailFrame(COIPThumbnailCtrl& strip, int index,
                                                       const CKoDicomImageWrapperFrameArray& frames)
{
    int32_t key = -1, unused = 0;
    strip.GetEntryKeys(index, -1, 0, &key, &unused);
    // Rejects an entry without a key (key stays -1), a key beyond the array and an empty slot, so
    // callers need to test only for null.
    if (key < 0 || key >= frames.GetSize() || frames[key].frame == nullptr)
        return nullptr;
    return &frames[key];
}

std::vector<uint64_t> CheckedThumbnailFrameKeys(COIPThumbnailCtrl& strip, const CKoDicomImageWrapperFrameArray& frames)
{
    std::vector<uint64_t> keys;
    for (int i = 0; i < strip.GetEntryCount(); ++i) {
        const _KoDicomImageWrapperImageConGlob* frame = ThumbnailFrame(strip, i, frames);
        if (strip.IsSelected(i) && frame)
            keys.push_back(frame->frame->frameId);
    }
    return keys;
}

void CopyThumbnailChecksToSelection(COIPThumbnailCtrl& strip, const CKoDicomImageWrapperFrameArray& frames)
{
    for (int i = 0; i < strip.GetEntryCount(); ++i)
        if (const _KoDicomImageWrapperImageConGlob* frame = ThumbnailFrame(strip, i, frames))
            frame->frame->selected = strip.IsSelected(i) != FALSE;
}

void ReleasePrintThumbnails(COIPThumbnailCtrl& strip, CKoDicomImageWrapperList* images)
{
    strip.StopLoading(5000);
    strip.RemoveAllEntries();
    strip.Reset();
    if (images)
        images->SyncFrameSelection();
}
