// CFloatingProgressionDlg: "Progression", a modeless tooth chart of the open
// series with one entry per distinct tooth selection. Picking an entry posts
// kPickNotice to the owner with the low 32 bits of its adult and deciduous
// masks. Cancel clears the page's "shown" flag; every move and size change
// (not minimised) is remembered for the next window.
#pragma once

#include <cstdint>

#include "controls/dialog_base.h"
#include "controls/progression_tooth_chart.h"
#include "controls/teeth_definition.h"
#include "controls/tooth_progression.h"
#include "utility/teeth_selection.h"

class CFloatingProgressionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 228;
    static constexpr UINT IDC_CHART = 1484;
    // From the chart: an entry number was picked.
    static constexpr UINT kChartPick = 0xCAE;
    // To the owner: wParam adult mask, lParam deciduous mask (low 32 bits).
    static constexpr UINT kPickNotice = 0x552;

    CFloatingProgressionDlg();

    // The window that receives the picks (the retrieved-images page).
    void SetOwnerWindow(CWnd* owner) { m_owner = owner; }
    // Creates the modeless window, placed at the remembered rectangle.
    BOOL CreateFloating(CWnd* parent);

    void ResetProgression();
    void SetSpeciesGroup(UINT index);
    // Adds an entry unless one with the same two masks exists.
    void AddTeethSelection(uint64_t adult, uint64_t deciduous);
    void UpdateChart();
    BOOL HasEntries() const { return !m_progression.entries.empty(); }
    // A pick of entry n, as the chart reports it.
    void OnChartPick(UINT n);

    BOOL OnInitDialog() override;
    void OnCancel() override;

    COCTRLPToothControl_HumanProgression& GetChart() { return m_chart; }
    const COSPToothProgression& GetProgression() const { return m_progression; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;

private:
    void RememberPlacement();

    COCTRLPToothControl_HumanProgression m_chart;
    COSPToothProgression m_progression;
    COSPTeethDefinition m_definition;
    tagOSPTeethSelection m_numbering;
    UINT m_speciesGroup = 0;
    CWnd* m_owner = nullptr;
};

class CKoDicomImageWrapperList;

// Refills the window from the open series: the species group of the first
// image, one entry per distinct teeth in image order (images without teeth
// add none); shown only while it has entries.
void FillFloatingProgression(CFloatingProgressionDlg& window, const CKoDicomImageWrapperList& images);
