// CCompareHistoricalDlg: "Compare Historical Images", every image of the
// open patient that shows one of the teeth chosen on the tooth chart at the
// top (and every panoramic and DX image), each in a viewer of its own with
// a close button. A change on the chart removes what no longer qualifies
// and appends what newly does.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "controls/owner_drawn_button.h"
#include "controls/teeth_definition.h"
#include "controls/tooth_selection_control.h"
#include "pages/compare_views_dlg.h"
#include "pages/image_desktop_control.h"
#include "utility/teeth_selection.h"

class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;
class COIPImage;

class CImageCompareHistoricalEntry {
public:
    CImageCompareHistoricalEntry() = default;
    ~CImageCompareHistoricalEntry();
    CImageCompareHistoricalEntry(const CImageCompareHistoricalEntry&) = delete;
    CImageCompareHistoricalEntry& operator=(const CImageCompareHistoricalEntry&) = delete;

    // The image through the real-time filter into the viewer, its zoom kept.
    void Show();

    COIPImage* image = nullptr;
    CKoDicomImageWrapper* wrapper = nullptr;
    std::unique_ptr<CImageDesktopControl> viewer;
    CString sopInstanceUid;
};

class CCompareHistoricalDlg : public CCompareViewsDlg {
public:
    static constexpr UINT IDD = 26058;
    static constexpr UINT IDC_CHART = 1517;
    static constexpr UINT IDC_CHART_MENU = 24008;
    static constexpr UINT IDC_NO_IMAGES = 1692;
    static constexpr UINT kCloseMessage = 0x464;
    static constexpr UINT kTeethChangedMessage = 0x402;
    static constexpr UINT kFirstViewer = 100;

    CCompareHistoricalDlg();
    ~CCompareHistoricalDlg() override;

    // Set before the dialog runs; the list stays the caller's.
    CKoDicomImageWrapperList* imageList = nullptr;
    uint64_t adultTeeth = 0;
    uint64_t deciduousTeeth = 0;
    uint32_t speciesGroup = 0;

    BOOL DestroyWindow() override;
    CRect GetGridArea() const override;

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    CImageCompareHistoricalEntry& GetEntry(int index) { return *m_entries[static_cast<size_t>(index)]; }
    const tagOSPTeethSelection& GetChosenTeeth() const { return m_chosen; }
    COCTRLPToothControl_Human& GetChart() { return m_chart; }
    COCTRLPButton& GetChartMenuButton() { return m_chartMenu; }
    CWnd& GetNoImagesText() { return m_noImages; }

protected:
    void CreateControls() override;
    void LoadViews() override;
    std::vector<COIPImageViewerControl*> ShownViewers() override;
    void ArrangeViews(const CRect& grid) override;
    void Refilter() override;
    void RecordCopy(HWND viewer) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SetUpChart();
    void Refresh();
    BOOL IsCandidate(const CKoDicomImageWrapper* wrapper) const;
    void AddImage(COIPImage* image, CKoDicomImageWrapper* wrapper);
    void OnCloseView(CImageDesktopControl* viewer);
    void OnTeethChanged();

    std::vector<std::unique_ptr<CImageCompareHistoricalEntry>> m_entries;
    UINT m_nextViewerId = kFirstViewer;
    tagOSPTeethSelection m_chosen{};
    COSPTeethDefinition m_definition;
    COCTRLPToothControl_Human m_chart;
    COCTRLPButton m_chartMenu;
    COCTRLPColorStatic m_noImages;
};
