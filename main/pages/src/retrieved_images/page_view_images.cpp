/*
 * Shows the open patient's images as thumbnails, as a collection or in layouts, and turns clicks,
 * drops and commands into actions on them. RebuildImageViews sorts the image list and gives the
 * views list indexes as keys; events come back through WindowProc, and WrapperOfKey leads from key
 * to image. Commands work on the wrappers' selected flags, which the Sync methods copy from the
 * view shown. Waiting for full images dispatches messages, so view events arriving then are put
 * off or dropped. Leave saves the images before it empties the views and changes the page.
 */
#include "pages/page_view_images.h"
#include "pages/hand_over_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "capture/capture_scripts.h"
#include "configuration/program_configuration.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging_ui/image_information_box.h"
#include "platform/ole_date_time.h"
#include "platform/ui/dc.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/patient_codes.h"
#include "pages/floating_progression_dlg.h"
#include "pages/image_standing_changes.h"
#include "pages/grid_size_selection_dlg.h"
#include "pages/document_template_commands.h"
#include "pages/image_information_texts.h"
#include "shell/program_globals.h"
#include "utility_ui/window_placement.h"
#include "pages/image_standing.h"
#include "pages/mixed_modality_map.h"
#include "pages/retrieved_images_commands.h"
#include "pages/image_bar_manager.h"
#include "pages/retrieved_images_viewing_commands.h"
#include "utility_ui/drawing_helpers.h"
#include "pages/retrieved_images_settings.h"
#include "pages/thumbnail_captions.h"
#include "pages/threaded_image_extraction.h"
#include "pages/tool_tip_answer.h"
#include "pages/view_pictures.h"
#include "controls/teeth_selection_functions.h"
#include "databases/permissions.h"
#include "dicom_adapters/teeth_coding.h"
#include "import_export_interface/image_selection.h"
#include "configuration/dicom_server_list.h"
#include "dicom_client/background_downloader.h"
#include "dicom_client/fall_bin.h"
#include "dicom_client/full_images.h"
#include "import_export_interface/edit_image_notes.h"
#include "import_export_interface/forwarded_image_purge_list.h"
#include "shell/main_dialog.h"
#include "shell/main_pages.h"
#include "shell/quillmoss_dlg.h"
#include "utility/critical_processes.h"
#include "utility_ui/message_box.h"
#include "utility_ui/status_indicator.h"
#include "utility/translator.h"

using qm::pages::GetRetrievedImagesSettings;

namespace {

constexpr int kLayoutImageSide = 384;
constexpr uint32_t kThumbnailSide = 256;
constexpr int kMiddleFrameOnlyFrom = 26;
// These codes arrive as the WPARAM of kCollectionMessage and the kLayout codes as that of
// kLayoutViewMessage. The two sets overlap, 1 being a selection in both, so a code has a meaning
// only together with its message.
constexpr WPARAM kCollectionSelected = 1;
constexpr WPARAM kCollectionUnselected = 5;
constexpr WPARAM kCollectionDoubleClicked = 2;
constexpr WPARAM kCollectionFullScreen = 6;
constexpr WPARAM kCollectionDropped = 7;
constexpr WPARAM kLayoutSelectionChanged = 1;
constexpr WPARAM kLayoutTileOpened = 2;
constexpr WPARAM kLayoutFullScreen = 3;
constexpr WPARAM kLayoutPrimaryChoice = 4;
constexpr WPARAM kLayoutDropped = 5;
constexpr WPARAM kLayoutCleared = 6;
constexpr WPARAM kLayoutImageMoved = 7;
constexpr WPARAM kLayoutKey = 8;

// The single frame's image of the wrapper when the strip may show it as it
// is: no larger than the frame's thumbnail side nor the strip's, so that
// both reductions would be plain copies of it (a thumbnail another page
// made of it since is one too); else null.
COIPImage* ImageTheStripMayShow(const CKoDicomImageWrapper* wrapper, int stripSide)
{
    if (!wrapper || wrapper->GetFrameCount() != 1)
        return nullptr;
    const CKoDicomImageWrapperIObject* frame = wrapper->GetFrame(0);
    if (!frame || !frame->image || !frame->image->IsValid())
        return nullptr;
    // A strip side of 200 gives the limit 200 and one of 400 gives 256. A negative side is raised
    // to 0 before the cast, which would otherwise turn -1 into a huge unsigned limit.
    const auto side = std::min<uint32_t>(kThumbnailSide, static_cast<uint32_t>(std::max(0, stripSide)));
    if (stripSide <= 0 || frame->image->GetWidth() > side || frame->image->GetHeight() > side)
        return nullptr;
    return frame->image;
}

// A grid setting of 0 or below would leave the controls without a column or row, so it counts as
// 1.
int GridValue(int32_t value) { return value < 1 ? 1 : value; }

}  // namespace

CPageViewImages::CPageViewImages(CQuillmossKRMDlg& dialog)
    : CPropertyPage(IDD, "Retrieved Images"),
      m_dialog(dialog),
      m_thumbnails(1, 2, 4, TRUE, 128),
      m_layoutView(qm::printing::NewLayoutView()),
      m_layoutStrip(0, 4, 1, TRUE, 128),
      m_organizer(qm::printing::NewLayoutOrganizer())
{
    SetTemplateCaption(OSPTranslate("Retrieved Images"));
}

CPageViewImages::~CPageViewImages() = default;

CBackgroundImageDownloader& CPageViewImages::GetBackgroundDownloader() const
{
    return m_dialog.GetBackgroundDownloader();
}

CKoDicomImageWrapperList& CPageViewImages::GetImages() const { return m_dialog.GetCurrentImages(); }

BOOL CPageViewImages::IsRetrievedSource() const { return m_dialog.IsViewingMode(); }

// Gives the mode in effect, not the stored one: a value out of range, or a layout mode while no
// layouts are to be had, shows thumbnails. The setting itself is left alone, so the operator's
// choice returns with the layouts. The comparisons rely on the order of the modes, with the layout
// modes at the end.
int CPageViewImages::GetViewMode() const
{
    // "Display Images As:" / "Multiple Image Display" of the preferences.
    const int mode = theConfiguration.m_retrievedImagesPageValue;
    if (mode < qm::pages::ViewCollection || mode > qm::pages::ViewMixedModality)
        return qm::pages::ViewThumbnails;
    if (mode >= qm::pages::ViewAnatomical && !HasLayouts())
        return qm::pages::ViewThumbnails;
    return mode;
}

// Makes the child windows at provisional places. The sizes of the header, the buttons, the drop
// targets and the check box are final, as LayoutControls reads them back and only moves these
// windows; the views are resized to the room that is left.
void CPageViewImages::CreateControls()
{
    const CRect none(0, 0, 10, 10);
    m_header.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 60), this, IDC_HEADER);
    // As wide as the check box below it, which the information box must not cover.
    m_commands.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 220, 300), this, IDC_COMMANDS);
    m_thumbnails.Create(WS_CHILD, none, this, IDC_THUMBNAILS);
    m_collection.Create(none, this, IDC_COLLECTION, WS_CHILD);
    if (m_layoutView) {
        // The window class has to be registered before a window of it can be created.
        COLPLayoutView::RegisterWindowClass();
        m_layoutView->Create(this, none, IDC_LAYOUT_VIEW);
        m_layoutView->ShowWindow(SW_HIDE);
    }
    m_layoutStrip.Create(WS_CHILD, none, this, IDC_LAYOUT_STRIP);
    m_information.CreateEx(0, "", "", WS_CHILD, CRect(0, 0, 400, 150), this, IDC_INFORMATION);
    m_ghostTarget.Create("0", WS_CHILD | WS_VISIBLE, CRect(0, 0, 48, 48), this, IDC_GHOST_TARGET);
    m_retakeTarget.Create("0", WS_CHILD | WS_VISIBLE, CRect(0, 0, 48, 48), this, IDC_RETAKE_TARGET);
    m_deleteTarget.CreateEx(0, "", "", WS_CHILD, CRect(0, 0, 48, 48), this, IDC_DELETE_TARGET);
    m_showGhosted.Create(OSPTranslate("Display ghosted and retakes"), WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                         CRect(0, 0, 220, 20), this, IDC_SHOW_GHOSTED);
    // Wide enough for "Save & Go Home" beside its picture.
    m_leave.Create(OSPTranslate("Go Back"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 215, 48), this, IDC_LEAVE);
    m_homeBack.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 24, 48), this, IDC_HOME_BACK);
    // Set last: a size message that comes while the windows are being made finds FALSE, and
    // LayoutControls leaves the unfinished set alone.
    m_controlsMade = TRUE;
}

BOOL CPageViewImages::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    m_leave.SetBitmap(137, OSP_NO_COLOR);
    m_leave.SetHelpText(OSPTranslate("Go back to the query screen"));
    BuildImageInformationBox(&m_information, FALSE, FALSE, FALSE);
    m_homeBack.SetBitmap(324, 0xFF00FF);
    m_commands.showSecondLine = FALSE;
    m_commands.notifyWindow = GetSafeHwnd();
    BuildCommandList();
    m_thumbnails.SetMultipleSelection(TRUE);
    m_thumbnails.SetDragEnabled(TRUE);
    m_layoutStrip.SetDragEnabled(TRUE);
    m_thumbnails.SetNotifyWindow(this);
    m_thumbnails.SetNotifyMessage(kThumbnailMessage);
    // Asked at each paint, so a strip entry never holds an image that an
    // edit or a reload replaced before the views are rebuilt.
    m_thumbnails.SetImageLender(
        +[](uintptr_t context, int32_t key1, int32_t) -> COIPImage* {
            auto* page = reinterpret_cast<CPageViewImages*>(context);
            return ImageTheStripMayShow(page->WrapperOfKey(key1), page->m_thumbnails.GetThumbnailSize());
        },
        reinterpret_cast<uintptr_t>(this));
    m_thumbnails.SetGrid(GridValue(theConfiguration.m_thumbnailGridColumns),
                         GridValue(theConfiguration.m_thumbnailGridRows));
    m_collection.SetNotifyWindow(this);
    m_collection.SetMultipleSelection(TRUE);
    m_collection.SetSelectedNotify(kCollectionMessage, kCollectionSelected);
    m_collection.SetUnselectedNotify(kCollectionMessage, kCollectionUnselected);
    m_collection.SetDoubleClickNotify(kCollectionMessage, kCollectionDoubleClicked);
    m_collection.SetRightClickNotify(kCollectionMessage, kCollectionFullScreen);
    m_collection.SetDroppedNotify(kCollectionMessage, kCollectionDropped);
    m_collection.SetFrameColors(0xFFC8C8, 0x808080, 0xFF0000);
    if (m_layoutView) {
        CClientDC dc(this);
        // A quarter of an inch in pixels, 24 at 96 dots per inch, and at least 1.
        const int quarterInch = std::max(1, dc.GetDeviceCaps(LOGPIXELSY) / 4);
        m_layoutView->SetReadOnly(FALSE);
        m_layoutView->SetEditable(FALSE);
        m_layoutView->SetAllowExtraTiles(TRUE);
        m_layoutView->SetRightButtonMove(TRUE);
        m_layoutView->SetMultipleSelection(TRUE);
        // Images are dragged between tiles and onto the drop targets.
        m_layoutView->SetImageDrag(TRUE);
        m_layoutView->SetMargins(quarterInch, quarterInch, quarterInch, quarterInch);
        m_layoutView->SetNotifyWindow(this);
        // Each notification is given the same message and its own code; OnLayoutViewEvent tells
        // them apart by that code.
        m_layoutView->SetSelectionChangedNotification(kLayoutViewMessage, kLayoutSelectionChanged);
        m_layoutView->SetSelectionClearedNotification(kLayoutViewMessage, kLayoutCleared);
        m_layoutView->SetTileDoubleClickNotification(kLayoutViewMessage, kLayoutTileOpened);
        m_layoutView->SetRightClickNotification(kLayoutViewMessage, kLayoutFullScreen);
        m_layoutView->SetStackClickNotification(kLayoutViewMessage, kLayoutPrimaryChoice);
        m_layoutView->SetExternalDropNotification(kLayoutViewMessage, kLayoutDropped);
        m_layoutView->SetDropNotification(kLayoutViewMessage, kLayoutImageMoved);
        m_layoutView->SetKeyNotification(kLayoutViewMessage, kLayoutKey);
    }
    m_layoutStrip.SetNotifyWindow(this);
    m_layoutStrip.SetNotifyMessage(kLayoutStripMessage);
    m_layoutStrip.SetGrid(GridValue(theConfiguration.m_thumbnailGridColumns), 1);
    for (COCTRLPColorStatic* target : {&m_ghostTarget, &m_retakeTarget}) {
        target->SetMargins(3, 3, 3, 3);
        target->SetRightAlign();
        target->SetBottomAlign();
        target->SetTextAndFont(nullptr, 0xFFFFFF, TRUE);
    }
    // The colours show where the pictures behind the counters are missing.
    m_ghostTarget.background.SetColor(0x505050);
    m_ghostTarget.background.SetBitmap(13062);
    m_retakeTarget.background.SetColor(0x000080);
    m_retakeTarget.background.SetBitmap(13079);
    m_deleteTarget.SetBitmap(13080, 0xFF00FF);
    m_deleteTarget.SetAlignment(COCTRLPBitmap::kRight | COCTRLPBitmap::kBottom);
    m_showGhosted.SetCheck((theConfiguration.m_showGhostedAndRetakes != 0) ? BST_CHECKED : BST_UNCHECKED);
    UpdateViewVisibility();
    LayoutControls();
    // The drop targets explain themselves; their texts are asked for when shown.
    if (m_toolTip.Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON)) {
        for (CWnd* target : {static_cast<CWnd*>(&m_ghostTarget), static_cast<CWnd*>(&m_retakeTarget),
                             static_cast<CWnd*>(&m_deleteTarget)})
            m_toolTip.AddTool(target);
        m_toolTip.Activate(TRUE);
    }
    return TRUE;
}

BOOL CPageViewImages::OnSetActive()
{
    if (!CPropertyPage::OnSetActive())
        return FALSE;
    // Preferences saved on another computer, or by another instance, apply from here on.
    theConfiguration.ReloadIfChanged();
    // A visit that starts from the query page opens on the first layout. From other pages the key
    // is kept, and ShowLayouts returns to the layout shown before if it still exists.
    if (m_dialog.IsPreviousPage(kPageViewQuery))
        m_selectedLayoutKey.Empty();
    // The script entry follows the scripts file as it is now.
    qm::capture::GetCaptureScripts().IsUnchanged();
    // The command list repeats the leave button's caption; building it looks
    // for storage and transfer extensions copied in since the last visit.
    UpdateLeaveButton();
    BuildCommandList();
    UpdateViewVisibility();
    RebuildImageViews(TRUE);
    UpdateHeader();
    UpdateInformationBox();
    const int32_t deletion = theConfiguration.m_imageDeletionPolicy;
    // Policy 2 shows the delete target in any case, and policy 1 for captured images or when an
    // image of the list has no file on the disk. Other values hide it. ChoosePrimaryImage applies
    // the same rule.
    const BOOL showDelete = deletion == 2 || (deletion == 1 && (!IsRetrievedSource() || AnyImageNotStored()));
    m_deleteTarget.ShowWindow(showDelete ? SW_SHOW : SW_HIDE);
    // Coming back from the single-image page continues the visit; anything
    // else starts it, and a patient handed over for capture is captured as
    // soon as the page shows.
    const BOOL fromSingleImage = m_dialog.IsPreviousPage(kPageViewImage);
    // The record of forwarding survives just when captured images come back from the single-image
    // page. Leave needs it then, to know whether it must still warn that nothing was forwarded.
    if (IsRetrievedSource() || !fromSingleImage)
        m_output.ForgetForwarding();
    m_capture.BeginVisit(fromSingleImage);
    // With this option the page is merely passed through on the way back from a single image. The
    // command is posted rather than called, so that the page finishes becoming active before Leave
    // changes to another one.
    if (fromSingleImage && theConfiguration.m_singleImagePageOption) {
        m_passThrough = TRUE;
        PostMessage(WM_COMMAND, IDC_LEAVE, 0);
    }
    // The stamps' full images are fetched while the operator looks at the stamps.
    if (theConfiguration.m_downloadFullImagesInBackground)
        m_dialog.GetBackgroundDownloader().QueueStamps(&GetImages(), TRUE);
    m_drops.RegisterDropTargets();
    // Forwarded images of the open patient are purged when it is left.
    SetForwardedImagePurgeDeferred(TRUE);
    UpdateProgressionWindow();
    // The operator's first keys and wheel turns go to the images shown.
    if (CWnd* view = ViewOfMode(GetViewMode()))
        view->SetFocus();
    if (m_layoutView) {
        m_layoutView->SetFramedTiles(theConfiguration.m_drawTileBorders != 0);
        m_layoutView->Invalidate();
    }
    return TRUE;
}

// Null in a layout mode when there is no layout view, so callers have to check the result.
CWnd* CPageViewImages::ViewOfMode(int mode)
{
    switch (mode) {
    case qm::pages::ViewCollection: return &m_collection;
    case qm::pages::ViewThumbnails: return &m_thumbnails;
    default: return m_layoutView.get();
    }
}

// FALSE keeps the page open. Both refusals come before anything is changed, so a page that stays
// is still complete.
BOOL CPageViewImages::OnKillActive()
{
    // Inside a wait for full images the wrappers are in use.
    if (IsWaitingForFullImages())
        return FALSE;
    CString process;
    if (OSPGetCriticalProcessManager().IsAnyActive(&process)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Perform Action"),
                             OSPTranslateFormat("There is currently a critical process open (%s).  You cannot "
                                                "perform other actions until the critical process has completed.")
                                 .GetString(),
                             process.GetString());
        return FALSE;
    }
    // An automatic capture never starts after the page was left.
    m_capture.CancelAutomaticCapture();
    // Loading is stopped before the entries go. It stays stopped after the page is left, until
    // RebuildImageViews resumes it on the next visit.
    SuspendViews();
    ClearViews();
    // The window is hidden and not destroyed, so the same one can serve the next visit.
    if (m_progression && m_progression->GetSafeHwnd())
        m_progression->ShowWindow(SW_HIDE);
    return CPropertyPage::OnKillActive();
}

BOOL CPageViewImages::DestroyWindow()
{
    m_capture.EndVisit();
    // The views can be emptied only if CreateControls ran to its end; a page destroyed earlier has
    // none.
    if (m_controlsMade) {
        SuspendViews();
        ClearViews();
    }
    if (m_progression) {
        if (m_progression->GetSafeHwnd())
            m_progression->DestroyWindow();
        m_progression.reset();
    }
    return CPropertyPage::DestroyWindow();
}

BOOL CPageViewImages::PreTranslateMessage(MSG* msg)
{
    // The tool tip control learns of the mouse from the messages relayed to it; without this line
    // no tip would appear over the drop targets.
    if (msg && m_toolTip.GetSafeHwnd())
        m_toolTip.RelayEvent(msg);
    return CPropertyPage::PreTranslateMessage(msg);
}

BOOL CPageViewImages::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (!header || header->code != TTN_NEEDTEXT || header->hwndFrom != m_toolTip.GetSafeHwnd())
        return CPropertyPage::OnNotify(wParam, lParam, result);
    // The targets were added to the tool tip as windows, so idFrom holds a window handle here and
    // not a control number.
    qm::pages::AnswerToolTipText(m_toolTip, lParam, m_drops.DropTargetToolTip(reinterpret_cast<HWND>(header->idFrom)),
                                 m_toolTipText, result);
    return TRUE;
}

// ---- selection model ----

CKoDicomImageWrapper* CPageViewImages::WrapperOfKey(int32_t key) const
{
    // A key is the index an image had when the views were last built, so it holds until the list
    // is sorted or changed. The -1 that callers start with, and any other key out of range, gives
    // null.
    return key >= 0 && key < GetImages().GetCount() ? GetImages().GetAt(key) : nullptr;
}

// Asks the view on the screen and not the wrappers' flags, which may lag behind it while events
// are put off.
int CPageViewImages::GetSelectedCount()
{
    switch (GetViewMode()) {
    case qm::pages::ViewCollection: return m_collection.GetSelectedCount();
    case qm::pages::ViewThumbnails: return m_thumbnails.GetSelectedCount();
    default: return m_organizer ? m_organizer->GetSelectedCount() : 0;
    }
}

// Null for no selection as well as for several, so commands that need one image can test the
// result alone.
CKoDicomImageWrapper* CPageViewImages::GetCurrentImage()
{
    if (GetSelectedCount() != 1)
        return nullptr;
    switch (GetViewMode()) {
    case qm::pages::ViewCollection: {
        int32_t key1 = -1, key2 = 0;
        m_collection.GetFirstSelectedKeys(&key1, &key2);
        return WrapperOfKey(key1);
    }
    case qm::pages::ViewThumbnails: {
        const int index = m_thumbnails.GetFirstSelected();
        int32_t key1 = -1, key2 = 0;
        m_thumbnails.GetEntryKeys(index, -1, 0, &key1, &key2);
        return WrapperOfKey(key1);
    }
    // The organizer needs no check: without one, GetSelectedCount gives 0 and the method has
    // returned above.
    default: return GetImageOfTile(m_organizer->GetFirstSelectedTile(nullptr));
    }
}

// Goes by the wrappers' flags and gives the images in list order; the pointers stay the property
// of the list.
int CPageViewImages::CollectSelectedImages(CArray<CKoDicomImageWrapper*>& images, BOOL allWhenNone)
{
    images.RemoveAll();
    CKoDicomImageWrapperList& list = GetImages();
    const INT_PTR count = list.GetCount();
    for (INT_PTR i = 0; i < count; ++i)
        if (list[i]->selected)
            images.Add(list[i]);
    // All images are taken only if the view shows no selection either. If it has one that has not
    // reached the flags yet, the result stays empty, so that a command does not run on everything
    // by mistake.
    if (allWhenNone && images.IsEmpty() && GetSelectedCount() == 0)
        for (INT_PTR i = 0; i < count; ++i)
            images.Add(list[i]);
    return static_cast<int>(images.GetSize());
}

void CPageViewImages::SelectionChanged()
{
    UpdateInformationBox();
    UpdateCommandStates();
    UpdateTypeCounters();
}

// Walks the strip's entries, so an image without an entry, such as a hidden ghosted one, keeps the
// flag it had. RebuildImageViews called with TRUE is what clears those.
void CPageViewImages::SyncSelectionFromThumbnails()
{
    for (int i = 0; i < m_thumbnails.GetEntryCount(); ++i) {
        int32_t key1 = -1, key2 = 0;
        m_thumbnails.GetEntryKeys(i, -1, 0, &key1, &key2);
        if (CKoDicomImageWrapper* wrapper = WrapperOfKey(key1))
            wrapper->SetSelected(m_thumbnails.IsSelected(i) != FALSE, TRUE);
    }
}

void CPageViewImages::SyncSelectionFromCollection()
{
    CKoDicomImageWrapperList& list = GetImages();
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        const int index = m_collection.FindKeys(static_cast<int32_t>(i), 0);
        // The loop goes over the image list, so an image that the collection does not hold is
        // unselected here, unlike in the thumbnail version.
        list[i]->SetSelected(index >= 0 && m_collection.IsSelected(index), TRUE);
    }
}

// Waits can be nested, as in ChangeTeethToTile, and the put-off events are taken up when the last
// one ends. For the thumbnails and the collection it is enough to remember that something changed,
// because their whole selection is read again.
void CPageViewImages::EndFullImageWait()
{
    if (--m_fullImageWaits > 0)
        return;
    // Views emptied because the page was left hold no selection to take over.
    if (m_dialog.GetCurrentPageId() != IDD)
        m_deferredThumbnails = m_deferredCollection = m_deferredLayout = FALSE;
    if (m_deferredThumbnails || m_deferredCollection) {
        if (m_deferredThumbnails)
            SyncSelectionFromThumbnails();
        if (m_deferredCollection)
            SyncSelectionFromCollection();
        m_deferredThumbnails = m_deferredCollection = FALSE;
        SelectionChanged();
    }
    // The layout event is posted again with its saved code and item. While OnLayoutViewEvent is
    // still in its busy section it is left alone, as that method posts it itself when done.
    if (m_deferredLayout && !m_layoutBusy) {
        m_deferredLayout = FALSE;
        PostMessage(kLayoutViewMessage, m_deferredLayoutCode, m_deferredLayoutItem);
    }
}

// TRUE when the wrapper holds a full image afterwards, which needs no work if it is no stamp.
// Messages are dispatched during the wait, so callers must expect other handlers to have run in
// between.
BOOL CPageViewImages::EnsureFullImageOf(CKoDicomImageWrapper* wrapper, COLPLayoutTile* tile)
{
    if (!IsImageStamp(*wrapper))
        return TRUE;
    FullImageWait wait(*this);
    BOOL replaced = FALSE;
    if (!ReplaceStampWithFullImage(&m_dialog.GetBackgroundDownloader(), wrapper, TRUE, replaced, TRUE))
        return FALSE;
    // A null tile matters here: in a layout mode RefreshLayoutImages then rebuilds all views, and
    // tiles the caller still points to are gone.
    if (replaced)
        RefreshLayoutImages(wrapper, tile);
    return TRUE;
}

LRESULT CPageViewImages::OnThumbnailEvent(WPARAM code, LPARAM lParam)
{
    if (IsWaitingForFullImages()) {
        // Of the events that come during a wait, a change of selection is remembered; an
        // activation, a right click or a drop is lost and has to be made again.
        m_deferredThumbnails = m_deferredThumbnails || code == OIP_TN_SELCHANGE;
        return 1;
    }
    int32_t key1 = -1, key2 = 0;
    // If no entry belongs to the event the key stays -1 and the item is null. The activation
    // branch checks this before it selects, and the other branches pass the null on.
    m_thumbnails.GetEntryKeys(static_cast<int>(lParam), -1, 0, &key1, &key2);
    CKoDicomImageWrapper* item = WrapperOfKey(key1);
    if (code == OIP_TN_ACTIVATE) {
        if (item)
            GetImages().SelectWrapper(item, true, TRUE);
        OpenSelectedImage();
        return 1;
    }
    if (code == OIP_TN_RCLICK) {
        ShowImageFullScreen(item);
        return 1;
    }
    if (code == OIP_TN_DROPPED) {
        m_drops.RouteDrop(item, m_thumbnails.GetDropWindow());
        return 1;
    }
    if (code != OIP_TN_SELCHANGE)
        return 1;
    SyncSelectionFromThumbnails();
    SelectionChanged();
    return 1;
}

LRESULT CPageViewImages::OnCollectionEvent(WPARAM code, LPARAM lParam)
{
    if (IsWaitingForFullImages()) {
        // Both selection codes are remembered as one flag, for the sync that follows reads the
        // state of every image and not the single event.
        m_deferredCollection = m_deferredCollection || code == kCollectionSelected || code == kCollectionUnselected;
        return 0;
    }
    int32_t key1 = -1, key2 = 0;
    m_collection.GetKeys(static_cast<int>(lParam), -1, 0, &key1, &key2);
    CKoDicomImageWrapper* item = WrapperOfKey(key1);
    if (code == kCollectionDoubleClicked) {
        if (item)
            GetImages().SelectWrapper(item, true, TRUE);
        OpenSelectedImage();
        return 0;
    }
    if (code == kCollectionFullScreen) {
        ShowImageFullScreen(item);
        return 0;
    }
    if (code == kCollectionDropped)
        return m_drops.RouteDrop(item, m_collection.lastDropWindow) ? 0 : 1;
    // Selecting and unselecting lead to the same full sync, so the order and number of these
    // events do not matter.
    if (code != kCollectionSelected && code != kCollectionUnselected)
        return 0;
    SyncSelectionFromCollection();
    SelectionChanged();
    return 0;
}

// Clears all flags first and then sets those of the selected tiles, so an image without a tile
// ends up unselected. Fetching a full image can take long and dispatches messages; the caller sets
// m_layoutBusy for that reason.
void CPageViewImages::SyncSelectionFromLayouts()
{
    CKoDicomImageWrapperList& list = GetImages();
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        list[i]->SetSelected(false, TRUE);
    if (!m_organizer)
        return;
    COLPLayoutTileArray tiles;
    m_organizer->GetSelectedTiles(tiles);
    for (COLPLayoutTile* tile : tiles)
        if (CKoDicomImageWrapper* wrapper = GetImageOfTile(tile)) {
            // The result is not looked at: an image whose full version could not be had is
            // selected all the same, with its stamp.
            EnsureFullImageOf(wrapper, tile);
            wrapper->SetSelected(true, TRUE);
        }
}

LRESULT CPageViewImages::OnLayoutViewEvent(WPARAM code, LPARAM lParam)
{
    // Obtaining full images dispatches messages: a second notification
    // waits for the first, and only the newest one is kept.
    if (m_layoutBusy || IsWaitingForFullImages()) {
        // One slot is enough for a change of selection, since the sync reads the organizer's
        // present state. Any other kind of event stored here is replaced by a later one.
        m_deferredLayout = TRUE;
        m_deferredLayoutCode = code;
        m_deferredLayoutItem = lParam;
        return 1;
    }
    // The event was posted, so its tile may be gone by now; the view resolves the value, and the
    // cases below cope with null.
    COLPLayoutTile* tile = m_layoutView ? m_layoutView->ResolveNotifiedTile(lParam) : nullptr;
    switch (code) {
    // This is the one case that leaves the switch with break and goes on to the sync below; the
    // others return from inside it.
    case kLayoutSelectionChanged:
        break;
    case kLayoutTileOpened:
        // The tile may have gone since the double click was posted.
        if (tile && GetImageOfTile(tile))
            SelectImageOfTile(tile, TRUE);
        OpenSelectedImage();
        return 0;
    case kLayoutFullScreen:
        ShowImageFullScreen(GetImageOfTile(tile));
        return 0;
    case kLayoutPrimaryChoice:
        ChoosePrimaryImage(tile);
        return 0;
    // Here lParam carries the window under the drop and not a tile, so the dragged image is taken
    // from the view's focus tile.
    case kLayoutDropped: {
        COLPLayoutTile* dragged = m_layoutView ? m_layoutView->GetFocusTile() : nullptr;
        return m_drops.RouteDrop(GetImageOfTile(dragged), reinterpret_cast<HWND>(lParam)) ? 0 : 1;
    }
    case kLayoutCleared:
        GetImages().ClearSelection();
        if (m_organizer)
            m_organizer->ClearSelection();
        SelectionChanged();
        return 0;
    // An image moved to another tile may now disagree with the teeth of that tile, so the operator
    // is offered the change.
    case kLayoutImageMoved:
        ChangeTeethToTile(tile);
        return 1;
    case kLayoutKey:
        OnLayoutKey(static_cast<UINT>(lParam));
        return 0;
    default:
        return 0;
    }
    // Set around the sync, so that a layout event dispatched inside it goes into the deferred slot
    // instead of starting a second sync over the same tiles.
    m_layoutBusy = TRUE;
    SyncSelectionFromLayouts();
    SelectionChanged();
    m_layoutBusy = FALSE;
    // Posted and not called, so the deferred event starts from a finished state. If a wait is
    // still open, the flag stays set and EndFullImageWait posts the event.
    if (m_deferredLayout && !IsWaitingForFullImages()) {
        m_deferredLayout = FALSE;
        PostMessage(kLayoutViewMessage, m_deferredLayoutCode, m_deferredLayoutItem);
    }
    return 0;
}

// Return opens the selected image. Page Down and Page Up step through the layouts while the strip
// is visible, which ShowLayouts arranges for two or more entries.
void CPageViewImages::OnLayoutKey(UINT key)
{
    if (key == VK_RETURN) {
        OpenSelectedImage();
        return;
    }
    if ((key != VK_NEXT && key != VK_PRIOR) || !m_layoutStrip.IsWindowVisible())
        return;
    const int count = m_layoutStrip.GetEntryCount();
    const int current = m_layoutStrip.GetFirstSelected();
    const int next = key == VK_NEXT ? current + 1 : current - 1;
    GetImages().ClearSelection();
    if (m_organizer)
        m_organizer->ClearSelection();
    // At either end the layout stays and just the selection is lost: with 3 layouts and the last
    // one current, Page Down gives next 3, which is out of range.
    if (next >= 0 && next < count) {
        m_layoutStrip.ClearSelection();
        m_layoutStrip.SetSelected(next, TRUE);
        m_layoutStrip.EnsureVisible(next);
        // The handler reads the strip's first selected entry and not the index given, so the
        // selection must be set before this call.
        OnLayoutStripEvent(OIP_TN_SELCHANGE, next);
    }
    UpdateInformationBox();
    UpdateCommandStates();
}

// Lets the operator choose which of several images stacked on one tile lies in front. The tile's
// item order carries the choice, and GetImageOfTile takes the first item.
void CPageViewImages::ChoosePrimaryImage(COLPLayoutTile* tile)
{
    if (!tile || !m_organizer)
        return;
    COLPLayoutOrganizerEntry* entry = m_organizer->FindEntryByTile(tile);
    COLPLayoutImageTrackerAssociation* association = entry ? entry->Tracker.GetAssociation(tile->ID) : nullptr;
    if (!association)
        return;
    qm::import_export::ImageSelectionRequest request;
    CArray<COIPImage*> pictures;
    for (int i = 0; i < association->GetItemCount(); ++i) {
        COLPLayoutImageTrackerItem* item = association->GetItemAt(i);
        CKoDicomImageWrapper* wrapper = item && item->Image ? GetImages().FindBySopInstanceUid(item->Image->GetName())
                                                            : nullptr;
        if (wrapper) {
            // Both arrays grow together, so the index chosen in the box is valid for the pictures
            // too. An item whose image is no longer in the list is left out of both.
            request.images.Add(wrapper);
            pictures.Add(item->Image);
        }
    }
    if (request.images.GetSize() < 2)
        return;
    const int32_t deletion = theConfiguration.m_imageDeletionPolicy;
    request.deletionAllowed = deletion == 2 || (deletion == 1 && (!IsRetrievedSource() || AnyImageNotStored()));
    request.ownerList = &GetImages();
    request.informationText = OSPTranslate("Please select which image should be the primary image for this entry");
    const INT_PTR result = qm::import_export::RunImageSelection(this, request);
    // The box can change the image list itself. The rebuild empties the organizer, so the entry,
    // the tile and the pictures must not be used after it, and the method returns.
    if (request.changed) {
        RebuildImageViews(TRUE);
        return;
    }
    const int chosen = request.selectedIndex;
    if (result != IDOK || chosen < 0 || chosen >= pictures.GetSize())
        return;
    // Must come before SelectImageOfTile, which would otherwise find the image that was in front
    // before.
    entry->Tracker.BringImageToFront(tile->ID, pictures[chosen]);
    if (m_layoutView)
        m_layoutView->RedrawTile(tile);
    SelectImageOfTile(tile, TRUE);
}

// Offers to give an intraoral image the teeth of the tile it was dropped on. Other modalities, and
// tiles without teeth, are left as they are.
void CPageViewImages::ChangeTeethToTile(COLPLayoutTile* tile)
{
    CKoDicomImageWrapper* wrapper = GetImageOfTile(tile);
    if (!tile || !wrapper || GetDicomString(*wrapper, 0x00080060).CompareNoCase("IO") != 0 ||
        (tile->AdultTeeth == 0 && tile->DeciduousTeeth == 0))
        return;
    // Covers the whole method and so the question box as well: view events that arrive while the
    // box is open are put off or dropped, and the wrapper is not changed under it.
    FullImageWait wait(*this);
    if (!EnsureFullImageOf(wrapper, tile))
        return;
    // Read after the full image has come, as the stamp's dataset may have been replaced by then.
    tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(*wrapper);
    if (teeth.adultTeeth == tile->AdultTeeth && teeth.deciduousTeeth == tile->DeciduousTeeth)
        return;
    CString imageTeeth, tileTeeth;
    OSPGetTeethDescriptionFromMasks(imageTeeth, teeth.adultTeeth, teeth.deciduousTeeth, teeth.species, nullptr,
                                    teeth.adultFormat, teeth.deciduousFormat);
    OSPGetTeethDescriptionFromMasks(tileTeeth, tile->AdultTeeth, tile->DeciduousTeeth, teeth.species, nullptr,
                                    teeth.adultFormat, teeth.deciduousFormat);
    if (!OSPMessageBoxYesNo(OSPTranslate("Change The Teeth Associated With The Image?"),
                            OSPTranslate("Did you want to change the teeth currently associated with the image (%s) "
                                         "to the teeth associated with the tile (%s)?")
                                .GetString(),
                            imageTeeth.GetString(), tileTeeth.GetString()))
        return;
    if (!CheckPermission(theConfiguration.m_dataCorrectionNeedsPermission, KRM_PERM_DATA_CORRECTION, FALSE))
        return;
    if (!EnsureFullImageOf(wrapper, nullptr)) {
        ResumeViews();
        return;
    }
    // Only the two masks change; the species and the numbering formats read from the image are
    // written back with them.
    teeth.adultTeeth = tile->AdultTeeth;
    teeth.deciduousTeeth = tile->DeciduousTeeth;
    WriteTeethSelectionToDataset(*wrapper, &teeth);
    // An image without a file name lives in memory so far, and its new teeth are written when it
    // is saved. For one with a file, a failed save ends the method before the caption changes.
    if (!wrapper->fileName.IsEmpty() && !qm::pages::SaveImageFileAndEntry(*wrapper))
        return;
    const CString caption = FormatThumbnailCaption(wrapper, ListHoldsSeveralPatients(&GetImages()), nullptr, nullptr);
    // The caption of this one tile is replaced and the tile redrawn, which spares rebuilding all
    // views for one image.
    if (COLPLayoutOrganizerEntry* entry = m_organizer ? m_organizer->FindEntryByTile(tile) : nullptr)
        entry->Tracker.SetCaption(tile->ID, caption);
    if (m_layoutView)
        m_layoutView->RedrawTile(tile);
}

void CPageViewImages::OnLayoutStripEvent(WPARAM code, LPARAM lParam)
{
    if (!m_organizer || IsWaitingForFullImages())
        return;
    if (code == OIP_TN_DROPPED) {
        int32_t key1 = -1, key2 = 0;
        m_layoutStrip.GetEntryKeys(static_cast<int>(lParam), -1, 0, &key1, &key2);
        // The strip's keys are organizer indexes, set in ShowLayouts, and not image indexes as in
        // the other views; WrapperOfKey must not be used on them.
        if (COLPLayoutOrganizerEntry* entry = m_organizer->GetEntryAt(key1))
            m_drops.DropSeries(entry->Key, m_layoutStrip.GetDropWindow());
        return;
    }
    if (code != OIP_TN_SELCHANGE && code != OIP_TN_ACTIVATE)
        return;
    const int index = m_layoutStrip.GetFirstSelected();
    int32_t key1 = -1, key2 = 0;
    m_layoutStrip.GetEntryKeys(index, -1, 0, &key1, &key2);
    // ShowLayouts fills the strip again and renders a picture of each layout, so it is run only if
    // another layout was chosen.
    if (COLPLayoutOrganizerEntry* entry = m_organizer->GetEntryAt(key1); entry && entry->Key != m_selectedLayoutKey) {
        m_selectedLayoutKey = entry->Key;
        ShowLayouts();
        UpdateCommandStates();
    }
    // A double click on a layout of one tile with an image opens that image.
    COLPLayoutOrganizerEntry* shown = m_organizer->FindEntry(m_selectedLayoutKey);
    if (code != OIP_TN_ACTIVATE || !shown || shown->Layout.GetTileCount() != 1 ||
        shown->Tracker.GetTotalImageCount() < 1)
        return;
    if (CKoDicomImageWrapper* wrapper = GetImageOfTile(shown->Layout.GetTileAt(0))) {
        GetImages().SelectWrapper(wrapper, true, TRUE);
        OpenSelectedImage();
    }
}

// Goes from the tile to its organizer entry, to the items tracked under the tile's ID and to the
// first item's name. PlaceInOrganizer made that name the SOP instance UID, by which the wrapper is
// found. Null at any step, a null tile included, gives null, and several callers rely on that.
CKoDicomImageWrapper* CPageViewImages::GetImageOfTile(const COLPLayoutTile* tile)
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

// Changes the wrappers' flags and not the view's own selection. With clearOthers and an empty tile
// nothing is left flagged.
CKoDicomImageWrapper* CPageViewImages::SelectImageOfTile(const COLPLayoutTile* tile, BOOL clearOthers)
{
    CKoDicomImageWrapperList& list = GetImages();
    if (clearOthers)
        for (INT_PTR i = 0; i < list.GetCount(); ++i)
            list[i]->SetSelected(false, TRUE);
    CKoDicomImageWrapper* wrapper = GetImageOfTile(tile);
    if (wrapper)
        wrapper->SetSelected(true, TRUE);
    UpdateInformationBox();
    UpdateCommandStates();
    return wrapper;
}

void CPageViewImages::SelectImagesByTeeth(uint64_t adultMask, uint64_t deciduousMask)
{
    if (adultMask == 0 && deciduousMask == 0)
        return;
    m_thumbnails.ClearSelection();
    m_collection.ClearSelection();
    if (m_organizer)
        m_organizer->ClearSelection();
    m_layoutStrip.ClearSelection();
    CKoDicomImageWrapperList& list = GetImages();
    const int mode = GetViewMode();
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        CKoDicomImageWrapper* wrapper = list[i];
        wrapper->SetSelected(false, TRUE);
        tagOSPTeethSelection teeth;
        FormatImageAnatomyCaption(*wrapper, &teeth);
        const BOOL hasTooth = teeth.adultTeeth != 0 || teeth.deciduousTeeth != 0;
        // A mask must match exactly, and a zero mask is not compared. With adultMask 0x3 and
        // deciduousMask 0, an image of teeth 0x3 is taken and one of 0x1 is not, although they
        // share a tooth. Images without teeth are passed over.
        if (!hasTooth || (adultMask != 0 && adultMask != teeth.adultTeeth) ||
            (deciduousMask != 0 && deciduousMask != teeth.deciduousTeeth))
            continue;
        wrapper->SetSelected(true, TRUE);
        if (mode == qm::pages::ViewThumbnails) {
            // The entry is looked up by its key, since images left out of the strip make its
            // positions differ from the list indexes.
            const int index = m_thumbnails.FindEntryIndex(static_cast<int32_t>(i), 0);
            m_thumbnails.SetSelected(index, TRUE);
            m_thumbnails.EnsureVisible(index);
        } else if (mode == qm::pages::ViewCollection) {
            m_collection.SelectByKeys(static_cast<int32_t>(i), 0);
        } else if (m_organizer) {
            m_organizer->SelectImageByName(GetDicomString(*wrapper, 0x00080018), FALSE);
        }
    }
    for (CWnd* view : {static_cast<CWnd*>(&m_thumbnails), static_cast<CWnd*>(&m_collection),
                       static_cast<CWnd*>(m_layoutView.get()), static_cast<CWnd*>(&m_layoutStrip)})
        if (view && view->GetSafeHwnd())
            view->Invalidate(FALSE);
    UpdateInformationBox();
    UpdateCommandStates();
}

// ---- views ----

void CPageViewImages::SuspendViews()
{
    m_thumbnails.SuspendLoading(TRUE);
    m_layoutStrip.SuspendLoading(TRUE);
    m_collection.PauseAnimation();
}

void CPageViewImages::ResumeViews()
{
    m_thumbnails.SuspendLoading(FALSE);
    m_layoutStrip.SuspendLoading(FALSE);
    m_collection.ResumeAnimation();
}

void CPageViewImages::ClearViews()
{
    m_thumbnails.RemoveAll();
    m_collection.RemoveAll();
    // ShowLayouts gave the view pointers to a layout and a tracker inside an organizer entry, so
    // the view lets go of them before the organizer deletes its entries.
    if (m_layoutView)
        m_layoutView->ClearLayout();
    m_layoutStrip.RemoveAll();
    if (m_organizer)
        m_organizer->RemoveAll();
}

void CPageViewImages::UpdateViewVisibility()
{
    const int mode = GetViewMode();
    m_collection.ShowWindow(mode == qm::pages::ViewCollection ? SW_SHOW : SW_HIDE);
    m_thumbnails.ShowWindow(mode == qm::pages::ViewThumbnails ? SW_SHOW : SW_HIDE);
    const BOOL layouts = mode >= qm::pages::ViewAnatomical;
    if (m_layoutView)
        m_layoutView->ShowWindow(layouts ? SW_SHOW : SW_HIDE);
    // The strip is hidden here but not shown: whether it is needed depends on the number of
    // layouts, which ShowLayouts knows.
    if (!layouts)
        m_layoutStrip.ShowWindow(SW_HIDE);
    const BOOL tips = theConfiguration.m_thumbnailInfoPopups != 0;
    // A null callback switches the tips off. The tip's text is made when it is shown, from the
    // list as it is then, so the entries carry no text that could grow old.
    m_thumbnails.SetToolTipCallbackEx(
        tips ? +[](uintptr_t context, COIPThumbnailCtrl*, int, int32_t key1, int32_t, CString* text) -> BOOL {
            auto* page = reinterpret_cast<CPageViewImages*>(context);
            return FormatImageToolTip(&page->GetImages(), page->WrapperOfKey(key1), *text);
        }
             : nullptr,
        reinterpret_cast<uintptr_t>(this));
}

void CPageViewImages::UpdateInformationBox()
{
    ClearImageInformationWindows(&m_information, FALSE);
    m_information.ShowWindow(SW_HIDE);
    if (CKoDicomImageWrapper* current = GetCurrentImage()) {
        FillImageInformationWindows(&m_information, *current);
        m_information.ShowWindow(SW_SHOW);
    }
}

// Counts the whole list, so hidden images show up in the numbers as well, and an image to which
// both marks apply is counted in both.
void CPageViewImages::UpdateTypeCounters()
{
    CKoDicomImageWrapperList& list = GetImages();
    int ghosted = 0, retaken = 0;
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        ghosted += IsGhostedImage(*list[i]) ? 1 : 0;
        retaken += HasRetakenTerm(*list[i]) ? 1 : 0;
    }
    CString text;
    text.Format("%d", ghosted);
    m_ghostTarget.SetTextNow(text);
    text.Format("%d", retaken);
    m_retakeTarget.SetTextNow(text);
}

// Captured images count as unsaved in any case; retrieved ones only after a change.
BOOL CPageViewImages::IsSaveFirst() const { return !IsRetrievedSource() || GetImages().IsAnyModified(); }

void CPageViewImages::UpdateLeaveButton()
{
    const BOOL saveFirst = IsSaveFirst();
    const BOOL home = theConfiguration.m_retrievedImagesPageOption != 0;
    static const struct {
        const char* caption;
        const char* toolTip;
        UINT bitmap;
        COLORREF transparent;
    } kRows[2][2] = {
        {{"Go Back", "Go back to the query screen", 137, 0xC0C0C0},
         {"Go Home", "Go back to the main screen", 323, 0xFF00FF}},
        {{"Save & Go Back", "Saves the images and goes back to the query screen", 171, 0xC0C0C0},
         {"Save & Go Home", "Saves the images and goes back to the main screen", 171, 0xC0C0C0}},
    };
    // The first index is saving and the second the home option: captured images without that
    // option give "Save & Go Back".
    const auto& row = kRows[saveFirst ? 1 : 0][home ? 1 : 0];
    m_leave.SetWindowText(OSPTranslate(row.caption));
    m_leave.SetHelpText(OSPTranslate(row.toolTip));
    m_leave.SetBitmap(row.bitmap, row.transparent);
    m_leave.SetImageBoxMinSize(40, 40);
    m_leaveBitmap = row.bitmap;
    // Leaving saves the new and modified images first (Leave).
    m_leave.EnableWindow(TRUE);
    COCTRLPGraphicButtonListCtrl* operations = m_commands.GetSubList(qm::pages::kCommandImageOperations);
    if (COCTRLPGraphicButtonListCtrl* saving =
            operations ? operations->GetSubList(qm::pages::kCommandSaveAndExport) : nullptr) {
        saving->SetButtonText(qm::pages::kCommandLeave, OSPTranslate(row.caption));
        saving->SetButtonSubText(qm::pages::kCommandLeave, OSPTranslate(row.toolTip));
    }
}

void CPageViewImages::UpdateHeader()
{
    // Retrieved images are described from the list. During a capture the study context comes
    // first, so the patient shows before any image exists; without it the first image serves, and
    // an empty list gives a null dataset.
    if (IsRetrievedSource())
        ShowSelectionInformationBox(&m_header, &GetImages());
    else if (theCurrentStudyContext().HasTemplate())
        // The patient being captured, before the first image as after it.
        ShowWorklistInformationBox(&m_header, theCurrentStudyContext());
    else
        ShowWorklistInformationBox(&m_header, GetImages().GetCount() > 0 ? Ko::Dicom::Dataset(*GetImages()[0])
                                                                         : Ko::Dicom::Dataset(nullptr));
}

void CPageViewImages::BuildCommandList()
{
    // The list is made anew each time, so a changed setting or server list needs no more than
    // another call.
    m_commands.RemoveAllButtons();
    qm::pages::RetrievedImagesCommandContext context;
    context.retrieved = IsRetrievedSource();
    m_leave.GetWindowText(context.leaveCaption);
    context.leaveToolTip = m_leave.GetHelpText();
    context.allowViewChange = theConfiguration.m_allowDisplayChanges != 0;
    context.layoutsAvailable = HasLayouts();
    context.showImageDesktop = theConfiguration.m_displayImageDesktop != 0;
    context.quarterInch = OSPInchesToPixels(0.25, this, FALSE);
    context.forwardingMenu = theConfiguration.m_forwardingInImageMenu != 0;
    context.forwardingEnabled = theConfiguration.m_enableImageForwarding != 0;
    context.continuousForwarding = theConfiguration.m_continuouslyForwardImages != 0;
    const int32_t station = theConfiguration.m_stationType;
    context.captureAllowed = station == 0 || station == 2;
    context.intoSeriesRule = theConfiguration.m_imagingExtensionOption;
    context.captureScriptsDefined = qm::capture::GetCaptureScripts().GetCount() > 0;
    context.severalPatients = ListHoldsSeveralPatients(&GetImages());
    // The printer kinds the site offers (bit 1 Windows, bit 2 DICOM).
    const int32_t printers = theConfiguration.m_supportedPrinterTypes;
    // Looks at the two lowest bits: 3 gives 2 (both kinds), 2 gives 1 (DICOM alone), and 1 or 0
    // gives 0.
    context.printSetting = (printers & 3) == 3 ? 2 : (printers & 3) == 2 ? 1 : 0;
    context.showDataCorrection = theConfiguration.m_displayDataCorrection != 0;
    context.imageNotesEditing = qm::import_export::IsEditImageNotesInstalled();
    const std::vector<CDicomServerDefinition> definitions = GetDicomServerList().GetDefinitions();
    // The number kept is the place in the full server list and not among the storage servers: with
    // storage servers at 0 and 2, the entries carry 0 and 2.
    for (size_t i = 0; i < definitions.size(); ++i)
        if (definitions[i].IsStorageServer())
            context.storageServers.push_back({definitions[i].name, definitions[i].host, definitions[i].port, static_cast<int>(i)});
    // Kept because OnCommand finds the server of a forwarding command in it; it has to be the
    // context from which the buttons were made.
    m_commandContext = context;
    const std::vector<qm::pages::RetrievedImagesCommand> root = qm::pages::BuildRetrievedImagesCommands(context);
    // Makes the sub-lists to which the next groups are added, so it must run before them. The
    // states come last, once the buttons exist.
    qm::pages::FillCommandList(m_commands, root);
    // The plug-ins, the other applications and the templates close the "Image Operations" sub-list.
    qm::pages::AddHandOverGroups(m_commands.GetSubList(qm::pages::kCommandImageOperations));
    qm::pages::AddDocumentTemplateGroup(m_commands.GetSubList(qm::pages::kCommandImageOperations));
    UpdateTypeCounters();
    UpdateCommandStates();
}

void CPageViewImages::UpdateCommandStates()
{
    // The image desktop may have opened since: it takes drops too.
    m_drops.RegisterDropTargets();
    qm::pages::UpdateViewingCommandStates(*this);
    if (COCTRLPGraphicButtonListCtrl* capture = m_commands.GetSubList(qm::pages::kCommandCapture))
        capture->EnableButton(qm::pages::kCommandCaptureContinuous,
                              m_capture.CheckContinuousSeriesSource(GetCurrentImage(), FALSE));
    const BOOL current = GetCurrentImage() != nullptr;
    const int selected = GetSelectedCount();
    const int mode = GetViewMode();
    // GetCurrentImage is null unless exactly one image is selected, so these buttons go dark for
    // several images as well.
    m_commands.EnableButton(qm::pages::kCommandImageEnhancements, current);
    m_commands.EnableButton(qm::pages::kCommandEditComments, current);
    if (COCTRLPGraphicButtonListCtrl* operations = m_commands.GetSubList(qm::pages::kCommandImageOperations)) {
        operations->EnableButton(qm::pages::kCommandViewDicomTags, current && selected == 1);
        operations->EnableButton(qm::pages::kCommandEditImageInformation,
                                 theConfiguration.m_displayDataCorrection && current && selected == 1);
        operations->EnableButton(qm::pages::kCommandReorganizeImages,
                                 mode == qm::pages::ViewAnatomical && !m_selectedLayoutKey.IsEmpty());
        // A single exported picture can be made of several selected images or of the layout shown,
        // so a layout on the screen enables the button even without a selection.
        if (COCTRLPGraphicButtonListCtrl* save = operations->GetSubList(qm::pages::kCommandSaveAndExport))
            save->EnableButton(qm::pages::kCommandExportAsSingleImage,
                               selected > 1 || ((mode == qm::pages::ViewAnatomical ||
                                                 mode == qm::pages::ViewMixedModality) &&
                                                !m_selectedLayoutKey.IsEmpty()));
    }
    // Every entry of the lists so far is enabled whatever the selection;
    // the view-mode entry of the mode shown is shown as the current one.
    COCTRLPGraphicButtonListCtrl* operations = m_commands.GetSubList(qm::pages::kCommandImageOperations);
    COCTRLPGraphicButtonListCtrl* viewAs =
        operations ? operations->GetSubList(qm::pages::kCommandViewCollection) : nullptr;
    if (!viewAs)
        return;
    for (UINT id : {qm::pages::kCommandViewCollection, qm::pages::kCommandViewThumbnails,
                    qm::pages::kCommandViewAnatomical, qm::pages::kCommandViewMixedModality})
        viewAs->SetButtonTextColor(id, qm::pages::ViewModeOfCommand(id) == GetViewMode() ? 0x800000 : 0);
}

void CPageViewImages::SetViewMode(int mode)
{
    // Compared with the mode in effect: a stored layout mode that falls back to thumbnails counts
    // as thumbnails here.
    if (mode < qm::pages::ViewCollection || mode > qm::pages::ViewMixedModality || mode == GetViewMode())
        return;
    if (mode >= qm::pages::ViewAnatomical && !HasLayouts())
        return;
    theConfiguration.Change([mode](CProgramConfigurationFields& f) { f.m_retrievedImagesPageValue = mode; });
    // All views are emptied and not just the one that is hidden, because RebuildImageViews fills
    // the view of the new mode alone.
    ClearViews();
    UpdateViewVisibility();
    UpdateCommandStates();
    RebuildImageViews(TRUE);
    UpdateInformationBox();
}

BOOL CPageViewImages::AnyImageNotStored() const
{
    // Without the image database's paths here, an image counts as stored
    // when its own file exists.
    CKoDicomImageWrapperList& list = GetImages();
    for (INT_PTR i = 0; i < list.GetCount(); ++i)
        if (list[i]->fileName.IsEmpty() || !std::filesystem::exists(std::string(list[i]->fileName)))
            return TRUE;
    return FALSE;
}

// ---- building the views ----

void CPageViewImages::RebuildImageViews(BOOL clearSelection)
{
    COSPStatusIndicator status(OSPTranslate("Processing DICOM images"));
    CKoDicomImageWrapperList& list = GetImages();
    if (clearSelection)
        for (INT_PTR i = 0; i < list.GetCount(); ++i)
            list[i]->SetSelected(false, TRUE);
    CRect full;
    m_dialog.GetClientRect(&full);
    // The strip's picture size is half the longer side of 86 percent of the dialog: 1000 x 800
    // gives 860 x 688 and so 430. It does not fall below 128, and an empty rectangle gives 256.
    full.right = full.left + static_cast<int>(full.Width() * 0.86);
    full.bottom = full.top + static_cast<int>(full.Height() * 0.86);
    // Loading stays stopped until all entries are in place; the matching ResumeViews follows after
    // ShowLayouts.
    SuspendViews();
    ClearViews();
    const int columns = GridValue(theConfiguration.m_thumbnailGridColumns);
    const int rows = GridValue(theConfiguration.m_thumbnailGridRows);
    const int size = full.IsRectEmpty() ? 256 : std::max(128, std::max(full.Width(), full.Height()) / 2);
    m_thumbnails.SetGrid(columns, rows);
    m_thumbnails.SetThumbnailSize(size);
    m_layoutStrip.SetGrid(columns, 1);
    m_layoutStrip.SetThumbnailSize(size);
    ClearImageInformationWindows(&m_information, FALSE);
    m_information.ShowWindow(SW_HIDE);
    // With "Log DICOM communications" the log tells what each image holds.
    if (CKoDicomLogging& log = theDicomCommunicationLog(); log.IsOpen())
        for (INT_PTR i = 0; i < list.GetCount(); ++i) {
            CString title;
            title.Format("Image Information for DS #%lu", static_cast<unsigned long>(i + 1));
            log.LogImageInfo(title, *list[i]);
        }

    // Marks left from the last build would send an image to a study layout that may not exist any
    // more, so they are cleared before the layouts are built.
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        list[i]->sameTeethSeries = false;
        list[i]->marks = 0;
    }
    list.MarkSameTeethSeries();
    const int mode = GetViewMode();
    // Has to come before anything is added to a view, since the list indexes become the keys of
    // the entries.
    list.Sort(mode >= qm::pages::ViewAnatomical ? WrapperSortDescendingTeethReversed : WrapperSortDescending);
    RefreshFloatingProgression();
    if (IsRetrievedSource() && list.GetCount() == 0)
        OSPMessageBoxInfo(OSPTranslate("No Images Were Detected"), "%s",
                          OSPTranslate("WARNING: No images were detected in the DICOM object.").GetString());
    const BOOL several = ListHoldsSeveralPatients(&list);
    // The layouts and their tiles are made before the loop below, in which AddWrapperImages places
    // the pictures on them.
    if (mode == qm::pages::ViewAnatomical)
        BuildSeriesLayouts(TRUE);
    else if (mode == qm::pages::ViewMixedModality)
        BuildStudyLayouts();
    ExtractImagesThreaded(&list, FALSE);
    BOOL failed = FALSE;
    const INT_PTR count = list.GetCount();
    for (INT_PTR i = 0; i < count; ++i) {
        status.SetPosition(static_cast<float>(i) / static_cast<float>(count));
        AddWrapperImages(i, several, failed);
    }
    // Failures are gathered over the loop, so the operator gets one message however many images
    // fail.
    if (failed)
        OSPMessageBoxInfo(OSPTranslate("Unable To Process DICOM Images"), "%s",
                          OSPTranslate("Please note that one or more images could not be processed in the "
                                       "selected DICOM images.")
                              .GetString());
    // Comes after the loop, because the strip's pictures are rendered from layouts that must hold
    // their images by then.
    if (mode >= qm::pages::ViewAnatomical)
        ShowLayouts();
    ResumeViews();
    for (CWnd* view : {static_cast<CWnd*>(&m_thumbnails), static_cast<CWnd*>(&m_collection),
                       static_cast<CWnd*>(m_layoutView.get()), static_cast<CWnd*>(&m_layoutStrip)})
        if (view && view->GetSafeHwnd())
            view->Invalidate(FALSE);
    // Every image's teeth, hidden ones too, stand in the progression.
    if (m_progression && m_progression->GetSafeHwnd())
        FillFloatingProgression(*m_progression, list);
    UpdateCommandStates();
    UpdateTypeCounters();
}

void CPageViewImages::RefreshFloatingProgression()
{
    if (!m_progression || !m_progression->GetSafeHwnd())
        return;
    m_progression->ResetProgression();
    const CKoDicomImageWrapperList& list = GetImages();
    // The species is taken from the first image after sorting. An empty list, an image without a
    // dataset or a negative index gives group 0.
    const int group = list.GetCount() > 0 && !!*list[0] ? GetPatientSpeciesGroupIndex(*list[0]) : 0;
    m_progression->SetSpeciesGroup(group > 0 ? static_cast<UINT>(group) : 0u);
}

void CPageViewImages::UpdateProgressionWindow()
{
    // A page object can outlive its floating window; without this reset no new window would be
    // made for it below.
    if (m_progression && !m_progression->GetSafeHwnd())
        m_progression.reset();
    // "Floating Views" of the preferences, which the page's command toggles.
    if (!theConfiguration.m_floatingViews) {
        if (m_progression)
            m_progression->DestroyWindow();
        m_progression.reset();
        return;
    }
    if (!m_progression) {
        // Held in a local until it is created and placed, so a failed creation leaves
        // m_progression empty and the next call tries again.
        auto window = std::make_unique<CFloatingProgressionDlg>();
        window->SetOwnerWindow(this);
        if (!window->CreateFloating(this))
            return;
        // Where it was last left, on the screen and at least 100 x 50.
        if (CRect placed = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_retrievedImagesPageRect; });
            !placed.IsRectEmpty()) {
            RECT fitted = placed;
            const SIZE smallest{100, 50};
            OSPFitRectToWindowMonitor(window->GetSafeHwnd(), fitted, &smallest);
            window->SetWindowPos(nullptr, fitted.left, fitted.top, fitted.right - fitted.left,
                                 fitted.bottom - fitted.top, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        m_progression = std::move(window);
    }
    FillFloatingProgression(*m_progression, GetImages());
}

void CPageViewImages::ChooseThumbnailGrid()
{
    SuspendViews();
    CGridSizeSelectionDlg dialog(this);
    const BOOL chosen = dialog.DoModal() == IDOK;
    // Before the test, so that loading goes on after a cancelled dialog too. The rebuild then
    // reads the new grid back from the configuration.
    ResumeViews();
    if (!chosen)
        return;
    theConfiguration.Change([&dialog](CProgramConfigurationFields& fields) {
        fields.m_thumbnailGridColumns = static_cast<int32_t>(dialog.columns);
        fields.m_thumbnailGridRows = static_cast<int32_t>(dialog.rows);
    });
    RebuildImageViews(TRUE);
    UpdateInformationBox();
}

void CPageViewImages::AddWrapperImages(INT_PTR index, BOOL severalPatients, BOOL& failed)
{
    CKoDicomImageWrapper* wrapper = GetImages()[index];
    tagOSPTeethSelection teeth;
    BOOL normal = TRUE;
    CString caption = FormatThumbnailCaption(wrapper, severalPatients, &teeth, &normal);
    const int mode = GetViewMode();
    const int32_t key = static_cast<int32_t>(index);
    const qm::pages::PictureKind kind = qm::pages::GetPictureKind(wrapper);
    if (kind != qm::pages::PictureVolume)
        wrapper->LoadImages(nullptr);
    // Ghosted and retaken images get no entry while they are switched off. That is no failure, so
    // failed is left as it was.
    if (!normal && !(theConfiguration.m_showGhostedAndRetakes != 0))
        return;

    if (kind == qm::pages::PictureVolume || kind == qm::pages::PictureDocument) {
        std::unique_ptr<COIPImage> picture(kind == qm::pages::PictureVolume ? qm::pages::MakeVolumePicture()
                                                                           : qm::pages::MakeDocumentPicture());
        if (kind == qm::pages::PictureDocument) {
            const CString name = qm::pages::GetDocumentFileName(wrapper);
            if (!name.IsEmpty())
                caption += "\n" + name;
        }
        if (mode == qm::pages::ViewThumbnails) {
            // The strip is lent the picture, which the unique_ptr deletes at the end of this
            // block. The collection and PlaceInOrganizer take it over, hence release in their
            // branches.
            m_thumbnails.AppendImage(picture.get(), caption, key, 0, TRUE, FALSE);
        } else if (mode == qm::pages::ViewCollection) {
            m_collection.AddImage(picture.release(), caption, key, 0, TRUE, FALSE);
        } else if (m_organizer) {
            CArray<COIPImage*> images;
            images.Add(picture.release());
            // TRUE keeps a volume or document with its series, even if its marks name a study
            // layout.
            PlaceInOrganizer(wrapper, images, caption, teeth, normal, TRUE);
        }
        return;
    }

    const INT_PTR frames = wrapper->GetFrameCount();
    // Includes an image without frames, for which a null frame leads to the failure below.
    if (frames <= 1) {
        CKoDicomImageWrapperIObject* frame = wrapper->GetFrame(0);
        if (mode == qm::pages::ViewThumbnails &&
            ImageTheStripMayShow(wrapper, m_thumbnails.GetThumbnailSize())) {
            // The frame's thumbnail and the strip's reduced copy would both
            // be plain copies of the image: lent, the strip shows the image
            // itself, without a copy of every image held for as long as the
            // page shows them.
            m_thumbnails.AppendLentImage(caption, key, 0);
            return;
        }
        COIPImage* thumbnail = frame ? frame->GetThumbnail(kThumbnailSide) : nullptr;
        if (!thumbnail) {
            failed = TRUE;
            return;
        }
        if (mode == qm::pages::ViewThumbnails) {
            m_thumbnails.AppendImage(thumbnail, caption, key, 0, TRUE, FALSE);
        } else if (mode == qm::pages::ViewCollection) {
            // The thumbnail belongs to the frame, while the collection keeps what it is given; it
            // therefore gets a copy of its own.
            m_collection.AddImage(thumbnail->Clone(TRUE), caption, key, 0, TRUE, FALSE);
        } else if (m_organizer) {
            CArray<COIPImage*> images;
            // These resized pictures are new objects; PlaceInOrganizer takes them over, whether or
            // not it can place them.
            wrapper->CollectResizedImages(&images, kLayoutImageSide, kLayoutImageSide);
            PlaceInOrganizer(wrapper, images, caption, teeth, normal, FALSE);
        }
        return;
    }

    if (mode == qm::pages::ViewThumbnails) {
        CArray<COIPImage*> shared;
        // FALSE hands out the frames' own thumbnails, which must not be deleted here; the
        // collection below asks with TRUE for copies that it can keep.
        wrapper->CollectThumbnails(&shared, FALSE);
        std::vector<COIPImage*> images(shared.begin(), shared.end());
        m_thumbnails.AppendImages(&images, caption, key, 0, FALSE, FALSE);
    } else if (mode == qm::pages::ViewCollection) {
        CArray<COIPImage*> copies;
        wrapper->CollectThumbnails(&copies, TRUE);
        m_collection.AddImages(std::vector<COIPImage*>(copies.begin(), copies.end()), caption, key, 0, TRUE, FALSE);
    } else if (m_organizer) {
        CArray<COIPImage*> images;
        wrapper->CollectResizedImages(&images, kLayoutImageSide, kLayoutImageSide);
        // A set of 26 or more is cut down to its middle picture, index 13 of 26, while 25 are all
        // placed. The others have no owner but this array and are deleted here.
        if (images.GetSize() >= kMiddleFrameOnlyFrom) {
            const INT_PTR middle = images.GetSize() / 2;
            COIPImage* kept = images[middle];
            for (INT_PTR i = 0; i < images.GetSize(); ++i)
                if (i != middle)
                    delete images[i];
            images.RemoveAll();
            images.Add(kept);
        }
        PlaceInOrganizer(wrapper, images, caption, teeth, normal, FALSE);
    }
}

// Takes over the images in any case: the organizer keeps them, or they are deleted here, and the
// caller's array comes back empty. Callers must not use the pointers afterwards.
void CPageViewImages::PlaceInOrganizer(CKoDicomImageWrapper* wrapper, CArray<COIPImage*>& images,
                                       const CString& caption, const tagOSPTeethSelection& teeth, BOOL normal,
                                       BOOL alwaysSeries)
{
    const CString uid = GetDicomString(*wrapper, 0x00080018);
    for (COIPImage* image : images)
        image->SetName(uid);
    // The lowest bit of marks is set in BuildStudyLayouts for images whose study has a fixed
    // layout. They are placed under the study UID and matched by modality, series and instance
    // number; the others go under the series UID with no modality and zeros.
    const BOOL study = !alwaysSeries && (wrapper->marks & 1) != 0;
    const CString key = GetDicomString(*wrapper, study ? 0x0020000D : 0x0020000E);
    const CString modality = study ? GetDicomString(*wrapper, 0x00080060) : CString();
    // Text that is missing or no number gives 0.
    const int32_t series = study ? static_cast<int32_t>(std::strtol(GetDicomString(*wrapper, 0x00200011), nullptr, 10)) : 0;
    const int32_t instance =
        study ? static_cast<int32_t>(std::strtol(GetDicomString(*wrapper, 0x00200013), nullptr, 10)) : 0;
    (void)normal;
    COLPImageArray array;
    for (COIPImage* image : images)
        array.Add(image);
    const BOOL placed =
        array.GetSize() == 1
            ? m_organizer->PlaceImage(key, array[0], TRUE, caption, modality.IsEmpty() ? nullptr : modality.GetString(),
                                      series, instance, teeth.adultTeeth, teeth.deciduousTeeth, FALSE) != nullptr
            : m_organizer->PlaceImages(key, array, TRUE, caption, modality.IsEmpty() ? nullptr : modality.GetString(),
                                       series, instance, teeth.adultTeeth, teeth.deciduousTeeth, FALSE) != nullptr;
    // The organizer takes the images over only if it could place them; otherwise nobody owns them
    // any more.
    if (!placed)
        for (COIPImage* image : images)
            delete image;
    images.RemoveAll();
}

// Puts an image's new pictures on its tile after the stamp gave way to the full image. The other
// two modes are not touched, and without a wrapper all views are rebuilt with the selection kept.
void CPageViewImages::RefreshLayoutImages(CKoDicomImageWrapper* wrapper, COLPLayoutTile* tile)
{
    const int mode = GetViewMode();
    if (mode < qm::pages::ViewAnatomical)
        return;
    if (!wrapper) {
        RebuildImageViews(FALSE);
        return;
    }
    if (qm::pages::GetPictureKind(wrapper) != qm::pages::PictureImage)
        return;
    SuspendViews();
    // Without a tile the organizer still knows, there is no single place to refresh. The rebuild
    // destroys all tiles, so pointers to them are void after it.
    if (!tile || !m_organizer || !m_organizer->FindEntryByTile(tile)) {
        RebuildImageViews(FALSE);
    } else {
        tile->Text1 = GetDicomString(*wrapper, 0x00080018);
        tagOSPTeethSelection teeth;
        BOOL normal = TRUE;
        const CString caption = FormatThumbnailCaption(wrapper, ListHoldsSeveralPatients(&GetImages()), &teeth,
                                                       &normal);
        CArray<COIPImage*> images;
        wrapper->CollectResizedImages(&images, kLayoutImageSide, kLayoutImageSide);
        PlaceInOrganizer(wrapper, images, caption, teeth, normal, FALSE);
        if (m_layoutView)
            m_layoutView->Invalidate(TRUE);
    }
    ResumeViews();
}

// ---- layouts ----

void CPageViewImages::BuildSeriesLayouts(BOOL clear)
{
    if (!m_organizer)
        return;
    // BuildStudyLayouts passes FALSE, so that the study layouts it has just added stay beside the
    // series layouts.
    if (clear)
        m_organizer->RemoveAll();
    CKoDicomImageWrapperList& list = GetImages();
    const BOOL showAll = (theConfiguration.m_showGhostedAndRetakes != 0);
    for (INT_PTR i = 0; i < list.GetCount(); ++i) {
        CKoDicomImageWrapper* wrapper = list[i];
        // Images in a study layout are not shown a second time under their series, and hidden
        // images do not make a layout of their own.
        if ((wrapper->marks & 1) || (!showAll && !IsNormalImage(*wrapper)))
            continue;
        tagOSPTeethSelection teeth;
        FormatImageAnatomyCaption(*wrapper, &teeth);
        // Columns against rows: 1000 by 800 is landscape, and a square image counts as landscape
        // too.
        const BOOL landscape = GetDicomInt64(*wrapper, 0x00280011) >= GetDicomInt64(*wrapper, 0x00280010);
        CString caption;
        // Adds a line to the caption and leaves out an empty value together with its label, so the
        // caption has no blank lines.
        auto line = [&](const char* format, const CString& value) {
            if (value.IsEmpty())
                return;
            CString text;
            text.Format(OSPTranslateFormat(format).GetString(), value.GetString());
            if (!caption.IsEmpty())
                caption += "\n";
            caption += text;
        };
        line("Series Description: %s", GetDicomString(*wrapper, 0x0008103E));
        const DATE seriesDate = GetDicomDateTime(*wrapper, 0x00080021, 0x00080031);
        // The line depends on the date alone: a series without one gets no line, even if it has a
        // time.
        if (GetDicomDate(*wrapper, 0x00080021) != 0.0)
            line("Date: %s", COleDateTime(seriesDate).Format("%Y/%m/%d  %H:%M:%S"));
        line("Modality: %s", GetDicomString(*wrapper, 0x00080060));
        // Registers the image under its series UID, so that the series gets a layout with room for
        // it. The picture comes later, when PlaceInOrganizer uses the same key.
        m_organizer->AddImage(GetDicomString(*wrapper, 0x0020000E), seriesDate, caption, !landscape, nullptr, 0, 0,
                              teeth.adultTeeth, teeth.deciduousTeeth);
    }
    m_organizer->SortByDate(FALSE);
    m_organizer->BuildAll(TRUE, TRUE, 4, TRUE);
}

void CPageViewImages::BuildStudyLayouts()
{
    if (!m_organizer)
        return;
    m_organizer->RemoveAll();
    CKoDicomImageWrapperList& list = GetImages();
    CStringArray studies;
    list.GetStudyUids(studies);
    CDisplayStudyMixedModalities& map = GetDisplayStudyMixedModalities();
    const CString bin = theConfiguration.GetBinFolder();
    for (const CString& study : studies) {
        CStringArray modalities;
        list.GetStudyModalities(study, modalities);
        // One series of these kinds takes the whole study out of the fixed layouts, and its images
        // get series layouts instead.
        BOOL excluded = FALSE;
        for (const CString& modality : modalities)
            for (const char* volume : {"CT", "DOC", "STL", "M3D"})
                excluded = excluded || modality.CompareNoCase(volume) == 0;
        if (excluded)
            continue;
        // The modalities must match as a whole: a study of DX and XC does not take the row "DX;
        // PX; XC". A study without a row, or whose layout file cannot be loaded, falls back to
        // series layouts.
        CDisplayStudyMixedModalities_MapEntry* row = map.Find(modalities);
        if (!row || !row->LoadLayout(bin, FALSE))
            continue;
        COLPLayoutOrganizerEntry* entry = row->CreateOrganizerEntry();
        if (!entry)
            continue;
        // The study UID becomes the key, under which PlaceInOrganizer later places the images
        // marked below.
        entry->Key = study;
        entry->Date = list.GetStudyDateTime(study);
        entry->Description.Format(OSPTranslateFormat("Study '%s'").GetString(), study.GetString());
        m_organizer->AddEntry(entry);
        // Marked only once the entry is in the organizer. BuildSeriesLayouts then passes over
        // these images; a mark without an entry would leave them with no layout at all.
        for (INT_PTR i = 0; i < list.GetCount(); ++i)
            if (GetDicomString(*list[i], 0x0020000D) == study)
                list[i]->marks |= 1;
    }
    BuildSeriesLayouts(FALSE);
}

// Shows the layout with the selected key and fills the strip with a picture of each. Calling it
// again is harmless to the selection of the layout, as the key and not the index is remembered.
void CPageViewImages::ShowLayouts()
{
    if (!m_organizer || !m_layoutView)
        return;
    m_layoutStrip.RemoveAll();
    const int count = m_organizer->GetEntryCount();
    if (count == 0) {
        m_layoutView->ClearLayout();
        m_layoutStrip.ShowWindow(SW_HIDE);
        LayoutControls();
        return;
    }
    // Before LayoutControls, which gives the strip its room depending on whether it is visible.
    m_layoutStrip.ShowWindow(count >= 2 ? SW_SHOW : SW_HIDE);
    LayoutControls();
    int shown = m_organizer->FindEntryIndex(m_selectedLayoutKey);
    // The remembered layout may be gone after a rebuild; the first one takes its place, and its
    // key is stored so that the command states agree with what is shown.
    if (shown < 0) {
        shown = 0;
        m_selectedLayoutKey = m_organizer->GetEntryAt(0)->Key;
    }
    COLPLayoutOrganizerEntry* entry = m_organizer->GetEntryAt(shown);
    m_layoutView->SetLayout(&entry->Layout, FALSE);
    m_layoutView->SetImageTracker(&entry->Tracker, FALSE);
    m_layoutView->RecalcLayout();
    if (count >= 2) {
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<COIPImage> picture(m_organizer->GetEntryAt(i)->RenderImage(255, 255, 0xFFFFFF));
            // A layout that cannot be rendered still gets an empty entry. The strip's positions
            // thereby stay equal to the organizer's indexes, on which SetSelected below depends.
            if (picture)
                m_layoutStrip.AppendImage(picture.get(), "", i, 0, TRUE, FALSE);
            else
                m_layoutStrip.AppendText("", i, 0);
        }
        m_layoutStrip.SetSelected(shown, TRUE);
        m_layoutStrip.EnsureVisible(shown);
    }
}

// ---- commands, messages and layout ----

void CPageViewImages::Leave()
{
    // Inside a wait for full images the wrappers are in use: a click or the
    // posted pass-through arriving then is dropped.
    if (IsWaitingForFullImages()) {
        m_passThrough = FALSE;
        return;
    }
    // Kept in a local because the member is cleared before the questions: if the operator answers
    // no, the next ordinary click is not taken for a pass-through.
    const BOOL passThrough = m_passThrough;
    CString process;
    if (OSPGetCriticalProcessManager().IsAnyActive(&process)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Perform Action"),
                             OSPTranslateFormat("There is currently a critical process open (%s).  You cannot "
                                                "perform other actions until the critical process has completed.")
                                 .GetString(),
                             process.GetString());
        return;
    }
    m_passThrough = FALSE;
    const BOOL captured = !IsRetrievedSource();
    const char* question = nullptr;
    if (captured && theConfiguration.m_confirmLeavingCapture)
        question = "You are about to close this patient.  Are you sure that you want to stop capturing images for "
                   "this patient?";
    else if (!captured && theConfiguration.m_confirmLeavingView)
        question = "You are about to close this patient.  Are you sure that you want to stop viewing images for "
                   "this patient?";
    if (question &&
        !OSPMessageBoxYesNo(OSPTranslate("You Are About To Leave This Patient"), "%s", OSPTranslate(question).GetString()))
        return;
    // Asked only if images were captured on this visit, none was forwarded, they are not added by
    // themselves and the warning is switched on.
    if (captured && m_capture.WereImagesCaptured() && !m_output.WereImagesForwarded() &&
        !theConfiguration.m_autoAddToStore &&
        theConfiguration.m_warnNotAddedToStore &&
        !OSPMessageBoxYesNo(OSPTranslate("You Are About To Leave This Patient And Images Were Not Added To Be Forwarded"),
                            "%s",
                            OSPTranslate("You are about to close this patient.  You have not added any of the images "
                                         "to be forwared to a server.  Are you sure that you want to close this patient "
                                         "without sending any of these images?")
                                .GetString()))
        return;
    // The patient stays open when its new images could not be saved.
    if (!m_output.SaveImages())
        return;
    // Purging was put off when the page became active. What has gathered is purged now, after the
    // save; with nothing waiting, the delay is simply lifted.
    if (HasPendingForwardedImagePurge())
        FlushPendingForwardedImagePurge(FALSE);
    else
        SetForwardedImagePurgeDeferred(FALSE);
    // The strip may show images lent by the wrappers, so the views are emptied before
    // DeleteTemporaryImages removes the wrappers.
    SuspendViews();
    ClearViews();
    m_capture.GetCaptureMessages().Close();
    // The bar borrows the list this page shows.
    GetImageBarManager().Close();
    // A download still running ends before the wrappers it serves go.
    m_dialog.GetBackgroundDownloader().Reset();
    // The local copies made only to view these images go with them (unless
    // retrieved images are kept); the wrappers go in any case.
    m_dialog.DeleteTemporaryImages();
    // Captured images lead back to the worklist and retrieved ones to the query. With the home
    // option or a pass-through the station type decides: 2 gives the worklist, 1 the query and any
    // other the main page, which also stands in for a page the dialog lacks.
    UINT target = captured ? kPageWorklist : kPageViewQuery;
    if (passThrough || theConfiguration.m_retrievedImagesPageOption) {
        const int32_t station = theConfiguration.m_stationType;
        target = station == 2 ? kPageWorklist : station == 1 ? kPageViewQuery : kPageMain;
    }
    if (!m_dialog.HasPage(target))
        target = kPageMain;
    m_dialog.ShowPage(target);
}

void CPageViewImages::OnEditComments()
{
    CKoDicomImageWrapper* current = GetCurrentImage();
    // Notes can be edited for captured images alone, and just for a single selected one.
    if (IsRetrievedSource() || !current)
        return;
    SuspendViews();
    const INT_PTR result = qm::import_export::RunEditImageNotes(this, current->GetFrameImage(0), *current);
    // The fall bin's copy keeps what a crash would otherwise lose: the new notes.
    if (result == IDOK && theConfiguration.m_autoSaveToFallBin)
        SaveToFallbin(*current);
    ResumeViews();
}

BOOL CPageViewImages::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Servers and view modes have computed command numbers and are tried before the fixed ones.
    // What the switch does not know goes on to the hand-over, the document templates, the viewing
    // commands and last the base class; the first that takes it ends the search.
    if (const auto* server = qm::pages::ForwardingServerOfCommand(m_commandContext, id)) {
        m_output.OnAddToBeForwarded(server->name);
        return TRUE;
    }
    // A negative mode means that the command is no view-mode entry.
    if (const int mode = qm::pages::ViewModeOfCommand(id); mode >= 0) {
        SetViewMode(mode);
        return TRUE;
    }
    switch (id) {
    case IDC_SHOW_GHOSTED:
        theConfiguration.Change([this](CProgramConfigurationFields& f) {
            f.m_showGhostedAndRetakes = m_showGhosted.GetCheck() == BST_CHECKED ? 1 : 0;
        });
        RebuildImageViews(TRUE);
        UpdateInformationBox();
        return TRUE;
    case IDC_HOME_BACK:
        // Swaps back and home for good, as the choice is stored; the leave button and its copy in
        // the command list follow at once.
        theConfiguration.Change(
            [](CProgramConfigurationFields& f) { f.m_retrievedImagesPageOption = !f.m_retrievedImagesPageOption; });
        UpdateLeaveButton();
        return TRUE;
    case IDC_LEAVE:
        Leave();
        return TRUE;
    case qm::pages::kCommandSaveAndStay:
        m_output.OnSaveAndStay();
        return TRUE;
    case qm::pages::kCommandCaptureNew:
        m_capture.OnCaptureNew();
        return TRUE;
    case qm::pages::kCommandCaptureScript:
        m_capture.OnCaptureScript();
        return TRUE;
    case qm::pages::kCommandCaptureIntoSeries:
        m_capture.CaptureImages(CRetrievedImagesCapture::kCaptureIntoSeries);
        return TRUE;
    case qm::pages::kCommandCaptureContinuous:
        if (m_capture.CheckContinuousSeriesSource(GetCurrentImage(), TRUE))
            m_capture.CaptureImages(CRetrievedImagesCapture::kCaptureContinuous);
        return TRUE;
    case qm::pages::kCommandProgressionWindow: {
        // Turns the setting over: 1 becomes 0 and any other value becomes 1.
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_floatingViews = f.m_floatingViews != 1; });
        UpdateProgressionWindow();
        return TRUE;
    }
    case qm::pages::kCommandThumbnailGrid:
        ChooseThumbnailGrid();
        return TRUE;
    case qm::pages::kCommandAddToBeForwarded:
        m_output.OnAddToBeForwarded(nullptr);
        return TRUE;
    case qm::pages::kCommandPrintImages: m_output.OnPrintImages(FALSE); return TRUE;
    case qm::pages::kCommandDicomPrintImages: m_output.OnPrintImages(TRUE); return TRUE;
    case qm::pages::kCommandExportImages: m_output.OnExportImages(); return TRUE;
    case qm::pages::kCommandExportAsSingleImage: m_output.OnExportAsSingleImage(); return TRUE;
    case qm::pages::kCommandExportDicomDir: m_output.OnExportDicomDir(); return TRUE;
    case qm::pages::kCommandImageEnhancements: OnImageEnhancements(); return TRUE;
    case qm::pages::kCommandViewDicomTags: OnViewDicomTags(); return TRUE;
    case qm::pages::kCommandEditImageInformation: OnEditImage(); return TRUE;
    case qm::pages::kCommandReorganizeImages: OnReorganizeLayoutImages(); return TRUE;
    case qm::pages::kCommandEditComments: OnEditComments(); return TRUE;
    case qm::pages::kCommandForwardNow:
        m_output.OnForwardNow();
        return TRUE;
    default: break;
    }
    if (qm::pages::RunImagesPageHandOver(*this, id))
        return TRUE;
    BOOL replaced = FALSE;
    // A template command may replace images. The views are then rebuilt with the selection kept,
    // since the operator is still working on it.
    if (qm::pages::RunDocumentTemplateCommand(id, m_commands, &GetImages(), nullptr, &replaced)) {
        if (replaced)
            RebuildImageViews(FALSE);
        return TRUE;
    }
    if (qm::pages::RunViewingCommand(*this, id))
        return TRUE;
    return CPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CPageViewImages::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kThumbnailMessage: return OnThumbnailEvent(wParam, lParam);
    case kCollectionMessage: return OnCollectionEvent(wParam, lParam);
    case kLayoutViewMessage: return OnLayoutViewEvent(wParam, lParam);
    // The strip's handler has no result of its own, so 1 is answered whatever it did.
    case kLayoutStripMessage: OnLayoutStripEvent(wParam, lParam); return 1;
    case kSelectByTeethMessage:
        SelectImagesByTeeth(static_cast<uint64_t>(static_cast<uint32_t>(wParam)),
                            static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(lParam))));
        return 0;
    default: return CPropertyPage::WindowProc(message, wParam, lParam);
    }
}

void CPageViewImages::OnTimer(UINT_PTR id)
{
    // The capture gets each timer first and says whether it was its own; the others go to the base
    // class.
    if (!m_capture.OnTimer(id))
        CPropertyPage::OnTimer(id);
}

void CPageViewImages::OnSize(UINT type, int cx, int cy)
{
    CPropertyPage::OnSize(type, cx, cy);
    LayoutControls();
}

// Places all controls from the size of the page and their own sizes: header at the top right,
// commands at the left, targets and buttons along the bottom, and the views in what is left. It
// can be called at any time after creation and is run again when the strip comes or goes.
void CPageViewImages::LayoutControls()
{
    if (!m_controlsMade || !m_header.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // The window rectangle is in screen coordinates, so only its size is used and not its place.
    auto sizeOf = [](CWnd& window) {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect.Size();
    };
    const CSize header = sizeOf(m_header);
    m_header.MoveWindow(client.right - 5 - header.cx, client.top + 5, header.cx, header.cy);
    const CSize ghost = sizeOf(m_ghostTarget);
    const CSize retake = sizeOf(m_retakeTarget);
    const CSize remove = sizeOf(m_deleteTarget);
    int x = client.left + 5;
    const int bottom = client.bottom - 5;
    m_ghostTarget.MoveWindow(x, bottom - ghost.cy, ghost.cx, ghost.cy);
    x += ghost.cx + 3;
    m_retakeTarget.MoveWindow(x, bottom - retake.cy, retake.cx, retake.cy);
    x += retake.cx + 3;
    m_deleteTarget.MoveWindow(x, bottom - remove.cy, remove.cx, remove.cy);
    const CSize check = sizeOf(m_showGhosted);
    m_showGhosted.MoveWindow(client.left + 5, bottom - ghost.cy - 4 - check.cy, check.cx, check.cy);
    const CSize toggle = sizeOf(m_homeBack);
    m_homeBack.MoveWindow(client.right - 5 - toggle.cx, bottom - toggle.cy, toggle.cx, toggle.cy);
    const CSize leave = sizeOf(m_leave);
    // With the right edge at 1000, a toggle 24 wide and a button 215 wide, the button starts at
    // 1000 - 5 - 24 - 1 - 215 = 755.
    const int leaveLeft = client.right - 5 - toggle.cx - 1 - leave.cx;
    m_leave.MoveWindow(leaveLeft, bottom - leave.cy, leave.cx, leave.cy);
    const CSize commands = sizeOf(m_commands);
    const CSize information = sizeOf(m_information);
    const int informationLeft = client.left + 5 + commands.cx + 5;
    const int informationTop = client.bottom - 3 - information.cy;
    // The box fills the gap between the commands and the leave button. On a narrow page that gap
    // can be negative, and the width is then held at 10.
    m_information.MoveWindow(informationLeft, informationTop, std::max(10, leaveLeft - 5 - informationLeft),
                             information.cy);
    const int top = client.top + 5 + header.cy + 5;
    // The commands end above the information box or above the check box, whichever lies higher, so
    // that they cover neither.
    const int commandsBottom = std::min(informationTop - 3, bottom - ghost.cy - 4 - check.cy - 3);
    m_commands.MoveWindow(client.left + 5, top, commands.cx, std::max(10, commandsBottom - top));
    // Both sides are held at 10 or more, so a very small page does not give a reversed rectangle.
    const CRect views(informationLeft, top, std::max(informationLeft + 10, client.right - 5),
                      std::max(top + 10, informationTop - 3));
    // The two views share one rectangle, as UpdateViewVisibility shows at most one of them.
    m_thumbnails.MoveWindow(views);
    m_collection.MoveWindow(views);
    CRect layout = views;
    if (m_layoutStrip.IsWindowVisible()) {
        CClientDC dc(this);
        // Two inches high, 192 pixels at 96 dots per inch, but no more than half the views'
        // height: 300 pixels leave 150 for it. The layout gets the rest above it.
        const int strip = std::min(views.Height() / 2, 2 * dc.GetDeviceCaps(LOGPIXELSX));
        m_layoutStrip.MoveWindow(views.left, views.bottom - strip, views.Width(), strip);
        layout.bottom -= strip;
    }
    if (m_layoutView)
        m_layoutView->MoveWindow(layout);
}
