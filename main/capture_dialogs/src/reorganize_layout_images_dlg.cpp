#include "capture_dialogs/reorganize_layout_images_dlg.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "capture/progression_manager.h"
#include "capture/reorganize_layout_images_dlg.h"
#include "capture/select_progression_dlg.h"
#include "capture/select_teeth_dlg.h"
#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "controls/dialog_styling.h"
#include "controls/teeth_selection_functions.h"
#include "databases/audit_trail_interface.h"
#include "databases/permissions.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/derived_instances.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_operations.h"
#include "dicom_adapters/image_type.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/revision_history.h"
#include "dicom_adapters/teeth_coding.h"
#include "imaging/resize.h"
#include "import_export_interface/image_selection.h"
#include "platform/ole_date_time.h"
#include "platform/ui/cursor.h"
#include "layouts/layout_builder.h"
#include "layouts/layout_tile.h"
#include "shell/program_globals.h"
#include "utility_ui/drawing_helpers.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr DWORD kAuditImageGhosted = 21;
constexpr DWORD kAuditImageStandard = 23;
// The cell kind of a tile added for teeth that no shot of the progression names.
constexpr uint32_t kExtraCellKind = 3;
constexpr DWORD kThumbnailSide = 384;
constexpr int kReorganizeLayoutImagesDlgMargin = 5;
constexpr int kReorganizeLayoutImagesDlgListWidth = 200;
constexpr int kGhostHeight = 90;
constexpr int kChartWidth = 440;
constexpr int kHeaderHeight = 180;
constexpr COLORREF kCaptionColour = RGB(0, 0, 0);
constexpr COLORREF kTipColour = RGB(0x40, 0x40, 0x40);
constexpr COLORREF kTransparent = RGB(0xC0, 0xC0, 0xC0);

// A thumbnail names its image by the frame's identifier, split over the two
// user values, and by the SOP Instance UID as its text.
void MarkThumbnail(COIPImage& thumbnail, const CKoDicomImageWrapper& image)
{
    const uint64_t frame = image.GetFrameId(0);
    thumbnail.SetUserValues(static_cast<DWORD>(frame & 0xFFFFFFFFu), static_cast<DWORD>(frame >> 32));
    thumbnail.SetUserText(GetDicomString(image, 0x00080018));
}

uint64_t FrameIdOf(const COIPImage& thumbnail)
{
    return (static_cast<uint64_t>(thumbnail.GetUserValue2()) << 32) | thumbnail.GetUserValue1();
}

BOOL IsGhostedOrNotStandard(const Ko::Dicom::Dataset& image)
{
    return !HasPrimaryOrSecondaryImageType(image) || IsImageGhosted(image);
}

}  // namespace

CReorganizeLayoutImagesDlg::CReorganizeLayoutImagesDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Reorganize Images");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
}

CReorganizeLayoutImagesDlg::~CReorganizeLayoutImagesDlg()
{
    m_tracker.RemoveAll();
    m_layout.RemoveAllTiles();
}

void CReorganizeLayoutImagesDlg::SetImages(const CArray<CKoDicomImageWrapper*>& images)
{
    for (INT_PTR i = 0; i < images.GetSize(); ++i) {
        if (!images[i])
            continue;
        m_images.Add(images[i]);
        m_revisions.erase(images[i]);
    }
}

void CReorganizeLayoutImagesDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_buttons.Create(child, CRect(0, 0, 10, 10), this, IDC_BUTTONS);
    m_ghost.Create(nullptr, "", child, CRect(0, 0, 10, 10), this, IDC_GHOST);
    m_title.Create("No Progression ", child, CRect(0, 0, 10, 10), this, IDC_TITLE);
    m_description.Create("", child, CRect(0, 0, 10, 10), this, IDC_DESCRIPTION);
    m_chart.Create(nullptr, "", child, CRect(0, 0, 10, 10), this, IDC_CHART);
    COLPLayoutView::RegisterWindowClass();
    m_view.Create(this, CRect(0, 0, 10, 10), IDC_VIEW);
    // Kept hidden, as in the template: the list's "Done" reaches it.
    m_done.Create("Done", WS_CHILD, CRect(0, 0, 10, 10), this, IDC_DONE);
    SetWindowPos(nullptr, 0, 0, 1000, 720, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CReorganizeLayoutImagesDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_definition = theTeethDefinition();
    StyleTitleStatic(&m_title, FALSE, TRUE, 0);
    StyleLabelStatic(&m_description, FALSE, FALSE);
    m_species = m_images.GetSize() > 0 ? static_cast<uint32_t>(std::max(0, GetPatientSpeciesGroupIndex(*m_images[0])))
                                       : 0;
    theTeethSelection.m_selection.species = m_species;
    m_selection = theTeethSelection.m_selection;

    m_chart.SetTeethDefinition(&m_definition);
    m_chart.SetProgression(&m_progression);
    m_chart.SetSelection(&m_selection, true);
    m_chart.showAdult = TRUE;
    m_chart.currentOnly = TRUE;
    m_chart.currentColor = 0xFF0000;
    m_chart.otherColor = 0xC0C0C0;
    m_chart.currentStep = 0;
    m_chart.owner = this;
    for (auto& notification : m_chart.notify)
        notification.message = 0;
    m_chart.notify[COCTRLPToothSelectionControl::kNotifyStep] = {kChartMessage, 0};

    m_view.SetTeethSelectionFormat(m_selection);
    m_view.SetReadOnly(FALSE);
    m_view.SetEditable(FALSE);
    m_view.SetAllowExtraTiles(TRUE);
    m_view.SetRightButtonMove(TRUE);
    const int quarterX = OSPInchesToPixels(0.25, this, TRUE);
    const int quarterY = OSPInchesToPixels(0.25, this, FALSE);
    m_view.SetMargins(quarterX, quarterY, quarterX, quarterY);
    m_view.SetNotifyWindow(this);
    m_view.SetSelectionChangedNotification(kViewMessage, kSelectionChanged);
    m_view.SetImageDoubleClickNotification(kViewMessage, kImageAreaDoubleClick);
    m_view.SetTextDoubleClickNotification(kViewMessage, kCaptionDoubleClick);
    m_view.SetStackClickNotification(kViewMessage, kChoosePrimary);
    m_view.SetDropNotification(kViewMessage, kImageMoved);
    m_view.SetDragQueryNotification(kViewMessage, kMayDrag);
    m_view.SetExternalDropNotification(kViewMessage, kDroppedOutside);
    m_view.SetLayout(&m_layout, FALSE);
    m_view.SetImageTracker(&m_tracker, FALSE);
    m_ghost.SetBitmap(13062, kTransparent);
    m_view.RegisterDropWindow(m_ghost.GetSafeHwnd());

    StyleGraphicButtonList(&m_buttons);
    m_buttons.notifyWindow = GetSafeHwnd();
    const struct {
        UINT id, bitmap;
        const char* caption;
        const char* tip;
        BOOL enabled;
    } buttons[] = {
        {kSelectNewLayout, 13081, "Select New Layout",
         "Allows you to select a new overall layout for the organization of the images.", TRUE},
        {kRotate90, 175, "Rotate 90\xC2\xB0 Clockwise", "Rotates the image clockwise by 90\xC2\xB0.", TRUE},
        {kDone, 146, "Done", "Completes your current changes and returns to the image view.", TRUE},
        {kChangesRecorded, 262, "Changes Recorded",
         "Note that all changes made will be recorded as revisions to the image in addition to be submitted to the "
         "Audit Trail if applicable.",
         FALSE},
    };
    for (const auto& button : buttons) {
        m_buttons.AddButton(button.id, button.bitmap, OSPTranslate(button.caption), OSPTranslate(button.tip), 0,
                            button.enabled, kCaptionColour, kTipColour, nullptr, nullptr, kTransparent);
        m_buttons.AddSeparator(kReorganizeLayoutImagesDlgMargin, 0);
    }

    WINDOWPLACEMENT stored{};
    static_assert(sizeof stored == sizeof theConfiguration.m_reorganizeLayoutPlacement);
    std::memcpy(&stored, theConfiguration.m_reorganizeLayoutPlacement.data(), sizeof stored);
    if (stored.length != 0) {
        RECT fitted = stored.rcNormalPosition;
        OSPFitRectToMonitor(fitted, nullptr, TRUE);
        SetWindowPos(nullptr, fitted.left, fitted.top, fitted.right - fitted.left, fitted.bottom - fitted.top,
                     SWP_NOZORDER);
    }
    UpdateRotateButton();
    if (!BuildLayout(FALSE))
        Close();
    return TRUE;
}

void CReorganizeLayoutImagesDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    if (!m_view.GetSafeHwnd())
        return;
    // The list and the ghost picture at the left, the progression above the
    // view, the view filling the rest.
    m_buttons.MoveWindow(kReorganizeLayoutImagesDlgMargin, kReorganizeLayoutImagesDlgMargin, kReorganizeLayoutImagesDlgListWidth, std::max(0, cy - 3 * kReorganizeLayoutImagesDlgMargin - kGhostHeight));
    m_ghost.MoveWindow(kReorganizeLayoutImagesDlgMargin, cy - kReorganizeLayoutImagesDlgMargin - kGhostHeight, kReorganizeLayoutImagesDlgListWidth, kGhostHeight);
    const int left = kReorganizeLayoutImagesDlgListWidth + 2 * kReorganizeLayoutImagesDlgMargin;
    const int width = std::max(0, cx - left - kReorganizeLayoutImagesDlgMargin);
    const int textWidth = std::max(0, width - kChartWidth - kReorganizeLayoutImagesDlgMargin);
    m_title.MoveWindow(left, kReorganizeLayoutImagesDlgMargin, textWidth, 28);
    m_description.MoveWindow(left, kReorganizeLayoutImagesDlgMargin + 30, textWidth, kHeaderHeight - 30);
    m_chart.MoveWindow(left + textWidth + kReorganizeLayoutImagesDlgMargin, kReorganizeLayoutImagesDlgMargin, kChartWidth, kHeaderHeight);
    const int top = 2 * kReorganizeLayoutImagesDlgMargin + kHeaderHeight;
    m_view.MoveWindow(left, top, width, std::max(0, cy - top - kReorganizeLayoutImagesDlgMargin));
}

CString CReorganizeLayoutImagesDlg::RefusalOf(const CString& path, const COSPToothProgression& progression)
{
    if (qm::capture::CProgressionManager::IsSensorOrientationMapPath(path))
        return "You selected the sensor orientation map progression.  Those types of progressions are not "
               "applicable for rearranging layout images.";
    if (progression.entries.empty())
        return "You selected a progression that does not have any tiles.  Those types of progressions are not "
               "applicable for rearranging layout images.";
    if (progression.HasContinuousShots())
        return "You selected a continuous capture progression.  Those types of progressions are not applicable "
               "for rearranging layout images.";
    if (progression.HasMultipleShotStep())
        return "You selected a multiple shot progression definition.  Those types of progressions are not "
               "applicable for rearranging layout images.";
    if (progression.HasPromptedShots())
        return "You selected a progression that contains prompts for teeth.  Those types of progressions are not "
               "applicable for rearranging layout images.";
    return CString();
}

BOOL CReorganizeLayoutImagesDlg::ChooseProgression()
{
    for (;;) {
        CSelectProgressionDlg choice(this);
        if (choice.DoModal() != IDOK || choice.m_chosenPath.IsEmpty())
            return FALSE;
        COSPToothProgression chosen;
        chosen.Read(choice.m_chosenPath);
        const CString refusal = RefusalOf(choice.m_chosenPath, chosen);
        if (refusal.IsEmpty()) {
            const CString path = choice.m_chosenPath;
            theConfiguration.Change([&path](CProgramConfigurationFields& f) { f.m_reorganizeLayoutText = path; });
            return TRUE;
        }
        OSPMessageBoxWarning(OSPTranslate("Invalid Progression Selected"), "%s", OSPTranslate(refusal).GetString());
    }
}

BOOL CReorganizeLayoutImagesDlg::BuildLayout(BOOL askFirst)
{
    const CString remembered = theConfiguration.m_reorganizeLayoutText;
    if ((askFirst || remembered.IsEmpty() || !OSPFileExists(remembered)) && !ChooseProgression())
        return FALSE;

    m_view.DeselectAll();
    m_tracker.RemoveAll();
    m_layout.RemoveAllTiles();
    m_chart.Invalidate();
    m_view.Invalidate();

    m_progression.Read(theConfiguration.m_reorganizeLayoutText);
    m_chart.showAdult =
        m_progression.HasAdultTeeth() || !m_progression.HasDeciduousTeeth() || m_species != 0 ? TRUE : FALSE;
    m_title.SetTextNow(m_progression.name);
    m_description.SetTextNow(m_progression.description + "\n" + DescribeProgressionContents(m_progression));

    // One cell per shot, by its index; the sensor orientation that follows
    // the shot's teeth is the cell's kind, and an upright or upside-down
    // sensor gives a portrait cell.
    COLPLayoutBuilder builder;
    for (size_t i = 0; i < m_progression.entries.size(); ++i) {
        const _OSPToothProgressionEntry& entry = m_progression.entries[i];
        const uint32_t kind = entry.sensorOrientation;
        builder.AddCell(i, kind == 1 || kind == 2, 0, "", 0, 0, entry.teethSelection.adultTeeth,
                        entry.teethSelection.deciduousTeeth, "", "", kind);
    }
    uint64_t next = m_progression.entries.size();
    BOOL someWithoutTeeth = FALSE;
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i) {
        const tagOSPTeethSelection teeth = TeethOf(*m_images[i]);
        someWithoutTeeth |= teeth.adultTeeth == 0 && teeth.deciduousTeeth == 0;
    }
    if (someWithoutTeeth)
        builder.AddCell(next++, FALSE, 0, "", 0, 0, 0, 0, "", "", kExtraCellKind);
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i) {
        CKoDicomImageWrapper& image = *m_images[i];
        if (image.LoadImages(nullptr) == 0)
            continue;
        const tagOSPTeethSelection teeth = TeethOf(image);
        if (!builder.FindCell(nullptr, 0, 0, teeth.adultTeeth, teeth.deciduousTeeth))
            builder.AddCell(next++, FALSE, 0, "", 0, 0, teeth.adultTeeth, teeth.deciduousTeeth, "", "",
                            kExtraCellKind);
    }
    builder.Build(&m_layout, FALSE, FALSE, 0);
    m_layout.SelectTileAt(0, TRUE);
    m_view.RecalcLayout();
    m_chart.SetProgression(&m_progression);
    m_chart.currentStep = 0;
    HighlightSelectedTileEntry();
    PlaceImages();
    UpdateRotateButton();
    return TRUE;
}

tagOSPTeethSelection CReorganizeLayoutImagesDlg::TeethOf(const CKoDicomImageWrapper& image) const
{
    return GetTeethSelectionFromDataset(image);
}

CString CReorganizeLayoutImagesDlg::DescribeImage(const CKoDicomImageWrapper& image) const
{
    CStringArray lines;
    const tagOSPTeethSelection teeth = TeethOf(image);
    CString line;
    if (teeth.adultTeeth != 0 || teeth.deciduousTeeth != 0) {
        CString text;
        OSPGetTeethDescriptionFromMasks(text, teeth.adultTeeth, teeth.deciduousTeeth, m_species, "",
                                        theTeethSelection.m_selection.adultFormat,
                                        theTeethSelection.m_selection.deciduousFormat);
        line.Format(OSPTranslate("Teeth: %s").GetString(), text.GetString());
        lines.Add(line);
    } else if (const CString part = GetDicomString(image, 0x00180015); !part.IsEmpty()) {
        line.Format(OSPTranslate("Body Part: %s").GetString(), part.GetString());
        lines.Add(line);
    } else if (const CString modality = GetDicomString(image, 0x00080060); !modality.IsEmpty()) {
        line.Format(OSPTranslate("Modality: %s").GetString(), modality.GetString());
        lines.Add(line);
    }
    if (const DATE taken = GetImageDateTime(image); taken != 0) {
        line.Format(OSPTranslate("Taken: %s").GetString(), COleDateTime(taken).Format("%Y/%m/%d").GetString());
        lines.Add(line);
    }
    if (IsGhostedOrNotStandard(image))
        lines.Add(OSPTranslate("Ghosted"));
    else if (IsImageRetaken(image))
        lines.Add(OSPTranslate("Retaken"));
    CString referenced;
    if (GetReferencedImageUid(image, &referenced) && !referenced.IsEmpty())
        lines.Add(OSPTranslate("Derived Image"));
    CString caption;
    for (INT_PTR i = 0; i < lines.GetSize(); ++i)
        caption += (i ? "\n" : "") + lines[i];
    return caption;
}

void CReorganizeLayoutImagesDlg::PlaceImages()
{
    CWaitCursor wait;
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i) {
        CKoDicomImageWrapper& image = *m_images[i];
        const COIPImage* picture = image.GetFrameCount() > 0 ? image.GetFrameImage(0) : nullptr;
        if (!picture)
            continue;
        const tagOSPTeethSelection teeth = TeethOf(image);
        // The search counts only teeth that are given; the tiles kept are
        // those whose teeth equal the image's, none for none included.
        COLPLayoutTileArray found, matches;
        m_layout.FindTiles(nullptr, 0, 0, teeth.adultTeeth, teeth.deciduousTeeth, found);
        for (INT_PTR m = 0; m < found.GetSize(); ++m)
            if (found[m]->AdultTeeth == teeth.adultTeeth && found[m]->DeciduousTeeth == teeth.deciduousTeeth)
                matches.Add(found[m]);
        COLPLayoutTile* target = nullptr;
        if (matches.GetSize() == 0) {
            target = m_layout.FindBestTile(nullptr, 0, 0, teeth.adultTeeth, teeth.deciduousTeeth, kMinimumSimilarity);
        } else {
            for (INT_PTR m = 0; m < matches.GetSize() && !target; ++m)
                if (!m_tracker.TileHasImage(matches[m]->ID))
                    target = matches[m];
            if (!target)
                target = matches[matches.GetSize() - 1];
        }
        // An image whose teeth fit no tile well enough is left off.
        if (!target)
            continue;
        COIPImage* thumbnail = OIPResizeToFit(picture, kThumbnailSide, kThumbnailSide, nullptr);
        if (!thumbnail)
            thumbnail = picture->Clone(TRUE);
        if (!thumbnail)
            continue;
        MarkThumbnail(*thumbnail, image);
        const CString caption = DescribeImage(image);
        const BOOL standard = caption.Find(OSPTranslate("Ghosted")) < 0 && caption.Find(OSPTranslate("Retaken")) < 0;
        m_tracker.AddImage(target->ID, FALSE, thumbnail, TRUE, caption, standard);
    }
    m_view.RecalcLayout();
}

CKoDicomImageWrapper* CReorganizeLayoutImagesDlg::WrapperOfImage(const COIPImage* image) const
{
    if (!image)
        return nullptr;
    const uint64_t frame = FrameIdOf(*image);
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i)
        if (m_images[i]->HasFrameId(frame))
            return m_images[i];
    for (INT_PTR i = 0; i < m_images.GetSize(); ++i)
        if (!image->GetUserText().IsEmpty() && m_images[i]->MatchesSopInstanceUid(image->GetUserText()))
            return m_images[i];
    return nullptr;
}

CKoDicomImageWrapper* CReorganizeLayoutImagesDlg::GetTileWrapper(const COLPLayoutTile* tile) const
{
    return tile ? WrapperOfImage(m_tracker.GetTileImage(tile->ID, TRUE)) : nullptr;
}

CString CReorganizeLayoutImagesDlg::GetTitleText() const
{
    CString text;
    const_cast<COCTRLPColorStatic&>(m_title).GetWindowText(text);
    return text;
}

CString CReorganizeLayoutImagesDlg::GetDescriptionText() const
{
    CString text;
    const_cast<COCTRLPColorStatic&>(m_description).GetWindowText(text);
    return text;
}

void CReorganizeLayoutImagesDlg::UpdateRotateButton()
{
    m_buttons.EnableButton(kRotate90, m_tracker.SelectedTileHasImage(&m_layout) &&
                                          m_tracker.FirstItemIsImage(m_layout.GetFirstSelectedTile()
                                                                         ? m_layout.GetFirstSelectedTile()->ID
                                                                         : OLP_NO_TILE_ID));
}

void CReorganizeLayoutImagesDlg::HighlightSelectedTileEntry()
{
    const COLPLayoutTile* selected = m_layout.GetFirstSelectedTile();
    m_chart.currentStep =
        selected && selected->ID < m_progression.entries.size() ? static_cast<int>(selected->ID) : -1;
    m_chart.Invalidate();
}

void CReorganizeLayoutImagesDlg::OnChartEntry(int entry)
{
    m_chart.currentStep = entry;
    m_chart.Invalidate();
    if (COLPLayoutTile* tile = m_layout.FindTileByID(static_cast<uint64_t>(entry)))
        m_layout.SelectTile(tile, TRUE);
    m_view.Invalidate();
    UpdateRotateButton();
}

Ko::Dicom::Dataset& CReorganizeLayoutImagesDlg::RevisionOf(const CKoDicomImageWrapper& image)
{
    // A null item: the image's first recorded change opens its revision.
    return m_revisions.try_emplace(&image, nullptr).first->second;
}

void CReorganizeLayoutImagesDlg::RecordTeethChange(CKoDicomImageWrapper& image, const tagOSPTeethSelection& previous)
{
    const tagOSPTeethSelection present = TeethOf(image);
    if (present.adultTeeth == previous.adultTeeth && present.deciduousTeeth == previous.deciduousTeeth)
        return;
    RecordPreviousTeeth(image, GetCurrentUserName(), 0, previous, RevisionOf(image));
}

void CReorganizeLayoutImagesDlg::FinishChange(CKoDicomImageWrapper& image, COLPLayoutTile* tile, const CString& caption)
{
    if (tile) {
        m_tracker.SetCaption(tile->ID, caption);
        m_view.RefreshTile(tile);
    }
    BOOL known = FALSE;
    for (INT_PTR i = 0; i < m_changed.GetSize() && !known; ++i)
        known = m_changed[i] == &image;
    if (!known)
        m_changed.Add(&image);
    UpdateRotateButton();
}

void CReorganizeLayoutImagesDlg::EditTeeth(COLPLayoutTile* tile)
{
    CKoDicomImageWrapper* image = GetTileWrapper(tile);
    if (!image)
        return;
    const tagOSPTeethSelection previous = TeethOf(*image);
    CSelectTeethDlg dialog(this);
    dialog.m_adultTeeth = previous.adultTeeth;
    dialog.m_deciduousTeeth = previous.deciduousTeeth;
    dialog.m_speciesGroup = m_species;
    if (dialog.DoModal() != IDOK)
        return;
    tagOSPTeethSelection teeth = previous;
    teeth.adultTeeth = dialog.m_adultTeeth;
    teeth.deciduousTeeth = dialog.m_deciduousTeeth;
    WriteTeethSelectionToDataset(*image, &teeth);
    RecordTeethChange(*image, previous);
    FinishChange(*image, tile, DescribeImage(*image));
}

void CReorganizeLayoutImagesDlg::ChoosePrimary(COLPLayoutTile* tile)
{
    if (!tile)
        return;
    COLPLayoutImageTrackerAssociation* association = m_tracker.GetAssociation(tile->ID);
    if (!association || association->GetItemCount() < 2)
        return;
    qm::import_export::ImageSelectionRequest request;
    CArray<COIPImage*> pictures;
    for (int i = 0; i < association->GetItemCount(); ++i) {
        const COLPLayoutImageTrackerItem* item = association->GetItemAt(i);
        if (CKoDicomImageWrapper* image = item ? WrapperOfImage(item->Image) : nullptr) {
            request.images.Add(image);
            pictures.Add(item->Image);
        }
    }
    if (request.images.GetSize() < 2)
        return;
    request.informationText = OSPTranslate("Please select which image should be the primary image for this entry");
    if (qm::import_export::RunImageSelection(this, request) != IDOK || request.selectedIndex < 0 ||
        request.selectedIndex >= pictures.GetSize())
        return;
    m_tracker.BringImageToFront(tile->ID, pictures[request.selectedIndex]);
    m_view.RefreshTile(tile);
    UpdateRotateButton();
}

void CReorganizeLayoutImagesDlg::TakeTileTeeth(COLPLayoutTile* tile)
{
    CKoDicomImageWrapper* image = GetTileWrapper(tile);
    if (!image)
        return;
    const tagOSPTeethSelection previous = TeethOf(*image);
    tagOSPTeethSelection teeth = previous;
    teeth.adultTeeth = tile->AdultTeeth;
    teeth.deciduousTeeth = tile->DeciduousTeeth;
    WriteTeethSelectionToDataset(*image, &teeth);
    RecordTeethChange(*image, previous);
    FinishChange(*image, tile, DescribeImage(*image));
}

void CReorganizeLayoutImagesDlg::GhostOrUnghost()
{
    COLPLayoutTile* tile = m_view.GetFocusTile();
    if (!tile || !m_layout.ContainsTile(tile))
        tile = m_layout.GetFirstSelectedTile();
    CKoDicomImageWrapper* image = GetTileWrapper(tile);
    if (!image)
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate("Ghost/Unghost image This Image?"), "%s",
                            OSPTranslate("Are you sure you want to ghost/unghost this image?").GetString()))
        return;
    const BOOL notStandard = !HasPrimaryOrSecondaryImageType(*image);
    if (notStandard)
        SetImageType(*image, nullptr, "PRIMARY", nullptr, nullptr);
    if (notStandard || IsImageGhosted(*image)) {
        theAuditTrail.RecordDatasetEvent(kAuditImageStandard, *image, "");
        CStringArray oneEmptyTerm;
        oneEmptyTerm.Add("");
        SetImageType(*image, nullptr, nullptr, nullptr, &oneEmptyTerm);
    } else {
        theAuditTrail.RecordDatasetEvent(kAuditImageGhosted, *image, "");
        SetImageGhosted(*image);
    }
    FinishChange(*image, tile, DescribeImage(*image));
}

void CReorganizeLayoutImagesDlg::RotateSelected()
{
    COLPLayoutTile* tile = m_layout.GetFirstSelectedTile();
    CKoDicomImageWrapper* image = GetTileWrapper(tile);
    if (!image)
        return;
    COIPImage* shown = m_tracker.GetTileImage(tile->ID, TRUE);
    if (!RotateDatasetImage90(*image))
        return;
    RecordRotation(*image, GetCurrentUserName(), 0, 90.0, RevisionOf(*image));
    image->ReloadImages(nullptr, TRUE);
    if (COIPImage* rotated = image->GetFrameImage(0)) {
        MarkThumbnail(*rotated, *image);
        m_tracker.ReplaceImage(shown, rotated, FALSE, nullptr);
    }
    m_view.RefreshTile(tile);
    FinishChange(*image, tile, DescribeImage(*image));
}

LRESULT CReorganizeLayoutImagesDlg::OnViewNotification(WPARAM code, LPARAM lParam)
{
    switch (code) {
    case kSelectionChanged:
        HighlightSelectedTileEntry();
        UpdateRotateButton();
        return 0;
    case kCaptionDoubleClick: EditTeeth(m_view.ResolveNotifiedTile(lParam)); return 0;
    case kChoosePrimary: ChoosePrimary(m_view.ResolveNotifiedTile(lParam)); return 0;
    case kImageMoved: TakeTileTeeth(m_view.ResolveNotifiedTile(lParam)); return 0;
    case kMayDrag: return 1;
    case kDroppedOutside:
        if (reinterpret_cast<HWND>(lParam) == m_ghost.GetSafeHwnd())
            GhostOrUnghost();
        return 0;
    default: return 0;
    }
}

BOOL CReorganizeLayoutImagesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kSelectNewLayout:
        if (!BuildLayout(TRUE) && m_layout.GetTileCount() == 0)
            Close();
        return TRUE;
    case kRotate90: RotateSelected(); return TRUE;
    case kDone:
    case IDOK:
    case IDCANCEL: Close(); return TRUE;
    default: return COCTRLPDialog::OnCommand(wParam, lParam);
    }
}

LRESULT CReorganizeLayoutImagesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kViewMessage)
        return OnViewNotification(wParam, lParam);
    if (message == kChartMessage) {
        OnChartEntry(static_cast<int>(lParam));
        return 0;
    }
    return COCTRLPDialog::WindowProc(message, wParam, lParam);
}

void CReorganizeLayoutImagesDlg::OnOK() { Close(); }

void CReorganizeLayoutImagesDlg::OnCancel() { Close(); }

void CReorganizeLayoutImagesDlg::Close()
{
    if (m_closing)
        return;
    m_closing = TRUE;
    EndDialog(IDOK);
}

BOOL CReorganizeLayoutImagesDlg::DestroyWindow()
{
    if (GetSafeHwnd()) {
        WINDOWPLACEMENT placement{};
        OSPGetWindowPlacement(GetSafeHwnd(), &placement);
        if (placement.length != 0 && placement.showCmd != SW_SHOWMINIMIZED)
            theConfiguration.Change([&placement](CProgramConfigurationFields& f) {
                static_assert(sizeof(placement) == sizeof(f.m_reorganizeLayoutPlacement));
                std::memcpy(f.m_reorganizeLayoutPlacement.data(), &placement, sizeof placement);
            });
    }
    m_view.ClearDropWindows();
    m_view.SetLayout(nullptr);
    m_view.SetImageTracker(nullptr);
    m_chart.SetProgression(nullptr);
    m_tracker.RemoveAll();
    m_layout.RemoveAllTiles();
    m_images.RemoveAll();
    return COCTRLPDialog::DestroyWindow();
}

namespace qm::capture_dialogs {

INT_PTR ShowReorganizeLayoutImages(CWnd* parent, const CArray<CKoDicomImageWrapper*>& images,
                                   CArray<CKoDicomImageWrapper*>& changed)
{
    CReorganizeLayoutImagesDlg dialog(parent);
    dialog.SetImages(images);
    const INT_PTR result = dialog.DoModal();
    changed.RemoveAll();
    changed.Append(dialog.GetChangedImages());
    return result;
}

}  // namespace qm::capture_dialogs
