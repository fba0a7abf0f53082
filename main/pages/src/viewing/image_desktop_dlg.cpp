/*
 * Shows several images side by side in one resizable window and lets the user narrow down which of
 * them appear. Each image lives in an entry that owns a clone of the pixels, a clone of the
 * dataset and the viewer window; AddImage builds it, and erasing it from the list closes the
 * viewer. Changes to the entries, the image filter or the window size lead to ArrangeEntries,
 * which lays out the passing viewers and hides the others. The real-time filter is separate: it
 * alters the displayed pixels through the Show method of the entries.
 */
#include "pages/image_desktop_dlg.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "capture/auto_enhancements.h"
#include "capture/real_time_filter_buttons.h"
#include "capture/select_teeth_dlg.h"
#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "controls/dialog_styling.h"
#include "controls/on_the_fly_dialog.h"
#include "controls/teeth_selection_functions.h"
#include "dicom_adapters/dataset_fields.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/teeth_coding.h"
#include "imaging/image.h"
#include "pages/image_information_texts.h"
#include "pages/single_image_filter.h"
#include "pages/viewer_group.h"
#include "platform/ole_date_time.h"
#include "platform/ui/cursor.h"
#include "platform/ui/menu.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/tool_tip_ctrl.h"
#include "utility/date_time_text.h"
#include "utility/string_array.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"

namespace {

constexpr uint32_t kImageDesktopDlgSopInstanceUid = 0x00080018;
constexpr uint32_t kImageDesktopDlgModality = 0x00080060;
constexpr int kImageDesktopDlgMargin = 5;
constexpr COLORREF kImageDesktopDlgButtonBox = 0xC0C0C0;
constexpr UINT kDateBitmap = 13031;

}  // namespace

// ChooseDates reads a result of 0 as an undated image.
DATE ImageDesktopAcquisitionTime(const Ko::Dicom::Dataset& dataset)
{
    return GetDicomDateTime(dataset, 0x00080022, 0x00080032);
}

// The active criteria are joined by AND, while one match is enough inside the teeth or modality
// criterion. With modalities IO and PX plus a date range, a PX image passes the second test but is
// still rejected when it was taken outside the range. A null dataset fails even when no criterion
// is active.
BOOL ImageDesktopPassesFilter(const Ko::Dicom::Dataset& dataset, const ImageDesktopFilter& filter)
{
    if (!dataset)
        return FALSE;
    if (filter.TeethActive()) {
        const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(dataset);
        // One common bit in either mask is enough. With an adult filter of 0x6, an image marked
        // 0x4 passes because the AND gives 0x4; one marked 0x8 gives 0 and then needs a match
        // among the deciduous teeth.
        if ((teeth.adultTeeth & filter.teeth.adultTeeth) == 0 && (teeth.deciduousTeeth & filter.teeth.deciduousTeeth) == 0)
            return FALSE;
    }
    if (filter.ModalitiesActive()) {
        const CString modality = GetDicomString(dataset, kImageDesktopDlgModality);
        if (std::none_of(filter.modalities.begin(), filter.modalities.end(),
                         [&modality](const CString& m) { return m.CompareNoCase(modality) == 0; }))
            return FALSE;
    }
    if (filter.DatesActive()) {
        const DATE taken = ImageDesktopAcquisitionTime(dataset);
        // Both ends belong to the range, so an image taken exactly at the start or the end passes.
        if (taken < filter.start || taken > filter.end)
            return FALSE;
    }
    return TRUE;
}

// The viewer may be showing the entry's own image, which it does not own. It is detached and its
// window destroyed here, while the image member is still alive.
CImageDesktopEntry::~CImageDesktopEntry()
{
    if (viewer && viewer->GetSafeHwnd()) {
        viewer->SetImage(nullptr, nullptr, TRUE, FALSE);
        viewer->DestroyWindow();
    }
}

BOOL CImageDesktopEntry::PassesFilter(const ImageDesktopFilter& filter) const
{
    return ImageDesktopPassesFilter(dataset, filter);
}

// Filtering starts from the stored image each time, so choosing one filter after another does not
// stack their effects. A filtered result is released to the viewer with TRUE as last argument; the
// stored image is passed with FALSE and stays with the entry, which must therefore outlive its
// display.
void CImageDesktopEntry::Show()
{
    if (!viewer || !viewer->GetSafeHwnd())
        return;
    CString filterName;
    std::unique_ptr<COIPImage> filtered = qm::pages::FilterForDisplay(image.get(), dataset, "", filterName);
    if (filtered)
        viewer->SetImage(filtered.release(), nullptr, FALSE, TRUE);
    else
        viewer->SetImage(image.get(), nullptr, FALSE, FALSE);
    // A filter that gave nothing leaves no caption.
    viewer->SetOverlayTopRight(viewer->GetSourceImage() != image.get() ? filterName.GetString() : "");
    viewer->ShowWindow(SW_SHOW);
}

CImageDesktopDlg::CImageDesktopDlg() : COCTRLPDialog(IDD, nullptr)
{
    SetTemplateCaption("Image Desktop");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
    eraseBackground = TRUE;
    enforceMinimumSize = FALSE;
}

// Entries are dropped while the other members of the dialog still exist, because their destructors
// may still close viewer windows.
CImageDesktopDlg::~CImageDesktopDlg()
{
    m_entries.clear();
}

// The coordinates fit the first size of 880 by 500. Anchor later moves everything but reads back
// the sizes of Options, Link Views and Close All, so the widths and the height of 50 given to
// those three here persist.
void CImageDesktopDlg::CreateControls()
{
    SetWindowPos(nullptr, 0, 0, 880, 500, SWP_NOMOVE | SWP_NOZORDER);
    m_options.Create("Options", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(5, 440, 185, 490), this, IDC_OPTIONS);
    m_linkViews.Create("Link Views", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(190, 440, 370, 490), this,
                       IDC_LINK_VIEWS);
    m_closeAll.Create("Close All", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(690, 440, 870, 490), this, IDC_CLOSE_ALL);
    m_filterButton.Create("<No Real-Time Filter>", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(380, 440, 680, 456), this,
                          IDC_FILTER);
    m_imageFilterButton.Create("<No Image Filter>", WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(380, 457, 680, 473),
                               this, IDC_IMAGE_FILTER);
    m_count.Create("", WS_CHILD | WS_VISIBLE, CRect(380, 474, 680, 490), this, IDC_COUNT);
    m_hint.Create("Drag-and-drop images to this window in order to add them to the image desktop display",
                  WS_CHILD | WS_VISIBLE, CRect(5, 5, 875, 200), this, IDC_HINT);
}

BOOL CImageDesktopDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    StyleHelpButton(&m_options, 261, kImageDesktopDlgButtonBox, OSPTranslate("Allows selection of various display options."), TRUE,
                    kImageDesktopDlgButtonBox);
    StyleHelpButton(&m_linkViews, 24044, kImageDesktopDlgButtonBox, OSPTranslate("Links actions in the various view together."),
                    TRUE, 0xFF00FF);
    StyleHelpButton(&m_closeAll, 147, kImageDesktopDlgButtonBox,
                    OSPTranslate("Closes all of the images that are open on the desktop."), TRUE, kImageDesktopDlgButtonBox);
    StyleStaticFontSize(&m_count, 0xDB8A37, TRUE);
    m_count.drawTextFlags |= DT_CENTER;
    StyleStaticFontSize(&m_hint, 0x800000, TRUE);
    std::strcpy(m_hint.fontDescription.lfFaceName, "MS Shell Dlg");
    m_hint.fontDescription.lfHeight = 20;
    m_hint.fontDescription.lfWeight = 800;
    // The cached font goes once the description has changed, so that a font built from the earlier
    // values is not kept.
    m_hint.cachedFont.reset();
    m_hint.drawTextFlags = DT_WORDBREAK | DT_CENTER;
    MapMessage(qm::pages::kViewerGroupMessage, [this](WPARAM code, LPARAM value) { return OnViewerNotice(code, value); });
    // The viewer pointer is only compared with the viewers in the list, because a posted request
    // may arrive after its viewer has been deleted.
    MapMessage(kCloseMessage, [this](WPARAM viewer, LPARAM) {
        RemoveEntry(reinterpret_cast<CImageDesktopControl*>(viewer));
        return LRESULT(0);
    });
    // The filter list is filled and tied to this window only if the popup and its list could be
    // created; the dialog opens either way.
    if (m_filterPopup.Create(this, CRect(0, 0, 100, 1000), WS_CHILD, 0) && m_filterPopup.GetList()) {
        m_filterPopup.list->buttonWidth = 460;
        m_filterPopup.list->popupMinimumWidth = 460;
        m_filterPopup.ApplySettings();
        GetAutoEnhancements().IsUnchanged();
        qm::pages::FillImageFiltersList(*m_filterPopup.GetList());
        UpdateRealTimeFilterButtons(m_filterPopup.GetList());
        m_filterPopup.GetList()->notifyWindow = GetSafeHwnd();
    }
    // The stored placement comes first, since Anchor and ArrangeEntries work from the resulting
    // client size. Anchor precedes ArrangeEntries because the grid ends just above the Close All
    // button.
    RestorePlacement();
    Anchor();
    ArrangeEntries();
    ApplyLinkViews();
    ApplyRealTimeFilter();
    UpdateImageFilterButton();
    m_toolTip = std::make_unique<CToolTipCtrl>();
    if (m_toolTip->Create(this, TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_BALLOON)) {
        for (COCTRLPButtonWithHelp* button : {&m_options, &m_linkViews, &m_closeAll})
            m_toolTip->AddTool(button, button->description);
        m_toolTip->Activate(TRUE);
    }
    return TRUE;
}

// The tooltip control learns of mouse movement over the buttons only through the messages relayed
// here, before they are dispatched.
BOOL CImageDesktopDlg::PreTranslateMessage(MSG* msg)
{
    if (m_toolTip && m_toolTip->GetSafeHwnd())
        m_toolTip->RelayEvent(msg);
    return COCTRLPDialog::PreTranslateMessage(msg);
}

// The placement is kept in the configuration as raw bytes. A length of 0 means that nothing has
// been stored yet, and the window then keeps its present position. The stored rectangle is fitted
// to a monitor first, as the screen layout may have changed since it was saved.
void CImageDesktopDlg::RestorePlacement()
{
    WINDOWPLACEMENT stored{};
    std::memcpy(&stored, theConfiguration.m_imageDesktopPlacement.data(), sizeof stored);
    if (stored.length == 0)
        return;
    RECT fitted = stored.rcNormalPosition;
    OSPFitRectToMonitor(fitted, nullptr, TRUE);
    stored.rcNormalPosition = fitted;
    OSPSetWindowPlacement(GetSafeHwnd(), &stored);
}

// The pointers are borrowed and hold only until an entry is removed, so the list is built afresh
// for each use. Viewers hidden by the image filter are included, which means that linking and
// fitting reach them too.
std::vector<COIPImageViewerControl*> CImageDesktopDlg::Viewers() const
{
    std::vector<COIPImageViewerControl*> viewers;
    for (const auto& entry : m_entries)
        if (entry->viewer && entry->viewer->GetSafeHwnd())
            viewers.push_back(entry->viewer.get());
    return viewers;
}

// Works on deep copies, so the caller keeps its image and dataset. The call does nothing before
// the window exists, or when an image with the same instance UID, compared without regard to case,
// is already on the desktop.
void CImageDesktopDlg::AddImage(const COIPImage* image, const Ko::Dicom::Dataset& dataset)
{
    if (!image || !dataset || !GetSafeHwnd())
        return;
    const CString uid = GetDicomString(dataset, kImageDesktopDlgSopInstanceUid);
    for (const auto& entry : m_entries)
        if (entry->sopInstanceUid.CompareNoCase(uid) == 0)
            return;
    auto entry = std::make_unique<CImageDesktopEntry>();
    entry->image.reset(image->Clone(TRUE));
    entry->dataset = dataset.Clone();
    entry->sopInstanceUid = uid;
    if (!entry->image)
        return;
    entry->viewer = std::make_unique<CImageDesktopControl>();
    CImageDesktopControl& viewer = *entry->viewer;
    // An early return here discards the half-built entry, and its destructor cleans up. The id
    // counter has moved on already, so a failed attempt does not hand its number to the next
    // viewer.
    if (!qm::pages::CreateCompareView(this, viewer, m_nextViewerId++))
        return;
    qm::pages::AttachViewerToWindow(viewer, this);
    viewer.SetOverlayTopLeft(FormatImageSummary(entry->dataset, TRUE));
    viewer.AttachToDesktop(this, kCloseMessage);
    // Moving the unique_ptr transfers ownership but not the control itself, so the viewer
    // reference stays valid below.
    m_entries.push_back(std::move(entry));
    // Show makes the viewer visible regardless of the image filter. ArrangeEntries has to follow,
    // as it gives the viewer its cell or hides it again, and its automatic fit needs an image in
    // place.
    m_entries.back()->Show();
    ArrangeEntries();
    ApplyLinkViews();
    viewer.SetOverlay(qm::pages::IsShowImageInformationOn(), 0xFFFFFF, nullptr);
}

// The grid covers the client area down to 3 pixels above Close All, whose rectangle must first be
// converted from screen to client coordinates. In a client area 500 high the button starts at 445
// and the grid ends at 442. The lower limit keeps the rectangle from turning upside down in a very
// low window.
CRect CImageDesktopDlg::GetGridArea() const
{
    CRect client, closeAll;
    GetClientRect(&client);
    if (!m_closeAll.GetSafeHwnd())
        return client;
    m_closeAll.GetWindowRect(&closeAll);
    ScreenToClient(&closeAll);
    client.bottom = std::max(client.top, closeAll.top - 3);
    return client;
}

// Entries keep their list order within the passing group, so the remaining images close up in the
// order they were added when some are filtered out.
void CImageDesktopDlg::ArrangeEntries()
{
    if (!m_closeAll.GetSafeHwnd())
        return;
    std::vector<CImageDesktopEntry*> passing, others;
    for (const auto& entry : m_entries)
        (entry->PassesFilter(m_filter) ? passing : others).push_back(entry.get());
    CRect client;
    GetClientRect(&client);
    // A minimized window has an empty client area; returning here leaves the viewers at their last
    // positions instead of squeezing them to nothing.
    if (client.IsRectEmpty())
        return;
    const std::vector<CRect> cells = qm::pages::ViewerGroupCells(GetGridArea(), static_cast<int>(passing.size()));
    for (size_t i = 0; i < passing.size() && i < cells.size(); ++i) {
        CImageDesktopControl& viewer = *passing[i]->viewer;
        viewer.ShowWindow(SW_SHOW);
        viewer.SetWindowPos(nullptr, cells[i].left, cells[i].top, cells[i].Width(), cells[i].Height(),
                            SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (CImageDesktopEntry* entry : others)
        if (entry->viewer && entry->viewer->GetSafeHwnd())
            entry->viewer->ShowWindow(SW_HIDE);
    m_hint.ShowWindow(passing.empty() ? SW_SHOW : SW_HIDE);
    // Fitting comes after the viewers have been moved, because the best zoom depends on their new
    // size.
    if (m_autoMagnify)
        FitAll();
    CString count;
    // The first number counts the entries that pass, the second all that are open: with seven
    // entries and three passing, the text reads 3 of 7.
    count.Format(OSPTranslateFormat("%lu of %lu images displayed").GetString(),
                 static_cast<unsigned long>(passing.size()), static_cast<unsigned long>(m_entries.size()));
    m_count.SetWindowText(count);
    m_count.Invalidate(FALSE);
}

void CImageDesktopDlg::FitAll()
{
    for (COIPImageViewerControl* viewer : Viewers())
        viewer->BestFit();
}

void CImageDesktopDlg::RemoveAllEntries()
{
    m_entries.clear();
}

// Erasing the entry deletes the viewer and its window. The links are then rebuilt from the
// remaining viewers, and the new layout closes the gap. The pointer must not be used after the
// erase.
void CImageDesktopDlg::RemoveEntry(CImageDesktopControl* viewer)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [viewer](const auto& entry) { return entry->viewer.get() == viewer; });
    // A request of a viewer that is gone already.
    if (found == m_entries.end())
        return;
    m_entries.erase(found);
    ApplyLinkViews();
    ArrangeEntries();
}

// The on/off state is read from a setting outside this class on each call. The group is built from
// the present viewers, which is why AddImage and RemoveEntry call this after changing the list.
void CImageDesktopDlg::ApplyLinkViews()
{
    const BOOL on = qm::pages::IsLinkViewsOn();
    if (m_linkViews.GetSafeHwnd())
        qm::pages::ShowLinkViewsButton(m_linkViews, on);
    qm::pages::LinkViewerGroup(Viewers(), on);
}

// Filters all entries again, including those the image filter excludes, and then updates the
// button to match. The wait cursor lasts until the function returns.
void CImageDesktopDlg::ApplyRealTimeFilter()
{
    CWaitCursor wait;
    for (const auto& entry : m_entries)
        entry->Show();
    qm::pages::ShowRealTimeFilterButton(m_filterButton);
}

void CImageDesktopDlg::UpdateImageFilterButton()
{
    if (!m_filter.TeethActive() && !m_filter.ModalitiesActive() && !m_filter.DatesActive()) {
        qm::pages::SetFilterButtonLook(m_imageFilterButton, "<No Image Filter>", FALSE);
        return;
    }
    // The words are shown as they stand.
    CString caption = "Filtering Images By:";
    // The parts are appended in a fixed order: with teeth and dates active, the caption becomes
    // "Filtering Images By: Teeth Date".
    if (m_filter.TeethActive())
        caption += " Teeth";
    if (m_filter.ModalitiesActive())
        caption += " Modality";
    if (m_filter.DatesActive())
        caption += " Date";
    qm::pages::SetFilterButtonLook(m_imageFilterButton, caption, TRUE);
}

// The menu is rebuilt from the current filter at each opening. An active criterion appears checked
// with its value and gains an entry to remove it; an inactive one offers only the choice. Choosing
// a checked entry opens its dialog again for editing.
void CImageDesktopDlg::RunImageFilterMenu()
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    const auto item = [&menu](UINT id, const CString& text, BOOL checked) {
        menu.AppendMenu(MF_STRING | (checked ? MF_CHECKED : 0), id, text);
    };
    CString text;
    item(kRemoveAllFilters, OSPTranslate("Remove All Image Filters"), FALSE);
    menu.AppendMenu(MF_SEPARATOR);
    if (m_filter.TeethActive()) {
        CString teeth;
        OSPGetTeethDescription(teeth, &m_filter.teeth, "", "");
        text.Format(OSPTranslateFormat("Filtering Teeth: %s").GetString(), teeth.GetString());
        item(kFilterTeeth, text, TRUE);
        item(kRemoveTeethFilter, OSPTranslate("   Remove Tooth Filter"), FALSE);
    } else {
        item(kFilterTeeth, OSPTranslate("Filter Teeth"), FALSE);
    }
    menu.AppendMenu(MF_SEPARATOR);
    if (m_filter.ModalitiesActive()) {
        CString joined;
        // The separator goes in front of every item but the first, so IO and PX are joined as "IO;
        // PX".
        for (const CString& modality : m_filter.modalities)
            joined += (joined.IsEmpty() ? "" : "; ") + modality;
        text.Format(OSPTranslateFormat("Filtering Modalities: %s").GetString(), joined.GetString());
        item(kFilterModalities, text, TRUE);
        item(kRemoveModalityFilter, OSPTranslate("   Remove Modality Filter"), FALSE);
    } else {
        item(kFilterModalities, OSPTranslate("Filter Modalities"), FALSE);
    }
    menu.AppendMenu(MF_SEPARATOR);
    if (m_filter.DatesActive()) {
        text.Format(OSPTranslateFormat("Filtering Dates: %s to %s").GetString(),
                    OSPFormatDate(0xD00, m_filter.start).GetString(), OSPFormatDate(0xD00, m_filter.end).GetString());
        item(kFilterDates, text, TRUE);
        item(kRemoveDateFilter, OSPTranslate("   Remove Date Filter"), FALSE);
    } else {
        item(kFilterDates, OSPTranslate("Filter Dates"), FALSE);
    }
    CPoint cursor;
    GetCursorPos(&cursor);
    // TPM_RETURNCMD makes the call return the chosen id, so the choice is handled right here and
    // not in OnCommand. Dismissing the menu returns 0, which reaches the default case; the filter
    // is unchanged then and the layout is merely refreshed.
    const UINT chosen =
        static_cast<UINT>(menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, cursor.x, cursor.y, this));
    BOOL changed = TRUE;
    switch (chosen) {
    case kRemoveAllFilters: m_filter = ImageDesktopFilter{}; break;
    case kFilterTeeth: changed = ChooseTeeth(); break;
    case kRemoveTeethFilter: m_filter.teeth = tagOSPTeethSelection{}; break;
    case kFilterModalities: changed = ChooseModalities(); break;
    case kRemoveModalityFilter: m_filter.modalities.clear(); break;
    case kFilterDates: changed = ChooseDates(); break;
    // Zero at both ends is the unset state that ChooseDates also tests for and writes.
    case kRemoveDateFilter: m_filter.start = m_filter.end = 0; break;
    default: break;
    }
    // A cancelled dialog leaves everything as it is.
    if (!changed)
        return;
    ArrangeEntries();
    UpdateImageFilterButton();
}

// The dialog starts from the current filter, and m_filter is written only after OK, so a cancel
// needs no undo.
BOOL CImageDesktopDlg::ChooseTeeth()
{
    CSelectTeethDlg dialog(this);
    dialog.m_adultTeeth = m_filter.teeth.adultTeeth;
    dialog.m_deciduousTeeth = m_filter.teeth.deciduousTeeth;
    dialog.m_speciesGroup = m_filter.teeth.species;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    m_filter.teeth.adultTeeth = dialog.m_adultTeeth;
    m_filter.teeth.deciduousTeeth = dialog.m_deciduousTeeth;
    m_filter.teeth.species = dialog.m_speciesGroup;
    // The two formats come from the general teeth selection and not from the dialog. They travel
    // with the masks to the function that words the teeth for the menu.
    m_filter.teeth.adultFormat = theTeethSelection.m_selection.adultFormat;
    m_filter.teeth.deciduousFormat = theTeethSelection.m_selection.deciduousFormat;
    return TRUE;
}

// Offers the modalities of the open images together with a fixed set, so that a filter can be
// chosen before matching images arrive. Open images are added first and comparison ignores case,
// so their spelling wins over a later duplicate.
BOOL CImageDesktopDlg::ChooseModalities()
{
    CStringArray candidates;
    const auto addOnce = [&candidates](const CString& modality) {
        for (INT_PTR i = 0; i < candidates.GetSize(); ++i)
            if (candidates[i].CompareNoCase(modality) == 0)
                return;
        candidates.Add(modality);
    };
    for (const auto& entry : m_entries)
        addOnce(GetDicomString(entry->dataset, kImageDesktopDlgModality));
    for (const char* modality : {"IO", "XC", "OT", "DX", "PX", "CR", "ES"})
        addOnce(modality);
    OSPSortStringArray(candidates);
    std::vector<tagOCTRLPOnTheFlyDialogOptionListEntry> entries;
    for (INT_PTR i = 0; i < candidates.GetSize(); ++i) {
        const BOOL listed = std::any_of(m_filter.modalities.begin(), m_filter.modalities.end(),
                                        [&](const CString& m) { return m.CompareNoCase(candidates[i]) == 0; });
        // With no modality filter every box starts ticked, as nothing is excluded then. With a
        // filter of just IO, only that box is ticked.
        entries.push_back({m_filter.modalities.empty() || listed ? 1 : 0, candidates[i]});
    }
    if (!COCTRLPOnTheFlyDialog::ShowCheckBoxList(this, OSPTranslate("Which Modalities"),
                                                 OSPTranslate("Which modalities should be displayed?"), kDateBitmap,
                                                 0xFF00FF, entries, CRect(0, 0, 400, 250), 100))
        return FALSE;
    // Every candidate ticked still makes an active filter.
    m_filter.modalities.clear();
    // If no box is ticked the list stays empty, and the next opening shows every box ticked again.
    for (const auto& entry : entries)
        if (entry.state)
            m_filter.modalities.push_back(entry.text);
    return TRUE;
}

// The pickers start with the current range. If there is none, they start with the earliest and
// latest acquisition times of the open images, including those hidden by other criteria; for
// images taken on day 100 and day 140 plus an undated one, that is 100 to 140.
BOOL CImageDesktopDlg::ChooseDates()
{
    DATE start = m_filter.start, end = m_filter.end;
    if (start == 0 || end == 0) {
        start = end = 0;
        for (const auto& entry : m_entries) {
            if (!entry->dataset)
                continue;
            const DATE taken = ImageDesktopAcquisitionTime(entry->dataset);
            if (taken == 0)
                continue;
            // Zero means that no date was found yet, so the first date is taken directly; std::min
            // would otherwise stay at 0. The end needs no such test, since a later date replaces 0
            // by itself.
            start = start == 0 ? taken : std::min(start, taken);
            end = std::max(end, taken);
        }
    }
    // With no dated image on the desktop, both pickers start at the current time.
    if (start == 0 || end == 0)
        start = end = COleDateTime::GetCurrentTime().m_dt;
    COleDateTime from(start), to(end);
    const std::vector<COCTRLPOnTheFlyDialog::DateEntry> dates = {{OSPTranslate("Start Date:"), 100, &from},
                                                                 {OSPTranslate("End Date:"), 101, &to}};
    COCTRLPOnTheFlyDialog::OkCancelBitmaps bitmaps;
    bitmaps.okBitmap = 146;
    bitmaps.okTransparent = 0xC0C0C0;
    bitmaps.cancelBitmap = 147;
    bitmaps.cancelTransparent = 0xC0C0C0;
    if (!COCTRLPOnTheFlyDialog::ShowDatePickers(this, OSPTranslate("Specify The Date Range"),
                                                OSPTranslate("Please specify the date range for the images to display"),
                                                kDateBitmap, 0xFF00FF, CRect(0, 0, 600, 400), 100, bitmaps, dates))
        return FALSE;
    // An invalid or zero date at either end clears the whole date filter. That counts as a change,
    // so TRUE is returned and the menu code rearranges the images.
    if (from.GetStatus() != COleDateTime::valid || to.GetStatus() != COleDateTime::valid || from.m_dt == 0 ||
        to.m_dt == 0) {
        m_filter.start = m_filter.end = 0;
        return TRUE;
    }
    // Whole days: from the start of the first to the last second of the last.
    m_filter.start = std::floor(from.m_dt);
    // A DATE counts days, with the time of day as its fraction, and 86399/86400 stands for
    // 23:59:59. Picking 45000.6 and 45002.3 gives a range from 45000.0 to about 45002.99999, so an
    // image taken at 45002.9 still passes.
    m_filter.end = std::floor(to.m_dt) + 86399.0 / 86400.0;
    return TRUE;
}

void CImageDesktopDlg::RunOptionsMenu()
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // These two entries are shown as they stand.
    menu.AppendMenu(MF_STRING | (qm::pages::IsShowImageInformationOn() ? MF_CHECKED : 0), kShowImageInformation,
                    "Show Image Information");
    menu.AppendMenu(MF_STRING | (m_autoMagnify ? MF_CHECKED : 0), kAutoMagnify, "Auto magnify/fit images");
    // The popup menu expects screen coordinates, which GetWindowRect delivers, so no conversion is
    // needed.
    CRect button;
    m_options.GetWindowRect(&button);
    const UINT chosen = static_cast<UINT>(
        menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, button.right, button.top, this));
    if (chosen == kShowImageInformation) {
        // This choice is kept outside the dialog and read back after the change, whereas the
        // automatic fit is a member of this window.
        qm::pages::SetShowImageInformation(!qm::pages::IsShowImageInformationOn());
        qm::pages::ShowViewerGroupInformation(Viewers(), qm::pages::IsShowImageInformationOn());
    } else if (chosen == kAutoMagnify) {
        m_autoMagnify = !m_autoMagnify;
        // Switching the option on fits the images at once; switching it off leaves the present
        // zoom alone.
        if (m_autoMagnify)
            FitAll();
    }
    m_options.Invalidate(FALSE);
}

BOOL CImageDesktopDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    switch (id) {
    case IDC_OPTIONS: RunOptionsMenu(); return TRUE;
    case IDC_LINK_VIEWS:
        qm::pages::SetLinkViews(!qm::pages::IsLinkViewsOn());
        ApplyLinkViews();
        return TRUE;
    case IDC_CLOSE_ALL:
        // The window stays open after this. Arranging the empty list brings the hint back and sets
        // the count to 0 of 0.
        RemoveAllEntries();
        ArrangeEntries();
        return TRUE;
    case IDC_FILTER: {
        CPoint cursor;
        GetCursorPos(&cursor);
        m_filterPopup.ShowAt(cursor.x, cursor.y);
        return TRUE;
    }
    case IDC_IMAGE_FILTER: RunImageFilterMenu(); return TRUE;
    default: break;
    }
    // The ids of the real-time filters are tested after the fixed buttons. The images are filtered
    // again only when the command returns true, but the command counts as handled in both cases.
    if (qm::pages::IsRealTimeFilterCommand(id)) {
        if (qm::pages::RunRealTimeFilterCommand(id, this, m_filterPopup.GetList()))
            ApplyRealTimeFilter();
        return TRUE;
    }
    return COCTRLPDialog::OnCommand(wParam, lParam);
}

// The meaning of value depends on the code: it is the tool number for a mouse mode and the
// viewer's window handle after a copy. Only the question before a copy gets a real answer; the
// other codes return 1.
LRESULT CImageDesktopDlg::OnViewerNotice(WPARAM code, LPARAM value)
{
    switch (code) {
    case OIPIV_NOTIFY_MOUSE_MODE:
        // The new tool is passed on from here only while the views are not linked.
        if (!qm::pages::IsLinkViewsOn())
            qm::pages::ShareViewerTool(Viewers(), static_cast<int>(value));
        return 1;
    case OIPIV_NOTIFY_BEFORE_COPY: return qm::pages::AnswerCopyPermission();
    case OIPIV_NOTIFY_COPIED:
        // The handle is matched to its entry so that the copy is recorded with the dataset of the
        // image that was copied.
        for (const auto& entry : m_entries)
            if (entry->viewer && entry->viewer->GetSafeHwnd() == reinterpret_cast<HWND>(value)) {
                qm::pages::RecordClipboardCopy(&entry->dataset, "Copy image to clipboard");
                break;
            }
        return 1;
    default: return 1;
    }
}

void CImageDesktopDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Size messages can arrive before the controls exist, and Close All serves as the sign that
    // they do.
    if (!m_closeAll.GetSafeHwnd())
        return;
    Anchor();
    ArrangeEntries();
}

// Options at the bottom left, Link Views beside it, Close All at the bottom
// right, the two filter buttons and the count stacked between them, the
// hint across the top.
void CImageDesktopDlg::Anchor()
{
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // Only the size is taken, so it does not matter that the rectangle is in screen coordinates.
    const auto sizeOf = [](CWnd& window) {
        CRect rect;
        window.GetWindowRect(&rect);
        return rect.Size();
    };
    const CSize options = sizeOf(m_options), link = sizeOf(m_linkViews), closeAll = sizeOf(m_closeAll);
    const int bottom = client.bottom - kImageDesktopDlgMargin;
    m_options.SetWindowPos(nullptr, kImageDesktopDlgMargin, bottom - options.cy, options.cx, options.cy, SWP_NOZORDER);
    const int linkLeft = kImageDesktopDlgMargin + options.cx + kImageDesktopDlgMargin;
    m_linkViews.SetWindowPos(nullptr, linkLeft, bottom - link.cy, link.cx, link.cy, SWP_NOZORDER);
    const int closeLeft = client.right - kImageDesktopDlgMargin - closeAll.cx;
    m_closeAll.SetWindowPos(nullptr, closeLeft, bottom - closeAll.cy, closeAll.cx, closeAll.cy, SWP_NOZORDER);
    // The middle column takes what is left between Link Views and Close All, with gaps of 10. In a
    // client area 880 wide, Link Views ends at 370 and Close All starts at 695, so the column
    // starts at 380 and is 305 wide. In a narrow window the width stays at 10 or more.
    const int left = linkLeft + link.cx + 10, width = std::max(10, closeLeft - 10 - left);
    // The middle column is as high as Close All and split into three rows, the last taking the
    // remainder of the division. A height of 50 gives two filter buttons of 16 and a count of 18.
    const int row = closeAll.cy / 3, top = bottom - closeAll.cy;
    m_filterButton.SetWindowPos(nullptr, left, top, width, row, SWP_NOZORDER);
    m_imageFilterButton.SetWindowPos(nullptr, left, top + row, width, row, SWP_NOZORDER);
    m_count.SetWindowPos(nullptr, left, top + 2 * row, width, closeAll.cy - 2 * row, SWP_NOZORDER);
    m_hint.SetWindowPos(nullptr, kImageDesktopDlgMargin, kImageDesktopDlgMargin, client.Width() - 2 * kImageDesktopDlgMargin, std::max(20, client.Height() / 3),
                        SWP_NOZORDER);
}

// Closing by the user clears the stored option; a direct call of DestroyWindow leaves it as it is.
// The window is destroyed here because the dialog is not run modally, where the base handler would
// only end the modal loop.
void CImageDesktopDlg::OnCancel()
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_imageDesktopOption = 0; });
    DestroyWindow();
}

BOOL CImageDesktopDlg::DestroyWindow()
{
    // The entries go first, while the parent window still exists, so each viewer is detached from
    // its image and closed by its own entry and not by the destruction of the parent.
    RemoveAllEntries();
    if (GetSafeHwnd()) {
        WINDOWPLACEMENT placement{};
        OSPGetWindowPlacement(GetSafeHwnd(), &placement);
        // The placement has to be read while the window handle is valid. A minimized window is not
        // stored, so the earlier placement remains and the next opening does not start minimized.
        if (placement.length != 0 && placement.showCmd != SW_SHOWMINIMIZED)
            theConfiguration.Change([&placement](CProgramConfigurationFields& f) {
                // The bytes are copied without conversion here and in RestorePlacement, so the
                // stored field must have exactly the size of the structure.
                static_assert(sizeof(placement) == sizeof(f.m_imageDesktopPlacement));
                std::memcpy(f.m_imageDesktopPlacement.data(), &placement, sizeof placement);
            });
    }
    m_filterPopup.Destroy();
    m_toolTip.reset();
    return COCTRLPDialog::DestroyWindow();
}
