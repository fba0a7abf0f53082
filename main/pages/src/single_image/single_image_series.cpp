// The single-image page in the layout view modes: the other images grouped
// into one series layout each, either as layout views in the information
// box's Series tab (direct selection of sub-images) or as pictures of the
// layouts in its Images tab.
#include <algorithm>

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging_ui/image_information_box.h"
#include "pages/image_bar_dlg.h"
#include "pages/image_information_texts.h"
#include "pages/retrieved_images_settings.h"
#include "pages/single_image_page.h"
#include "pages/thumbnail_captions.h"
#include "platform/ole_date_time.h"
#include "utility/teeth_selection.h"
#include "utility/translator.h"

using qm::pages::GetRetrievedImagesSettings;

namespace {

// Tags are packed with the group in the high 16 bits and the element in the low 16, so 0x0020000E
// is (0020,000E).
constexpr uint32_t kSopClassUid = 0x00080016;
constexpr uint32_t kSeriesImageSopInstanceUid = 0x00080018;
constexpr uint32_t kSeriesInstanceUid = 0x0020000E;
constexpr uint32_t kModality = 0x00080060;
constexpr uint32_t kThumbnailSide = 256;
constexpr int kLayoutPictureSide = 255;
// An image that yields 26 or more thumbnails is reduced to its middle one, while 25 are still
// placed together.
constexpr INT_PTR kMiddleFrameOnlyFrom = 26;
// Given to each layout view when it is created and expected back as the code in
// OnLayoutViewNotify; other codes are ignored there.
constexpr WPARAM kLayoutSelectionChanged = 1;

// Matches CT by modality, ignoring case, and encapsulated STL (104.3) and PDF (104.1) by exact SOP
// class. Both passes over the list skip these images, so no layout is built for an image that
// would not be placed.
bool IsCtOrDocument(const CKoDicomImageWrapper& wrapper)
{
    const CString sopClass = GetDicomString(wrapper, kSopClassUid);
    return GetDicomString(wrapper, kModality).CompareNoCase("CT") == 0 || sopClass == "1.2.840.10008.5.1.4.1.1.104.3" ||
           sopClass == "1.2.840.10008.5.1.4.1.1.104.1";
}

}  // namespace

// Turns the configured value into a mode the page can show. Callers should ask here rather than
// read the configuration, since an out-of-range value falls back to thumbnails.
int CPageViewImage::GetViewMode() const
{
    const int mode = theConfiguration.m_retrievedImagesPageValue;
    if (mode < qm::pages::ViewCollection || mode > qm::pages::ViewMixedModality)
        return qm::pages::ViewThumbnails;
    // Without the layout library the layout modes show the images as in the list modes.
    if (mode >= qm::pages::ViewAnatomical && !m_organizer)
        return qm::pages::ViewThumbnails;
    return mode;
}

// Chooses between the two kinds of strip: layout views need a layout mode and permitted sub-image
// selection, while a layout mode without that permission shows pictures.
BOOL CPageViewImage::IsSeriesLayoutView() const
{
    return GetViewMode() >= qm::pages::ViewAnatomical && theConfiguration.m_allowSubImageSelection != 0;
}

COCTRLPMultipleWindowThumbnailControl* CPageViewImage::GetSeriesStrip() const
{
    auto& information = const_cast<COCTRLPMultipleWindowControl&>(m_information);
    if (!information.GetSafeHwnd())
        return nullptr;
    // The cast gives null when the tab holds another kind of window, and callers use that null to
    // tell which kind of strip is present.
    return dynamic_cast<COCTRLPMultipleWindowThumbnailControl*>(information.GetEntryWindow(kImagesTab));
}

// Rebuilds the information box only when the strip the current mode needs is absent. Calling it
// again in the same mode therefore leaves an existing strip and its contents alone.
void CPageViewImage::EnsureImagesTab()
{
    const BOOL series = IsSeriesLayoutView();
    if (series ? GetSeriesStrip() != nullptr : GetThumbnailStrip() != nullptr)
        return;
    ResetThumbnailStrips();
    m_information.RemoveAll();
    BuildImageInformationBox(&m_information, TRUE, !series, series);
    // Only the thumbnail strip is wired here; layout views get their notification window and
    // message one by one in CreateSeriesViews.
    if (COIPThumbnailCtrl* strip = GetThumbnailStrip()) {
        strip->SetNotifyWindow(this);
        strip->SetNotifyMessage(kThumbnailMessage);
    }
    m_information.Arrange();
}

// Returns the views in strip order. CreateSeriesViews adds nothing but layout views, so a position
// in this vector also serves as a strip index in SelectCurrentSeries.
std::vector<COLPLayoutView*> CPageViewImage::GetLayoutViews() const
{
    std::vector<COLPLayoutView*> views;
    if (COCTRLPMultipleWindowThumbnailControl* strip = GetSeriesStrip())
        for (int i = 0; i < strip->GetCount(); ++i)
            if (auto* view = dynamic_cast<COLPLayoutView*>(strip->GetWindowAt(i)))
                views.push_back(view);
    return views;
}

// Goes from the tile to its organizer entry, then through the tile's association to the first
// placed picture. That picture's name is the SOP Instance UID set in PlaceImagesInSeries, which
// leads back to the image in the list. An empty tile gives null.
CKoDicomImageWrapper* CPageViewImage::GetImageOfTile(const COLPLayoutTile* tile) const
{
    if (!tile || !m_organizer)
        return nullptr;
    COLPLayoutOrganizerEntry* entry = m_organizer->FindEntryByTile(tile);
    if (!entry)
        return nullptr;
    COLPLayoutImageTrackerAssociation* association = entry->Tracker.GetAssociation(tile->ID);
    COLPLayoutImageTrackerItem* item = association ? association->GetFirstItem() : nullptr;
    if (!item || !item->Image)
        return nullptr;
    return GetImages().FindBySopInstanceUid(item->Image->GetName());
}

// The data pointer is the page that CreateSeriesViews passed to EnableToolTips. FALSE is returned
// for a tile without an image or when the details text is empty.
BOOL CPageViewImage::TileInfoText(void* data, COLPLayoutView*, COLPLayoutTile* tile, int, int, CString& text)
{
    const CKoDicomImageWrapper* wrapper = static_cast<const CPageViewImage*>(data)->GetImageOfTile(tile);
    if (!wrapper || !wrapper->Get())
        return FALSE;
    text = FormatImageDetailsText(*wrapper);
    return !text.IsEmpty();
}

// Finds the current image's entry and matches it to a view by the address of its Layout, as
// CreateSeriesViews gave the view that same object. The result is -1 if the image was filtered
// out, has no tile or has no view.
int CPageViewImage::CurrentLayoutViewIndex() const
{
    if (!m_wrapper || !m_organizer)
        return -1;
    const COLPLayoutTile* tile = m_organizer->FindTileByImageName(GetDicomString(*m_wrapper, kSeriesImageSopInstanceUid));
    COLPLayoutOrganizerEntry* entry = tile ? m_organizer->FindEntryByTile(tile) : nullptr;
    const std::vector<COLPLayoutView*> views = GetLayoutViews();
    for (size_t i = 0; entry && i < views.size(); ++i)
        if (views[i]->GetLayout() == &entry->Layout)
            return static_cast<int>(i);
    return -1;
}

// First pass: describes each accepted image to the organizer by series, date, orientation and
// teeth, then builds the layouts. PlaceImagesInSeries has to follow, because RemoveAll here
// discards the earlier entries.
void CPageViewImage::BuildSeriesLayouts()
{
    if (!m_organizer)
        return;
    m_organizer->RemoveAll();
    CKoDicomImageWrapperList& list = GetImages();
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        CKoDicomImageWrapper* wrapper = list[i];
        if (!wrapper->Get() || IsCtOrDocument(*wrapper))
            continue;
        tagOSPTeethSelection teeth;
        BOOL normal = TRUE;
        // Called for its outputs, the teeth and the normal flag; the caption it returns is not
        // needed. PlaceImagesInSeries repeats the same test on the flag, and the two must stay in
        // step.
        FormatThumbnailCaption(wrapper, FALSE, &teeth, &normal);
        if (!normal && !(theConfiguration.m_showGhostedAndRetakes != 0))
            continue;
        CString text;
        // Translates the format before filling in the value and puts a line break only between
        // lines. A zero date, for example, leaves "Series Description: ..." directly followed by
        // "Modality: ...".
        const auto line = [&text](const char* format, const CString& value) {
            CString formatted;
            formatted.Format(OSPTranslateFormat(format).GetString(), value.GetString());
            text += (text.IsEmpty() ? "" : "\n") + formatted;
        };
        const DATE date = GetDicomDateTime(*wrapper, 0x00080021, 0x00080031);
        line("Series Description: %s", GetDicomString(*wrapper, 0x0008103E));
        if (date != 0)
            line("Date: %s", COleDateTime(date).Format("%Y/%m/%d  %H:%M:%S"));
        line("Modality: %s", GetDicomString(*wrapper, kModality));
        // Compares Columns (0028,0011) with Rows (0028,0010): 1600 by 1200 is landscape, while a
        // square image is not and so is passed on with !landscape as TRUE.
        const BOOL landscape = GetDicomInt64(*wrapper, 0x00280011) > GetDicomInt64(*wrapper, 0x00280010);
        m_organizer->AddImage(GetDicomString(*wrapper, kSeriesInstanceUid), date, text, !landscape, nullptr, 0, 0,
                              teeth.adultTeeth, teeth.deciduousTeeth);
    }
    // The entry order settled here becomes the order of the views or pictures, whose indexes later
    // serve as keys, so sorting must come before CreateSeriesViews.
    m_organizer->SortByDate(FALSE);
    m_organizer->BuildAll(TRUE, TRUE, 4, TRUE);
}

// Second pass: fills the built layouts with thumbnail copies, using the same filters as
// BuildSeriesLayouts. It expects m_organizer to exist.
void CPageViewImage::PlaceImagesInSeries()
{
    CKoDicomImageWrapperList& list = GetImages();
    const BOOL severalPatients = ListHoldsSeveralPatients(&list);
    const BOOL seriesView = IsSeriesLayoutView();
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        CKoDicomImageWrapper* wrapper = list[i];
        if (!wrapper->Get() || IsCtOrDocument(*wrapper))
            continue;
        tagOSPTeethSelection teeth;
        BOOL normal = TRUE;
        CString caption = FormatThumbnailCaption(wrapper, severalPatients, &teeth, &normal);
        // Layout views offer the image details as a tooltip through TileInfoText, so captions are
        // kept only for rendered pictures.
        if (seriesView)
            caption.Empty();
        if (!normal && !(theConfiguration.m_showGhostedAndRetakes != 0))
            continue;
        wrapper->LoadImages(nullptr);
        const CString uid = GetDicomString(*wrapper, kSeriesImageSopInstanceUid);
        COLPImageArray images;
        for (INT_PTR frame = 0; frame < wrapper->GetFrameCount(); ++frame) {
            CKoDicomImageWrapperIObject* object = wrapper->GetFrame(frame);
            COIPImage* thumbnail = object ? object->GetThumbnail(kThumbnailSide) : nullptr;
            // The wrapper's thumbnail is cloned because the copy is renamed and handed over.
            // Copies of one image share its UID as their name, so a tile showing any of its frames
            // leads back to the same image.
            if (COIPImage* copy = thumbnail ? thumbnail->Clone(TRUE) : nullptr) {
                copy->SetName(uid);
                images.Add(copy);
            }
        }
        // Counts the thumbnails obtained, not the frames reported. With 26 copies the middle index
        // is 13: the other 25 are deleted, and the kept pointer is read before the array is
        // emptied.
        if (images.GetSize() >= kMiddleFrameOnlyFrom) {
            const INT_PTR middle = images.GetSize() / 2;
            for (INT_PTR k = 0; k < images.GetSize(); ++k)
                if (k != middle)
                    delete images[k];
            COIPImage* kept = images[middle];
            images.RemoveAll();
            images.Add(kept);
        }
        if (images.IsEmpty())
            continue;
        const CString series = GetDicomString(*wrapper, kSeriesInstanceUid);
        // A non-null result means the organizer has taken over the copies; after a null result
        // they still belong to this method and are deleted below.
        const BOOL placed =
            images.GetSize() == 1
                ? m_organizer->PlaceImage(series, images[0], TRUE, caption, nullptr, 0, 0, teeth.adultTeeth,
                                          teeth.deciduousTeeth, FALSE) != nullptr
                : m_organizer->PlaceImages(series, images, TRUE, caption, nullptr, 0, 0, teeth.adultTeeth,
                                           teeth.deciduousTeeth, FALSE) != nullptr;
        if (!placed)
            for (COIPImage* image : images)
                delete image;
    }
}

// Shows the organizer's entries in whichever strip the tab holds: a live view per entry, or one
// rendered picture per entry. It needs EnsureImagesTab and both list passes to have run first.
void CPageViewImage::CreateSeriesViews()
{
    if (!m_organizer || m_organizer->GetEntryCount() == 0)
        return;
    if (COCTRLPMultipleWindowThumbnailControl* strip = GetSeriesStrip()) {
        COLPLayoutView::RegisterWindowClass();
        for (int i = 0; i < m_organizer->GetEntryCount(); ++i) {
            COLPLayoutOrganizerEntry* entry = m_organizer->GetEntryAt(i);
            std::unique_ptr<COLPLayoutView> view = qm::printing::NewLayoutView();
            // A failed creation ends the loop but keeps the views already added; the unique_ptr
            // frees the failed one.
            if (!view || !view->Create(strip, CRect(0, 0, 100, 100), static_cast<UINT>(2000 + i)))
                break;
            view->SetReadOnly(FALSE);
            view->SetEditable(FALSE);
            view->SetRightButtonMove(FALSE);
            view->SetAllowExtraTiles(FALSE);
            view->SetNotifyWindow(this);
            view->SetSelectionChangedNotification(kLayoutViewMessage, kLayoutSelectionChanged);
            view->EnableToolTips(TRUE, &CPageViewImage::TileInfoText, this);
            // The view works directly on the Layout and Tracker inside the organizer entry, so the
            // entry has to outlive the view's use of them.
            view->SetLayout(&entry->Layout);
            view->SetImageTracker(&entry->Tracker);
            // Ownership leaves the unique_ptr here, once the view is fully set up.
            strip->AddWindow(view.release());
        }
        return;
    }
    COIPThumbnailCtrl* strip = GetThumbnailStrip();
    if (!strip)
        return;
    for (int i = 0; i < m_organizer->GetEntryCount(); ++i) {
        std::unique_ptr<COIPImage> picture(
            m_organizer->GetEntryAt(i)->RenderImage(kLayoutPictureSide, kLayoutPictureSide, 0x000000));
        // The entry index is the key SelectCurrentSeries looks for. A picture that fails to render
        // is left out without shifting the keys of later ones.
        if (picture)
            strip->AppendImage(picture.get(), "", i, 0, TRUE, FALSE);
    }
}

// Brings the strip in line with m_wrapper: the layout views select the single image, whereas the
// pictures can only select its whole series.
void CPageViewImage::SelectCurrentSeries()
{
    if (!m_wrapper || !m_organizer)
        return;
    if (IsSeriesLayoutView()) {
        m_organizer->SelectImageByName(GetDicomString(*m_wrapper, kSeriesImageSopInstanceUid), TRUE);
        // The selection is made through the organizer, so each view is asked to repaint, including
        // one that may have just lost it.
        for (COLPLayoutView* view : GetLayoutViews())
            view->Invalidate(FALSE);
        const int current = CurrentLayoutViewIndex();
        if (COCTRLPMultipleWindowThumbnailControl* strip = GetSeriesStrip(); strip && current >= 0)
            strip->EnsureVisible(current, FALSE);
        return;
    }
    if (COIPThumbnailCtrl* strip = GetThumbnailStrip()) {
        const CString series = GetDicomString(*m_wrapper, kSeriesInstanceUid);
        strip->ClearSelection();
        for (int i = 0; i < m_organizer->GetEntryCount(); ++i)
            if (m_organizer->GetEntryAt(i)->Key.CompareNoCase(series) == 0)
                strip->SetSelectedByKeys(i, 0, TRUE);
        strip->EnsureSelectedVisible();
    }
}

// Moves the page to the first image of another view. An index outside the views is ignored, so
// Page Up on the first view and Page Down on the last do nothing.
void CPageViewImage::MoveToLayoutView(int index)
{
    const std::vector<COLPLayoutView*> views = GetLayoutViews();
    if (index < 0 || index >= static_cast<int>(views.size()) || !m_organizer)
        return;
    for (int i = 0; i < m_organizer->GetEntryCount(); ++i) {
        COLPLayoutOrganizerEntry* entry = m_organizer->GetEntryAt(i);
        if (&entry->Layout != views[static_cast<size_t>(index)]->GetLayout())
            continue;
        // The view's first image, as Home chooses it.
        COLPLayoutImageTrackerAssociation* association = entry->Tracker.GetAssociationAt(0);
        COLPLayoutImageTrackerItem* item = association ? association->GetFirstItem() : nullptr;
        if (item && item->Image)
            if (CKoDicomImageWrapper* wrapper = GetImages().FindBySopInstanceUid(item->Image->GetName()))
                for (INT_PTR k = 0; k < GetImages().GetCount(); ++k)
                    if (GetImages()[k] == wrapper)
                        MoveTo(k, 0);
        return;
    }
}

void CPageViewImage::OnSeriesKey(UINT key)
{
    const int current = CurrentLayoutViewIndex();
    if (current < 0)
        return;
    if (key == VK_PRIOR) {
        MoveToLayoutView(current - 1);
    } else if (key == VK_NEXT) {
        // The virtual key codes for left, up, right and down are consecutive, which lets one range
        // test cover the arrows. The key is posted, so the view handles it after this method
        // returns, and a new selection comes back through OnLayoutViewNotify.
        MoveToLayoutView(current + 1);
    } else if (key == VK_END || key == VK_HOME || (key >= VK_LEFT && key <= VK_DOWN)) {
        GetLayoutViews()[static_cast<size_t>(current)]->PostMessage(WM_KEYDOWN, key, 0);
    }
    m_viewer.SetFocus();
}

// Makes the image chosen in a view the page's current one and keeps the selection to one view at a
// time.
void CPageViewImage::OnLayoutViewNotify(WPARAM code, LPARAM lParam)
{
    if (code != kLayoutSelectionChanged || !GetSeriesStrip() || !m_organizer)
        return;
    // The tile the view chose, from the view that still holds it.
    const std::vector<COLPLayoutView*> views = GetLayoutViews();
    COLPLayoutTile* tile = nullptr;
    COLPLayoutView* chosen = nullptr;
    for (COLPLayoutView* view : views)
        if (COLPLayoutTile* resolved = lParam ? view->ResolveNotifiedTile(lParam) : nullptr) {
            tile = resolved;
            chosen = view;
        }
    CKoDicomImageWrapper* wrapper = GetImageOfTile(tile);
    // A tile without an image cannot become current, so the selection is put back on the image
    // already shown.
    if (!wrapper) {
        SelectCurrentSeries();
        return;
    }
    for (COLPLayoutView* view : views)
        if (view != chosen)
            view->DeselectAll();
    // Choosing the current image again only clears the other views and does not load it anew.
    if (wrapper == m_wrapper)
        return;
    for (INT_PTR k = 0; k < GetImages().GetCount(); ++k)
        if (GetImages()[k] == wrapper)
            MoveTo(k, 0);
}
