// CImageDesktopDlg: "Image Desktop", a modeless window on which the operator
// collects images from anywhere in the program, each in its own viewer,
// tiled in a grid. Each image is there once (by its SOP Instance UID) as
// the window's own copy of image and dataset, so the pages may free their
// wrappers at any time. Images can be hidden by teeth, modality and
// acquisition date, are shown through the program-wide real-time filter,
// can be linked, and are closed one by one or all at once.
#pragma once

#include <memory>
#include <vector>

#include "Ko/DicomDataset.h"
#include "controls/bitmap_button.h"
#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/graphic_button_list.h"
#include "pages/image_desktop_control.h"
#include "platform/ole_date_time.h"
#include "utility/teeth_selection.h"

class COIPImage;
class CToolTipCtrl;

// The filters of the desktop; each is inactive while empty.
struct ImageDesktopFilter {
    tagOSPTeethSelection teeth{};
    std::vector<CString> modalities;
    // Both or neither are set.
    DATE start = 0;
    DATE end = 0;

    BOOL TeethActive() const { return teeth.adultTeeth != 0 || teeth.deciduousTeeth != 0; }
    BOOL ModalitiesActive() const { return !modalities.empty(); }
    BOOL DatesActive() const { return start != 0 || end != 0; }
};

// A dataset passes when it exists and meets every active filter: a tooth
// in common, its first modality in the list (case ignored; none is the
// empty text), its acquisition date-time within start and end.
BOOL ImageDesktopPassesFilter(const Ko::Dicom::Dataset& dataset, const ImageDesktopFilter& filter);
// The acquisition date-time of (0008,0022) and (0008,0032); 0 without a date.
DATE ImageDesktopAcquisitionTime(const Ko::Dicom::Dataset& dataset);

class CImageDesktopEntry {
public:
    CImageDesktopEntry() = default;
    ~CImageDesktopEntry();
    CImageDesktopEntry(const CImageDesktopEntry&) = delete;
    CImageDesktopEntry& operator=(const CImageDesktopEntry&) = delete;

    BOOL PassesFilter(const ImageDesktopFilter& filter) const;
    // The image through the real-time filter into the viewer.
    void Show();

    std::unique_ptr<COIPImage> image;
    Ko::Dicom::Dataset dataset{nullptr};
    std::unique_ptr<CImageDesktopControl> viewer;
    CString sopInstanceUid;
};

class CImageDesktopDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 26049;
    static constexpr UINT IDC_OPTIONS = 1234;
    static constexpr UINT IDC_LINK_VIEWS = 4;
    static constexpr UINT IDC_CLOSE_ALL = 5;
    static constexpr UINT IDC_FILTER = 1665;
    static constexpr UINT IDC_IMAGE_FILTER = 1666;
    static constexpr UINT IDC_COUNT = 1232;
    static constexpr UINT IDC_HINT = 1692;
    static constexpr UINT kCloseMessage = 0x464;
    // The image filter menu's and the Options menu's commands.
    enum : UINT {
        kRemoveAllFilters = 1000,
        kFilterTeeth = 2000,
        kRemoveTeethFilter = 2001,
        kFilterModalities = 3000,
        kRemoveModalityFilter = 3001,
        kFilterDates = 4000,
        kRemoveDateFilter = 4001,
        kShowImageInformation = 100,
        kAutoMagnify = 101,
    };

    CImageDesktopDlg();
    ~CImageDesktopDlg() override;

    // Adds the image with the dataset (both copied); nothing without either
    // or when an entry has that SOP Instance UID (case ignored).
    void AddImage(const COIPImage* image, const Ko::Dicom::Dataset& dataset);
    void ArrangeEntries();
    void RemoveAllEntries();
    void ApplyLinkViews();
    void ApplyRealTimeFilter();
    void UpdateImageFilterButton();
    // The placement the last desktop left, fitted to a monitor; nothing
    // while none was stored.
    void RestorePlacement();

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnCancel() override;

    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    CImageDesktopEntry& GetEntry(int index) { return *m_entries[static_cast<size_t>(index)]; }
    const ImageDesktopFilter& GetFilter() const { return m_filter; }
    CRect GetGridArea() const;
    COCTRLPButtonWithHelp& GetOptionsButton() { return m_options; }
    COCTRLPButtonWithHelp& GetLinkViewsButton() { return m_linkViews; }
    COCTRLPButtonWithHelp& GetCloseAllButton() { return m_closeAll; }
    COCTRLPBitmapButton& GetFilterButton() { return m_filterButton; }
    COCTRLPBitmapButton& GetImageFilterButton() { return m_imageFilterButton; }
    COCTRLPColorStatic& GetCountText() { return m_count; }
    COCTRLPColorStatic& GetHintText() { return m_hint; }
    COCTRLPGraphicButtonListCtrl* GetFilterList() const { return m_filterPopup.GetList(); }
    BOOL IsAutoMagnifyOn() const { return m_autoMagnify; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Anchor();
    void RunImageFilterMenu();
    void RunOptionsMenu();
    BOOL ChooseTeeth();
    BOOL ChooseModalities();
    BOOL ChooseDates();
    void FitAll();
    void RemoveEntry(CImageDesktopControl* viewer);
    LRESULT OnViewerNotice(WPARAM code, LPARAM value);
    std::vector<COIPImageViewerControl*> Viewers() const;

    std::vector<std::unique_ptr<CImageDesktopEntry>> m_entries;
    UINT m_nextViewerId = 100;
    ImageDesktopFilter m_filter;
    BOOL m_autoMagnify = FALSE;
    COCTRLPButtonWithHelp m_options, m_linkViews, m_closeAll;
    COCTRLPBitmapButton m_filterButton, m_imageFilterButton;
    COCTRLPColorStatic m_count, m_hint;
    mutable COCTRLPGraphicButtonPopup m_filterPopup;
    std::unique_ptr<CToolTipCtrl> m_toolTip;
};
