/*
 * Shows the images of a list, grouped by series, as a strip of small layout views in a topmost
 * window along a screen edge. Rebuild is the centre: it drops the old views, gives the organizer
 * the series and then the fitted pictures, and creates one view per organizer entry. The views
 * point into the organizer's entries, so they must be detached before those entries go. Selecting
 * a tile is traced back to its image and opens it full screen, and a teeth filter narrows the list
 * by a new Rebuild. Closing stores the placement and tells the manager to forget the window.
 */
#include "pages/image_bar_dlg.h"

#include <algorithm>
#include <cstring>

#include "capture/select_teeth_dlg.h"
#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "controls/dialog_styling.h"
#include "controls/teeth_selection_functions.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/modality_tables.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/teeth_coding.h"
#include "dicom_client/full_images.h"
#include "imaging/image.h"
#include "imaging_ui/image_viewer_control.h"
#include "imaging/resize.h"
#include "pages/image_bar_manager.h"
#include "pages/image_information_texts.h"
#include "pages/layout_tile_selection_dlg.h"
#include "pages/retrieved_images_settings.h"
#include "pages/thumbnail_captions.h"
#include "platform/ui/cursor.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "layouts/layout_tile.h"
#include "utility/date_time_text.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"

namespace {

constexpr uint32_t kImageBarDlgSopInstanceUid = 0x00080018;
constexpr uint32_t kImageBarDlgSeriesInstanceUid = 0x0020000E;
constexpr uint32_t kImageBarDlgModality = 0x00080060;
constexpr DWORD kImageBarDlgThumbnailSide = 256;
// From this many frames on only the middle one is shown.
constexpr INT_PTR kImageBarDlgMiddleFrameOnlyFrom = 26;
constexpr int kImageBarDlgMargin = 3;
constexpr UINT kFirstViewId = 2000;

BOOL IsCt(const CKoDicomImageWrapper& image)
{
    return GetDicomString(image, kImageBarDlgModality).CompareNoCase("CT") == 0;
}

// PRIMARY or SECONDARY, neither ghosted nor retaken.
BOOL IsNormal(const Ko::Dicom::Dataset& image)
{
    return HasPrimaryOrSecondaryImageType(image) && !IsImageGhosted(image) && !IsImageRetaken(image);
}

BOOL ShowsGhostedAndRetakes() { return (theConfiguration.m_showGhostedAndRetakes != 0); }

// Adds one translated line, or nothing when the value is empty, so that a label without a value
// never appears. The format must hold exactly one %s. The line break is put before the new line
// and only if there is text already, which avoids a blank first or last line.
void ImageBarDlgAddLine(CString& text, const char* format, const CString& value)
{
    if (value.IsEmpty())
        return;
    CString line;
    line.Format(OSPTranslateFormat(format).GetString(), value.GetString());
    if (!text.IsEmpty())
        text += "\n";
    text += line;
}

// A copy of the image fitted into 256 x 256 with its aspect, named with the UID.
COIPImage* FittedCopy(const COIPImage* image, const CString& uid)
{
    if (!image)
        return nullptr;
    // The result belongs to the caller, who must pass it on to the organizer or delete it. If
    // resizing fails, a full clone stands in, so the picture may then be larger than the limit.
    COIPImage* copy = OIPResizeToFit(image, kImageBarDlgThumbnailSide, kImageBarDlgThumbnailSide, nullptr);
    if (!copy)
        copy = image->Clone(TRUE);
    if (copy)
        copy->SetName(uid);
    return copy;
}

}  // namespace

// Chooses a grid whose cells are roughly square, or somewhat narrower along the strip, from the
// strip's fixed side. A horizontal strip of 600 by 180 gets 600 / 180 + 1 = 4 columns in one row;
// a vertical one of 180 by 500 gets 3 rows in one column. With a zero or negative divisor it
// returns FALSE and leaves columns and rows untouched.
BOOL ImageBarStripGrid(BOOL horizontal, int width, int height, int& columns, int& rows)
{
    const int divisor = horizontal ? height : width;
    if (divisor <= 0)
        return FALSE;
    if (horizontal) {
        columns = width / height + 1;
        rows = 1;
    } else {
        columns = 1;
        rows = height / width + 1;
    }
    return TRUE;
}

CString FormatImageDetailsText(const Ko::Dicom::Dataset& dataset)
{
    CString text;
    // A dataset that tests false gives an empty text, which TileTip reports as having no tip.
    if (!dataset)
        return text;
    const CString anatomy = FormatImageAnatomyCaption(dataset);
    if (!anatomy.IsEmpty())
        text = anatomy;
    ImageBarDlgAddLine(text, "Taken: %s", FormatImageDate(dataset));
    const CString modality = GetDicomString(dataset, kImageBarDlgModality);
    if (!modality.IsEmpty()) {
        CString line;
        line.Format(OSPTranslateFormat("Modality: %s (%s)").GetString(), GetModalityDescription(modality).GetString(),
                    modality.GetString());
        text += (text.IsEmpty() ? "" : "\n") + line;
    }
    ImageBarDlgAddLine(text, "Study Description: %s", GetDicomString(dataset, 0x00081030, TRUE, "; "));
    ImageBarDlgAddLine(text, "Instance Number: %s", GetDicomString(dataset, 0x00200013));
    ImageBarDlgAddLine(text, "Acquisition Number: %s", GetDicomString(dataset, 0x00200012));
    ImageBarDlgAddLine(text, "Manufacturer: %s", GetDicomString(dataset, 0x00080070));
    // The closing bracket is the system's own text.
    ImageBarDlgAddLine(text, "Manufacturer Model: %s)", GetDicomString(dataset, 0x00081090));
    ImageBarDlgAddLine(text, "Institution Name: %s", GetDicomString(dataset, 0x00080080));
    // Ghosted wins over retaken when both apply, and an image that is neither PRIMARY nor
    // SECONDARY is also labelled as ghosted. This is the counterpart of IsNormal: an image which
    // passes that test gets no label.
    const CString standing = !HasPrimaryOrSecondaryImageType(dataset) || IsImageGhosted(dataset)
                                 ? OSPTranslate("Ghosted")
                                 : (IsImageRetaken(dataset) ? OSPTranslate("Retaken") : CString());
    if (!standing.IsEmpty())
        text += (text.IsEmpty() ? "" : "\n\n") + standing;
    return text;
}

// The list and the downloader are kept as plain pointers and are not deleted here, so they must
// outlive the window. The orientation is read once, and a later change of the setting does not
// affect a window that already exists.
CImageBarDlg::CImageBarDlg(CKoDicomImageWrapperList* images, CBackgroundImageDownloader* downloader)
    : COCTRLPDialog(IDD, nullptr), m_images(images), m_downloader(downloader)
{
    SetTemplateCaption("Image Bar");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    enforceMinimumSize = FALSE;
    m_horizontal = theConfiguration.m_imageBarHorizontal != 0;
}

CImageBarDlg::~CImageBarDlg()
{
    RemoveViews();
}

void CImageBarDlg::CreateControls()
{
    SetWindowPos(nullptr, 0, 0, kTemplateWidth, kTemplateHeight, SWP_NOMOVE | SWP_NOZORDER);
    m_header.Create("", WS_CHILD | WS_VISIBLE, CRect(3, 3, 150, 40), this, IDC_HEADER);
    m_teeth.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(152, 3, 185, 40), this, IDC_TEETH);
    m_remember.Create("Remember location", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                      CRect(3, 185, 185, 205), this, IDC_REMEMBER_LOCATION);
}

BOOL CImageBarDlg::CreateBar()
{
    // OnInitDialog runs inside Create, so the strip and its views exist by the time PlaceWindow
    // gives the window its real size.
    if (!Create(IDD, nullptr))
        return FALSE;
    PlaceWindow();
    return TRUE;
}

void CImageBarDlg::PlaceWindow()
{
    CRect rect;
    GetWindowRect(&rect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    const BOOL known = GetMonitorInfo(MonitorFromWindow(GetSafeHwnd(), MONITOR_DEFAULTTONEAREST), &monitor) &&
                       !CRect(monitor.rcMonitor).IsRectEmpty();
    // Without usable monitor data the window is shown where it is, and just made topmost.
    if (!known) {
        ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOREDRAW);
        ShowWindow(SW_SHOW);
        return;
    }
    const CRect screen(monitor.rcMonitor);
    WINDOWPLACEMENT stored{};
    // The configuration holds the placement as raw bytes, written in DestroyWindow, where a
    // static_assert ties the two sizes together. A length of 0 means that no placement has been
    // stored yet.
    std::memcpy(&stored, theConfiguration.m_imageBarPlacement.data(), sizeof stored);
    if (!theConfiguration.m_imageBarRememberLocation || stored.length == 0) {
        // The default is a band over the full width at the bottom of the monitor, or over the full
        // height at its right edge. On a 1920 by 1080 screen at the origin, the horizontal bar
        // runs from x 0 to 1920 and ends at y 1080.
        if (m_horizontal)
            rect = CRect(screen.left, screen.bottom - kTemplateHeight, screen.right, screen.bottom);
        else
            rect = CRect(screen.right - kTemplateWidth, screen.top, screen.right, screen.bottom);
    } else {
        rect = stored.rcNormalPosition;
    }
    RECT fitted = rect;
    OSPFitRectToMonitor(fitted, nullptr, TRUE);
    ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, fitted.left, fitted.top, fitted.right - fitted.left,
                   fitted.bottom - fitted.top, SWP_NOREDRAW);
    // The window was moved without redrawing, so it is shown and painted at once in its final
    // place.
    ShowWindow(SW_SHOW);
    UpdateWindow();
}

BOOL CImageBarDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    // The species group is taken from the first image and used for the whole bar, in the header
    // text and in the teeth dialog.
    if (m_images && m_images->GetCount() > 0 && m_images->GetAt(0))
        m_speciesGroup = GetPatientSpeciesGroupIndex(*m_images->GetAt(0));
    StyleBitmapButton(&m_teeth, 652, 0xFF00FF);
    StyleStaticFontSize(&m_header, 0x800000, TRUE);
    m_header.background.SetColor(0xE0FFFF);
    m_header.background.SetSolid();
    UpdateHeaderText();
    m_strip.Create(CRect(0, 0, 10, 10), this, IDC_STRIP, WS_CHILD | WS_VISIBLE, WS_EX_CLIENTEDGE);
    m_strip.background.SetColor(0);
    m_strip.SetOrientation(m_horizontal ? 0 : 1);
    m_strip.SetGrid(1, 1);
    m_remember.SetCheck(theConfiguration.m_imageBarRememberLocation ? BST_CHECKED : BST_UNCHECKED);
    // The organizer and the strip have to exist before Rebuild: without the first it returns
    // early, and without the second no views are made. Arrange comes between them so that the
    // strip already has its size and grid.
    m_organizer = qm::printing::NewLayoutOrganizer();
    MapMessage(kSelectionMessage, [this](WPARAM code, LPARAM tile) { return OnSelectionNotice(code, tile); });
    Arrange();
    Rebuild();
    m_toolTip = std::make_unique<CToolTipCtrl>();
    if (m_toolTip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON)) {
        m_toolTip->AddTool(&m_teeth, OSPTranslate("Shows only the images of the chosen teeth."));
        m_toolTip->Activate(TRUE);
    }
    return TRUE;
}

BOOL CImageBarDlg::PreTranslateMessage(MSG* msg)
{
    // The tool tip sees mouse messages only when they are relayed to it, and this must happen
    // before the base class can consume them.
    if (m_toolTip && m_toolTip->GetSafeHwnd())
        m_toolTip->RelayEvent(msg);
    return COCTRLPDialog::PreTranslateMessage(msg);
}

void CImageBarDlg::UpdateHeaderText()
{
    CString text = FormatSelectionPatientSummary(m_images);
    // The teeth line appears just while a filter is set, in the number formats of the current
    // teeth selection.
    if (m_adultFilter != 0 || m_deciduousFilter != 0) {
        CString teeth;
        OSPGetTeethDescriptionFromMasks(teeth, m_adultFilter, m_deciduousFilter, static_cast<UINT>(m_speciesGroup),
                                        "", theTeethSelection.m_selection.adultFormat,
                                        theTeethSelection.m_selection.deciduousFormat);
        text += "\n" + teeth;
    }
    m_header.SetWindowText(text);
    m_header.Invalidate(FALSE);
}

// Two zero masks mean that there is no filter. Otherwise one shared tooth in either dentition is
// enough: filter 0x6 and image 0x4 share 0x4 and pass. An image without any recorded teeth fails
// as soon as a filter is set.
BOOL CImageBarDlg::PassesTeethFilter(const CKoDicomImageWrapper& image) const
{
    if (m_adultFilter == 0 && m_deciduousFilter == 0)
        return TRUE;
    const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(image);
    return (teeth.adultTeeth & m_adultFilter) != 0 || (teeth.deciduousTeeth & m_deciduousFilter) != 0;
}

void CImageBarDlg::SetTeethFilter(uint64_t adult, uint64_t deciduous)
{
    m_adultFilter = adult;
    m_deciduousFilter = deciduous;
    // Filtering happens while the organizer is filled, so a new filter needs a full rebuild and
    // not just a repaint.
    Rebuild();
    UpdateHeaderText();
}

void CImageBarDlg::Rebuild()
{
    // The views hold pointers to the layouts and trackers of the organizer's entries, so they must
    // go before RemoveAll empties it.
    RemoveViews();
    if (!m_organizer || !m_images)
        return;
    const BOOL severalPatients = ListHoldsSeveralPatients(m_images);
    m_organizer->RemoveAll();
    // The organizer must know all the series, sort them and build their layouts before pictures
    // are placed, because PlaceImages addresses a layout by its series UID.
    AddSeriesEntries(severalPatients);
    m_organizer->SortByDate(FALSE);
    m_organizer->BuildAll(TRUE, TRUE, 4, TRUE);
    PlaceImages(severalPatients);
    CreateViews();
}

void CImageBarDlg::AddSeriesEntries(BOOL)
{
    // The conditions for skipping an image here have to stay in step with those in PlaceImages. A
    // picture let through there but not here could belong to a series the organizer was never told
    // about.
    for (INT_PTR i = 0; i < m_images->GetCount(); ++i) {
        CKoDicomImageWrapper* image = m_images->GetAt(i);
        if (!image || !image->Get() || !PassesTeethFilter(*image) || IsCt(*image))
            continue;
        if (!IsNormal(*image) && !ShowsGhostedAndRetakes())
            continue;
        const DATE date = GetDicomDateTime(*image, 0x00080021, 0x00080031);
        CString caption;
        ImageBarDlgAddLine(caption, "Series Description: %s", GetDicomString(*image, 0x0008103E, TRUE, "; "));
        if (date != 0)
            ImageBarDlgAddLine(caption, "Date: %s", OSPFormatDateTime(12, date));
        ImageBarDlgAddLine(caption, "Modality: %s", GetDicomString(*image, kImageBarDlgModality));
        int64_t rows = GetDicomInt64(*image, 0x00280010), columns = GetDicomInt64(*image, 0x00280011);
        // If the dataset gives no usable size, the first frame's own size is used. The two values
        // decide the orientation flag passed below: 1200 rows by 800 columns is TRUE, a square
        // image is FALSE.
        if ((rows == 0 || columns == 0) && image->GetFrameImage(0)) {
            rows = image->GetFrameImage(0)->GetHeight();
            columns = image->GetFrameImage(0)->GetWidth();
        }
        const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(*image);
        m_organizer->AddImage(GetDicomString(*image, kImageBarDlgSeriesInstanceUid), date, caption, rows > columns, nullptr, 0, 0,
                              teeth.adultTeeth, teeth.deciduousTeeth);
    }
}

void CImageBarDlg::PlaceImages(BOOL severalPatients)
{
    for (INT_PTR i = 0; i < m_images->GetCount(); ++i) {
        CKoDicomImageWrapper* image = m_images->GetAt(i);
        if (!image || !image->Get() || !PassesTeethFilter(*image) || IsCt(*image))
            continue;
        tagOSPTeethSelection teeth;
        BOOL normal = TRUE;
        CString caption = FormatThumbnailCaption(image, severalPatients, &teeth, &normal);
        // Captions are left out when the selection of sub-images is allowed, while the teeth masks
        // filled in by the same call are still used.
        if (theConfiguration.m_allowSubImageSelection)
            caption.Empty();
        if (!IsNormal(*image) && !ShowsGhostedAndRetakes())
            continue;
        // Loading comes after the filters, so images which will not be shown are not loaded, and
        // before the frame count and frames are read.
        image->LoadImages(nullptr);
        const CString uid = GetDicomString(*image, kImageBarDlgSopInstanceUid);
        const CString series = GetDicomString(*image, kImageBarDlgSeriesInstanceUid);
        if (image->GetFrameCount() <= 1) {
            // A single frame needs its thumbnail to be shown at all.
            if (!image->GetFrameThumbnail(0))
                continue;
            // The organizer takes the copy over when it accepts it. On refusal the copy is still
            // owned here and has to be deleted, or it leaks.
            if (COIPImage* copy = FittedCopy(image->GetFrameImage(0), uid))
                if (!m_organizer->PlaceImage(series, copy, TRUE, caption, nullptr, 0, 0, teeth.adultTeeth,
                                             teeth.deciduousTeeth, FALSE))
                    delete copy;
            continue;
        }
        COLPImageArray frames;
        const INT_PTR count = image->GetFrameCount();
        if (count >= kImageBarDlgMiddleFrameOnlyFrom) {
            if (COIPImage* copy = FittedCopy(image->GetFrameImage(count / 2), uid))
                frames.Add(copy);
        } else {
            for (INT_PTR f = 0; f < count; ++f)
                if (COIPImage* copy = FittedCopy(image->GetFrameImage(f), uid))
                    frames.Add(copy);
        }
        if (frames.IsEmpty())
            continue;
        // The number of copies decides, not the frame count, because a long series gives one copy
        // and frames without a picture are skipped.
        const BOOL placed =
            frames.GetSize() == 1
                ? m_organizer->PlaceImage(series, frames[0], TRUE, caption, nullptr, 0, 0, teeth.adultTeeth,
                                          teeth.deciduousTeeth, FALSE) != nullptr
                : m_organizer->PlaceImages(series, frames, TRUE, caption, nullptr, 0, 0, teeth.adultTeeth,
                                           teeth.deciduousTeeth, FALSE) != nullptr;
        // As with a single frame, refused copies are still owned here; once placed they must not
        // be deleted.
        if (!placed)
            for (COIPImage* frame : frames)
                delete frame;
    }
}

void CImageBarDlg::CreateViews()
{
    if (!m_organizer || !m_strip.GetSafeHwnd())
        return;
    COLPLayoutView::RegisterWindowClass();
    for (int i = 0; i < m_organizer->GetEntryCount(); ++i) {
        COLPLayoutOrganizerEntry* entry = m_organizer->GetEntryAt(i);
        std::unique_ptr<COLPLayoutView> view = qm::printing::NewLayoutView();
        // A view that cannot be created ends the loop. The views made so far stay in the strip,
        // and the remaining entries are not shown.
        if (!view || !view->Create(&m_strip, CRect(0, 0, 100, 100), kFirstViewId + static_cast<UINT>(i)))
            break;
        view->SetReadOnly(FALSE);
        view->SetEditable(FALSE);
        view->SetAllowExtraTiles(FALSE);
        view->SetRightButtonMove(FALSE);
        view->SetMultipleSelection(FALSE);
        view->SetImageDrag(FALSE);
        view->SetNotifyWindow(this);
        view->SetSelectionChangedNotification(kSelectionMessage, kSelectionChanged);
        view->EnableToolTips(TRUE, &CImageBarDlg::TileTip, this);
        // The view joins the strip before it gets its layout and tracker. Both are passed by
        // address, so the organizer's entry must stay in place until RemoveViews has set them back
        // to null.
        m_strip.AddWindow(view.get());
        view->SetLayout(&entry->Layout, FALSE);
        view->SetImageTracker(&entry->Tracker, FALSE);
        // Gives up ownership so that the view outlives this pass of the loop; from now on it is
        // reached through the strip.
        view.release();
    }
}

void CImageBarDlg::RemoveViews()
{
    // Rebuild, DestroyWindow and the destructor all call this, so it does nothing once the strip
    // has no window. Each view loses its layout and tracker first, so none is left pointing into
    // an organizer entry while the windows are removed.
    if (m_strip.GetSafeHwnd()) {
        for (COLPLayoutView* view : GetViews()) {
            view->SetLayout(nullptr, FALSE);
            view->SetImageTracker(nullptr, FALSE);
        }
        m_strip.RemoveAllWindows();
    }
}

// Collects the views afresh from the strip on each call, so there is no second list to keep in
// step. Windows of another type are passed over.
std::vector<COLPLayoutView*> CImageBarDlg::GetViews() const
{
    std::vector<COLPLayoutView*> views;
    for (int i = 0; i < m_strip.GetCount(); ++i)
        if (auto* view = dynamic_cast<COLPLayoutView*>(m_strip.GetWindowAt(i)))
            views.push_back(view);
    return views;
}

void CImageBarDlg::ClearOtherSelections(COLPLayoutView* keep)
{
    for (COLPLayoutView* view : GetViews())
        if (view != keep)
            view->DeselectAll();
}

CKoDicomImageWrapper* CImageBarDlg::FindImageOfTile(const COLPLayoutTile* tile) const
{
    // The way back runs from the tile to its organizer entry, from there through the tracker by
    // tile ID to the first item, and from that item to the image in the list. Null at any step
    // gives null, for instance for a tile without a picture.
    if (!tile || !m_organizer || !m_images)
        return nullptr;
    COLPLayoutOrganizerEntry* entry = m_organizer->FindEntryByTile(tile);
    const COLPLayoutImageTrackerAssociation* association = entry ? entry->Tracker.GetAssociation(tile->GetID()) : nullptr;
    return association ? FindImageOfTrackerItem(*m_images, association->GetFirstItem()) : nullptr;
}

BOOL CImageBarDlg::TileTip(void* data, COLPLayoutView*, COLPLayoutTile* tile, int, int, CString& text)
{
    // The data pointer is the dialog that CreateViews passed to EnableToolTips. Returning FALSE
    // means that there is nothing to show.
    const CKoDicomImageWrapper* image = static_cast<CImageBarDlg*>(data)->FindImageOfTile(tile);
    if (!image)
        return FALSE;
    text = FormatImageDetailsText(*image);
    return !text.IsEmpty();
}

LRESULT CImageBarDlg::OnSelectionNotice(WPARAM code, LPARAM tileParam)
{
    if (code != kSelectionChanged)
        return 0;
    COLPLayoutView* holder = nullptr;
    COLPLayoutTile* tile = nullptr;
    // The notice does not say which view sent it, so each view is asked whether the tile is its
    // own, and the first that knows it becomes the holder.
    for (COLPLayoutView* view : GetViews())
        if (COLPLayoutTile* resolved = tileParam ? view->ResolveNotifiedTile(tileParam) : nullptr) {
            holder = view;
            tile = resolved;
            break;
        }
    // A zero tile means that the selection was removed. It is cleared in the organizer for all
    // entries, and the views are repainted to show it.
    if (!tileParam) {
        if (m_organizer)
            m_organizer->ClearSelection();
        for (COLPLayoutView* view : GetViews())
            view->Invalidate(FALSE);
        return 0;
    }
    if (!holder)
        return 0;
    // Each view keeps a selection of its own, so the others are cleared to leave the strip with
    // one selected tile.
    ClearOtherSelections(holder);
    CKoDicomImageWrapper* image = FindImageOfTile(tile);
    // Without a downloader a referenced image is fetched from its source.
    if (!image)
        return 0;
    CWaitCursor wait;
    // A reduced image is replaced by the full one before it is shown. If that fails nothing opens,
    // though the tile stays selected.
    if (IsImageStamp(*image)) {
        BOOL replaced = FALSE;
        if (!ReplaceStampWithFullImage(m_downloader, image, TRUE, replaced, TRUE))
            return 0;
    }
    if (COIPImage* frame = image->GetFrameImage(0))
        COIPImageViewerControlFullScreenWnd::ShowFullScreen(frame, nullptr, this, nullptr, FALSE);
    return 0;
}

void CImageBarDlg::ChooseTeeth()
{
    CSelectTeethDlg dialog(this);
    dialog.m_adultTeeth = m_adultFilter;
    dialog.m_deciduousTeeth = m_deciduousFilter;
    dialog.m_speciesGroup = static_cast<uint32_t>(m_speciesGroup);
    CRect button;
    m_teeth.GetWindowRect(&button);
    // The dialog is placed at the upper right corner of the teeth button, in screen coordinates.
    // It starts with the current filter, and cancelling leaves both the filter and the strip as
    // they are.
    dialog.m_position = CPoint(button.right, button.top);
    if (dialog.DoModal() != IDOK)
        return;
    SetTeethFilter(dialog.m_adultTeeth, dialog.m_deciduousTeeth);
}

BOOL CImageBarDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case IDC_TEETH: ChooseTeeth(); return TRUE;
    case IDC_REMEMBER_LOCATION:
        theConfiguration.Change([this](CProgramConfigurationFields& f) {
            // The check box toggles itself before it sends the command, so GetCheck already gives
            // the new state. The choice is stored at once; the position itself is stored when the
            // window is destroyed.
            f.m_imageBarRememberLocation = m_remember.GetCheck() == BST_CHECKED ? 1 : 0;
        });
        return TRUE;
    default: return COCTRLPDialog::OnCommand(wParam, lParam);
    }
}

void CImageBarDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    Arrange();
}

void CImageBarDlg::Arrange()
{
    // Size messages can arrive during creation, before OnInitDialog has made the strip.
    // OnInitDialog calls this again once the strip exists.
    if (!m_strip.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    CRect box;
    m_remember.GetWindowRect(&box);
    const int boxHeight = box.Height();
    const int headerHeight = 40;
    const int teethWidth = 40;
    if (m_horizontal) {
        // Header, teeth button and check box along the top; the strip under them.
        const int boxWidth = 150;
        m_remember.SetWindowPos(nullptr, client.right - kImageBarDlgMargin - boxWidth, kImageBarDlgMargin, boxWidth, boxHeight, SWP_NOZORDER);
        m_teeth.SetWindowPos(nullptr, kImageBarDlgMargin, kImageBarDlgMargin, teethWidth * 2, headerHeight, SWP_NOZORDER);
        m_teeth.SetWindowText(OSPTranslate("Teeth"));
        const int headerLeft = kImageBarDlgMargin + teethWidth * 2 + kImageBarDlgMargin;
        // With a client width of 600, the check box starts at 447, the teeth button covers 3 to 83
        // and the header starts at 86 with a width of 358. The lower limit of 10 keeps the width
        // positive in a very narrow window.
        m_header.SetWindowPos(nullptr, headerLeft, kImageBarDlgMargin,
                              std::max(10, static_cast<int>(client.right) - kImageBarDlgMargin - boxWidth - kImageBarDlgMargin - headerLeft),
                              headerHeight, SWP_NOZORDER);
        const int top = kImageBarDlgMargin + headerHeight + kImageBarDlgMargin;
        m_strip.SetWindowPos(nullptr, 0, top, client.Width(), std::max(0, client.Height() - top), SWP_NOZORDER);
    } else {
        m_teeth.SetWindowPos(nullptr, client.right - kImageBarDlgMargin - teethWidth, kImageBarDlgMargin, teethWidth, headerHeight,
                             SWP_NOZORDER);
        m_header.SetWindowPos(nullptr, kImageBarDlgMargin, kImageBarDlgMargin, std::max(10, client.Width() - 3 * kImageBarDlgMargin - teethWidth),
                              headerHeight, SWP_NOZORDER);
        m_remember.SetWindowPos(nullptr, kImageBarDlgMargin, client.bottom - kImageBarDlgMargin - boxHeight, client.Width() - 2 * kImageBarDlgMargin,
                                boxHeight, SWP_NOZORDER);
        const int top = kImageBarDlgMargin + headerHeight + kImageBarDlgMargin;
        // The check box sits below the strip here. With a client height of 500 and a box height of
        // 20, the strip runs from 46 to 474 and is 428 high; a window too low for this gives it a
        // height of 0.
        const int bottom = client.bottom - kImageBarDlgMargin - boxHeight - kImageBarDlgMargin;
        m_strip.SetWindowPos(nullptr, 0, top, client.Width(), std::max(0, bottom - top), SWP_NOZORDER);
    }
    CRect strip;
    // The grid is worked out from the strip's client area, since its sunken edge makes that
    // smaller than the window size set above.
    m_strip.GetClientRect(&strip);
    int columns = 1, rows = 1;
    if (ImageBarStripGrid(m_horizontal, strip.Width(), strip.Height(), columns, rows))
        m_strip.SetGrid(columns, rows);
}

// Enter, Esc and the close box end the window; the manager deletes the
// object once none of its code runs any more.
void CImageBarDlg::OnOK()
{
    DestroyWindow();
}

void CImageBarDlg::OnCancel()
{
    DestroyWindow();
}

BOOL CImageBarDlg::DestroyWindow()
{
    // Guards against being entered again while the steps below run; such a nested call returns
    // FALSE and does nothing.
    if (m_destroying)
        return FALSE;
    m_destroying = TRUE;
    if (GetSafeHwnd()) {
        WINDOWPLACEMENT placement{};
        OSPGetWindowPlacement(GetSafeHwnd(), &placement);
        // The placement is read while the window still exists. A minimized window is not recorded,
        // so the last stored placement stays in force.
        if (placement.length != 0 && placement.showCmd != SW_SHOWMINIMIZED)
            theConfiguration.Change([&placement](CProgramConfigurationFields& f) {
                static_assert(sizeof(placement) == sizeof(f.m_imageBarPlacement));
                std::memcpy(f.m_imageBarPlacement.data(), &placement, sizeof placement);
            });
    }
    // The teardown order matters: the views let go of the organizer's entries, then the entries
    // are removed, and the tool tip goes while its parent window still exists.
    RemoveViews();
    if (m_organizer)
        m_organizer->RemoveAll();
    m_toolTip.reset();
    GetImageBarManager().Forget(this);
    const BOOL destroyed = COCTRLPDialog::DestroyWindow();
    // This still writes to the object after the window is gone, so the manager must not delete the
    // object inside Forget or during the base call.
    m_destroying = FALSE;
    return destroyed;
}
