/*
 * Carries out the viewing commands of the retrieved images page: comparing images in dialogs and
 * adding them to the Image Desktop. RunViewingCommand maps a command id to one of the functions
 * before it. A wrapper may hold a mere stamp, so these paths pass it through EnsureFullImage
 * before it is compared or added. The compare functions suspend the page's views, show no dialog
 * when a full image cannot be had, and resume the views at the end. The desktop functions pass
 * over such an image and go on with the rest.
 */
#include "pages/retrieved_images_viewing_commands.h"

#include <algorithm>
#include <vector>

#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/full_images.h"
#include "pages/compare_bws_dlg.h"
#include "pages/compare_dlg.h"
#include "pages/compare_historical_dlg.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/teeth_coding.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "pages/image_bar_manager.h"
#include "pages/image_desktop_launcher.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "pages/page_view_images.h"
#include "pages/retrieved_images_commands.h"
#include "pages/retrieved_images_settings.h"
#include "platform/ui/cursor.h"

namespace qm::pages {

namespace {

// Two to four images, both ends included. The button state and the command itself ask here, so the
// two agree.
BOOL CanCompare(int selected) { return selected >= 2 && selected <= 4; }

// The wrapper with its full image; FALSE when a stamp's image cannot be had.
BOOL EnsureFullImage(CKoDicomImageWrapper* wrapper)
{
    // An image that is no stamp is ready as it stands. The wrapper is dereferenced at once, so it
    // must not be null.
    if (!IsImageStamp(*wrapper))
        return TRUE;
    BOOL replaced = FALSE;
    return ReplaceStampWithFullImage(nullptr, wrapper, TRUE, replaced, TRUE);
}

}  // namespace

void CompareSelectedImages(CPageViewImages& page)
{
    // Checked before the views are suspended, so this return leaves nothing to resume.
    if (!CanCompare(page.GetSelectedCount()))
        return;
    CWaitCursor wait;
    page.SuspendViews();
    CCompareDlg dialog;
    BOOL complete = TRUE;
    CKoDicomImageWrapperList& images = page.GetImages();
    // Runs from the last image to the first, so the dialog receives the selection in reverse list
    // order. The first image that cannot be completed ends the loop.
    for (INT_PTR i = images.GetCount() - 1; i >= 0 && complete; --i) {
        CKoDicomImageWrapper* wrapper = images[i];
        if (!wrapper || !wrapper->selected)
            continue;
        if (!EnsureFullImage(wrapper))
            complete = FALSE;
        else
            dialog.AddImage(wrapper->GetFrameImage(0), wrapper, 0);
    }
    if (complete)
        dialog.DoModal();
    page.ResumeViews();
}

// Needs the full image of every wrapper in the page's list, selected or not; one failure ends the
// loop and the dialog is not shown. The dialog gets a pointer to the page's own list, not a list
// of its own.
void CompareBitewingSeries(CPageViewImages& page, BOOL includePanoramic)
{
    page.SuspendViews();
    CKoDicomImageWrapperList& images = page.GetImages();
    BOOL complete = TRUE;
    for (INT_PTR i = 0; i < images.GetCount() && complete; ++i)
        complete = EnsureFullImage(images[i]);
    if (complete) {
        CCompareBWSDlg dialog;
        dialog.imageList = &images;
        dialog.includePanoramic = includePanoramic ? 1 : 0;
        // A first showing that fails is tried once more.
        if (dialog.DoModal() == -1)
            dialog.DoModal();
    }
    page.ResumeViews();
}

// Works on the whole list; a selected image merely supplies starting values, its teeth and species
// group. Without a selection the first image gives the species group, and the teeth fields keep
// what the dialog started with.
void CompareHistory(CPageViewImages& page)
{
    page.SuspendViews();
    CKoDicomImageWrapperList& images = page.GetImages();
    BOOL complete = TRUE;
    for (INT_PTR i = 0; i < images.GetCount() && complete; ++i)
        complete = EnsureFullImage(images[i]);
    if (complete) {
        CCompareHistoricalDlg dialog;
        dialog.imageList = &images;
        if (CKoDicomImageWrapper* selected = images.GetFirstSelectedWrapper()) {
            const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(*selected);
            dialog.adultTeeth = teeth.adultTeeth;
            dialog.deciduousTeeth = teeth.deciduousTeeth;
            // A negative index is raised to 0 before the cast; -1 would otherwise become
            // 4294967295.
            dialog.speciesGroup = static_cast<uint32_t>(std::max(0, GetPatientSpeciesGroupIndex(*selected)));
        } else if (images.GetCount() > 0) {
            dialog.speciesGroup = static_cast<uint32_t>(std::max(0, GetPatientSpeciesGroupIndex(*images[0])));
        }
        // A first showing that fails is tried once more.
        if (dialog.DoModal() == -1)
            dialog.DoModal();
    }
    page.ResumeViews();
}

void AddSelectedToImageDesktop(CPageViewImages& page)
{
    CArray<CKoDicomImageWrapper*> selected;
    page.CollectSelectedImages(selected, FALSE);
    if (selected.IsEmpty()) {
        OSPMessageBoxInfo(OSPTranslate("Add Selected Images To Image Desktop"), "%s",
                          OSPTranslate("No images have been selected.  You must select at least one image before you "
                                       "can add images to the Image Desktop")
                              .GetString());
        return;
    }
    for (INT_PTR i = 0; i < selected.GetSize(); ++i)
        if (EnsureFullImage(selected[i]))
            CImageDesktopLauncher::AddImage(selected[i]);
}

void AddAllToImageDesktop(CPageViewImages& page)
{
    CKoDicomImageWrapperList& images = page.GetImages();
    // Up to ten images are added without a question. From eleven on the operator is asked, and an
    // answer other than Yes adds nothing.
    if (images.GetCount() >= 11 &&
        OSPMessageBoxYesNoResult(OSPTranslate("Add All Images To Image Desktop"), "%s",
                                 OSPTranslate("Are you sure that you want to add all of the current images to the image "
                                              "Desktop?  It could take some time to add all of the images.")
                                     .GetString()) != IDYES)
        return;
    for (INT_PTR i = 0; i < images.GetCount(); ++i)
        if (EnsureFullImage(images[i]))
            CImageDesktopLauncher::AddImage(images[i]);
}

namespace {

constexpr uint32_t kStudyInstanceUidTag = 0x0020000D;
constexpr uint32_t kSeriesInstanceUidTag = 0x0020000E;

// Each distinct Series Instance UID of the wrappers, sorted.
std::vector<CString> DistinctSeries(const CArray<CKoDicomImageWrapper*>& wrappers)
{
    std::vector<CString> series;
    for (INT_PTR i = 0; i < wrappers.GetSize(); ++i) {
        const CString uid = GetDicomString(*wrappers[i], kSeriesInstanceUidTag);
        // UIDs that differ just in letter case count as one, and the first spelling is kept.
        // Images without a series UID contribute nothing.
        if (!uid.IsEmpty() && std::none_of(series.begin(), series.end(),
                                           [&](const CString& known) { return known.CompareNoCase(uid) == 0; }))
            series.push_back(uid);
    }
    // This is text order, not number order: of two otherwise equal UIDs, the one ending in .10
    // comes before the one ending in .9. Series reach the desktop in this order.
    std::sort(series.begin(), series.end(), [](const CString& a, const CString& b) { return a.Compare(b) < 0; });
    return series;
}

BOOL HasImageWith(CKoDicomImageWrapperList& images, uint32_t tag, const CString& value)
{
    for (INT_PTR i = 0; i < images.GetCount(); ++i)
        if (GetDicomString(*images[i], tag).CompareNoCase(value) == 0)
            return TRUE;
    return FALSE;
}

// The series a layout key stands for: a series layout's key is its Series
// Instance UID; a study layout (the mixed-modality view) is keyed by its
// Study Instance UID and stands for each series of that study.
std::vector<CString> SeriesOfLayoutKey(CKoDicomImageWrapperList& images, const CString& key)
{
    // An empty key gives no series, which makes AddSeriesListToImageDesktop tell the operator that
    // none is selected.
    if (key.IsEmpty())
        return {};
    // A series match wins over a study match. A key that matches neither is returned unchanged; no
    // image will match it later either, so the operator gets the same message as for an empty key.
    if (HasImageWith(images, kSeriesInstanceUidTag, key) || !HasImageWith(images, kStudyInstanceUidTag, key))
        return {key};
    CArray<CKoDicomImageWrapper*> ofStudy;
    for (INT_PTR i = 0; i < images.GetCount(); ++i)
        if (GetDicomString(*images[i], kStudyInstanceUidTag).CompareNoCase(key) == 0)
            ofStudy.Add(images[i]);
    return DistinctSeries(ofStudy);
}

void TellNoSeriesSelected()
{
    OSPMessageBoxInfo(OSPTranslate("Add Selected Series To Image Desktop"), "%s",
                      OSPTranslate("No series has been selected.  You must select at least one series before you "
                                   "can add images to the Image Desktop")
                          .GetString());
}

// Adds the open images of each series, series after series, each sorted;
// tells the operator when no open image belongs to any of them.
void AddSeriesListToImageDesktop(CPageViewImages& page, const std::vector<CString>& series)
{
    CKoDicomImageWrapperList& images = page.GetImages();
    BOOL added = FALSE;
    for (const CString& key : series) {
        // A separate list, so that sorting leaves the order of the page's list alone.
        CKoDicomImageWrapperList ofSeries;
        for (INT_PTR i = 0; i < images.GetCount(); ++i)
            if (GetDicomString(*images[i], kSeriesInstanceUidTag).CompareNoCase(key) == 0)
                ofSeries.Add(images[i]);
        ofSeries.Sort(WrapperSortStudySeries);
        for (INT_PTR i = 0; i < ofSeries.GetCount(); ++i) {
            // Set before the full image is fetched: a series whose images all fail still counts as
            // found, and the message about a missing selection stays away.
            added = TRUE;
            if (EnsureFullImage(ofSeries[i]))
                CImageDesktopLauncher::AddImage(ofSeries[i]);
        }
        // The wrappers stay the page's.
        ofSeries.RemoveAll();
    }
    if (!added)
        TellNoSeriesSelected();
}

}  // namespace

void AddSeriesToImageDesktop(CPageViewImages& page, const CString& key)
{
    AddSeriesListToImageDesktop(page, SeriesOfLayoutKey(page.GetImages(), key));
}

// TRUE means that the id belongs here, even when the operator declined or nothing was selected.
// FALSE is kept for ids the switch does not list.
BOOL RunViewingCommand(CPageViewImages& page, UINT id)
{
    switch (id) {
    case kCommandDisplayImageDesktop:
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_imageDesktopOption = 1; });
        CImageDesktopLauncher::Refresh(AfxGetMainWnd());
        return TRUE;
    case kCommandAddSelectedToDesktop: AddSelectedToImageDesktop(page); return TRUE;
    case kCommandAddAllToDesktop: AddAllToImageDesktop(page); return TRUE;
    case kCommandAddSeriesToDesktop: {
        // The mixed-modality view lays out studies: there each series of
        // the selected images is added.
        if (page.GetViewMode() == ViewMixedModality) {
            CArray<CKoDicomImageWrapper*> selected;
            page.CollectSelectedImages(selected, FALSE);
            AddSeriesListToImageDesktop(page, DistinctSeries(selected));
            return TRUE;
        }
        // The layout shown, else the series of the current image.
        CString series = page.GetSelectedLayoutKey();
        // With no layout key, the current image supplies its series UID. If there is no current
        // image either, the key stays empty and the operator is told to select a series.
        if (series.IsEmpty())
            if (CKoDicomImageWrapper* current = page.GetCurrentImage())
                series = GetDicomString(*current, kSeriesInstanceUidTag);
        AddSeriesToImageDesktop(page, series);
        return TRUE;
    }
    case kCommandCompareSelected: CompareSelectedImages(page); return TRUE;
    case kCommandCompareHistory: CompareHistory(page); return TRUE;
    case kCommandCompareBitewingSeries: CompareBitewingSeries(page, FALSE); return TRUE;
    case kCommandCompareBitewingSeriesAndPanorals: CompareBitewingSeries(page, TRUE); return TRUE;
    // A tile's full image comes from what the background download fetched,
    // else from its source.
    case kCommandDisplayImageBar:
        GetImageBarManager().Show(&page.GetImages(), &page.GetBackgroundDownloader());
        return TRUE;
    default: return FALSE;
    }
}

// Reflects the selection count at the moment of the call, so it has to run again after the
// selection changes. Nothing happens when the page has no compare sub-list.
void UpdateViewingCommandStates(CPageViewImages& page)
{
    if (COCTRLPGraphicButtonListCtrl* compare = page.GetCommands().GetSubList(kCommandCompareImages))
        compare->EnableButton(kCommandCompareSelected, CanCompare(page.GetSelectedCount()));
}

}  // namespace qm::pages
