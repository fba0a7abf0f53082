// CCompareBWSDlg: "Compare Bitewing Series Images", one picture per series
// of the open images that holds bitewings (and, when asked, panoramic
// images): the series' images stitched left to right in the order of the
// dental arch, each series in a viewer of its own with a close button.
#pragma once

#include <memory>
#include <vector>

#include "pages/compare_views_dlg.h"
#include "pages/image_desktop_control.h"

class CKoDicomImageWrapper;
class CKoDicomImageWrapperList;

class CImageCompareBWSEntry {
public:
    CImageCompareBWSEntry() = default;
    ~CImageCompareBWSEntry();
    CImageCompareBWSEntry(const CImageCompareBWSEntry&) = delete;
    CImageCompareBWSEntry& operator=(const CImageCompareBWSEntry&) = delete;

    // The images in arch order.
    void SortImages();
    // The stitched picture into the viewer, through the real-time filter;
    // grey unless one of the images is in colour.
    void BuildImage();

    std::vector<CKoDicomImageWrapper*> images;
    CString seriesInstanceUid;
    std::unique_ptr<CImageDesktopControl> viewer;
};

class CCompareBWSDlg : public CCompareViewsDlg {
public:
    static constexpr UINT IDD = 26059;
    static constexpr UINT IDC_NO_SERIES = 1692;
    static constexpr UINT kCloseMessage = 0x464;
    static constexpr UINT kFirstViewer = 100;

    CCompareBWSDlg();
    ~CCompareBWSDlg() override;

    // Set before the dialog runs; the list stays the caller's.
    CKoDicomImageWrapperList* imageList = nullptr;
    BYTE includePanoramic = 0;

    BOOL DestroyWindow() override;
    CRect GetGridArea() const override;

    int GetSeriesCount() const { return static_cast<int>(m_series.size()); }
    CImageCompareBWSEntry& GetSeries(int index) { return *m_series[static_cast<size_t>(index)]; }
    CWnd& GetNoSeriesText() { return m_noSeries; }

protected:
    void CreateControls() override;
    void LoadViews() override;
    std::vector<COIPImageViewerControl*> ShownViewers() override;
    void ArrangeViews(const CRect& grid) override;
    void Refilter() override;
    void RecordCopy(HWND viewer) override;

private:
    void LoadSeries();
    void AddImage(CKoDicomImageWrapper* wrapper);
    CImageCompareBWSEntry* FindSeries(const CString& uid);
    void RemoveAllSeries();
    void OnCloseView(CImageDesktopControl* viewer);

    std::vector<std::unique_ptr<CImageCompareBWSEntry>> m_series;
    UINT m_nextViewerId = kFirstViewer;
    COCTRLPColorStatic m_noSeries;
};
