// The other open images on the single-image page: the thumbnails of the
// Images tab, the image caption with the scroll bar, and moving to another
// image by scroll bar, keys, navigation buttons and thumbnail clicks.
#include <algorithm>

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "configuration/program_configuration.h"
#include "dicom_client/full_images.h"
#include "pages/image_bar_dlg.h"
#include "pages/image_standing.h"
#include "pages/layout_tile_selection_dlg.h"
#include "pages/retrieved_images_settings.h"
#include "pages/single_image_page.h"
#include "pages/thumbnail_captions.h"
#include "utility_ui/status_indicator.h"
#include "utility/teeth_selection.h"
#include "utility/translator.h"

using qm::pages::GetRetrievedImagesSettings;

namespace {

// Fills the thumbnail strip from the open image list and keeps the list's selection, the caption,
// the scroll bar and the highlighted thumbnail in step. In the plain views a thumbnail carries two
// keys, the image's position in the list and the frame's position in the image, and WrapperOfKey
// turns the first back into an image. In the series views the first key picks an entry of the
// organizer instead. Since keys are positions, a change to the list's order or content calls for
// BuildThumbnails again. Moving selects image and frame in the list before LoadCurrentImage runs.
constexpr uint32_t kSopClassUid = 0x00080016;
constexpr uint32_t kThumbnailSide = 256;
constexpr int kStripWaitLimit = 5000;

bool IsEncapsulatedDocument(const CKoDicomImageWrapper& wrapper)
{
    const CString sopClass = GetDicomString(wrapper, kSopClassUid);
    // In DICOM these are the Encapsulated STL and Encapsulated PDF storage classes. Such an object
    // holds a model or a document rather than pixel frames, so BuildThumbnails passes over it.
    return sopClass == "1.2.840.10008.5.1.4.1.1.104.3" || sopClass == "1.2.840.10008.5.1.4.1.1.104.1";
}

// One setting decides whether BuildThumbnails shows images that are not normal, what OnScroll asks
// of the list's stepping, and whether the caption mentions hidden images.
BOOL ShowHidden() { return (theConfiguration.m_showGhostedAndRetakes != 0); }

}  // namespace

// Counts whatever the display setting is. An image that is both ghosted and retaken counts once,
// and an entry without a dataset does not count.
int CPageViewImage::CountHiddenImages() const
{
    const CKoDicomImageWrapperList& list = GetImages();
    int count = 0;
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        if (list[i]->Get() && (IsGhostedImage(*list[i]) || IsRetakenImage(*list[i])))
            ++count;
    return count;
}

// Gives null for a key outside the list, so callers must test the result. With three images, keys
// 0 to 2 are valid, while -1 and 3 give null.
CKoDicomImageWrapper* CPageViewImage::WrapperOfKey(int32_t key) const
{
    return key >= 0 && key < GetImages().GetCount() ? GetImages().GetAt(key) : nullptr;
}

// A negative result means that no image is selected; callers handle that case themselves.
INT_PTR CPageViewImage::CurrentIndex() const { return GetImages().GetFirstSelected(); }

void CPageViewImage::ResetThumbnailStrips()
{
    // The layout views show the organizer's layouts: they go first.
    if (COCTRLPMultipleWindowThumbnailControl* series = GetSeriesStrip())
        series->RemoveAllWindows();
    COIPThumbnailCtrl* strip = GetThumbnailStrip();
    if (!strip)
        return;
    // Loading is stopped before the entries go, so that no loading goes on for entries that are
    // being removed.
    strip->StopLoading(kStripWaitLimit);
    strip->RemoveAllEntries();
    strip->SetNotifyWindow(this);
    strip->SetNotifyMessage(kThumbnailMessage);
    strip->SetToolTipCallback(nullptr);
    // The page's own address travels as the context and ThumbnailInfoText casts it back, so the
    // page must live as long as the strip can call it. With the popups switched off the callback
    // is null.
    strip->SetToolTipCallbackEx(theConfiguration.m_thumbnailInfoPopups != 0 ? &CPageViewImage::ThumbnailInfoText : nullptr,
                                reinterpret_cast<uintptr_t>(this));
}

// A static callback has no page of its own and takes it from the context. FALSE means there is
// nothing to show: the key leads nowhere or the text came out empty.
BOOL CPageViewImage::ThumbnailInfoText(uintptr_t context, COIPThumbnailCtrl*, int, int32_t key1, int32_t, CString* text)
{
    const auto* page = reinterpret_cast<const CPageViewImage*>(context);
    // The comparison relies on the order of the view modes: every mode from ViewAnatomical upwards
    // is treated as a series view, here and in the other methods that test it.
    if (page->GetViewMode() >= qm::pages::ViewAnatomical) {
        // An item stands for a whole series layout: its entry's description.
        COLPLayoutOrganizerEntry* entry = page->m_organizer ? page->m_organizer->GetEntryAt(key1) : nullptr;
        if (!entry)
            return FALSE;
        *text = entry->Description;
    } else {
        const CKoDicomImageWrapper* wrapper = page->WrapperOfKey(key1);
        if (!wrapper || !wrapper->Get())
            return FALSE;
        *text = FormatImageDetailsText(*wrapper);
    }
    return !text->IsEmpty();
}

void CPageViewImage::BuildThumbnails()
{
    COIPThumbnailCtrl* strip = GetThumbnailStrip();
    if (!strip && !GetSeriesStrip())
        return;
    // The strips are emptied first, so a rebuild does not append a second set of thumbnails to the
    // old one.
    ResetThumbnailStrips();
    CKoDicomImageWrapperList& list = GetImages();
    if (GetViewMode() >= qm::pages::ViewAnatomical) {
        COSPStatusIndicator status(OSPTranslate("Generating thumbnails"));
        BuildSeriesLayouts();
        PlaceImagesInSeries();
        CreateSeriesViews();
        return;
    }
    const BOOL severalPatients = ListHoldsSeveralPatients(&list);
    COSPStatusIndicator status(OSPTranslate("Generating thumbnails"));
    status.Restart(OSPTranslate("Generating thumbnails"), static_cast<int32_t>(list.GetCount()));
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        status.SetPosition(static_cast<int32_t>(i));
        CKoDicomImageWrapper* wrapper = list[i];
        if (!wrapper->Get() || IsEncapsulatedDocument(*wrapper))
            continue;
        tagOSPTeethSelection teeth;
        BOOL normal = TRUE;
        FormatThumbnailCaption(wrapper, severalPatients, &teeth, &normal);
        if (!normal && !ShowHidden())
            continue;
        // The frames are counted after loading, and each frame that yields a thumbnail gets its
        // own entry.
        wrapper->LoadImages(nullptr);
        for (INT_PTR frame = 0; frame < wrapper->GetFrameCount(); ++frame) {
            CKoDicomImageWrapperIObject* object = wrapper->GetFrame(frame);
            COIPImage* thumbnail = object ? object->GetThumbnail(kThumbnailSide) : nullptr;
            // The first key is the list position, not the strip position, so skipped images leave
            // gaps. With four images of which the second is skipped, the strip's three entries
            // carry the keys 0, 2 and 3.
            if (thumbnail)
                strip->AppendImage(thumbnail, "", static_cast<int32_t>(i), static_cast<int32_t>(frame), TRUE, FALSE);
        }
    }
    status.End();
}

void CPageViewImage::SelectCurrentThumbnail()
{
    if (GetViewMode() >= qm::pages::ViewAnatomical) {
        SelectCurrentSeries();
        return;
    }
    COIPThumbnailCtrl* strip = GetThumbnailStrip();
    if (!strip || !m_wrapper)
        return;
    const INT_PTR index = CurrentIndex();
    CKoDicomImageWrapperIObject* frame = m_wrapper->GetFirstSelectedFrame();
    // Falls back to the first frame when none is selected; a frame the wrapper does not find is
    // mapped to 0 below as well.
    const int32_t frameIndex = frame ? static_cast<int32_t>(m_wrapper->IndexOfFrame(frame)) : 0;
    strip->ClearSelection();
    strip->SetSelectedByKeys(static_cast<int32_t>(index), frameIndex < 0 ? 0 : frameIndex, TRUE);
    strip->EnsureSelectedVisible();
}

void CPageViewImage::UpdateImageCaption()
{
    const CKoDicomImageWrapperList& list = GetImages();
    const INT_PTR index = CurrentIndex();
    CString text;
    if (index < 0) {
        text = OSPTranslate("<Unknown>");
    } else {
        // Positions count from one and the total includes hidden images. With five images, one of
        // them hidden, and the first selected, the text reads "Image 1 of 5", followed by the line
        // on the one hidden image.
        text.Format(OSPTranslateFormat("Image %ld of %ld").GetString(), static_cast<long>(index + 1),
                    static_cast<long>(list.GetCount()));
        if (m_hiddenCount > 0 && !ShowHidden()) {
            CString hidden;
            hidden.Format(OSPTranslateFormat("\n%lu image(s) hidden").GetString(),
                          static_cast<unsigned long>(m_hiddenCount));
            text += hidden;
        }
    }
    m_captionText = text;
    if (m_caption.GetSafeHwnd())
        m_caption.SetTextNow(text);
    if (m_scroll.GetSafeHwnd()) {
        // The last position is the count less one. For an empty list that would be -1, so the
        // upper end is held at 0.
        m_scroll.SetScrollRange(0, std::max<int>(0, static_cast<int>(list.GetCount()) - 1), FALSE);
        m_scroll.SetScrollPos(index < 0 ? 0 : static_cast<int>(index), TRUE);
    }
    SelectCurrentThumbnail();
}

// Selects in the list, loads, selects the frame and only then shows the image. An index for which
// the list has no wrapper changes nothing, not even the selection.
void CPageViewImage::MoveTo(INT_PTR index, INT_PTR frame)
{
    CKoDicomImageWrapperList& list = GetImages();
    CKoDicomImageWrapper* wrapper = list.GetAt(index);
    if (!wrapper)
        return;
    list.Select(index, true, TRUE);
    wrapper->LoadImages(nullptr);
    wrapper->SelectFrame(frame, true, TRUE);
    LoadCurrentImage();
    m_viewer.ZoomToFit();
}

void CPageViewImage::OnScroll(UINT code, int position)
{
    CKoDicomImageWrapperList& list = GetImages();
    // Must be read before the switch: SelectPrevious and SelectNext move the list's selection
    // themselves, and the old position is needed to see whether anything changed.
    const INT_PTR current = CurrentIndex();
    const BOOL all = ShowHidden();
    INT_PTR index = current;
    switch (code) {
    case SB_LINELEFT:
    case SB_PAGELEFT: index = list.SelectPrevious(all, all); break;
    case SB_LINERIGHT:
    case SB_PAGERIGHT: index = list.SelectNext(all, all); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // One image per event, however far the thumb went.
        if (position < current)
            index = list.SelectPrevious(all, all);
        else if (position > current)
            index = list.SelectNext(all, all);
        break;
    default: return;
    }
    if (index == current)
        return;
    // Puts the thumb where the selection really went. Dragged from position 2 to 7, it selects
    // just the next image and the thumb returns to that image's position.
    m_scroll.SetScrollPos(static_cast<int>(index), TRUE);
    if (CKoDicomImageWrapper* wrapper = list.GetAt(index)) {
        wrapper->LoadImages(nullptr);
        wrapper->SelectFrame(0, true, TRUE);
    }
    LoadCurrentImage();
    m_viewer.ZoomToFit();
}

void CPageViewImage::OnNavigationKey(UINT key)
{
    const CKoDicomImageWrapperList& list = GetImages();
    if (IsSeriesLayoutView()) {
        OnSeriesKey(key);
        return;
    }
    if (!GetThumbnailStrip() || list.GetCount() == 0)
        return;
    const INT_PTR current = std::max<INT_PTR>(0, CurrentIndex());
    const INT_PTR last = list.GetCount() - 1;
    INT_PTR index = current;
    switch (key) {
    case VK_PRIOR:
    case VK_UP:
    case VK_RIGHT: index = std::min(last, current + 1); break;
    case VK_NEXT:
    case VK_LEFT:
    case VK_DOWN: index = std::max<INT_PTR>(0, current - 1); break;
    case VK_END: index = last; break;
    case VK_HOME: index = 0; break;
    default: return;
    }
    // Compares with the real selection, not with the value raised to 0. When nothing is selected,
    // Home yields 0, which differs from -1, so the first image is still loaded.
    if (index != CurrentIndex())
        MoveTo(index, 0);
    UpdateImageCaption();
}

void CPageViewImage::OnThumbnailNotify(WPARAM code, LPARAM item)
{
    COIPThumbnailCtrl* strip = GetThumbnailStrip();
    if (!strip || (code != OIP_TN_SELCHANGE && code != OIP_TN_RCLICK))
        return;
    const int entry = static_cast<int>(item);
    if (entry < 0 || entry >= strip->GetEntryCount())
        return;
    int32_t key1 = -1, key2 = 0;
    // The notification names an entry by its place in the strip; the keys stored with it lead to
    // the image and frame.
    strip->GetEntryKeys(entry, -1, 0, &key1, &key2);
    if (IsSeriesLayoutView())
        return;
    if (GetViewMode() >= qm::pages::ViewAnatomical) {
        // The thumbnail stands for a whole layout: the user picks one of its images.
        CLayoutTileSelectionDlg choose(this);
        choose.entry = m_organizer ? m_organizer->GetEntryAt(key1) : nullptr;
        choose.images = &GetImages();
        if (choose.DoModal() != IDOK || !choose.chosen)
            return;
        // The dialog returns a wrapper but MoveTo needs a position, so the list is searched for
        // the same pointer. Choosing the image already shown does nothing.
        for (INT_PTR k = 0; k < GetImages().GetCount(); ++k)
            if (GetImages()[k] == choose.chosen && choose.chosen != m_wrapper)
                MoveTo(k, 0);
        return;
    }
    CKoDicomImageWrapper* wrapper = WrapperOfKey(key1);
    if (!wrapper)
        return;
    if (code == OIP_TN_SELCHANGE) {
        // Selecting the frame already on show must not load it again. Another frame of the same
        // image does pass on to MoveTo.
        if (wrapper == m_wrapper && wrapper->GetFirstSelectedFrame() == wrapper->GetFrame(key2))
            return;
        MoveTo(key1, key2);
        return;
    }
    // Open: the frame full screen, the current image stays.
    if (IsImageStamp(*wrapper)) {
        BOOL replaced = FALSE;
        if (!ReplaceStampWithFullImage(nullptr, wrapper, TRUE, replaced, TRUE))
            return;
    }
    wrapper->LoadImages(nullptr);
    // The window gets a clone, so the wrapper's own frame image is not handed over.
    if (COIPImage* image = wrapper->GetFrameImage(key2))
        COIPImageViewerControlFullScreenWnd::ShowFullScreen(image->Clone(TRUE), nullptr, &m_viewer, nullptr, TRUE);
}
