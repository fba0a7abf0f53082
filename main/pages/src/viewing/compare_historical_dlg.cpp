/*
 * Compares images of chosen teeth side by side: the user marks teeth on a chart, and images from
 * the list that match the marked teeth each get a viewer in a grid. A chart click toggles the
 * teeth in m_chosen, then Refresh drops entries that no longer match, adds new matches and lays
 * out the grid again. Each entry owns its viewer and borrows the image and wrapper from the list.
 * The buttons, link state and filter popup come from CCompareViewsDlg, which asks this class for
 * its viewers and grid area. The entries are emptied before the dialog window is destroyed.
 */
#include "pages/compare_historical_dlg.h"

#include <algorithm>
#include <cstring>

#include "configuration/program_configuration.h"
#include "configuration/teeth_selection_settings.h"
#include "controls/dialog_styling.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging/image.h"
#include "pages/bitewing_series.h"
#include "pages/image_information_texts.h"
#include "pages/retrieved_images_settings.h"
#include "pages/viewer_group.h"
#include "platform/ui/cursor.h"
#include "shell/program_globals.h"
#include "utility/translator.h"

namespace {

constexpr int kCompareHistoricalDlgMargin = 5;
constexpr uint32_t kCompareHistoricalDlgSopInstanceUid = 0x00080018;
constexpr COLORREF kButtonBox = 0xC0C0C0;
constexpr int kCompareHistoricalDlgProgramBackground = 3;

}  // namespace

CImageCompareHistoricalEntry::~CImageCompareHistoricalEntry()
{
    // The window is destroyed while the control object is still whole, so virtual handlers called
    // during destruction still reach the derived class.
    if (viewer && viewer->GetSafeHwnd())
        viewer->DestroyWindow();
    viewer.reset();
}

// Filters from the entry's unfiltered image on each call, so repeated calls after a filter change
// never stack one filter on another.
void CImageCompareHistoricalEntry::Show()
{
    if (!viewer || !image)
        return;
    CString filterName;
    const Ko::Dicom::Dataset none(nullptr);
    // Both arms of the conditional are const Dataset lvalues, so the wrapper is passed by
    // reference rather than copied. The null dataset stands in when there is no wrapper.
    std::unique_ptr<COIPImage> filtered = qm::pages::FilterForDisplay(
        image, wrapper ? static_cast<const Ko::Dicom::Dataset&>(*wrapper) : none,
        wrapper ? wrapper->fileName.GetString() : "", filterName);
    // A filtered result is a new image that is released to the viewer, with the last argument
    // TRUE. The borrowed original goes in with FALSE, because the viewer must not take ownership
    // of it.
    if (filtered)
        viewer->SetImage(filtered.release(), nullptr, FALSE, TRUE);
    else
        viewer->SetImage(image, nullptr, FALSE, FALSE);
    // Set in both branches, so the name of an earlier filter does not linger once the image is
    // shown unfiltered.
    viewer->SetOverlayTopRight(filterName);
    viewer->ShowWindow(SW_SHOW);
}

CCompareHistoricalDlg::CCompareHistoricalDlg() : CCompareViewsDlg(IDD, "Compare Historical Images") {}

CCompareHistoricalDlg::~CCompareHistoricalDlg()
{
    // Normally already empty, since DestroyWindow clears the entries. This covers a dialog
    // destroyed without passing through it.
    m_entries.clear();
}

void CCompareHistoricalDlg::CreateControls()
{
    CCompareViewsDlg::CreateControls();
    m_chart.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(5, 5, 200, 110), this, IDC_CHART);
    m_chartMenu.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, CRect(855, 5, 875, 20), this,
                       IDC_CHART_MENU);
    m_noImages.Create("No images to display", WS_CHILD | WS_VISIBLE, CRect(5, 115, 875, 300), this, IDC_NO_IMAGES);
}

void CCompareHistoricalDlg::LoadViews()
{
    StyleImageButton(&m_chartMenu, 234, kButtonBox);
    StyleStaticFontSize(&m_noImages, 0x800000, TRUE);
    // The 13 bytes, terminator included, fit the 32 of lfFaceName. A longer face name would need
    // checking against that limit.
    std::strcpy(m_noImages.fontDescription.lfFaceName, "MS Shell Dlg");
    m_noImages.fontDescription.lfHeight = 20;
    m_noImages.fontDescription.lfWeight = 800;
    // The face, height and weight changed above, so a font built from the earlier description has
    // to be dropped.
    m_noImages.cachedFont.reset();
    m_noImages.drawTextFlags = DT_WORDBREAK | DT_CENTER;
    m_noImages.SetWindowText(OSPTranslate("No images to display"));
    // Both messages are mapped before Refresh creates the first viewer, so no viewer can report to
    // an unmapped message.
    MapMessage(kCloseMessage, [this](WPARAM viewer, LPARAM) {
        OnCloseView(reinterpret_cast<CImageDesktopControl*>(viewer));
        return LRESULT(0);
    });
    MapMessage(kTeethChangedMessage, [this](WPARAM, LPARAM) {
        OnTeethChanged();
        return LRESULT(0);
    });
    SetUpChart();
    Arrange();
    Refresh();
}

void CCompareHistoricalDlg::SetUpChart()
{
    // The numbering and dentition the program's charts share, with the caller's teeth.
    m_chosen = theTeethSelection.m_selection;
    m_chosen.adultTeeth = adultTeeth;
    m_chosen.deciduousTeeth = deciduousTeeth;
    m_chosen.species = speciesGroup;
    // Kept in a member, like m_chosen, because the chart is given the address of both and goes on
    // using them after this method returns.
    m_definition = theTeethDefinition();
    OCTRLPApplyProgramBackground(&m_chart, m_chart.background, kCompareHistoricalDlgProgramBackground, TRUE);
    // Prepared as the teeth selection dialog prepares its chart, but the
    // release is handled here: the marked teeth are toggled in the record.
    m_chart.owner = this;
    m_chart.clickSelects = FALSE;
    m_chart.showAdult = TRUE;
    // Silences all chart notifications first. The button-up entry must be filled in after this
    // loop, or it would be cleared too.
    for (auto& notification : m_chart.notify)
        notification.message = 0;
    m_chart.notify[COCTRLPToothSelectionControl::kNotifyButtonUp] = {kTeethChangedMessage, 0};
    m_chart.SetTeethDefinition(&m_definition);
    m_chart.SetSelection(&m_chosen, true);
    m_chart.AddMarked();
}

void CCompareHistoricalDlg::OnTeethChanged()
{
    // The chart works on m_chosen through the pointer given to SetSelection, so the toggle has to
    // come before Refresh, which reads the teeth from there.
    m_chart.ToggleMarked();
    Refresh();
}

BOOL CCompareHistoricalDlg::IsCandidate(const CKoDicomImageWrapper* wrapper) const
{
    return wrapper && qm::pages::IsHistoricalCompareCandidate(
                          *wrapper, m_chosen.adultTeeth, m_chosen.deciduousTeeth,
                          (theConfiguration.m_showGhostedAndRetakes != 0));
}

// Brings the entries into line with m_chosen. Without a list, or with neither adult nor deciduous
// teeth chosen, nothing is shown. Otherwise entries that still match keep their viewers, and new
// matches are appended. With A and C on screen, a B that now matches goes last, giving A, C, B
// whatever the list order. An image closed by hand comes back here if it still matches.
void CCompareHistoricalDlg::Refresh()
{
    if (!imageList || (m_chosen.adultTeeth == 0 && m_chosen.deciduousTeeth == 0)) {
        m_entries.clear();
    } else {
        const size_t before = m_entries.size();
        // An entry whose image left the list stays: only a known image can disqualify.
        m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                       [this](const auto& entry) {
                                           const CKoDicomImageWrapper* found =
                                               imageList->FindBySopInstanceUid(entry->sopInstanceUid);
                                           return found && !IsCandidate(found);
                                       }),
                        m_entries.end());
        // Erased viewers have left the group, so the link is rebuilt from those that remain.
        // AddImage does the same for additions.
        if (m_entries.size() != before)
            ApplyLinkViews();
        for (INT_PTR i = 0; i < imageList->GetCount(); ++i) {
            CKoDicomImageWrapper* wrapper = (*imageList)[i];
            // Only the first frame is compared. AddImage ignores a null frame and images already
            // on screen, so passing all candidates each time is harmless.
            if (IsCandidate(wrapper))
                AddImage(wrapper->GetFrameImage(0), wrapper);
        }
    }
    m_noImages.ShowWindow(m_entries.empty() ? SW_SHOW : SW_HIDE);
    qm::pages::ShowRealTimeFilterButton(m_filter);
    Arrange();
    // Zooming must follow Arrange, because the fit depends on the final size of each viewer.
    for (auto& entry : m_entries)
        entry->viewer->ZoomToFit();
}

// Adds one viewer unless the same SOP instance UID, ignoring case, is already shown. If the window
// cannot be created, the local entry is discarded and m_entries is unchanged.
void CCompareHistoricalDlg::AddImage(COIPImage* image, CKoDicomImageWrapper* wrapper)
{
    if (!image || !wrapper)
        return;
    const CString uid = GetDicomString(*wrapper, kCompareHistoricalDlgSopInstanceUid);
    for (const auto& entry : m_entries)
        if (entry->sopInstanceUid.CompareNoCase(uid) == 0)
            return;
    auto entry = std::make_unique<CImageCompareHistoricalEntry>();
    entry->image = image;
    entry->wrapper = wrapper;
    entry->sopInstanceUid = uid;
    entry->viewer = std::make_unique<CImageDesktopControl>();
    CImageDesktopControl& viewer = *entry->viewer;
    // The id is used up even when creation fails, so no id is given out twice during the life of
    // the dialog.
    if (!qm::pages::CreateCompareView(this, viewer, m_nextViewerId++))
        return;
    // Stored before ApplyLinkViews, which finds viewers through m_entries. The viewer reference
    // stays valid after the move because the control lives on the heap.
    m_entries.push_back(std::move(entry));
    qm::pages::AttachViewerToWindow(viewer, this);
    viewer.SetOverlayTopLeft(FormatImageSummaryOrEmpty(*wrapper, TRUE));
    viewer.AttachToDesktop(this, kCloseMessage);
    m_entries.back()->Show();
    ApplyLinkViews();
    viewer.SetOverlay(qm::pages::IsShowImageInformationOn(), 0xFFFFFF, nullptr);
}

// The pointer is only compared, never dereferenced, so a notice for a viewer that is no longer
// held does nothing. The chosen teeth are left alone.
void CCompareHistoricalDlg::OnCloseView(CImageDesktopControl* viewer)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [viewer](const auto& entry) { return entry->viewer.get() == viewer; });
    if (found == m_entries.end())
        return;
    m_entries.erase(found);
    ApplyLinkViews();
    Arrange();
}

std::vector<COIPImageViewerControl*> CCompareHistoricalDlg::ShownViewers()
{
    std::vector<COIPImageViewerControl*> viewers;
    for (auto& entry : m_entries)
        if (entry->viewer && entry->viewer->GetSafeHwnd())
            viewers.push_back(entry->viewer.get());
    return viewers;
}

// The grid lies between the chart and the Done button. With the chart ending at 110 and Done
// starting at 445, it runs from 113 to 442. The maximum keeps the height at zero or more in a very
// low window.
CRect CCompareHistoricalDlg::GetGridArea() const
{
    CRect client, done, chart;
    GetClientRect(&client);
    if (!m_done.GetSafeHwnd() || !m_chart.GetSafeHwnd())
        return client;
    m_done.GetWindowRect(&done);
    ScreenToClient(&done);
    m_chart.GetWindowRect(&chart);
    ScreenToClient(&chart);
    client.top = chart.bottom + 3;
    client.bottom = std::max(client.top, done.top - 3);
    return client;
}

// Ignores the area passed in, since it was measured before the chart was moved here, and asks
// GetGridArea again afterwards. In a client 880 wide with a 20 wide menu button, the button goes
// to 855 and the chart spans 5 to 852.
void CCompareHistoricalDlg::ArrangeViews(const CRect&)
{
    if (!m_chart.GetSafeHwnd())
        return;
    CRect client, done, menu, chart;
    GetClientRect(&client);
    m_done.GetWindowRect(&done);
    ScreenToClient(&done);
    m_chartMenu.GetWindowRect(&menu);
    m_chart.GetWindowRect(&chart);
    const int menuLeft = client.right - kCompareHistoricalDlgMargin - menu.Width();
    m_chartMenu.SetWindowPos(nullptr, menuLeft, kCompareHistoricalDlgMargin, menu.Width(), menu.Height(), SWP_NOZORDER);
    m_chart.SetWindowPos(nullptr, kCompareHistoricalDlgMargin, kCompareHistoricalDlgMargin, std::max(10, menuLeft - 3 - kCompareHistoricalDlgMargin), chart.Height(),
                         SWP_NOZORDER);
    const int textTop = kCompareHistoricalDlgMargin + chart.Height() + kCompareHistoricalDlgMargin;
    m_noImages.SetWindowPos(nullptr, kCompareHistoricalDlgMargin, textTop, std::max(10, client.Width() - 2 * kCompareHistoricalDlgMargin),
                            std::max(10, done.top - kCompareHistoricalDlgMargin - textTop), SWP_NOZORDER);
    // The grid follows the chart just placed.
    const std::vector<CRect> cells = qm::pages::ViewerGroupCells(GetGridArea(), static_cast<int>(m_entries.size()));
    // Relies on ViewerGroupCells returning no more cells than the count it was given, as each
    // index is used directly on m_entries.
    for (size_t i = 0; i < cells.size(); ++i)
        m_entries[i]->viewer->SetWindowPos(nullptr, cells[i].left, cells[i].top, cells[i].Width(), cells[i].Height(),
                                           SWP_NOZORDER | SWP_NOACTIVATE);
    m_noImages.ShowWindow(m_entries.empty() ? SW_SHOW : SW_HIDE);
}

void CCompareHistoricalDlg::Refilter()
{
    CWaitCursor wait;
    for (auto& entry : m_entries)
        entry->Show();
    qm::pages::ShowRealTimeFilterButton(m_filter);
}

void CCompareHistoricalDlg::RecordCopy(HWND viewer)
{
    // The notice carries only a window handle, so the entry is found by its viewer's window to
    // learn which wrapper to record.
    for (const auto& entry : m_entries)
        if (entry->viewer && entry->viewer->GetSafeHwnd() == viewer) {
            qm::pages::RecordClipboardCopy(entry->wrapper, "Copy image to clipboard");
            return;
        }
}

BOOL CCompareHistoricalDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_CHART_MENU) {
        CRect rect;
        m_chartMenu.GetWindowRect(&rect);
        // Opens at the top right corner of the menu button, in screen coordinates as GetWindowRect
        // returns them.
        m_chart.ShowContextMenu(rect.right, rect.top, true, false, true, true);
        m_chartMenu.Invalidate();
        return TRUE;
    }
    return CCompareViewsDlg::OnCommand(wParam, lParam);
}

BOOL CCompareHistoricalDlg::DestroyWindow()
{
    // The viewers go while their parent window still exists. After the base call their handles
    // would already be gone.
    m_entries.clear();
    return CCompareViewsDlg::DestroyWindow();
}
