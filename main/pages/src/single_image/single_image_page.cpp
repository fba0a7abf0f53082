/*
 * Shows one selected image in a viewer, surrounded by command buttons, labels, calibration and an
 * undo history. CreateControls makes the child windows and OnInitDialog styles and wires them;
 * OnSetActive builds the lists and loads the image through LoadCurrentImage, and OnKillActive
 * offers to save it and lets it go. The wrapper is borrowed from the dialog's current images,
 * while the working and display images are deleted here. Button clicks arrive in OnCommand and the
 * child windows' own messages in WindowProc, and both pass them on to handlers. SaveChanges takes
 * the working image away, so its callers reset the pointer afterwards.
 */
#include "pages/single_image_page.h"
#include "pages/viewer_group.h"

#include <algorithm>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "databases/calibrations_database.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/full_images.h"
#include "pages/document_template_commands.h"
#include "imaging_ui/current_tool.h"
#include "imaging_ui/image_information_box.h"
#include "pages/image_information_texts.h"
#include "pages/retrieved_images_settings.h"
#include "pages/single_image_labels.h"
#include "shell/quillmoss_dlg.h"
#include "utility/translator.h"

using qm::pages::GetRetrievedImagesSettings;

namespace {

constexpr UINT kPageRetrievedImages = 156;

// One drop-down button; subList is the command list that OnCommand opens below it.
struct ToolbarButton {
    UINT id;
    const char* caption;
    UINT bitmap;
    UINT subList;
};
// Row i describes m_toolbar[i]: creation, styling, tooltips and lookup pair the two by index, so
// the rows, the array and the loops' limit of 6 have to change together.
constexpr ToolbarButton kToolbarButtons[6] = {
    {CPageViewImage::IDC_OPTIONS, "Options", 13055, qm::pages::kSingleImageOperations},
    {CPageViewImage::IDC_FLIP, "Flip", 13056, qm::pages::kSingleFlip},
    {CPageViewImage::IDC_ROTATE, "Rotate", 13054, qm::pages::kSingleRotate},
    {CPageViewImage::IDC_ENHANCE, "Enhance", 13057, qm::pages::kSingleEnhancements},
    {CPageViewImage::IDC_LABELS, "Labels", 13066, qm::pages::kSingleLabels},
    {CPageViewImage::IDC_UNDO_REDO, "Undo/Redo", 13058, qm::pages::kSingleUndoRedo},
};

// One navigation button; key is the virtual key a click stands for, so mouse and keyboard end in
// the same OnNavigationKey.
struct NavigationButton {
    UINT id;
    UINT bitmap;
    UINT key;
};
// Row i belongs to m_navigation[i], and ArrangeControls places the buttons by that index, so
// reordering the rows would also move the keys to other places on the screen.
constexpr NavigationButton kNavigationButtons[6] = {
    {CPageViewImage::IDC_NAV_LEFT, 660, VK_LEFT},      {CPageViewImage::IDC_NAV_UP, 664, VK_UP},
    {CPageViewImage::IDC_NAV_RIGHT, 663, VK_RIGHT},    {CPageViewImage::IDC_NAV_DOWN, 659, VK_DOWN},
    {CPageViewImage::IDC_NAV_PAGE_UP, 662, VK_PRIOR}, {CPageViewImage::IDC_NAV_PAGE_DOWN, 661, VK_NEXT},
};

// The rectangle is in screen coordinates, which does not matter because only width and height are
// used. The layout reads sizes back this way, so the fixed ones are written down once, in
// CreateControls.
CSize SizeOf(CWnd& window)
{
    CRect rect;
    window.GetWindowRect(&rect);
    return rect.Size();
}

}  // namespace

CPageViewImage::CPageViewImage(CQuillmossKRMDlg& dialog)
    : CPropertyPage(IDD, "View Image"),
      m_dialog(dialog),
      m_organizer(qm::printing::NewLayoutOrganizer()),
      m_labels(CreateLabelManager(this))
{
    SetTemplateCaption(OSPTranslate("View Image"));
}

CPageViewImage::~CPageViewImage()
{
    // The labels' undo entries hold labels: the history goes before the manager.
    m_undo.ClearAll();
    // The viewer lets go of the manager before it is freed, so it is not left with a pointer to
    // deleted labels.
    m_viewer.AttachLabelManager(nullptr);
    m_labels.reset();
    // Both pointers are set to null whenever their image is given up elsewhere, so deleting them
    // here cannot free an image twice.
    delete m_displayImage;
    delete m_workingImage;
}

CKoDicomImageWrapperList& CPageViewImage::GetImages() const { return m_dialog.GetCurrentImages(); }

// The filter button stands outside the table and is matched on its own; an id that belongs to
// neither gives null.
COCTRLPBitmapButton* CPageViewImage::GetToolbarButton(UINT id)
{
    for (int i = 0; i < 6; ++i)
        if (kToolbarButtons[i].id == id)
            return &m_toolbar[i];
    return id == IDC_FILTER ? &m_filterButton : nullptr;
}

// Finds the button through its table row, and gives null for an id that is not in the table.
COCTRLPBitmapButton* CPageViewImage::GetNavigationButton(UINT id)
{
    for (int i = 0; i < 6; ++i)
        if (kNavigationButtons[i].id == id)
            return &m_navigation[i];
    return nullptr;
}

void CPageViewImage::CreateControls()
{
    // Sizes from the template's dialog units ("MS Shell Dlg" 8: 1.5 x 1.625 pixels).
    m_summary.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 810, 49), this, IDC_SUMMARY);
    // Made hidden, as are the toolbar buttons below: ArrangeControls shows either this list or the
    // toolbar, depending on the viewing style option.
    m_commands.Create(WS_CHILD, CRect(0, 0, 180, 350), this, IDC_COMMANDS);
    m_information.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 577, 138), this, IDC_INFORMATION);
    for (int i = 0; i < 6; ++i)
        m_toolbar[i].Create(OSPTranslate(kToolbarButtons[i].caption), WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 112, 24),
                            this, kToolbarButtons[i].id);
    m_filterButton.Create(OSPTranslate("Image Filters"), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 112, 24),
                          this, IDC_FILTER);
    // Shares its place with the navigation buttons, which start hidden; OnSetActive decides which
    // of the two is shown.
    m_scroll.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 225, 18), this, IDC_SCROLL);
    m_caption.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 225, 32), this, IDC_CAPTION);
    m_homeToggle.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 22, 65), this, IDC_HOME_TOGGLE);
    m_goBack.Create(OSPTranslate("Go Back"), WS_CHILD | WS_VISIBLE, CRect(0, 0, 202, 65), this, IDC_GO_BACK);
    for (int i = 0; i < 6; ++i)
        m_navigation[i].Create("", WS_CHILD | BS_OWNERDRAW, CRect(0, 0, 30, 32), this, kNavigationButtons[i].id);
    // The size is only a placeholder, since ArrangeControls gives the viewer whatever room the
    // other controls leave.
    m_viewer.Create(CRect(0, 0, 10, 10), this, IDC_VIEWER, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
    // From here on ArrangeControls and DestroyWindow may touch the child windows; before this they
    // have to leave them alone.
    m_controlsMade = TRUE;
}

// Everything after the base call works on child windows, so they must have been created by then.
BOOL CPageViewImage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    StyleHelpButton(&m_goBack, 137, 0xC0C0C0, OSPTranslate("Go back to the view images screen"), TRUE, 0xC0C0C0);
    // Calibration (tab 6) and the other images (tab 7).
    BuildImageInformationBox(&m_information, TRUE, TRUE, FALSE);
    StyleInformationBox(&m_summary);
    m_homeToggle.SetBitmap(324, 0xFF00FF);
    StyleTitleStatic(&m_caption, TRUE, TRUE, 0);
    for (int i = 0; i < 6; ++i) {
        StyleBitmapButton(&m_toolbar[i], kToolbarButtons[i].bitmap, 0xC0C0C0);
        StyleBitmapButton(&m_navigation[i], kNavigationButtons[i].bitmap, 0xFF00FF);
    }
    StyleBitmapButton(&m_filterButton, 0, 0xC0C0C0);
    m_viewer.SetToolTips(theConfiguration.m_allowToolTips != 0);
    // The viewer's notifications come back as kViewerMessage, which WindowProc routes to
    // OnViewerNotify.
    m_viewer.SetNotifyWindow(this, kViewerMessage);
    m_viewer.ZoomToFit();
    StyleGraphicButtonList(&m_commands);
    m_commands.showSecondLine = FALSE;
    m_commands.notifyWindow = GetSafeHwnd();
    // The strip is a tab window inside the information box and may not be there, in which case
    // there is nothing to connect.
    if (COIPThumbnailCtrl* strip = GetThumbnailStrip()) {
        strip->SetNotifyWindow(this);
        strip->SetNotifyMessage(kThumbnailMessage);
    }
    ArrangeControls();
    m_toolTip = std::make_unique<CToolTipCtrl>();
    // If the tooltip window cannot be made, the object stays but has no handle, and
    // PreTranslateMessage checks for that.
    if (m_toolTip->Create(this)) {
        for (int i = 0; i < 6; ++i)
            m_toolTip->AddTool(&m_toolbar[i], OSPTranslate(kToolbarButtons[i].caption));
        m_toolTip->Activate(TRUE);
    }
    return TRUE;
}

// Looks the strip up afresh in the information box instead of keeping a pointer. The result is
// null before the box has a window, and also when the images tab holds another kind of window.
COIPThumbnailCtrl* CPageViewImage::GetThumbnailStrip() const
{
    auto& information = const_cast<COCTRLPMultipleWindowControl&>(m_information);
    if (!information.GetSafeHwnd())
        return nullptr;
    return dynamic_cast<COIPThumbnailCtrl*>(information.GetEntryWindow(kImagesTab));
}

// Prepares the page for each visit. The labels are emptied and made visible first, then the lists
// are built and the image is loaded, and the layout and zoom follow once the content is in place.
BOOL CPageViewImage::OnSetActive()
{
    if (!CPropertyPage::OnSetActive())
        return FALSE;
    EnsureImagesTab();
    ClearLabels();
    // A visit starts with the labels shown. The flag and the manager are set together, because
    // LoadImageLabels passes the flag on for the labels it brings in.
    m_labelsHidden = FALSE;
    if (m_labels)
        m_labels->SetAllKindsHidden(FALSE);
    if (theConfiguration.m_verticalImageToolbars)
        m_viewer.SetToolbarVertical();
    else
        m_viewer.SetToolbarHorizontal();
    m_viewer.SetToolTips(theConfiguration.m_allowToolTips != 0);
    BuildCommandList();
    BuildThumbnails();
    m_hiddenCount = CountHiddenImages();
    LoadCurrentImage();
    ArrangeControls();
    m_viewer.ZoomToFit();
    // The page can still get its final size after this call, so the first real OnSize fits the
    // image once more.
    m_fitOnNextResize = TRUE;
    UpdateGoBackButton();
    // The six buttons step through layouts; the list's modes use the scroll bar.
    const BOOL layouts = GetViewMode() >= qm::pages::ViewAnatomical;
    if (IsSeriesLayoutView())
        SelectCurrentSeries();
    // Modes from ViewAnatomical upwards count as layouts, so this depends on the order of the mode
    // values. The buttons occupy the same strip as the scroll bar and caption, and therefore just
    // one of the two sets is visible at a time.
    for (COCTRLPBitmapButton& button : m_navigation)
        button.ShowWindow(layouts ? SW_SHOW : SW_HIDE);
    m_scroll.ShowWindow(layouts ? SW_HIDE : SW_SHOW);
    m_caption.ShowWindow(layouts ? SW_HIDE : SW_SHOW);
    return TRUE;
}

BOOL CPageViewImage::OnKillActive()
{
    // The save needs the wrapper and the working image, so it comes before they are let go. The
    // first argument skips the reload, as the image is about to leave the page. Declining the
    // prompt does not keep the user here, because SaveChanges returns TRUE in either case.
    SaveChanges(TRUE, FALSE);
    m_wrapper = nullptr;
    ResetThumbnailStrips();
    delete m_displayImage;
    m_displayImage = nullptr;
    m_viewer.ClearImage();
    ClearLabels();
    // The save prompt has disposed of the working image.
    m_workingImage = nullptr;
    // Cleared so that the next visit does not ask about changes to an image that is gone.
    m_imageModified = FALSE;
    m_datasetModified = FALSE;
    m_undo.ClearAll();
    UpdateUndoRedoButtons();
    return CPropertyPage::OnKillActive();
}

// The viewer gives up its labels and image while its window still exists. The strips are only
// reset if the controls were made, since the page can be destroyed without them.
BOOL CPageViewImage::DestroyWindow()
{
    if (m_controlsMade)
        ResetThumbnailStrips();
    if (m_organizer)
        m_organizer->RemoveAll();
    m_viewer.AttachLabelManager(nullptr);
    m_viewer.ClearImage();
    return CPropertyPage::DestroyWindow();
}

BOOL CPageViewImage::PreTranslateMessage(MSG* msg)
{
    // Mouse messages go to the buttons and not to the page, so they are relayed here for the
    // tooltip to notice the pointer resting on one.
    if (msg && m_toolTip && m_toolTip->GetSafeHwnd())
        m_toolTip->RelayEvent(msg);
    return CPropertyPage::PreTranslateMessage(msg);
}

void CPageViewImage::DeleteWorkingImages()
{
    // The viewer is cleared first so that it does not go on drawing an image that is deleted in
    // the next step.
    m_viewer.ClearImage();
    delete m_displayImage;
    m_displayImage = nullptr;
    delete m_workingImage;
    m_workingImage = nullptr;
}

void CPageViewImage::ClearLabels()
{
    if (!m_labels)
        return;
    m_labels->DeleteAllLabels(FALSE);
    // Comes after the deletion, so that emptying the manager does not count as a label edit which
    // the next save would offer to store.
    m_labels->SetModified(FALSE);
}

// Saves what was changed on the former image, then takes up the first selected one. It returns
// false if a load is already running or a stamp cannot be exchanged for its full image. An empty
// selection is a success that leaves the viewer blank.
bool CPageViewImage::LoadCurrentImage()
{
    // The save prompt and the retrieval can let other messages through, and one of those could ask
    // for another load. Each way out below has to reset the flag, or no image could be loaded
    // again.
    if (m_loading)
        return false;
    m_loading = TRUE;
    // The pending changes belong to the image still held in m_wrapper, so they are settled before
    // the selection is read.
    SaveChanges(FALSE, FALSE);
    // The prompt has disposed of the working image.
    m_workingImage = nullptr;
    CKoDicomImageWrapper* wrapper = GetImages().GetFirstSelectedWrapper();
    // A stamp gives way to its full image before the page takes the wrapper up; on failure
    // m_wrapper is not changed.
    if (wrapper && IsImageStamp(*wrapper)) {
        BOOL replaced = FALSE;
        if (!ReplaceStampWithFullImage(nullptr, wrapper, TRUE, replaced, TRUE)) {
            m_loading = FALSE;
            return false;
        }
    }
    m_wrapper = wrapper;
    DeleteWorkingImages();
    m_imageModified = FALSE;
    m_datasetModified = FALSE;
    m_undo.ClearAll();
    ClearLabels();
    if (m_wrapper)
        ShowImageInformationBox(&m_summary, *m_wrapper);
    else
        ShowImageInformationBox(&m_summary, Ko::Dicom::Dataset(nullptr));
    if (m_wrapper) {
        // The frames are loaded before one is picked. The first selected frame is preferred and
        // frame 0 is the fallback; if neither exists the working image stays null. Edits go to the
        // clone, so the wrapper's own frame keeps its pixels until a save hands the clone over.
        m_wrapper->LoadImages(nullptr);
        if (COIPImage* frame = m_wrapper->GetFirstSelectedFrameImage() ? m_wrapper->GetFirstSelectedFrameImage()
                                                                       : m_wrapper->GetFrameImage(0))
            m_workingImage = frame->Clone(TRUE);
        LoadImageLabels();
        RefreshDisplayImage();
    } else {
        m_viewer.ClearImage();
    }
    // The lookup takes the working image, so it follows the clone. Viewer and labels then receive
    // the same factor, which keeps measurements in the two in agreement.
    m_calibrationFactor = LookupCalibration();
    m_viewer.SetCalibration(m_calibrationFactor);
    if (m_labels) {
        m_labels->SetCalibration(m_calibrationFactor);
        m_labels->SetImplantView(&m_viewer);
    }
    m_viewer.AttachLabelManager(m_labels.get());
    // The windows are emptied first, so with nothing selected they do not keep the previous
    // image's texts.
    ClearImageInformationWindows(&m_information, FALSE);
    if (m_wrapper)
        FillImageInformationWindows(&m_information, *m_wrapper);
    FillCalibrationTab();
    UpdateUndoRedoButtons();
    UpdateImageCaption();
    // Keys reach the page through the viewer's notifications, so the viewer needs the focus for
    // keyboard navigation to work right after a load.
    m_viewer.SetFocus();
    m_loading = FALSE;
    return true;
}

// Stores a given factor for the image and shows it. The dataset is marked as modified only if the
// calibration step reports success, and that mark makes the next SaveChanges ask; the viewer and
// the labels take the factor in either case.
void CPageViewImage::ApplyCalibrationFactor(double factor)
{
    if (m_wrapper && qm::pages::ApplyImageCalibrationFactor(m_calibration, *m_wrapper, factor, theCalibrationsDatabase))
        m_datasetModified = TRUE;
    m_scaleFromImage = m_calibration.scaleFromImage;
    m_calibrationFactor = factor;
    m_viewer.SetCalibration(factor);
    if (m_labels)
        m_labels->SetCalibration(factor);
    FillCalibrationTab();
    m_viewer.Invalidate(FALSE);
}

// The option changes only the look and wording of the button, since GoBack leads to the same page
// for both.
void CPageViewImage::UpdateGoBackButton()
{
    if (theConfiguration.m_singleImagePageOption) {
        m_goBackBitmap = 323;
        m_goBack.SetWindowText(OSPTranslate("Go Home"));
        StyleHelpButton(&m_goBack, 323, 0xFF00FF, OSPTranslate("Go back to the main screen"), TRUE, 0xFF00FF);
    } else {
        m_goBackBitmap = 137;
        m_goBack.SetWindowText(OSPTranslate("Go Back"));
        StyleHelpButton(&m_goBack, 137, 0xC0C0C0, OSPTranslate("Go back to the view images screen"), TRUE, 0xC0C0C0);
    }
    m_goBack.Invalidate();
}

void CPageViewImage::GoBack()
{
    // With the go-home option the retrieved-images page goes on to its home
    // page as soon as it is shown.
    m_dialog.ShowPage(kPageRetrievedImages);
}

// Lays out the page from its edges inwards: summary and toolbar from the top, information box and
// Go Back from the bottom, and the viewer in what remains. The visibility of the parts follows the
// options, so it is called again after activation as well as on each resize.
void CPageViewImage::ArrangeControls()
{
    // A resize can arrive before the child windows exist.
    if (!m_controlsMade || !m_summary.GetSafeHwnd())
        return;
    const BOOL toolbarStyle = theConfiguration.m_useToolbarStyleViewing != 0;
    for (COCTRLPBitmapButton& button : m_toolbar)
        button.ShowWindow(toolbarStyle ? SW_SHOW : SW_HIDE);
    m_commands.ShowWindow(toolbarStyle ? SW_HIDE : SW_SHOW);
    BuildUndoRedoList();
    const BOOL summaryShown = theConfiguration.m_displayViewImageInformation != 0;
    m_summary.ShowWindow(summaryShown ? SW_SHOW : SW_HIDE);

    CRect client;
    GetClientRect(&client);
    const CSize summary = SizeOf(m_summary);
    if (summaryShown)
        m_summary.MoveWindow(1, 1, std::max(10, static_cast<int>(client.right) - 2), summary.cy);
    const CSize toggle = SizeOf(m_homeToggle);
    m_homeToggle.MoveWindow(client.right - 5 - toggle.cx, client.bottom - 5 - toggle.cy, toggle.cx, toggle.cy);
    const CSize back = SizeOf(m_goBack);
    const int backLeft = client.right - 5 - toggle.cx - 1 - back.cx;
    m_goBack.MoveWindow(backLeft, client.bottom - 5 - back.cy, back.cx, back.cy);

    // With the summary shown at 49 pixels high the toolbar starts at 1 + 49 + 5 = 55; without it,
    // at 1.
    const int toolTop = summaryShown ? 1 + summary.cy + 5 : 1;
    int x = 5;
    int toolBottom = toolTop;
    // Hidden buttons are moved too and keep their room, so the filter button stays in the same
    // spot in both viewing styles. With buttons 112 wide, x steps by 117 and ends at 5 + 6 * 117 =
    // 707.
    for (COCTRLPBitmapButton& button : m_toolbar) {
        const CSize size = SizeOf(button);
        button.MoveWindow(x, toolTop, size.cx, size.cy);
        x += size.cx + 5;
        toolBottom = toolTop + size.cy;
    }
    const CSize filter = SizeOf(m_filterButton);
    m_filterButton.MoveWindow(x, toolTop, std::max(10, static_cast<int>(client.right) - 5 - x), filter.cy);

    const int top = toolBottom + 5;
    const CSize commands = SizeOf(m_commands);
    // The lower limit of 10 here and below keeps a very small window from producing negative
    // sizes.
    m_commands.MoveWindow(5, top, commands.cx, std::max(10, static_cast<int>(client.bottom) - 5 - top));

    const CSize information = SizeOf(m_information);
    // In toolbar style the command list is hidden, so the box moves to the left edge; otherwise it
    // starts right of the list, at 190 for a list 180 wide.
    const int informationLeft = toolbarStyle ? 5 : 5 + commands.cx + 5;
    const int informationTop = client.bottom - 5 - information.cy;
    const CSize nav = SizeOf(m_navigation[0]);
    const CSize scroll = SizeOf(m_scroll);
    // The box gives way to the scroll bar, the buttons and Go Back on its right.
    const int rightColumn = std::max(scroll.cx, 3 * nav.cx + 2 + 5 + 2 * nav.cx + 1);
    // With buttons 30 wide the navigation needs 92 + 5 + 61 = 158 pixels, so a 225 pixel scroll
    // bar sets the column. In a client area 1000 wide, with Go Back at 770, the box ends at 770 -
    // 5 - 225 - 5 = 535 and the column runs from 540 to 765.
    const int informationRight = std::max(informationLeft + 10, backLeft - 5 - rightColumn - 5);
    m_information.MoveWindow(informationLeft, informationTop, informationRight - informationLeft, information.cy);

    const int columnLeft = informationRight + 5;
    const int columnRight = std::max(columnLeft + 10, backLeft - 5);
    m_scroll.MoveWindow(columnLeft, informationTop, columnRight - columnLeft, scroll.cy);
    const CSize caption = SizeOf(m_caption);
    m_caption.MoveWindow(columnLeft, informationTop + scroll.cy + 1, columnRight - columnLeft, caption.cy);

    const int viewerLeft = toolbarStyle ? 5 : 5 + commands.cx + 5;
    m_viewer.MoveWindow(viewerLeft, top, std::max(10, static_cast<int>(client.right) - 5 - viewerLeft),
                        std::max(10, informationTop - 5 - top));

    // Three buttons stand side by side with one pixel between them, and the fourth goes under the
    // middle one. Buttons 4 and 5 are measured from the right edge of the column, so they stay
    // there when it is wider than the buttons need.
    const int navLeft = columnLeft;
    m_navigation[0].MoveWindow(navLeft, informationTop, nav.cx, nav.cy);
    m_navigation[1].MoveWindow(navLeft + nav.cx + 1, informationTop, nav.cx, nav.cy);
    m_navigation[2].MoveWindow(navLeft + 2 * (nav.cx + 1), informationTop, nav.cx, nav.cy);
    m_navigation[3].MoveWindow(navLeft + nav.cx + 1, informationTop + nav.cy + 1, nav.cx, nav.cy);
    m_navigation[5].MoveWindow(columnRight - nav.cx, informationTop, nav.cx, nav.cy);
    m_navigation[4].MoveWindow(columnRight - 2 * nav.cx - 1, informationTop, nav.cx, nav.cy);
}

void CPageViewImage::OnSize(UINT type, int cx, int cy)
{
    CPropertyPage::OnSize(type, cx, cy);
    // An empty size, as when the window is minimized, would squeeze the layout and use up the
    // pending fit for nothing.
    if (cx == 0 && cy == 0)
        return;
    ArrangeControls();
    // Only the first resize after activation fits the image; later ones keep the zoom the user has
    // chosen.
    if (m_fitOnNextResize && m_controlsMade) {
        m_viewer.ZoomToFit();
        m_fitOnNextResize = FALSE;
    }
}

LRESULT CPageViewImage::OnViewerNotify(WPARAM code, LPARAM value)
{
    // The viewer's own copy (its menu or Ctrl+C) needs the copy permission and is recorded.
    if (code == OIPIV_NOTIFY_BEFORE_COPY)
        return qm::pages::AnswerCopyPermission();
    // The copy is recorded when the viewer reports it as done, not when permission is asked, so a
    // refused copy leaves no entry.
    if (code == OIPIV_NOTIFY_COPIED)
        qm::pages::RecordClipboardCopy(m_wrapper, "Copy image to clipboard");
    // Keys pressed in the viewer take the same path as clicks on the navigation buttons.
    if (code == OIPIV_NOTIFY_KEY)
        OnNavigationKey(static_cast<UINT>(value));
    // A measuring tool on an uncalibrated image: the Calibration tab first.
    if (code == OIPIV_NOTIFY_MOUSE_MODE && qm::pages::ToolNeedsCalibrationTab(oipCurrentTool.m_toolId, m_calibration))
        m_information.Activate(kCalibrationTab);
    return 0;
}

// Offers the id to one group of handlers after another and stops at the first that takes it: the
// two button tables, the page's own buttons, then the image, saving and output commands. An id
// that none of them takes goes to the base class.
BOOL CPageViewImage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    for (const ToolbarButton& button : kToolbarButtons)
        if (button.id == id) {
            // The entries are brought up to date just before the list opens, as the history may
            // have changed since.
            if (id == IDC_UNDO_REDO)
                UpdateUndoRedoButtons();
            ShowSubListBelow(id, button.subList);
            return TRUE;
        }
    for (const NavigationButton& button : kNavigationButtons)
        if (button.id == id) {
            OnNavigationKey(button.key);
            return TRUE;
        }
    switch (id) {
    case IDC_GO_BACK: GoBack(); return TRUE;
    case IDC_HOME_TOGGLE:
        // The option is flipped inside Change, and UpdateGoBackButton then reads the new value
        // back from the configuration.
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_singleImagePageOption = !f.m_singleImagePageOption; });
        UpdateGoBackButton();
        return TRUE;
    case IDC_FILTER: ShowSubListBelow(IDC_FILTER, qm::pages::kSingleImageFilters); return TRUE;
    default: break;
    }
    if (RunImageCommand(id) || OnSavingCommand(id))
        return TRUE;
    if (OnOutputCommand(id))
        return TRUE;
    switch (id) {
    case qm::pages::kSingleNewImageFromSelection: OnCreateImageFromSelection(); return TRUE;
    case qm::pages::kSingleEditImageInformation: OnEditImageInformation(); return TRUE;
    default: break;
    }
    return CPropertyPage::OnCommand(wParam, lParam);
}

// The three private messages are handled here. The viewer's answer has to be returned because it
// decides whether a copy may go ahead; the other two return 0.
LRESULT CPageViewImage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kThumbnailMessage: OnThumbnailNotify(wParam, lParam); return 0;
    case kViewerMessage: return OnViewerNotify(wParam, lParam);
    case kLayoutViewMessage: OnLayoutViewNotify(wParam, lParam); return 0;
    case WM_HSCROLL:
        // The message carries the handle of the bar that sent it, so scrolling from other windows
        // is left to the base class.
        if (reinterpret_cast<HWND>(lParam) == m_scroll.GetSafeHwnd()) {
            // The position comes as a signed 16-bit value, so a negative one survives the cast.
            OnScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
            return 0;
        }
        break;
    default: break;
    }
    return CPropertyPage::WindowProc(message, wParam, lParam);
}
