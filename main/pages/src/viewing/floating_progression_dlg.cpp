/*
 * Shows the teeth found in a list of images as steps of a tooth chart in a modeless window, and
 * tells an owner window which step was picked. FillFloatingProgression drives a refill: it clears
 * the old steps, sets the species group, adds one step per distinct teeth selection, then updates
 * the chart and shows or hides the window. The chart is given pointers to members of the dialog,
 * so these must live as long as it uses them. Moving or sizing the visible window writes its
 * rectangle to the shared configuration, and closing it hides it without destroying it.
 */
#include "pages/floating_progression_dlg.h"

#include "configuration/program_configuration.h"
#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_adapters/patient_codes.h"
#include "dicom_adapters/teeth_coding.h"
#include "controls/dialog_styling.h"
#include "pages/retrieved_images_settings.h"
#include "shell/program_globals.h"
#include "utility_ui/window_placement.h"

namespace {

constexpr UINT kEntrySize = sizeof(_OSPToothProgressionEntry);

uint32_t Low32(uint64_t mask) { return static_cast<uint32_t>(mask & 0xFFFFFFFFu); }

}  // namespace

CFloatingProgressionDlg::CFloatingProgressionDlg() : COCTRLPDialog(IDD, nullptr)
{
    SetTemplateCaption("Progression");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    // A floating window may be made as small as the user likes.
    enforceMinimumSize = FALSE;
    m_numbering.size = tagOSPTeethSelection::kSize;
}

void CFloatingProgressionDlg::CreateControls()
{
    m_chart.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), this, IDC_CHART);
    SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CFloatingProgressionDlg::CreateFloating(CWnd* parent)
{
    if (!Create(IDD, parent))
        return FALSE;
    // A stored rectangle without a positive width and height is ignored, and the window keeps its
    // size from CreateControls. Creating the window does not overwrite the stored value first,
    // because RememberPlacement skips a window that is not visible.
    RECT placed = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_retrievedImagesPageRect; });
    if (placed.right > placed.left && placed.bottom > placed.top) {
        OSPFitRectToWindowMonitor(GetSafeHwnd(), placed, nullptr);
        SetWindowPos(nullptr, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return TRUE;
}

BOOL CFloatingProgressionDlg::OnInitDialog()
{
    COCTRLPDialog::OnInitDialog();
    m_definition = theTeethDefinition();
    eraseBackground = TRUE;
    const tagOSPTeethSelection& preferred = theConfiguration.m_defaultTeethSelection;
    m_numbering.adultFormat = preferred.adultFormat;
    m_numbering.deciduousFormat = preferred.deciduousFormat;
    m_chart.SetTeethDefinition(&m_definition);
    m_chart.SetProgression(&m_progression);
    m_chart.SetSelection(&m_numbering, false);
    m_chart.showAdult = TRUE;
    m_chart.hasPressedArea = FALSE;
    m_chart.owner = this;
    // A click on an entry's circle, or a double click on it, picks it.
    m_chart.notify[COCTRLPToothSelectionControl::kNotifyLeftButton].message = kChartPick;
    m_chart.notify[COCTRLPToothSelectionControl::kNotifyStep].message = kChartPick;
    MapMessage(kChartPick, [this](WPARAM, LPARAM n) -> LRESULT {
        OnChartPick(static_cast<UINT>(n));
        return 0;
    });
    CRect client;
    GetClientRect(&client);
    // Lays the chart out once for the opening size, without relying on a size message arriving
    // after the chart exists.
    OnSize(0, client.Width(), client.Height());
    return TRUE;
}

void CFloatingProgressionDlg::OnSize(UINT type, int cx, int cy)
{
    COCTRLPDialog::OnSize(type, cx, cy);
    // Size messages can arrive before the chart has a window, and a minimized window reports a
    // client area of 0 by 0.
    if (m_chart.GetSafeHwnd() && cx > 0 && cy > 0) {
        m_chart.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER);
        m_chart.InvalidateLayout();
    }
    if (type != SIZE_MINIMIZED)
        RememberPlacement();
}

void CFloatingProgressionDlg::OnMove(int x, int y)
{
    COCTRLPDialog::OnMove(x, y);
    RememberPlacement();
}

void CFloatingProgressionDlg::RememberPlacement()
{
    // Keeps sizes from creation and the off-screen position of a minimized window out of the
    // configuration, so that just placements of the visible window are stored.
    if (!GetSafeHwnd() || (GetStyle() & WS_MINIMIZE) || !IsWindowVisible())
        return;
    CRect rect;
    GetWindowRect(&rect);
    if (!rect.IsRectEmpty())
    {
        const RECT kept = rect;
        theConfiguration.Change([&kept](CProgramConfigurationFields& f) { f.m_retrievedImagesPageRect = kept; });
    }
}

void CFloatingProgressionDlg::OnCancel()
{
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_floatingViews = 0; });
    ShowWindow(SW_HIDE);
}

void CFloatingProgressionDlg::ResetProgression()
{
    m_progression.entries.clear();
    m_chart.currentStep = -1;
    m_chart.hasPressedArea = FALSE;
    if (m_chart.GetSafeHwnd())
        m_chart.Invalidate(FALSE);
}

void CFloatingProgressionDlg::SetSpeciesGroup(UINT index)
{
    m_speciesGroup = index;
    m_chart.SetSpecies(index);
    if (m_chart.GetSafeHwnd())
        m_chart.Invalidate(FALSE);
}

void CFloatingProgressionDlg::AddTeethSelection(uint64_t adult, uint64_t deciduous)
{
    // Both masks must match for a selection to count as a duplicate. Adult 0x3 with deciduous 0
    // and adult 0x3 with deciduous 0x1 become two steps, while a second adult 0x3 with deciduous 0
    // is dropped. The first occurrence keeps its place, so steps follow the order of the images.
    for (const _OSPToothProgressionEntry& entry : m_progression.entries) {
        const tagOSPTeethSelection& teeth = entry.teethSelection;
        if (teeth.adultTeeth == adult && teeth.deciduousTeeth == deciduous)
            return;
    }
    _OSPToothProgressionEntry entry{};
    // The record's own size, as the progression file's readers check it.
    entry.reserved0 = kEntrySize;
    entry.teethSelection.size = tagOSPTeethSelection::kSize;
    entry.teethSelection.species = m_speciesGroup;
    entry.teethSelection.adultTeeth = adult;
    entry.teethSelection.deciduousTeeth = deciduous;
    m_progression.entries.push_back(entry);
}

void CFloatingProgressionDlg::UpdateChart()
{
    // The deciduous chart appears only for species group 0, and only when there are deciduous
    // teeth and no adult ones. An empty progression therefore shows the adult chart.
    const BOOL adult = m_progression.HasAdultTeeth() || !m_progression.HasDeciduousTeeth() || m_speciesGroup != 0;
    m_chart.showAdult = adult;
    m_chart.InvalidateLayout();
    m_chart.hasPressedArea = FALSE;
    m_chart.ResetState();
    if (m_chart.GetSafeHwnd())
        m_chart.Invalidate(FALSE);
}

void CFloatingProgressionDlg::OnChartPick(UINT n)
{
    // The step number arrives as an LPARAM and is cast to unsigned, so -1 becomes a very large
    // number and is rejected by the same test as any other number past the end.
    if (n >= m_progression.entries.size() || !m_owner || !m_owner->GetSafeHwnd())
        return;
    const tagOSPTeethSelection& teeth = m_progression.entries[n].teethSelection;
    // Posted rather than sent, so the chart's click handling finishes before the owner reacts. The
    // message carries the low 32 bits of each mask: 0x100000003 arrives as 3.
    m_owner->PostMessage(kPickNotice, static_cast<WPARAM>(Low32(teeth.adultTeeth)),
                         static_cast<LPARAM>(Low32(teeth.deciduousTeeth)));
}

void FillFloatingProgression(CFloatingProgressionDlg& window, const CKoDicomImageWrapperList& images)
{
    window.ResetProgression();
    const CKoDicomImageWrapper* first = images.GetCount() > 0 ? images.GetAt(0) : nullptr;
    const int group = first && !!*first ? GetPatientSpeciesGroupIndex(*first) : 0;
    // Must come before the loop, because AddTeethSelection stamps the current group into each new
    // entry. An empty list, an unusable first image or a negative index gives group 0.
    window.SetSpeciesGroup(group > 0 ? static_cast<UINT>(group) : 0u);
    for (INT_PTR i = 0; i < images.GetCount(); ++i) {
        const CKoDicomImageWrapper* wrapper = images.GetAt(i);
        if (!wrapper || !*wrapper)
            continue;
        const tagOSPTeethSelection teeth = GetTeethSelectionFromDataset(*wrapper);
        if (teeth.adultTeeth != 0 || teeth.deciduousTeeth != 0)
            window.AddTeethSelection(teeth.adultTeeth, teeth.deciduousTeeth);
    }
    window.UpdateChart();
    // The window is shown without taking the focus from the page in use, and hidden when no image
    // named any teeth.
    if (window.GetSafeHwnd())
        window.ShowWindow(window.HasEntries() ? SW_SHOWNOACTIVATE : SW_HIDE);
}
